#pragma once
// Cheap answers of the interface to the player's actions, all tweens of our own sprites: a shake for a
// refused tap, a pop for a purchase or a level-up, coins flying from the coin counter, a burst of stars.
// Every effect is finished at once (landing where it would end) by the next press anywhere, so feedback
// never stands between the player and the next tap.
//
// Effects play on one layer above the HUD and the windows, below a playing advert (FeedbackLayer, made on
// first use under the window manager's canvas): coins fly to a button of the facility panel too. Its
// pictures take no pointer input.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/PointerEvents.h"

namespace eng {
class Engine;
class Scene;
}  // namespace eng

class FeedbackLayer : public eng::Component {
  public:
    // Drawn above the HUD (sorting 100) and the windows (200000 and up), below the advert (1000000).
    static constexpr int kSortingOrder = 900000;

    // The scene's layer, made when missing (nullptr without a window manager to hang it on).
    static FeedbackLayer* Of(eng::Scene& scene);

    // Effects running now, and those finished early by a press.
    size_t running() const;
    int skipped() const { return skipped_; }
    // Lands every running effect on its end at once.
    void SkipAll();

    // Registers an effect's tween, so that a press finishes it.
    void Track(eng::TweenHandle h);

    void Update() override;

  private:
    struct Tracked {
        eng::TweenHandle tween;
        int64_t frame = 0;  // the frame it started in
    };
    std::vector<Tracked> tweens_;
    int skipped_ = 0;
};

namespace feedback {

inline constexpr float kShakeSeconds = 0.3f;
inline constexpr float kShakeAmplitude = 10.0f;  // reference pixels
inline constexpr float kPopSeconds = 0.25f;
inline constexpr float kFlySeconds = 0.45f;
inline constexpr const char* kCoinSprite = "Images/images/301";
inline constexpr const char* kStarSprite = "Images/images/545";

// A short side-to-side shake of an interface element; a shake started mid-shake starts from rest.
void Shake(eng::GameObject& element);
// The element grows by `amount` and back.
void Pop(eng::GameObject& element, float amount = 0.12f);
// `count` coins fly from one interface element's centre to another's, a little apart in time.
void FlyCoins(eng::GameObject& from, eng::GameObject& to, int count = 5);
// `count` stars fly out of an element's centre and fade.
void Burst(eng::GameObject& at, int count = 10);

}  // namespace feedback

// On a button: a tap while the button will not take it (disabled, or not interactable) shakes the button
// and plays the click sound, so a refused purchase or an early tap answers instead of staying silent.
class RefusedTap : public eng::Component, public eng::IPointerClickHandler {
  public:
    void OnPointerClick(const eng::PointerEventData& e) override;
    int refusals = 0;
};
