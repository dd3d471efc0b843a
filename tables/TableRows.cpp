/*
 * Turns the JSON text of the three balance tables into row records and picks the row for a level.
 * Each public parser passes parseTable a small function that names the columns, and CellReader
 * reads each cell, either storing the value or adding an entry to the shared error list. A bad
 * cell never stops the parse, so one pass reports all of them and the row positions stay those of
 * the text. The selection functions further down share MainRowIndexForLevel and answer with a
 * blank row when the level has none.
 */
#include "tables/TableRows.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

namespace {

using Json = nlohmann::json;

// A cell is read through its text form: a string as it stands, a number as its decimal text. That lets a
// table give small values as plain JSON numbers and large amounts as strings of digits.
struct CellReader {
    // Both references are borrowed from parseTable, so a reader is valid only during the fill call
    // for its row.
    const Json& row;
    std::size_t rowIndex;
    std::vector<TableCellError>& errors;

    void fail(const char* column, const char* reason) const {
        errors.push_back(TableCellError{rowIndex, column, reason});
    }

    // Null when the column is absent or null.
    const Json* find(const char* column) const {
        // A null cell counts as absent, so for a required column it is reported as "missing" and
        // not as a wrong type.
        auto it = row.find(column);
        if (it == row.end() || it->is_null()) return nullptr;
        return &*it;
    }

    const Json* required(const char* column) const {
        const Json* cell = find(column);
        if (cell == nullptr) fail(column, "missing");
        return cell;
    }

    void readInt(const char* column, int32_t& out) const {
        const Json* cell = required(column);
        if (cell == nullptr) return;
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // kind is compared in its own type before narrowing. 2147483647 passes, while 2147483648
        // is reported as out of range. A number such as 3.0 is a JSON float and falls through to
        // the last failure.
        if (cell->is_number_integer()) {
            // Both signed and unsigned JSON integers land here; keep only what fits 32 bits.
            if (cell->is_number_unsigned()) {
                const auto v = cell->get<uint64_t>();
                if (v <= static_cast<uint64_t>(INT32_MAX)) {
                    out = static_cast<int32_t>(v);
                    return;
                }
            } else {
                const auto v = cell->get<int64_t>();
                if (v >= INT32_MIN && v <= INT32_MAX) {
                    out = static_cast<int32_t>(v);
                    return;
                }
            }
            fail(column, "integer out of 32-bit range");
            return;
        }
        if (cell->is_string()) {
            const auto& s = cell->get_ref<const std::string&>();
            int32_t v = 0;
            const char* end = s.data() + s.size();
            auto [ptr, ec] = std::from_chars(s.data(), end, v);
            // The whole string must be consumed: "12" is read, whereas "12a" stops at the "a" and
            // " 12" fails at the blank.
            if (!s.empty() && ec == std::errc() && ptr == end) {
                out = v;
                return;
            }
        }
        fail(column, "not a 32-bit integer");
    }

    void readFloat(const char* column, float& out) const {
        const Json* cell = required(column);
        if (cell == nullptr) return;
        float v = 0.0f;
        bool parsed = false;
        if (cell->is_number()) {
            v = static_cast<float>(cell->get<double>());
            parsed = true;
        } else if (cell->is_string()) {
            const auto& s = cell->get_ref<const std::string&>();
            const char* end = s.data() + s.size();
            auto [ptr, ec] = std::from_chars(s.data(), end, v);
            parsed = !s.empty() && ec == std::errc() && ptr == end;
        }
        // A successful parse is not enough, because from_chars also accepts "inf" and "nan". Since
        // out is written last, a refused cell keeps its default of 0.
        if (!parsed || !std::isfinite(v)) {
            fail(column, "not a finite number");
            return;
        }
        out = v;
    }

    void readBig(const char* column, BigInt& out, bool optional = false) const {
        // The optional flag excuses absence alone; an optional amount that is present but
        // malformed is still reported.
        const Json* cell = optional ? find(column) : required(column);
        if (cell == nullptr) return;  // an absent optional amount stays 0
        std::optional<BigInt> v;
        if (cell->is_string()) {
            v = BigInt::parse(cell->get_ref<const std::string&>());
        } else if (cell->is_number_integer()) {
            // Only integers that fit 64 bits arrive here. The JSON library stores a longer bare
            // number as a float, so an amount above 18446744073709551615 has to be given as a
            // string.
            v = BigInt::parse(cell->dump());
        }
        // A JSON float never qualifies: its text form carries a fraction or an exponent, and a float
        // cannot hold a large amount exactly anyway.
        if (!v) {
            fail(column, "not a decimal integer");
            return;
        }
        out = std::move(*v);
    }
};

template <class Row, class Fill>
TableParseResult<Row> parseTable(std::string_view jsonText, Fill fill) {
    TableParseResult<Row> result;
    // With exceptions off, broken text yields a discarded value, which the next test turns into a
    // table error.
    const Json doc = Json::parse(jsonText.begin(), jsonText.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_array()) {
        result.errors.push_back(
            TableCellError{0, "", doc.is_discarded() ? "not valid JSON" : "not a JSON array"});
        return result;
    }
    result.rows.reserve(doc.size());
    for (std::size_t i = 0; i < doc.size(); ++i) {
        // Starts with the record's zero defaults, which remain wherever the fill function stores
        // nothing.
        Row row;
        const Json& cell = doc[i];
        if (!cell.is_object()) {
            result.errors.push_back(TableCellError{i, "", "row is not a JSON object"});
        } else {
            fill(CellReader{cell, i, result.errors}, row);
        }
        // Pushed even when the row was not an object. Leaving it out would shift every later row
        // to a lower level.
        result.rows.push_back(std::move(row));
    }
    return result;
}

}  // namespace

