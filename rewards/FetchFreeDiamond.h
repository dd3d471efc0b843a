#pragma once
// The free-diamond offer (window kind FreeDiaAlert), opened by the top bar's diamond button. Once every
// 8 hours a completed advert grants 20 to 100 diamonds and stamps the claim time (LastFetchFreeDiamondTime,
// local epoch seconds, saved). Until then its claim button is disabled and counts down the time left,
// "07:59:59" down to "00:00:00"; more than 28800 s after the last claim (at once when never claimed) it is
// enabled with an empty caption.
//
// Diamonds come only from a completed advert, once per advert: a skipped or failed one grants and stamps
// nothing, and an advert that completes when no claim is due (already granted) grants nothing again.
#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Button;
class RectTransform;
}  // namespace eng

// Diamonds for a draw r of 1 to 100: 20 (1-67), 40 (68-87), 60 (88-97), 80 (98-99), 100 (100).
int32_t FreeDiamondsFor(int r);

class FetchFreeDiamond : public SlidingWindow {
  public:
    static constexpr int32_t kWaitSeconds = 28800;  // 8 hours between claims

    eng::Ref<eng::RectTransform> DetailView;  // the sliding panel (the same as `panel`)
    eng::Ref<eng::Button> sureButton;         // the claim button; its first child text shows the count-down
    int64_t span = 0;                         // seconds since the last claim, taken at opening
    int32_t TotalTime = 0;                    // whole seconds since the last claim; counts up while open
    eng::Ref<eng::Button> closeButton;        // scene data
    eng::Ref<eng::GameObject> readyCaption;   // scene data: what the ready button says

    // Seconds since the last claim now, saturated to 32 bits.
    static int32_t SecondsSinceClaim();
    // The notice of a claim that brought `diamonds`.
    static std::string ClaimNotice(int diamonds);

    void OnOpen(UIType _type, std::any userData) override;
    void OnClose() override;
    void CloseButtonEvent() { Close(); }
    void sureButtonEvent();
    void AdComplete();
    void AdSkip();
    void adField();

    // An advert asked for by the claim button has not ended yet.
    bool awaitingAdvert() const { return awaiting_; }

  private:
    eng::Routine CountDown();
    void showWaiting();
    void showReady();

    bool awaiting_ = false;
};
