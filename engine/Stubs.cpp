// Placeholder definitions while the subsystems are being built; each moves to its own file.
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Graphics.h"
#include "engine/Preferences.h"
#include "engine/Tween.h"
#include "engine/ui/UISystem.h"

namespace eng {
}  // namespace eng
