/*
 * Works out a stage's pay from its arguments alone; the car kind's percentage feeds both income
 * and experience.
 */
#include "floor/Payment.h"

int32_t CarKindBonusPercent(int32_t carLevel, int32_t carType) {
    if (carType % 2 == 0) return 0;
    // The halving truncates: level 2, type 3 gives 10 * (2 + 1 - 1) = 20.
    return 10 * (carLevel + carType / 2 - 1);
}

StagePay ComputeStagePay(const BigInt& price, int32_t wcExtraPercent, int32_t drinksExtra, int32_t stageLevel,
                         int32_t carLevel, int32_t carType, bool doubleRunning, DoubleIncomeType doubleKind) {
    const int32_t bonus = CarKindBonusPercent(carLevel, carType);
    // The order is part of the rule: the percent division truncates before the flat extra and the level.
    BigInt income = price * BigInt(wcExtraPercent + bonus + 100);
    income /= BigInt(100);
    income += BigInt(drinksExtra);
    // Level 0 wipes out the drinks extra too, yet experience is still paid.
    income *= BigInt(stageLevel);
    // The bonus is a multiple of ten, so this divides exactly: 20 gives 12.
    BigInt exp = BigInt((bonus * 10 + 1000) / 100);
    if (doubleRunning) {
        if (doubleKind == DoubleIncomeType::exp)
            exp *= BigInt(2);
        else if (doubleKind == DoubleIncomeType::coin)
            income *= BigInt(2);
    }
    return {std::move(income), std::move(exp)};
}
