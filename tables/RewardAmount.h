#pragma once
// The base reward amount of the level-up, the floating bottle and the lucky wheel, from the current rows.
#include <cstdint>
#include <optional>

#include "numbers/BigInt.h"

// 300 x price x equipLevel / T / 10 with T = speedTime x 10 truncated toward zero, both divisions
// truncating. speedTime stays a float as the table row holds it, so T is the same value everywhere the
// amount is computed. Nothing when T is not positive (a blank speed row), which would otherwise divide by
// zero.
std::optional<BigInt> BaseRewardAmount(const BigInt& price, int32_t equipLevel, float speedTime);
