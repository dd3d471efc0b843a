#pragma once
// The save file "info": its record, its exact text, and the one function that reads untrusted text into a
// record. Reading is all or nothing: a file that fails anywhere yields no record at all, so the game never
// applies half of a damaged save.
//
// Text: one JSON object without any white space, members in this order, then one line break (added by
// LocalFileTool when the file is written):
//   senceLevel currentExp currentLevel currenPriceLevel speedLevel equipLevel lineUpCount EquipConut
//   currentMoney currentDiamond CarLevelInfo queueUpLevel car_frequencyLevel gifts_extra_priceLevel
//   store_speed_extraLevel wc_speed_extraLevel managerLevel isFirstLoad TodayIsRolling isPraised
//   MachineLevels lastQuitTime LastFetchFreeDiamondTime guildIndex
// The two big integers travel as quoted decimal text, the car-level map as an object with the car types as
// member names, the machine levels as an array.
//
// What a sound file holds (anything else makes the whole file damaged):
//   - every key above; only "LastFetchFreeDiamondTime" may be missing (older saves), and unknown keys are
//     ignored;
//   - whole numbers of 32 bits for the int fields: a JSON integer, a JSON number with no fraction, or a
//     string of decimal digits with an optional "-";
//   - big integers as decimal text (or a JSON integer), at most kMaxBigIntChars characters;
//   - "isPraised" as true/false, or the text "true"/"false" in any case;
//   - "TodayIsRolling" as a string of at most kMaxTextBytes bytes;
//   - ranges: senceLevel and the nine levels other than managerLevel at least 1, managerLevel at least 0,
//     lineUpCount, EquipConut, currentDiamond and guildIndex at least 0, isFirstLoad 0 or 1, CarLevelInfo
//     the car types 0 to 9 (and bought kinds below kMaxCarTypes) with levels of at least 0 and at least one
//     car type unlocked, MachineLevels exactly 24 entries of 0 to 3. The two time stamps may be any 32-bit
//     value.
// The same ranges are checked before writing, so anything the game writes it can read back.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/BigInt.h"

inline constexpr const char* kSaveFileName = "info";
inline constexpr std::size_t kMachineStageCount = 24;
inline constexpr int32_t kMaxMachineStageLevel = 3;
inline constexpr int32_t kCarTypeCount = 10;
inline constexpr int32_t kMaxCarTypes = 64;  // bought kinds beyond 0 to 9 are kept too
inline constexpr std::size_t kMaxBigIntChars = 4096;
inline constexpr std::size_t kMaxTextBytes = 256;
// A save is well under a kilobyte; anything much larger is not one of ours.
inline constexpr std::size_t kMaxSaveFileBytes = 64 * 1024;

// Everything the save file holds, named by its keys.
struct SaveData {
    int32_t senceLevel = 1;
    BigInt currentExp;
    int32_t currentLevel = 1;
    int32_t currenPriceLevel = 1;
    int32_t speedLevel = 1;
    int32_t equipLevel = 1;
    int32_t lineUpCount = 4;
    int32_t EquipConut = 1;
    BigInt currentMoney;
    int32_t currentDiamond = 100;
    std::map<int32_t, int32_t> CarLevelInfo;
    int32_t queueUpLevel = 1;
    int32_t car_frequencyLevel = 1;
    int32_t gifts_extra_priceLevel = 1;
    int32_t store_speed_extraLevel = 1;
    int32_t wc_speed_extraLevel = 1;
    int32_t managerLevel = 1;
    int32_t isFirstLoad = 1;
    std::string TodayIsRolling;
    bool isPraised = false;
    std::vector<int32_t> MachineLevels;
    int32_t lastQuitTime = 0;
    std::optional<int32_t> LastFetchFreeDiamondTime;  // empty: the file did not have the key
    int32_t guildIndex = 0;

    friend bool operator==(const SaveData&, const SaveData&) = default;
};

// Either a sound record or the reason the text is damaged.
struct SaveParseResult {
    std::optional<SaveData> data;
    std::string error;  // empty when data is set
    bool ok() const { return data.has_value(); }
};

// Reads the whole text of a save file (line breaks anywhere are dropped first, as the lines of the file are
// joined) and checks every key. Never throws, whatever the bytes.
SaveParseResult ParseSaveText(std::string_view fileText);

// The ranges above; empty when the record is sound, else the first fault found.
std::string CheckSaveRanges(const SaveData& data);

// The exact file text without its line break. A missing LastFetchFreeDiamondTime is written as 0.
std::string SerializeSave(const SaveData& data);
