/*
 * Checks the table code at three depths: turning JSON text into typed rows, picking the row for a
 * level, and the balance of the tables the game ships. The parsing tests feed small hand-written
 * texts and look at both the rows and the errors, since a bad cell is reported while its row keeps
 * its place. The selection tests use generated rows whose values cannot be mistaken for a blank
 * row. The last group parses the real files afresh for each test and walks them level by level
 * through the same selection functions.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "tables/TableRows.h"

namespace {

// A file that cannot be opened gives an empty string, not an error here; it shows up later, when
// the parsed result is checked.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// The directory macro must expand to a string literal, because it is joined to the path by literal
// concatenation.
std::string shipped(const char* name) {
    return readFile(std::string(WW_SOURCE_DIR "/assets/Json/") + name);
}

// The text must be a valid decimal amount, as the parse result is dereferenced without a check.
BigInt big(const char* text) {
    return *BigInt::parse(text);
}

// A valid row that mixes numbers and digit strings. MainTableBadCell edits it as text, so each key
// needs exactly one space after its colon, and no value may contain a comma or a closing brace.
const char* kMainRow =
    R"({"id": 1, "lv": "1", "per_price": "123456789012345678901234567890", "update_per_price": 25,
        "device_use_time_sec": "4.5", "time_update_price": "40", "device_level": 1,
        "dev_update_price": "60", "dev_location": "7"})";

// ---- parsing -------------------------------------------------------------------------------------------

TEST(ParseMainTable, ReadsEveryColumnThroughItsTextForm) {
    const auto result = ParseMainTable(std::string("[") + kMainRow + "]");
    ASSERT_TRUE(result.ok()) << DescribeTableErrors(result.errors);
    ASSERT_EQ(result.rows.size(), 1u);
    const LevelInfoModel& r = result.rows[0];
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.level, 1);                                      // an int cell may be a string of digits
    EXPECT_EQ(r.price, big("123456789012345678901234567890"));  // beyond 64 bits, exact
    EXPECT_EQ(r.updatePrice, BigInt(25));                       // a small amount may be a plain JSON integer
    EXPECT_FLOAT_EQ(r.speedTime, 4.5f);                         // a float cell may be a string
    EXPECT_EQ(r.equipLocation, 7);
}

struct BadCell {
    const char* column;
    const char* json;  // replaces the cell's value
};

class MainTableBadCell : public ::testing::TestWithParam<BadCell> {};

// Swaps one cell of the valid row for a bad one and expects a single error that names that cell.
TEST_P(MainTableBadCell, IsReportedWithRowAndColumn) {
    const BadCell c = GetParam();
    std::string row = kMainRow;
    // The opening quote belongs to the key, so a search for per_price does not stop inside
    // update_per_price.
    const std::string key = std::string("\"") + c.column + "\": ";
    const auto at = row.find(key);
    ASSERT_NE(at, std::string::npos);
    const auto valueStart = at + key.size();
    // The value ends at the next comma, or at the brace for dev_location, the last cell. For id
    // the text between is "1", which becomes for instance 3000000000.
    const auto valueEnd = row.find_first_of(",}", valueStart);
    row.replace(valueStart, valueEnd - valueStart, c.json);

    // The untouched row goes first, so the bad one has index 1 and a reported row of 0 would be
    // noticed.
    const auto result = ParseMainTable("[" + std::string(kMainRow) + ", " + row + "]");
    ASSERT_EQ(result.rows.size(), 2u) << "a bad row keeps its place";
    ASSERT_EQ(result.errors.size(), 1u) << DescribeTableErrors(result.errors);
    EXPECT_EQ(result.errors[0].row, 1u);
    EXPECT_EQ(result.errors[0].column, c.column);
}

// Integer cells are judged by their form as well as their value: 2.0 is refused though it is
// whole. Float cells refuse words, infinity and anything that is not a single value.
INSTANTIATE_TEST_SUITE_P(
    Cells, MainTableBadCell,
    ::testing::Values(BadCell{"per_price", "12.5"},     // a fraction is no amount
                      BadCell{"per_price", "1e30"},     // nor is an exponent (how a large JSON number reads)
                      BadCell{"per_price", "\"12a\""},  //
                      BadCell{"per_price", "\"+5\""},   // strictly decimal
                      BadCell{"per_price", "null"},     // required
                      BadCell{"id", "\"1.5\""},         //
                      BadCell{"id", "3000000000"},      // beyond 32 bits
                      BadCell{"id", "true"},            //
                      BadCell{"lv", "\"\""},            //
                      BadCell{"device_use_time_sec", "\"fast\""}, BadCell{"device_use_time_sec", "\"inf\""},
                      BadCell{"device_use_time_sec", "[]"}, BadCell{"dev_location", "2.0"}));

TEST(ParseMainTable, MissingColumnIsAnError) {
    // The main table has nine columns, so a row with only an id gives eight errors, one for each
    // absent column.
    const auto result = ParseMainTable(R"([{"id": 1}])");
    // Every column but "id" is missing.
    EXPECT_EQ(result.errors.size(), 8u);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].price, BigInt(0));
}

TEST(ParseTables, TextThatIsNotAnArrayOfRowsFails) {
    for (const char* text : {"", "{", "{\"id\": 1}", "[1, 2", "null"}) {
        const auto result = ParseExpTable(text);
        EXPECT_FALSE(result.ok()) << text;
        EXPECT_TRUE(result.rows.empty()) << text;
    }
    // An element that is not an object still takes up a row, so later rows keep their index. It
    // costs one error for the whole row, not one for each column.
    const auto rows = ParseExpTable(R"([{"id": 1, "exp": "100"}, 7])");
    ASSERT_EQ(rows.rows.size(), 2u);
    ASSERT_EQ(rows.errors.size(), 1u);
    EXPECT_EQ(rows.errors[0].row, 1u);
}

TEST(ParseSecondaryTable, OptionalCostsDefaultToZero) {
    // Holds the required columns without the braces, so each use can close the object at once or
    // append the optional columns first.
    const std::string base =
        R"("id": 3, "car_queue_capacity": 6, "car_frequency": 110, "car_freq_time": 0.9,
           "floating_gifts_extra_price": 4, "floating_gifts_update": "1680", "store_speed_extra_add": 1.5,
           "store_price": "27000", "wc_speed_extra_add": 10, "wc_price": "6750", "manager_time": 90,
           "manager_price_diamond": 25)";
    // The first row leaves both optional costs out; the second gives one as null and the other as
    // text. Null counts as absent here, whereas in a required column such as per_price it is an
    // error.
    const auto result = ParseSecondaryTable("[{" + base + "}, {" + base +
                                            R"(, "queue_update": null, "car_freq_update": "450"}])");
    ASSERT_TRUE(result.ok()) << DescribeTableErrors(result.errors);
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0].queue_update, BigInt(0));
    EXPECT_EQ(result.rows[0].car_freq_update, BigInt(0));
    EXPECT_EQ(result.rows[1].queue_update, BigInt(0));
    EXPECT_EQ(result.rows[1].car_freq_update, BigInt(450));
    EXPECT_FLOAT_EQ(result.rows[1].store_speed_extra_add, 1.5f);
    EXPECT_FLOAT_EQ(result.rows[1].car_freq_time, 0.9f);
    EXPECT_EQ(result.rows[1].manager_price_diamond, 25);

    // An optional cost that is present must still be an amount.
    const auto bad = ParseSecondaryTable("[{" + base + R"(, "queue_update": "lots"}])");
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_EQ(bad.errors[0].column, "queue_update");
}

// ---- row selection -------------------------------------------------------------------------------------

std::vector<LevelInfoModel> numberedMainRows(int count) {
    // Ids start at 1 and prices at 10, so an id or price of zero can only come from a blank row.
    // Locations run from 1 to 24 and wrap, row index 24 getting location 1 again, so each row
    // names a valid slot.
    std::vector<LevelInfoModel> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows[static_cast<std::size_t>(i)].id = i + 1;
        rows[static_cast<std::size_t>(i)].price = BigInt(10 + i);
        rows[static_cast<std::size_t>(i)].equipLocation = 1 + i % 24;
    }
    return rows;
}

// Level L reads index L - 1, provided L is at least 1 and below the row count. With 73 rows, level
// 72 reads index 71, while level 73 would need index 72, the last, and gets a blank row.
TEST(RowSelection, LevelUsesThePreviousRowAndNeverTheLast) {
    const auto rows = numberedMainRows(73);
    struct Case {
        int32_t level;
        int expectedId;  // 0: blank
    };
    for (const Case c :
         {Case{1, 1}, Case{2, 2}, Case{72, 72}, Case{73, 0}, Case{500, 0}, Case{0, 0}, Case{-3, 0}}) {
        const LevelInfoModel row = MainRowForLevel(rows, c.level);
        EXPECT_EQ(row.id, c.expectedId) << "level " << c.level;
        if (c.expectedId == 0) {
            EXPECT_EQ(row.price, BigInt(0));
            EXPECT_EQ(row.speedTime, 0.0f);
            EXPECT_FALSE(StageSlotOfEquipRow(row)) << "a blank row raises no machine stage";
        }
    }
    EXPECT_EQ(MainRowIndexForLevel(72, 73), std::optional<std::size_t>(71));
    EXPECT_FALSE(MainRowIndexForLevel(1, 1)) << "a one-row table has no selectable row";
    EXPECT_FALSE(MainRowIndexForLevel(1, 0));
}

TEST(RowSelection, SecondaryLevelZeroIsTheUnhiredManager) {
    // With 21 rows, levels 1 to 20 can be selected. Each row costs 7 diamonds, so neither the 100
    // of level zero nor the 0 of a blank row can have come from the table.
    std::vector<AddtionLevelInfoModel> rows(21);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].id = static_cast<int32_t>(i + 1);
        rows[i].manager_price_diamond = 7;
    }
    const auto zero = SecondaryRowForLevel(rows, 0);
    EXPECT_EQ(zero.id, 0);
    EXPECT_EQ(zero.manager_price_diamond, 100);
    EXPECT_EQ(zero.manager_time, 0);
    EXPECT_EQ(SecondaryRowForLevel({}, 0).manager_price_diamond, 100) << "also before the table is in";
    EXPECT_EQ(SecondaryRowForLevel(rows, 1).id, 1);
    EXPECT_EQ(SecondaryRowForLevel(rows, 20).id, 20);
    // Out-of-range levels give a plain blank row that costs 0; the price of 100 belongs to level
    // zero alone.
    EXPECT_EQ(SecondaryRowForLevel(rows, 21).id, 0);
    EXPECT_EQ(SecondaryRowForLevel(rows, 21).manager_price_diamond, 0);
    EXPECT_EQ(SecondaryRowForLevel(rows, -1).manager_price_diamond, 0);
}

TEST(RowSelection, ExperienceFollowsTheMainRule) {
    std::vector<ExpModel> rows(3);
    rows[0].exp = BigInt(100);
    rows[1].exp = BigInt(200);
    // Level 2 reads index 1, hence 200; level 3 of three rows falls on the last one and is blank.
    EXPECT_EQ(ExpRowForLevel(rows, 2).exp, BigInt(200));
    EXPECT_EQ(ExpRowForLevel(rows, 3).exp, BigInt(0));
}

// The slot is the location less one, so 1 gives 0 and 24 gives 23. The blank row's location 0
// names no slot, which is how a level past the table raises nothing.
TEST(StageSlot, OnlyLocationsOneToTwentyFourNameASlot) {
    LevelInfoModel row;
    for (const auto& [location, slot] :
         std::initializer_list<std::pair<int, int>>{{1, 0}, {24, 23}, {13, 12}}) {
        row.equipLocation = location;
        EXPECT_EQ(StageSlotOfEquipRow(row), std::optional<int>(slot)) << location;
    }
    for (int location : {0, 25, -1}) {
        row.equipLocation = location;
        EXPECT_FALSE(StageSlotOfEquipRow(row)) << location;
    }
}

// ---- the shipped tables --------------------------------------------------------------------------------

class ShippedTables : public ::testing::Test {
  protected:
    // Parse errors do not stop the setup; EveryCellParsesAsItsColumnsType reports them, and the
    // other tests look only at the rows.
    void SetUp() override {
        main = ParseMainTable(shipped("main_table.json"));
        secondary = ParseSecondaryTable(shipped("Secondary_table.json"));
        exp = ParseExpTable(shipped("exp.json"));
    }
    TableParseResult<LevelInfoModel> main;
    TableParseResult<AddtionLevelInfoModel> secondary;
    TableParseResult<ExpModel> exp;
};

TEST_F(ShippedTables, EveryCellParsesAsItsColumnsType) {
    EXPECT_TRUE(main.ok()) << DescribeTableErrors(main.errors);
    EXPECT_TRUE(secondary.ok()) << DescribeTableErrors(secondary.errors);
    EXPECT_TRUE(exp.ok()) << DescribeTableErrors(exp.errors);
    EXPECT_GE(main.rows.size(), 73u) << "levels up to 72 need their rows";
    EXPECT_GE(secondary.rows.size(), 21u) << "manager level 20 needs its row";
    EXPECT_GE(exp.rows.size(), 100u);
}

// Replays the equipment levels in order, counting how far each stage slot has been raised. The 71
// raises from level 2 to 72, plus the stage a new game starts with, make 72, which is exactly
// three levels for each of 24 slots.
TEST_F(ShippedTables, EquipmentBringsEveryStageToThreeInAPleasantOrder) {
    std::array<int, kStageSlotCount> levels{};
    levels[0] = 1;  // a new game: machine 0's fixing stage
    int lastOpening = 1;
    bool raisedAboveOne = false;
    for (int32_t equip = 2; equip <= 72; ++equip) {
        const auto slot = StageSlotOfEquipRow(MainRowForLevel(main.rows, equip));
        ASSERT_TRUE(slot) << "equipment level " << equip << " raises no stage";
        // Slots are numbered machine by machine, so the quotient is the machine and the remainder
        // the stage within it.
        const int machine = *slot / kStagesPerMachine;
        const int stage = *slot % kStagesPerMachine;
        ++levels[static_cast<std::size_t>(*slot)];
        const int now = levels[static_cast<std::size_t>(*slot)];
        ASSERT_LE(now, 3) << "equipment level " << equip;
        // A count of 1 means this stage has just been built. The one before it must stand at
        // exactly 1, neither missing nor already raised; stage 0 is left out because the slot
        // before it belongs to another machine.
        if (now == 1 && stage > 0) {
            EXPECT_EQ(levels[static_cast<std::size_t>(*slot - 1)], 1)
                << "equipment level " << equip << ": a stage is built after the one before it";
        }
        if (now == 1 && stage == 0) {
            EXPECT_FALSE(raisedAboveOne) << "machine " << machine << " opens after older stages were raised";
            // Machine 0 counts as opened at level 1, so the next machine must open by level 5, and
            // each later one within four levels of the one before.
            EXPECT_LE(equip - lastOpening, 4) << "machine " << machine << " waits too long";
            lastOpening = equip;
        }
        if (now > 1) {
            raisedAboveOne = true;
            // A stage goes to the next level only after the whole floor has reached the level below.
            for (int s = 0; s < kStageSlotCount; ++s) {
                // A raise to 2 needs every slot at 1 or more, and a raise to 3 needs every slot at
                // 2 or more. The raised slot is already counted, so it passes its own check.
                EXPECT_GE(levels[static_cast<std::size_t>(s)], now - 1) << "equipment level " << equip;
            }
        }
    }
    for (int s = 0; s < kStageSlotCount; ++s) {
        EXPECT_EQ(levels[static_cast<std::size_t>(s)], 3) << "slot " << s;
    }
}

TEST_F(ShippedTables, MainRowsPaceTheGame) {
    ASSERT_GE(main.rows.size(), 73u);
    for (int32_t level = 1; level <= 72; ++level) {
        const LevelInfoModel row = MainRowForLevel(main.rows, level);
        EXPECT_EQ(row.level, level);
        // The offline income and the level-up reward divide by speedTime x 10, truncated.
        EXPECT_GE(row.speedTime, 1.0f) << level;
        // With the lower bound above, the truncated divisor stays between 10 and 50 and can never
        // be zero.
        EXPECT_LE(row.speedTime, 5.0f) << level;
        EXPECT_GT(row.updatePrice, BigInt(0)) << level;
        // Level 1 has nothing to compare with, since level 0 selects a blank row. Prices and
        // upgrade costs must rise strictly at each level, but the speed time may stay the same.
        if (level > 1) {
            const LevelInfoModel prev = MainRowForLevel(main.rows, level - 1);
            EXPECT_GT(row.price, prev.price) << level;
            EXPECT_GT(row.updatePrice, prev.updatePrice) << level;
            EXPECT_GT(row.timeUpdate, prev.timeUpdate) << level;
            EXPECT_GT(row.equipUpdate, prev.equipUpdate) << level;
            EXPECT_LE(row.speedTime, prev.speedTime) << level;
        }
    }
}

TEST_F(ShippedTables, FacilitiesEndAtLevelTwentyTheQueueWhereTheFloorIsFullAndManagerIsPriced) {
    ASSERT_GE(secondary.rows.size(), 21u);
    // The queue stops growing at the five places a bay's queue lane has: "Max" from level 2.
    for (int32_t level = 1; level <= 20; ++level) {
        const auto row = SecondaryRowForLevel(secondary.rows, level);
        EXPECT_EQ(row.car_queue_capacity, level == 1 ? 4 : 5) << level;
        // A cost of zero marks the end of an upgrade, so it has to appear exactly when the
        // capacity reaches 5.
        EXPECT_EQ(row.queue_update.isZero(), level >= 2) << level;
    }
    for (int32_t level = 1; level <= 20; ++level) {
        const auto row = SecondaryRowForLevel(secondary.rows, level);
        // Comparing the zero test with max checks both directions: a cost missing at level 5
        // fails, and so does one left over at level 20.
        const bool max = level == 20;
        EXPECT_EQ(row.car_freq_update.isZero(), max) << level;
        EXPECT_EQ(row.floating_gifts_update.isZero(), max) << level;
        EXPECT_EQ(row.store_price.isZero(), max) << level;
        EXPECT_EQ(row.wc_price.isZero(), max) << level;
        EXPECT_GT(row.car_freq_time, 0.0f) << level;
        if (level >= 2) {
            EXPECT_GT(row.manager_time, 0) << "a hired manager covers some time, level " << level;
        }
        if (level < 20) {
            EXPECT_GT(row.manager_price_diamond, 0) << level;
        }
    }
    EXPECT_LE(SecondaryRowForLevel(secondary.rows, 1).manager_price_diamond, 100)
        << "the starting diamonds hire the manager";
}

TEST_F(ShippedTables, ExperienceThresholdsRise) {
    // Stops one short of the row count, because that level selects a blank row whose threshold of
    // 0 would break the rise. With 100 rows, the last comparison is level 99 against 98.
    for (int32_t level = 2; level < static_cast<int32_t>(exp.rows.size()); ++level) {
        EXPECT_GT(ExpRowForLevel(exp.rows, level).exp, ExpRowForLevel(exp.rows, level - 1).exp) << level;
    }
}

}  // namespace
