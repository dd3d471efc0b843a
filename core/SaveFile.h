#pragma once
// The save file "info": its record, its exact text, and the one function that reads untrusted text into a
// record.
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
// Damage and repair. A text is not a save at all, and is refused whole, when it is larger than
// kMaxSaveFileBytes, holds a NUL byte, is not exactly one JSON value (anything but white space after it
// counts), is not an object, or holds none of the keys above. Anything else is a save: a field that is
// missing, of the wrong type or out of range is repaired by the table below, the repairs are listed, and the
// player keeps every other field.
//
//   field                        sound when                        otherwise
//   senceLevel, the nine levels  whole number 1 to kMaxLevel       clamped; unreadable or missing: 1
//     but managerLevel           0 to kMaxLevel                    clamped; unreadable or missing: 1
//   lineUpCount, EquipConut      0 to kMaxLevel                    clamped; unreadable or missing: 4, 1
//   currentDiamond, guildIndex   0 to 2^31-1                       negative: 0; unreadable: 100, 0
//   isFirstLoad                  0 or 1                            1 (the file exists: it was saved)
//   currentExp, currentMoney     decimal text of at most           longer digits: the largest value of
//                                kMaxBigIntChars characters        that length; unreadable: 0
//   TodayIsRolling               text of at most kMaxTextBytes     empty (never spun)
//   isPraised                    true/false (text in any case)     false
//   CarLevelInfo                 object of car types 0 to          a missing type 0 to 9 gets its new-game
//                                kMaxCarTypes-1 with levels of     level (1 for 0 to 3, else 0); others
//                                at least 0, one unlocked          dropped; negative level 0; none
//                                                                  unlocked: type 0 at 1
//   MachineLevels                24 entries of 0 to 3              cut or padded with 0 to 24 entries,
//                                                                  entries clamped; unreadable entry 0;
//                                                                  not a list: the new-game list
//   lastQuitTime                 whole 32-bit number               the moment of loading (no offline time
//                                                                  is made up)
//   LastFetchFreeDiamondTime     whole 32-bit number or absent     0
// The levels' kMaxLevel is only a sanity bound: the balance tables are not at hand when the file is read,
// so levels past a table's end are held to it later, as each table arrives (GameManager::holdLevelsToTable).
// Whole numbers may be JSON integers, JSON numbers without a fraction, or decimal text with an optional "-".
// The two amounts may also be JSON integers, or JSON numbers without a fraction below 10^15 (past that a
// number's text takes an exponent).
// Unknown keys are ignored. Saving repairs by the same table first, so whatever the game holds it can write,
// and whatever it writes reads back unchanged.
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
inline constexpr int32_t kMaxCarTypes = 64;    // bought kinds beyond 0 to 9 are kept too
inline constexpr int32_t kMaxLevel = 1000000;  // far past every table; keeps a level + 1 from overflowing
// Money and experience grow by table amounts over months of play; a hundred thousand digits is far past
// anything reachable, and still reads and writes in milliseconds.
inline constexpr std::size_t kMaxBigIntChars = 100000;
inline constexpr std::size_t kMaxTextBytes = 256;
// A played save is well under a kilobyte; the bound leaves ample room for the two amounts at their longest,
// and anything larger is not one of ours.
inline constexpr std::size_t kMaxSaveFileBytes = 4 * kMaxBigIntChars + 64 * 1024;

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

// Either a record (sound, or repaired field by field) or the reason the text is not a save.
struct SaveParseResult {
    std::optional<SaveData> data;
    std::string error;                 // why the text is not a save; empty when data is set
    std::vector<std::string> repairs;  // one line per field that was repaired, e.g. "\"currentDiamond\": ..."
    bool ok() const { return data.has_value(); }
    bool repaired() const { return !repairs.empty(); }
};

// Reads the whole text of a save file (line breaks anywhere are dropped first, as the lines of the file are
// joined) and repairs what the table above says. loadStamp is the local epoch stamp that replaces an
// unreadable lastQuitTime. Never throws, whatever the bytes.
SaveParseResult ParseSaveText(std::string_view fileText, int32_t loadStamp = 0);

// Brings every field into the ranges above; one line per field changed.
std::vector<std::string> RepairSaveRanges(SaveData& data);

// The ranges above; empty when the record is sound, else the first fault found.
std::string CheckSaveRanges(const SaveData& data);

// The exact file text without its line break. A missing LastFetchFreeDiamondTime is written as 0.
std::string SerializeSave(const SaveData& data);
