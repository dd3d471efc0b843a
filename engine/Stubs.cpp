// Placeholder definitions while the subsystems are being built; each moves to its own file.
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Graphics.h"
#include "engine/Preferences.h"
#include "engine/Tween.h"
#include "engine/ui/UISystem.h"

namespace eng {
Graphics::Graphics(IRenderer& renderer, Resources& resources) : renderer_(renderer), resources_(resources) {}
Graphics::~Graphics() = default;
void Graphics::BeginFrame(Color) {}
void Graphics::RenderWorld(Scene&) {}
void Graphics::EndFrame() { renderer_.Present(); }
}  // namespace eng