TableParseResult<LevelInfoModel> ParseMainTable(std::string_view jsonText) {
    return parseTable<LevelInfoModel>(jsonText, [](const CellReader& r, LevelInfoModel& m) {
        // The column name is what ties a cell to its field, so the order of these calls affects
        // nothing but the order of the reported errors.
        r.readInt("id", m.id);
        r.readInt("lv", m.level);
        r.readBig("per_price", m.price);
        r.readBig("update_per_price", m.updatePrice);
        r.readFloat("device_use_time_sec", m.speedTime);
        r.readBig("time_update_price", m.timeUpdate);
        r.readInt("device_level", m.equipLevel);
        r.readBig("dev_update_price", m.equipUpdate);
        r.readInt("dev_location", m.equipLocation);
    });
}

TableParseResult<AddtionLevelInfoModel> ParseSecondaryTable(std::string_view jsonText) {
    return parseTable<AddtionLevelInfoModel>(jsonText, [](const CellReader& r, AddtionLevelInfoModel& m) {
        r.readInt("id", m.id);
        r.readInt("car_queue_capacity", m.car_queue_capacity);
        r.readBig("queue_update", m.queue_update, /*optional=*/true);
        r.readInt("car_frequency", m.car_frequency);
        r.readFloat("car_freq_time", m.car_freq_time);
        r.readBig("car_freq_update", m.car_freq_update, /*optional=*/true);
        r.readInt("floating_gifts_extra_price", m.floating_gifts_extra_price);
        r.readBig("floating_gifts_update", m.floating_gifts_update);
        r.readFloat("store_speed_extra_add", m.store_speed_extra_add);
        r.readBig("store_price", m.store_price);
        r.readInt("wc_speed_extra_add", m.wc_speed_extra_add);
        r.readBig("wc_price", m.wc_price);
        r.readInt("manager_time", m.manager_time);
        r.readInt("manager_price_diamond", m.manager_price_diamond);
    });
}

TableParseResult<ExpModel> ParseExpTable(std::string_view jsonText) {
    return parseTable<ExpModel>(jsonText, [](const CellReader& r, ExpModel& m) {
        r.readInt("id", m.id);
        r.readBig("exp", m.exp);
    });
}

std::string DescribeTableErrors(const std::vector<TableCellError>& errors) {
    std::string out;
    for (const auto& e : errors) {
        out += "row " + std::to_string(e.row);
        // An empty column marks an error of the whole row or text, which gives "row 0: not valid
        // JSON" with no column part.
        if (!e.column.empty()) out += ", column \"" + e.column + "\"";
        out += ": " + e.reason + "\n";
    }
    return out;
}

std::optional<std::size_t> MainRowIndexForLevel(int32_t level, std::size_t rowCount) {
    // Levels below 1 have no row (there is no row -1); they read as blank rather than out of bounds.
    if (level < 1 || static_cast<std::size_t>(level) >= rowCount) return std::nullopt;
    // With 5 rows, level 4 gives index 3 and level 5 gives nothing. Level 0 must have been turned
    // away above, since subtracting 1 from an unsigned 0 would wrap to a huge index.
    return static_cast<std::size_t>(level) - 1;
}

namespace {

// The row the level selects, or a blank one.
template <class Row>
Row rowForLevel(const std::vector<Row>& rows, int32_t level) {
    const auto i = MainRowIndexForLevel(level, rows.size());
    return i ? rows[*i] : Row{};
}

}  // namespace

LevelInfoModel MainRowForLevel(const std::vector<LevelInfoModel>& rows, int32_t level) {
    return rowForLevel(rows, level);
}

ExpModel ExpRowForLevel(const std::vector<ExpModel>& rows, int32_t level) {
    return rowForLevel(rows, level);
}

AddtionLevelInfoModel SecondaryRowForLevel(const std::vector<AddtionLevelInfoModel>& rows, int32_t level) {
    // Handled before the general rule, which would also return a blank row but with a manager
    // price of 0. Negative levels do take that general path.
    if (level == 0) {
        AddtionLevelInfoModel blank;
        blank.manager_price_diamond = kLevelZeroManagerPriceDiamond;
        return blank;
    }
    return rowForLevel(rows, level);
}

std::optional<int> StageSlotOfEquipRow(const LevelInfoModel& row) {
    // Locations count from 1 and slots from 0: location 8 becomes slot 7, which is machine 2 (7 /
    // 3), stage 1 (7 % 3).
    const int slot = row.equipLocation - 1;
    if (slot < 0 || slot >= kStageSlotCount) return std::nullopt;
    return slot;
}
