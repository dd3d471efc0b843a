#pragma once
// Money and countdown texts: pure functions of their arguments, shared by the game state and the interface.
#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/BigInt.h"

struct NumberText {
    // Short money text: up to three digits, ".", the first cut digit (truncated, never rounded) and a
    // suffix for the number of three-digit groups cut: k m b t, then aa ab ... az ba ... zz, then aaa ...
    // 0..999 show in full. A negative amount shows its magnitude after "-".
    static std::string GetItemNumShowStr(const BigInt& amount);
    // Same rule on the decimal text of an amount (optional "-", then digits); what GetItemNumShowStr uses.
    static std::string ShortAmountText(std::string_view decimal);
    // Suffix for `groups` three-digit groups cut (groups >= 1): 1 "k" ... 4 "t", 5 "aa" ... 16 "al", 17 "am".
    static std::string AmountSuffix(int groups);
    // The money-label shortcut.
    static std::string HumanReadableFilesize(const BigInt& m) { return GetItemNumShowStr(m); }

    // Countdown text "HH:MM:SS", at least two digits per field; hours never wrap (100 h -> "100:00:00").
    // A negative count shows its magnitude after "-".
    static std::string TransformTimeToString(int32_t time);
};
