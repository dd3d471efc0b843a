/*
 * Fixes the exact text of a save and what parsing makes of texts that differ from it: equivalent
 * forms read as the same record, texts that are no save are refused with an error, and a bad field
 * is repaired while the rest is kept. Table cases mostly start from distinctRecord(), edit its
 * JSON through mutated(), parse the result, and compare it with the same record after the matching
 * change. Whole records are compared, so a repair that disturbs another field fails too. The
 * functions at the end hand the same texts to other tests.
 */
#include "core/SaveFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using OJson = nlohmann::ordered_json;

// Nearly every field differs from the value a repair would give it, so a field that is lost or
// reset shows in a comparison. The record must itself be within all ranges:
// RangeCheckMatchesTheRepair expects nothing to repair in it.
SaveData distinctRecord() {
    SaveData d;
    d.senceLevel = 2;
    // Larger than 64 bits can hold, and the 40 digits of currentMoney exceed even 128 bits, so a
    // detour through a built-in number type would show.
    d.currentExp = *BigInt::parse("98765432109876543210");
    d.currentLevel = 7;
    d.currenPriceLevel = 8;
    d.speedLevel = 9;
    d.equipLevel = 5;
    d.lineUpCount = 6;
    d.EquipConut = 3;
    d.currentMoney = *BigInt::parse("1234567890123456789012345678901234567890");
    d.currentDiamond = 555;
    d.CarLevelInfo = {{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}};
    d.queueUpLevel = 4;
    d.car_frequencyLevel = 3;
    d.gifts_extra_priceLevel = 2;
    d.store_speed_extraLevel = 5;
    d.wc_speed_extraLevel = 6;
    d.managerLevel = 2;
    d.isFirstLoad = 1;
    d.TodayIsRolling = "2024:3:5:7:8:9";
    d.isPraised = true;
    d.MachineLevels = std::vector<int32_t>(24, 0);
    d.MachineLevels[0] = 3;
    d.MachineLevels[1] = 2;
    d.MachineLevels[3] = 1;
    // Negative stamps are valid and must survive the round trip unrepaired.
    d.lastQuitTime = -5;
    d.LastFetchFreeDiamondTime = 1700000000;
    d.guildIndex = 11;
    return d;
}

// Applies one change to the JSON of the good record. The ordered type keeps the keys in their
// written order, so the result differs from a real save only by that change. The large amounts are
// strings in the JSON and lose no digits on the way.
std::string mutated(const std::function<void(OJson&)>& change) {
    OJson j = OJson::parse(SerializeSave(distinctRecord()));
    change(j);
    return j.dump();
}

TEST(SaveFile, WritesTheKeysInOrderWithoutWhiteSpaceAndReadsBackTheSameRecord) {
    const SaveData d = distinctRecord();
    const std::string text = SerializeSave(d);
    // The spelling of the keys is part of the format: a renamed key would count as missing when an
    // earlier save is read, and its field would fall back to a default. Large integers are quoted,
    // and car kinds become text keys.
    EXPECT_EQ(
        text,
        R"({"senceLevel":2,"currentExp":"98765432109876543210","currentLevel":7,"currenPriceLevel":8,)"
        R"("speedLevel":9,"equipLevel":5,"lineUpCount":6,"EquipConut":3,)"
        R"("currentMoney":"1234567890123456789012345678901234567890","currentDiamond":555,)"
        R"("CarLevelInfo":{"0":2,"1":1,"2":1,"3":1,"4":1,"5":0,"6":0,"7":0,"8":0,"9":0},)"
        R"("queueUpLevel":4,"car_frequencyLevel":3,"gifts_extra_priceLevel":2,"store_speed_extraLevel":5,)"
        R"("wc_speed_extraLevel":6,"managerLevel":2,"isFirstLoad":1,"TodayIsRolling":"2024:3:5:7:8:9",)"
        R"("isPraised":true,"MachineLevels":[3,2,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],)"
        R"("lastQuitTime":-5,"LastFetchFreeDiamondTime":1700000000,"guildIndex":11})");
    // A saved file ends with a newline, so the text is read back with one.
    SaveParseResult back = ParseSaveText(text + "\n");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(*back.data, d);
}

