#pragma once
// The daily sign-in (window kind SignInAlert). Each claim adds one to a running count kept in the
// preferences and grants (count mod 8) x 10 diamonds: claims 1 to 7 of every round of eight grant 10 to 70,
// the eighth grants none. The day markers show the claims of the current round.
//
// One claim per local calendar day: once today's claim is in, both claim buttons are disabled (the plain
// one greyed with a black caption) until the next local day. The date of the last claim is stored as
// Formatting::ShortDateText, "YYYY-MM-DD", whatever the device's language; a stored text in any other form
// reads as "not claimed today". A stored date later than today (the clock was turned back) counts as today,
// so turning the clock forward and back again gives no extra claim.
//
// Preferences: "QiaoDaoCount" (int, claims so far, never reset) and "LastQiaoDaoTime" (text, the date).
#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "ui/Formatting.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Button;
class Preferences;
class RectTransform;
class Text;
}  // namespace eng

class SLSiginViewScript;

class SignInAlertScript : public SlidingWindow {
  public:
    static constexpr const char* kCountKey = "QiaoDaoCount";
    static constexpr const char* kLastDateKey = "LastQiaoDaoTime";
    static constexpr int kCycle = 8;
    static constexpr int kDiamondsPerDay = 10;
    static constexpr const char* kReadySprite = "Images/images/67";
    static constexpr const char* kGreySprite = "Images/images/69";
    static constexpr const char* kClaimSprite = "Images/images/76";

    eng::Ref<eng::RectTransform> DetailView;  // the sliding panel (the same as `panel`)
    eng::Ref<eng::Button> sureButton;         // claim with a video
    eng::Ref<eng::Button> skipButton;         // plain claim; its first child text is its caption
    eng::Ref<eng::GameObject> skipBgImage;    // background of the video button
    std::vector<eng::Ref<SLSiginViewScript>> signDayList;
    // Scene data of the template: the line telling what today's claim brings, the close button.
    eng::Ref<eng::Text> todayText;
    eng::Ref<eng::Button> closeButton;

    // Claims so far (a negative stored count reads as none).
    static int QiaoDaoCount();
    // Whether today's claim is in.
    static bool TodayQiaoDao();
    // Records a claim: today's date, and the count one up.
    static void QiaoDao();

    // The same rules on a given store and day, for the rules above and their tests.
    static int QiaoDaoCount(const eng::Preferences& prefs);
    static bool ClaimedToday(std::string_view storedDate, const LocalDateTime& today);
    // Diamonds of the claim that makes the count `count`.
    static int DiamondsForCount(int count);

    void OnOpen(UIType _type, std::any userData) override;
    // The close button and Escape: reports the close, then slides out.
    void Close() override;

    void SureButtonEvent();
    void SkipButtonEvent();
    void CloseButtonEvent() { Close(); }
    void AdComplete();
    void AdSkip();
    void adLoadField();

    void Update() override;

  private:
    // Records a claim, grants it and slides out; refused when today's claim is already in.
    void grantClaim();
    void showMarkers();
    void slideOutIfOpen();

    bool advertPending_ = false;
    int shownState_ = -1;  // what the labels show now: -1 nothing yet, else claimed * 1000 + count mod 8
};
