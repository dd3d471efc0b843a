#pragma once
// What one finished service stage pays: a pure rule, shared by the cars and the tests.
#include <cstdint>

#include "core/Enums.h"
#include "numbers/BigInt.h"

struct StagePay {
    BigInt income;
    BigInt exp;
};

// The car kind's bonus in percent: odd kinds earn 10 % per step of carLevel + carType / 2 - 1, even
// kinds nothing.
int32_t CarKindBonusPercent(int32_t carLevel, int32_t carType);

// income = ((price * (wcExtraPercent + bonus + 100)) / 100 + drinksExtra) * stageLevel, truncating the
// division before the drinks extra is added; exp = (bonus * 10 + 1000) / 100. A running coin buff doubles
// the income, an experience buff the experience; a speed buff neither.
StagePay ComputeStagePay(const BigInt& price, int32_t wcExtraPercent, int32_t drinksExtra, int32_t stageLevel,
                         int32_t carLevel, int32_t carType, bool doubleRunning, DoubleIncomeType doubleKind);
