#include "analytics/FrameRateManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ui/UISystem.h"

namespace {
std::atomic<bool> gShown{false};
}

void FrameRateManager::SetOverlayShown(bool shown) {
    gShown = shown;
}
bool FrameRateManager::overlayShown() {
    return gShown.load();
}

std::string FrameRateManager::FormatLabel(float fps) {
    std::string digits = fmt::format("{:.2f}", double(fps));
    // Thousands separators in the whole part, as the two-decimal number format shows them.
    size_t point = digits.find('.');
    size_t start = !digits.empty() && digits[0] == '-' ? 1 : 0;
    for (size_t i = point; i > start + 3; i -= 3) digits.insert(i - 3, ",");
    return "FPS: " + digits;
}

void FrameRateManager::Awake() {
    engine().app().setTargetFrameRate(kTargetFrameRate);
}

void FrameRateManager::Start() {
    StartCoroutine(measure(), "measure");
}

eng::Routine FrameRateManager::measure() {
    for (;;) {
        const float dt = engine().time().unscaledDeltaTime;
        if (dt > 0) count = 1.0f / dt;
        label = FormatLabel(count);
        co_await eng::WaitSeconds{kRefreshSeconds};
    }
}

namespace {
// The counter's box on the reference canvas (lower-left corner, measured down from the canvas's top edge
// as the top bar is, and size) and its largest text there.
constexpr eng::Vec2 kCanvasBoxBelowTop{160, 190};
constexpr eng::Vec2 kCanvasBoxSize{400, 48};
constexpr int kMaxCanvasFontSize = 40;
}  // namespace

void FrameRateManager::OnOverlay() {
    if (!overlayShown() || label.empty()) return;
    style.fontSize = guiFontSize;
    style.normalTextColor = textColor;
    // On the floor just below the top bar, between the settings and daily buttons, where it covers no
    // control; placed on the reference canvas so it keeps its place on every screen shape.
    eng::Graphics& g = engine().graphics();
    const eng::UISystem& ui = engine().ui();
    const float scale = ui.canvasScale();
    const int px = std::max(8, int(std::lround(float(std::min(style.fontSize, kMaxCanvasFontSize)) * scale)));
    const eng::Graphics::TextImage text = g.Text(label, px);
    if (!text.id) return;
    const eng::Vec2 corner =
        ui.CanvasToScreen({kCanvasBoxBelowTop.x, ui.canvasSize().y - kCanvasBoxBelowTop.y});
    const eng::Rect box{corner.x, corner.y, kCanvasBoxSize.x * scale, kCanvasBoxSize.y * scale};
    const float w = std::min(text.size.x, box.w);
    const float h = std::min(text.size.y, box.h);
    g.DrawQuad(text.id, eng::Rect{box.x + (box.w - w) / 2, box.y + box.h - h, w, h}, style.normalTextColor,
               eng::Rect{0, 1 - h / text.size.y, w / text.size.x, h / text.size.y});
}
