#include "tables/RewardAmount.h"

std::optional<BigInt> BaseRewardAmount(const BigInt& price, int32_t equipLevel, float speedTime) {
    // Single precision on purpose: 1.5f x 10 is 15 and 4.89f x 10 is 48, as the rows were made for.
    const float tenths = speedTime * 10.0f;
    if (!(tenths >= 1.0f)) return std::nullopt;
    const BigInt t(static_cast<int64_t>(tenths));
    return BigInt(300) * price * BigInt(equipLevel) / t / BigInt(10);
}
