#pragma once
// The rating window (window kind highPraiseAlert): the player picks one to five stars. Fewer than five grows
// the window's background to reveal a feedback field; five shrinks it again. Submitting with five stars opens
// the game's rating page (an https address from the settings file) through the application's web opener;
// any submit marks the player as having rated (GameManager::isPraised, saved). The feedback typed into the
// field stays on the device: it is not sent anywhere and not written to the log.
//
// The game offers it after the level-up reward of some player levels (rewards/PraiseOffer.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Button;
class Image;
class InputField;
class LoadRequest;
class RectTransform;
class Text;
}  // namespace eng

class HighPraiseAlert : public SlidingWindow {
  public:
    static constexpr const char* kStarOnSprite = "Images/images/110";
    static constexpr const char* kStarOffSprite = "Images/images/111";
    // The settings file and the entry holding the rating page's address.
    static constexpr const char* kSettingsPath = "Config/services";
    // The background's top and bottom edges with the feedback field shown.
    static constexpr float kShownEdge = 220.0f;
    // The window's height less this is the background's full height.
    static constexpr float kHeightMargin = 440.0f;
    // The background's height with the feedback field hidden.
    static constexpr float kHiddenHeight = 660.0f;
    static constexpr int kFeedbackLimit = 300;  // characters

    // Scene data.
    eng::Ref<eng::Button> OneStar, TwoStar, ThreeStar, FourStar, FiveStar;
    eng::Ref<eng::Button> submitButton;
    eng::Ref<eng::InputField> infoField;
    eng::Ref<eng::Image> detailView, inputBg, detailTopView;
    eng::Ref<eng::RectTransform> alertBg;
    eng::Ref<eng::Button> closeButton;
    // The line in the middle while the feedback field is hidden: what to do before a star is chosen, what
    // Submit does with five.
    eng::Ref<eng::Text> rateHint;
    static constexpr const char* kChooseHint = "Tap a star to rate the game";
    static constexpr const char* kStoreHint = "Submit takes you to the store page";
    // Said once the rating is in, so the player's stars and typed words do not vanish without a word.
    static constexpr const char* kThanksNotice = "Thanks for rating us!";

    float speed = 0;        // units per second of the background's edges in the current animation
    float alertHeight = 0;  // the window's own height less 440, taken when it is first shown

    int32_t Star() const { return _star; }
    // Stores the number of stars (1 to 5) and shows them.
    void setStar(int32_t stars);

    void OneStarButtonEvent() { starButton(1); }
    void TwoStarButtonEvent() { starButton(2); }
    void ThreeStarButtonEvent() { starButton(3); }
    void FourStarButtonEvent() { starButton(4); }
    void FiveStarButtonEvent() { starButton(5); }
    void SubmitButtonEvent();
    // The close button (and Escape): closes, nothing else changes.
    void closeButtonEvent() { Close(); }

    // The rating page's address, once the settings file has been read (empty before, or when it has none).
    const std::string& ratingAddress() const { return ratingAddress_; }

    void OnOpen(UIType _type, std::any userData) override;
    void Close() override;
    void Awake() override;
    void Update() override;

  private:
    void starButton(int32_t k);
    void showStars();
    // One step of the background's animation: the edges move towards their ends at `speed`.
    void stepField();
    void startField(bool show);
    float topEdge() const;
    float bottomEdge() const;
    void setEdges(float top, float bottom);

    void showHint();

    int32_t _star = 1;
    bool chosen_ = false;  // a star has been pressed (the choice stays with the window, as the stars do)
    bool created_ = false;
    enum class Field { still, showing, dismissing } field_ = Field::still;
    double fieldTime_ = 0;  // game time of the previous animation step
    std::string ratingAddress_;
    std::shared_ptr<eng::LoadRequest> settings_;
};

// Reads the rating page's address from the settings text ({"rating": {"url": ...}}); empty when missing.
std::string RatingAddressFromSettings(const std::string& json);
