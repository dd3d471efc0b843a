#include "analytics/FrameRateManager.h"

#include <fmt/format.h>

#include <atomic>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"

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

void FrameRateManager::OnOverlay() {
    if (!overlayShown() || label.empty()) return;
    style.fontSize = guiFontSize;
    style.normalTextColor = textColor;
    // The immediate interface's rectangle (x 300, y 200, 500 x 300) counts from the top-left corner.
    eng::Graphics& g = engine().graphics();
    const eng::Graphics::TextImage text = g.Text(label, style.fontSize);
    if (!text.id) return;
    const float screenHeight = g.screenSize().y;
    const eng::Rect box{300, screenHeight - 200 - 300, 500, 300};
    const float w = std::min(text.size.x, box.w);
    const float h = std::min(text.size.y, box.h);
    g.DrawQuad(text.id, eng::Rect{box.x, box.y + box.h - h, w, h}, style.normalTextColor,
               eng::Rect{0, 1 - h / text.size.y, w / text.size.x, h / text.size.y});
}
