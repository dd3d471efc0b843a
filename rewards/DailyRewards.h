#pragma once
// What the lucky wheel and the daily sign-in share: their window templates and adding diamonds without
// overflowing the counter.
#include <cstdint>

namespace eng {
class Resources;
}

// diamonds + gain, held at the counter's largest value rather than wrapping round.
int32_t AddDiamonds(int32_t diamonds, int32_t gain);

// Registers "Prefabs/UI/RollingAlert" and "Prefabs/UI/SignInAlert".
void RegisterDailyRewardTemplates(eng::Resources& resources);
