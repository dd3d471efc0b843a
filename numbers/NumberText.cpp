#include "numbers/NumberText.h"

#include <cstdio>

namespace {
constexpr const char* kFirstSuffixes[] = {"k", "m", "b", "t"};
}  // namespace

std::string NumberText::AmountSuffix(int groups) {
    if (groups < 1) return "";
    if (groups <= 4) return kFirstSuffixes[groups - 1];
    // From five groups on: letter pairs aa..zz, then triples aaa..zzz and so on, so the sequence never ends
    // and every amount stays distinguishable from a small one.
    long long index = groups - 5;
    int letters = 2;
    long long block = 26 * 26;
    while (index >= block) {
        index -= block;
        ++letters;
        block *= 26;
    }
    std::string suffix(static_cast<std::size_t>(letters), 'a');
    for (int i = letters - 1; i >= 0; --i) {
        suffix[static_cast<std::size_t>(i)] = static_cast<char>('a' + index % 26);
        index /= 26;
    }
    return suffix;
}

std::string NumberText::ShortAmountText(std::string_view decimal) {
    std::string out;
    if (!decimal.empty() && decimal.front() == '-') {
        out = "-";
        decimal.remove_prefix(1);
    }
    const std::size_t len = decimal.size();
    if (len <= 3) {
        out += decimal;
        return out;
    }
    const std::size_t groups = (len - 1) / 3;
    const std::size_t headLen = len - 3 * groups;
    out += decimal.substr(0, headLen);
    out += '.';
    out += decimal[headLen];  // the first cut digit; the rest is dropped, never rounded
    out += AmountSuffix(static_cast<int>(groups));
    return out;
}

std::string NumberText::GetItemNumShowStr(const BigInt& amount) {
    return ShortAmountText(amount.toString());
}

std::string NumberText::TransformTimeToString(int32_t time) {
    // Widen first so the magnitude of the most negative count still fits.
    const int64_t t = time;
    const int64_t mag = t < 0 ? -t : t;
    char text[32];
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", t < 0 ? "-" : "",
                  static_cast<long long>(mag / 3600), static_cast<long long>((mag / 60) % 60),
                  static_cast<long long>(mag % 60));
    return text;
}
