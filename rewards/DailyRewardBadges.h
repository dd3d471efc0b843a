#pragma once
// A badge on each of the two side-menu buttons while its free reward waits: the day's free spin, the day's
// sign-in claim.
#include <cstdint>
#include <string>

#include "engine/Object.h"

namespace eng {
class Button;
}

class DailyRewardBadges : public eng::Component {
  public:
    static constexpr const char* kBadgeSprite = "Images/images/604";
    static constexpr const char* kBadgeName = "Badge";

    eng::Ref<eng::GameObject> wheelBadge;
    eng::Ref<eng::GameObject> signInBadge;

    // Puts a badge in the button's top right corner (hidden until the first frame says otherwise).
    static eng::GameObject* AddBadge(eng::Button& button);

    void Update() override;

  private:
    // Whether a reward waits changes only with its stamp (a spin, a claim) or with the local day, so the
    // badges are worked out again when a stamp changes or the local clock's second moves on (a new day
    // shows within that second), not every frame.
    int64_t checkedSecond_ = 0;
    bool checked_ = false;
    const void* checkedGame_ = nullptr;
    std::string wheelStamp_, signInStamp_;
};
