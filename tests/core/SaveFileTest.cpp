#include "core/SaveFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using OJson = nlohmann::ordered_json;

SaveData distinctRecord() {
    SaveData d;
    d.senceLevel = 2;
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
    d.lastQuitTime = -5;
    d.LastFetchFreeDiamondTime = 1700000000;
    d.guildIndex = 11;
    return d;
}

std::string mutated(const std::function<void(OJson&)>& change) {
    OJson j = OJson::parse(SerializeSave(distinctRecord()));
    change(j);
    return j.dump();
}

TEST(SaveFile, WritesTheKeysInOrderWithoutWhiteSpaceAndReadsBackTheSameRecord) {
    const SaveData d = distinctRecord();
    const std::string text = SerializeSave(d);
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
    SaveParseResult back = ParseSaveText(text + "\n");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(*back.data, d);
}

// Forms other writers of JSON produce for the same values: all read as the same record.
TEST(SaveFile, AcceptsEquivalentFormsOfTheValues) {
    struct Case {
        const char* what;
        std::function<void(OJson&)> change;
        std::function<void(SaveData&)> expect;
    };
    const std::vector<Case> cases = {
        {"number with a zero fraction", [](OJson& j) { j["currentLevel"] = 7.0; }, [](SaveData&) {}},
        {"int as decimal text", [](OJson& j) { j["speedLevel"] = "9"; }, [](SaveData&) {}},
        {"big integer as a JSON integer", [](OJson& j) { j["currentExp"] = 42; },
         [](SaveData& d) { d.currentExp = 42; }},
        {"boolean as text in any case", [](OJson& j) { j["isPraised"] = "FaLsE"; },
         [](SaveData& d) { d.isPraised = false; }},
        {"keys in another order",
         [](OJson& j) {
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
        SaveData want = distinctRecord();
        c.expect(want);
        EXPECT_EQ(*r.data, want) << c.what;
    }
    // The lines of the file are joined, so line breaks between tokens do not matter.
    std::string broken = SerializeSave(distinctRecord());
    broken.insert(broken.find(",\"speedLevel\""), "\r\n");
    EXPECT_TRUE(ParseSaveText(broken + "\n").ok());
}

struct DamagedCase {
    const char* what;
    std::string text;
};

// Shared with the game-state tests: each text is damaged in exactly one way.
std::vector<DamagedCase> damagedCases() {
    const std::string good = SerializeSave(distinctRecord());
    auto set = [](const char* key, OJson v) { return mutated([&](OJson& j) { j[key] = v; }); };
    auto drop = [](const char* key) { return mutated([&](OJson& j) { j.erase(key); }); };
    std::vector<int32_t> shortList(23, 0);
    std::vector<int32_t> highEntry(24, 0);
    highEntry[5] = 4;
    std::vector<int32_t> negEntry(24, 0);
    negEntry[0] = -1;
    return {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not JSON", "hello"},
        {"binary", std::string("\x00\xff\x7b\x22\x01", 5)},
        {"an array", "[1,2,3]"},
        {"trailing garbage", good + "}}"},
        {"missing currentMoney", drop("currentMoney")},
        {"missing MachineLevels", drop("MachineLevels")},
        {"missing guildIndex", drop("guildIndex")},
        {"money not decimal", set("currentMoney", "12a")},
        {"money as octal-looking text with sign", set("currentMoney", "+0123")},
        {"money as a float", set("currentMoney", 1e50)},
        {"negative level", set("currentLevel", -3)},
        {"zero level", set("speedLevel", 0)},
        {"negative manager level", set("managerLevel", -1)},
        {"level not a number", set("equipLevel", "abc")},
        {"level with a fraction", set("queueUpLevel", 2.5)},
        {"diamonds beyond 32 bits", set("currentDiamond", 2147483648LL)},
        {"negative diamonds", set("currentDiamond", -1)},
        {"machine list of 23", set("MachineLevels", shortList)},
        {"machine level 4", set("MachineLevels", highEntry)},
        {"machine level -1", set("MachineLevels", negEntry)},
        {"machine list not a list", set("MachineLevels", "1,0,0")},
        {"car type 9 missing", mutated([](OJson& j) { j["CarLevelInfo"].erase("9"); })},
        {"car type past the range", mutated([](OJson& j) { j["CarLevelInfo"]["64"] = 1; })},
        {"car type twice", mutated([](OJson& j) { j["CarLevelInfo"]["01"] = 1; })},
        {"no car unlocked", mutated([](OJson& j) {
             for (auto& [k, v] : j["CarLevelInfo"].items()) v = 0;
         })},
        {"car level not a number", mutated([](OJson& j) { j["CarLevelInfo"]["3"] = "x"; })},
        {"isPraised not a boolean", set("isPraised", "yes")},
        {"TodayIsRolling a number", set("TodayIsRolling", 5)},
        {"isFirstLoad 2", set("isFirstLoad", 2)},
        {"stamp beyond 32 bits", set("lastQuitTime", 4294967296LL)},
        {"huge money", set("currentMoney", std::string(kMaxBigIntChars + 1, '9'))},
    };
}

TEST(SaveFile, RejectsEveryDamagedText) {
    for (const DamagedCase& c : damagedCases()) {
        SaveParseResult r = ParseSaveText(c.text);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(SaveFile, RangeCheckMatchesTheReader) {
    SaveData d = distinctRecord();
    EXPECT_EQ(CheckSaveRanges(d), "");
    d.MachineLevels.push_back(0);
    EXPECT_NE(CheckSaveRanges(d), "");
}

}  // namespace

// The game-state tests reuse the damaged texts.
std::vector<std::pair<std::string, std::string>> DamagedSaveTexts() {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& c : damagedCases()) out.emplace_back(c.what, c.text);
    return out;
}
std::string DistinctSaveText() {
    return SerializeSave(distinctRecord());
}
