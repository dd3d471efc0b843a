#pragma once
// What the lucky wheel and the daily sign-in share: their window templates, the badges on their side-menu
// buttons, and adding diamonds without overflowing the counter.
#include <cstdint>

#include "engine/Object.h"

namespace eng {
class Button;
class Resources;
}  // namespace eng

// diamonds + gain, held at the counter's largest value rather than wrapping round.
int32_t AddDiamonds(int32_t diamonds, int32_t gain);

// Registers "Prefabs/UI/RollingAlert" and "Prefabs/UI/SignInAlert".
void RegisterDailyRewardTemplates(eng::Resources& resources);

// A badge on each of the two side-menu buttons while its free reward waits: the day's free spin, the day's
// sign-in claim.
class DailyRewardBadges : public eng::Component {
  public:
    static constexpr const char* kBadgeSprite = "Images/images/604";
    static constexpr const char* kBadgeName = "Badge";

    eng::Ref<eng::GameObject> wheelBadge;
    eng::Ref<eng::GameObject> signInBadge;

    // Puts a badge in the button's top right corner (hidden until the first frame says otherwise).
    static eng::GameObject* AddBadge(eng::Button& button);

    void Update() override;
};
