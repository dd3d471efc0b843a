#pragma once
// Row records of the three balance tables, the parsers that turn a table's JSON text into rows, and the
// pure rules that pick the row belonging to a level. SLLevelManager is a thin shell over these.
//
// Tables: "Json/main_table" -> LevelInfoModel, "Json/Secondary_table" -> AddtionLevelInfoModel,
// "Json/exp" -> ExpModel. Row n (from 0) belongs to level n + 1.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/BigInt.h"

// Row of "Json/main_table": price, speed and equipment levels.
struct LevelInfoModel {
    int32_t id = 0;             // "id"
    int32_t level = 0;          // "lv"
    BigInt price;               // "per_price": base coins of one stage payment
    BigInt updatePrice;         // "update_per_price": cost of the next price level
    float speedTime = 0.0f;     // "device_use_time_sec": stage duration in seconds
    BigInt timeUpdate;          // "time_update_price": cost of the next speed level
    int32_t equipLevel = 0;     // "device_level"
    BigInt equipUpdate;         // "dev_update_price": cost of the next equipment level
    int32_t equipLocation = 0;  // "dev_location": machine stage slot 1..24 this equipment level raises
};

// Row of "Json/Secondary_table": queue, frequency, drinks, shop, washroom and manager levels.
struct AddtionLevelInfoModel {
    int32_t id = 0;                          // "id"
    int32_t car_queue_capacity = 0;          // "car_queue_capacity"
    BigInt queue_update;                     // "queue_update" (optional, 0 when absent or null)
    int32_t car_frequency = 0;               // "car_frequency" (percent, shown only)
    float car_freq_time = 0.0f;              // "car_freq_time": seconds between spawn chances
    BigInt car_freq_update;                  // "car_freq_update" (optional, 0 when absent or null)
    int32_t floating_gifts_extra_price = 0;  // "floating_gifts_extra_price": flat coins per stage
    BigInt floating_gifts_update;            // "floating_gifts_update"
    float store_speed_extra_add = 0.0f;      // "store_speed_extra_add": percent
    BigInt store_price;                      // "store_price"
    int32_t wc_speed_extra_add = 0;          // "wc_speed_extra_add": percent added to the price
    BigInt wc_price;                         // "wc_price"
    int32_t manager_time = 0;                // "manager_time": minutes of offline income
    int32_t manager_price_diamond = 0;       // "manager_price_diamond"
};

// Row of "Json/exp": experience needed at a player level to reach the next.
struct ExpModel {
    int32_t id = 0;  // "id"
    BigInt exp;      // "exp"
};

// One cell that could not be read: which row (from 0), which column, and why.
struct TableCellError {
    std::size_t row = 0;
    std::string column;
    std::string reason;
};

// A parsed table. A row with a bad cell keeps its place (so row numbers stay those of the file), holds
// zero in the bad cell and is listed in `errors`. When the text is not a JSON array, `rows` is empty
// and `errors` holds one entry with an empty column.
template <class Row>
struct TableParseResult {
    std::vector<Row> rows;
    std::vector<TableCellError> errors;
    bool ok() const { return errors.empty(); }
};

TableParseResult<LevelInfoModel> ParseMainTable(std::string_view jsonText);
TableParseResult<AddtionLevelInfoModel> ParseSecondaryTable(std::string_view jsonText);
TableParseResult<ExpModel> ParseExpTable(std::string_view jsonText);

// One line per error, e.g. "row 3, column \"per_price\": not a decimal integer"; for logs and tests.
std::string DescribeTableErrors(const std::vector<TableCellError>& errors);

// Row selection, the same for every table. Level L uses row L - 1 only while L is below the row count, so
// the last row of a table is never selected and every level from the row count on (or below 1) gets a
// blank row.
std::optional<std::size_t> MainRowIndexForLevel(int32_t level, std::size_t rowCount);

inline constexpr int32_t kLevelZeroManagerPriceDiamond = 100;

LevelInfoModel MainRowForLevel(const std::vector<LevelInfoModel>& rows, int32_t level);
ExpModel ExpRowForLevel(const std::vector<ExpModel>& rows, int32_t level);
// In the secondary table level 0 (no manager) is a row of its own: a blank row whose manager_price_diamond
// is the hiring price.
AddtionLevelInfoModel SecondaryRowForLevel(const std::vector<AddtionLevelInfoModel>& rows, int32_t level);

// Machine stage slot (0..23: machine slot / 3, stage slot % 3) that an equipment row raises, or nothing
// for a row without a slot (a blank row past the end of the table, or a value outside 1..24).
std::optional<int> StageSlotOfEquipRow(const LevelInfoModel& row);

inline constexpr int kMachineCount = 8;
inline constexpr int kStagesPerMachine = 3;
inline constexpr int kStageSlotCount = kMachineCount * kStagesPerMachine;