// Forms other writers of JSON produce for the same values: all read as the same record.
TEST(SaveFile, AcceptsEquivalentFormsOfTheValues) {
    // change edits the JSON and expect makes the matching edit to the record; an empty expect
    // means that the parsed record must equal the original.
    struct Case {
        const char* what;
        std::function<void(OJson&)> change;
        std::function<void(SaveData&)> expect;
    };
    // The money case with a zero fraction stays just below 10^15, where such a number is still
    // accepted; 1e15 itself is among the repairs further down.
    const std::vector<Case> cases = {
        {"number with a zero fraction", [](OJson& j) { j["currentLevel"] = 7.0; }, [](SaveData&) {}},
        {"int as decimal text", [](OJson& j) { j["speedLevel"] = "9"; }, [](SaveData&) {}},
        {"big integer as a JSON integer", [](OJson& j) { j["currentExp"] = 42; },
         [](SaveData& d) { d.currentExp = 42; }},
        {"big integer as a number with a zero fraction",
         [](OJson& j) { j["currentMoney"] = 999999999999999.0; },
         [](SaveData& d) { d.currentMoney = 999999999999999; }},
        {"boolean as text in any case", [](OJson& j) { j["isPraised"] = "FaLsE"; },
         [](SaveData& d) { d.isPraised = false; }},
        {"keys in another order",
         [](OJson& j) {
             // An ordered object keeps insertion order, so moving a key means rebuilding:
             // guildIndex goes in first and the others follow. It is erased beforehand, though a
             // copy of the loop value would come out the same.
             OJson guild = j["guildIndex"];
             j.erase("guildIndex");
             OJson copy = OJson::object();
             copy["guildIndex"] = guild;
             for (auto& [k, v] : j.items()) copy[k] = v;
             j = copy;
         },
         [](SaveData&) {}},
        {"unknown key",
         [](OJson& j) {
             // An array under a key without a field is ignored and not refused.
             j["somethingNew"] = {1, 2};
         },
         [](SaveData&) {}},
        {"no LastFetchFreeDiamondTime", [](OJson& j) { j.erase("LastFetchFreeDiamondTime"); },
         [](SaveData& d) { d.LastFetchFreeDiamondTime.reset(); }},
        {"negative money", [](OJson& j) { j["currentMoney"] = "-12"; },
         [](SaveData& d) { d.currentMoney = -12; }},
    };
    for (const Case& c : cases) {
        SaveParseResult r = ParseSaveText(mutated(c.change));
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error;
        // Built afresh for each case, so one case's change cannot leak into the next.
        SaveData want = distinctRecord();
        c.expect(want);
        EXPECT_EQ(*r.data, want) << c.what;
    }
    // The lines of the file are joined, so line breaks between tokens do not matter.
    std::string broken = SerializeSave(distinctRecord());
    // The break goes in front of a comma, between two tokens; inside a quoted value it would
    // change the data.
    broken.insert(broken.find(",\"speedLevel\""), "\r\n");
    EXPECT_TRUE(ParseSaveText(broken + "\n").ok());
}

// text is a std::string because some cases contain NUL bytes, which a C string could not carry
// past the first one.
struct DamagedCase {
    const char* what;
    std::string text;
};

// Texts that are not a save at all; shared with the game-state tests.
std::vector<DamagedCase> damagedCases() {
    // Entries with a NUL give their length explicitly: "\0garbage" with 8 is the NUL and seven
    // letters, while without the length it would be an empty string and leave the good save
    // undamaged. The oversized text is one byte past kMaxSaveFileBytes.
    const std::string good = SerializeSave(distinctRecord());
    return {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not JSON", "hello"},
        {"binary", std::string("\x00\xff\x7b\x22\x01", 5)},
        {"an array", "[1,2,3]"},
        {"an object of other keys", R"({"volume":3})"},
        {"trailing garbage", good + "}}"},
        {"trailing garbage behind a NUL", good + std::string("\0garbage", 8)},
        {"trailing NUL bytes", good + std::string(4, '\0')},
        {"a second object", good + good},
        {"larger than any save", std::string(kMaxSaveFileBytes + 1, ' ')},
    };
}

