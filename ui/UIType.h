#pragma once
// The kinds of pop-up window. A kind's name is data: the window template lives at "Prefabs/UI/" + name.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class UIType : int32_t {
    MainUI = 0,
    UpgradeUI = 1,
    AdBox = 2,
    LeavelUpAlert = 3,
    AdditionAlert = 4,
    ChangeScenesAlert = 5,
    MineAlertbackView = 6,
    LuckyBagAlert = 7,
    FreeDiaAlert = 8,
    RollingAlert = 9,
    SettingAlert = 10,
    SignInAlert = 11,
    highPraiseAlert = 12,
    MessageUI = 13,
};

inline constexpr int kUITypeCount = 14;

inline constexpr std::array<std::string_view, kUITypeCount> kUITypeNames = {
    "MainUI",
    "UpgradeUI",
    "AdBox",
    "LeavelUpAlert",
    "AdditionAlert",
    "ChangeScenesAlert",
    "MineAlertbackView",
    "LuckyBagAlert",
    "FreeDiaAlert",
    "RollingAlert",
    "SettingAlert",
    "SignInAlert",
    "highPraiseAlert",
    "MessageUI",
};

inline bool IsKnownUIType(UIType t) {
    return int32_t(t) >= 0 && int32_t(t) < kUITypeCount;
}

// The kind's name; a value outside the table reads as its number, so log lines still say what was asked.
inline std::string UITypeName(UIType t) {
    if (IsKnownUIType(t)) return std::string(kUITypeNames[size_t(t)]);
    return std::to_string(int32_t(t));
}

// The window template's resource path.
inline constexpr std::string_view kUIPathPrefix = "Prefabs/UI/";
inline std::string UITemplatePath(UIType t) {
    return std::string(kUIPathPrefix) + UITypeName(t);
}
