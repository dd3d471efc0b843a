/*
 * Looks events up by position: find turns a value into a table entry, and the two public functions
 * copy its text out or fall back when there is none.
 */
#include "analytics/StatisticalType.h"

namespace {

constexpr bool tableInValueOrder() {
    for (size_t i = 0; i < kStatisticalTypes.size(); ++i)
        if (static_cast<size_t>(kStatisticalTypes[i].type) != i) return false;
    return true;
}
static_assert(tableInValueOrder(), "the event table must list the values in order");

// The value itself is the index, which the assertion above keeps valid. A cast integer such as -1
// or 69 gives null.
const StatisticalInfo* find(StatisticalType type) {
    const auto i = static_cast<int64_t>(type);
    if (i < 0 || i >= static_cast<int64_t>(kStatisticalTypes.size())) return nullptr;
    return &kStatisticalTypes[static_cast<size_t>(i)];
}

}  // namespace

std::string StatisticalName(StatisticalType type) {
    if (const auto* info = find(type)) return std::string(info->name);
    return std::to_string(static_cast<int32_t>(type));
}

namespace EnumExtentions {

std::string Display(StatisticalType type) {
    if (const auto* info = find(type)) return std::string(info->display.Display);
    return {};
}

}  // namespace EnumExtentions