TEST(SaveFile, RefusesTextsThatAreNotASave) {
    // An object with none of the expected keys is refused here, whereas a save that lacks one key
    // is repaired in the next test.
    for (const DamagedCase& c : damagedCases()) {
        SaveParseResult r = ParseSaveText(c.text);
        EXPECT_FALSE(r.ok()) << c.what;
        // A refusal must come with a reason.
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
    // White space after the object is not damage.
    EXPECT_TRUE(ParseSaveText(SerializeSave(distinctRecord()) + " \t\n\n").ok());
}

// A save with one bad field keeps everything else; the field takes the value of the table in SaveFile.h.
TEST(SaveFile, RepairsABadFieldAndKeepsTheRest) {
    // The inner lambdas capture by reference, which is fine because mutated() runs them before it
    // returns.
    auto set = [](const char* key, OJson v) { return mutated([&](OJson& j) { j[key] = v; }); };
    auto drop = [](const char* key) { return mutated([&](OJson& j) { j.erase(key); }); };
    std::vector<int32_t> highEntry(24, 0);
    // The only entry out of range: 4 is lowered to 3 and the zeros around it stay.
    highEntry[5] = 4;
    struct Case {
        const char* what;
        std::string text;
        std::function<void(SaveData&)> expect;
    };
    // The repair depends on what is wrong. A readable value outside its range moves to the nearest
    // limit: kMaxLevel + 1 becomes kMaxLevel, -1 diamonds become 0. A value that cannot be read
    // takes the field's default: 2147483648 is one past the 32-bit maximum, so the diamonds become
    // 100, not the maximum. Money with too many digits becomes the largest amount, kMaxBigIntChars
    // - 1 nines, while unreadable money becomes 0.
    const std::vector<Case> cases = {
        {"stage level 4", set("MachineLevels", highEntry),
         [&](SaveData& d) {
             d.MachineLevels = highEntry;
             d.MachineLevels[5] = 3;
         }},
        {"machine level -1", set("MachineLevels", std::vector<int32_t>{-1}),
         [](SaveData& d) { d.MachineLevels = std::vector<int32_t>(24, 0); }},
        {"machine list of 30", set("MachineLevels", std::vector<int32_t>(30, 1)),
         [](SaveData& d) { d.MachineLevels = std::vector<int32_t>(24, 1); }},
        {"machine entry not a number", set("MachineLevels", OJson::array({2, "x", 1})),
         [](SaveData& d) {
             // The bad entry turns into 0 in its own place, so 2, "x", 1 gives 2, 0, 1 and the
             // last level does not slide to another machine. The short list is then filled with
             // zeros to 24.
             d.MachineLevels = std::vector<int32_t>(24, 0);
             d.MachineLevels[0] = 2;
             d.MachineLevels[2] = 1;
         }},
        {"machine list not a list", set("MachineLevels", "1,0,0"),
         [](SaveData& d) {
             // The expected list is 1 followed by 23 zeros; none of the record's own levels
             // remain.
             d.MachineLevels = std::vector<int32_t>(24, 0);
             d.MachineLevels[0] = 1;
         }},
        {"negative diamonds", set("currentDiamond", -1), [](SaveData& d) { d.currentDiamond = 0; }},
        {"diamonds beyond 32 bits", set("currentDiamond", 2147483648LL),
         [](SaveData& d) { d.currentDiamond = 100; }},
        {"zero level", set("speedLevel", 0), [](SaveData& d) { d.speedLevel = 1; }},
        {"level past the limit", set("currentLevel", kMaxLevel + 1),
         [](SaveData& d) { d.currentLevel = kMaxLevel; }},
        {"negative manager level", set("managerLevel", -1), [](SaveData& d) { d.managerLevel = 0; }},
        {"level not a number", set("equipLevel", "abc"), [](SaveData& d) { d.equipLevel = 1; }},
        {"level with a fraction", set("queueUpLevel", 2.5), [](SaveData& d) { d.queueUpLevel = 1; }},
        {"car kinds 4 to 9 missing", mutated([](OJson& j) {
             // Kinds 5 to 9 were 0 in the record already, so only kind 4, which was 1, differs in
             // the expected result.
             for (const char* k : {"4", "5", "6", "7", "8", "9"}) j["CarLevelInfo"].erase(k);
         }),
         [](SaveData& d) { d.CarLevelInfo[4] = 0; }},
        {"car type past the range", mutated([](OJson& j) { j["CarLevelInfo"]["64"] = 1; }), [](SaveData&) {}},
        {"car level not a number", mutated([](OJson& j) { j["CarLevelInfo"]["4"] = "x"; }),
         [](SaveData& d) { d.CarLevelInfo[4] = 0; }},
        {"negative car level", mutated([](OJson& j) { j["CarLevelInfo"]["0"] = -2; }),
         [](SaveData& d) { d.CarLevelInfo[0] = 0; }},
        {"no car unlocked", mutated([](OJson& j) {
             // All kinds at 0 would leave no car unlocked.
             for (auto& [k, v] : j["CarLevelInfo"].items()) v = 0;
         }),
         [](SaveData& d) {
             // Kind 0 is raised to 1 and the others stay locked.
             for (auto& [type, level] : d.CarLevelInfo) level = type == 0 ? 1 : 0;
         }},
        {"money not decimal", set("currentMoney", "12a"), [](SaveData& d) { d.currentMoney = 0; }},
        {"money as octal-looking text with sign", set("currentMoney", "+0123"),
         [](SaveData& d) { d.currentMoney = 0; }},
        {"money as a float", set("currentMoney", 1e50), [](SaveData& d) { d.currentMoney = 0; }},
        {"money with a fraction", set("currentMoney", 12.5), [](SaveData& d) { d.currentMoney = 0; }},
        {"money as a float from 10^15", set("currentMoney", 1e15), [](SaveData& d) { d.currentMoney = 0; }},
        {"money too long", set("currentMoney", std::string(kMaxBigIntChars + 1, '7')),
         [](SaveData& d) { d.currentMoney = *BigInt::parse(std::string(kMaxBigIntChars - 1, '9')); }},
        {"missing currentMoney", drop("currentMoney"), [](SaveData& d) { d.currentMoney = 0; }},
        {"missing guildIndex", drop("guildIndex"), [](SaveData& d) { d.guildIndex = 0; }},
        {"isPraised not a boolean", set("isPraised", "yes"), [](SaveData& d) { d.isPraised = false; }},
        {"TodayIsRolling a number", set("TodayIsRolling", 5), [](SaveData& d) { d.TodayIsRolling.clear(); }},
        {"isFirstLoad 2", set("isFirstLoad", 2), [](SaveData& d) { d.isFirstLoad = 1; }},
        {"stamp beyond 32 bits", set("lastQuitTime", 4294967296LL),
         [](SaveData& d) { d.lastQuitTime = 777; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 777 is the stamp for an unusable lastQuitTime: 4294967296 does not fit 32 bits, so the
        // last case expects 777.
        SaveParseResult r = ParseSaveText(c.text, 777);
        ASSERT_TRUE(r.ok()) << r.error;
        // Dropping something counts as a repair as well: car type 64 is removed, and the record
        // then equals the original.
        EXPECT_TRUE(r.repaired());
        SaveData want = distinctRecord();
        c.expect(want);
        EXPECT_EQ(*r.data, want);
        // The repaired record is sound: written and read again, nothing is left to repair.
        EXPECT_EQ(CheckSaveRanges(*r.data), "");
        // A second repair would mean the first had written a value that the parser itself does not
        // accept.
        SaveParseResult again = ParseSaveText(SerializeSave(*r.data));
        EXPECT_FALSE(again.repaired()) << (again.repairs.empty() ? "" : again.repairs.front());
    }
}

TEST(SaveFile, RangeCheckMatchesTheRepair) {
    SaveData d = distinctRecord();
    EXPECT_EQ(CheckSaveRanges(d), "");
    // On a good record the repair must report nothing, just as the check does.
    EXPECT_TRUE(RepairSaveRanges(d).empty());
    // A 25th entry is one too many; with the negative diamonds that makes two faults, and each
    // gives one repair message.
    d.MachineLevels.push_back(0);
    d.currentDiamond = -4;
    EXPECT_NE(CheckSaveRanges(d), "");
    EXPECT_EQ(RepairSaveRanges(d).size(), 2u);
    // The repair changed d in place, so the same check now passes.
    EXPECT_EQ(CheckSaveRanges(d), "");
}

}  // namespace

// The game-state tests reuse the damaged texts.
std::vector<std::pair<std::string, std::string>> DamagedSaveTexts() {
    // DamagedCase lives in the unnamed namespace and cannot be named from other files, so the
    // cases go out as plain string pairs.
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& c : damagedCases()) out.emplace_back(c.what, c.text);
    return out;
}
// LocalFileToolTest.cpp declares this by hand instead of including a header, so a change to the
// signature must be made there too.
std::string DistinctSaveText() {
    return SerializeSave(distinctRecord());
}
