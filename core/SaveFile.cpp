/*
 * Turns the text of a save into a SaveData and back. ParseSaveText refuses text only as a whole:
 * too large, holding a NUL, not a JSON object, or with none of the known keys. Lesser faults are
 * mended and noted: Reader first replaces members that are missing or of the wrong type, then
 * RepairSaveRanges brings the values into range. CheckSaveRanges applies those same range rules to
 * a copy, so checking and mending cannot drift apart. SerializeSave does no checking and writes
 * the values as it finds them. A new field needs its key in kSaveKeys, a read, a write and, if it
 * is bounded, a range rule.
 */
#include "core/SaveFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Whole 32-bit numbers: JSON integers, JSON numbers without a fraction, or decimal text.
std::optional<int32_t> readInt32(const Json& v) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    switch (v.type()) {
        case Json::value_t::number_integer: {
            const int64_t x = v.get<int64_t>();
            if (x < lo || x > hi) return std::nullopt;
            return static_cast<int32_t>(x);
        }
        // The JSON parser gives whole numbers without a minus sign this type, so an ordinary level
        // arrives here and only the upper bound matters: 2147483647 passes, 2147483648 does not.
        case Json::value_t::number_unsigned: {
            const uint64_t x = v.get<uint64_t>();
            if (x > static_cast<uint64_t>(hi)) return std::nullopt;
            return static_cast<int32_t>(x);
        }
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            // Infinity equals its own truncation, so it has to be ruled out separately. 3.0 and
            // 1e3 pass as 3 and 1000, while 3.5 is refused.
            if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
            // Both bounds are exact as doubles, and testing them before the cast matters because
            // converting a double that does not fit is undefined behaviour.
            if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return std::nullopt;
            return static_cast<int32_t>(d);
        }
        case Json::value_t::string: {
            const std::string& s = v.get_ref<const std::string&>();
            std::size_t digitsFrom = (!s.empty() && s[0] == '-') ? 1 : 0;
            // Refuses an empty string and a lone minus sign. At most 16 characters also means that
            // the value always fits the 64-bit x below.
            if (s.size() == digitsFrom || s.size() > 16) return std::nullopt;
            // Stricter than a usual number parser: no plus sign, blanks or fraction. Leading zeros
            // are allowed, so "007" reads as 7.
            for (std::size_t i = digitsFrom; i < s.size(); ++i)
                if (s[i] < '0' || s[i] > '9') return std::nullopt;
            int64_t x = 0;
            const char* end = s.data() + s.size();
            auto [ptr, ec] = std::from_chars(s.data(), end, x);
            if (ec != std::errc{} || ptr != end || x < lo || x > hi) return std::nullopt;
            return static_cast<int32_t>(x);
        }
        default:
            return std::nullopt;
    }
}

// Reads an amount from a whole JSON number or from decimal text; no value means the caller has to
// choose a fallback. Text over the length limit is refused before parsing, which bounds the work;
// Reader::bigInt deals with such text before it calls this.
std::optional<BigInt> readBigInt(const Json& v) {
    switch (v.type()) {
        case Json::value_t::number_integer:
            return BigInt(v.get<int64_t>());
        case Json::value_t::number_unsigned:
            return BigInt(v.get<uint64_t>());
        case Json::value_t::string: {
            const std::string& s = v.get_ref<const std::string&>();
            if (s.size() > kMaxBigIntChars) return std::nullopt;
            return BigInt::parse(s);
        }
        case Json::value_t::number_float: {
            // Another writer may put a whole amount as 1234.0; it reads as the digits it shows. From 10^15 on
            // a float's text takes an exponent, and digits may already be lost: no amount then.
            const double d = v.get<double>();
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 1e15) return std::nullopt;
            return BigInt(static_cast<int64_t>(d));
        }
        default:
            return std::nullopt;
    }
}

// Only a is lowered, so b has to be given in lower case: "TRUE" matches "true", but not the other
// way round. Only ASCII letters are folded, whatever the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

// Numbers are not taken as truth values: 0 and 1 give no value, like any other type.
std::optional<bool> readBool(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (equalsIgnoringCase(s, "true")) return true;
        if (equalsIgnoringCase(s, "false")) return false;
    }
    return std::nullopt;
}

std::string quoted(const char* key) {
    return std::string("\"") + key + "\"";
}

// Reads the members of a save; every reader falls back to the field's repair value and notes why.
class Reader {
  public:
    // Keeps references only, so both the parsed root and the list of repairs have to outlive the
    // reader.
    Reader(const Json& root, std::vector<std::string>& repairs) : root_(root), repairs_(repairs) {}

    // The pointer leads into root. A member holding JSON null is present, so the readers report it
    // as a wrong type and not as missing.
    const Json* member(const char* key) {
        auto it = root_.find(key);
        return it == root_.end() ? nullptr : &*it;
    }
    bool has(const char* key) { return member(key) != nullptr; }
    void note(const char* key, const std::string& what) { repairs_.push_back(quoted(key) + ": " + what); }

    // Checks the type alone. A whole number outside the field's range is returned as it is and
    // clamped later by RepairSaveRanges.
    int32_t int32(const char* key, int32_t fallback) {
        const Json* v = member(key);
        if (!v) {
            note(key, "missing, " + std::to_string(fallback) + " used");
            return fallback;
        }
        auto x = readInt32(*v);
        if (!x) {
            note(key, "not a 32-bit whole number, " + std::to_string(fallback) + " used");
            return fallback;
        }
        return *x;
    }
    BigInt bigInt(const char* key) {
        const Json* v = member(key);
        if (!v) {
            note(key, "missing, 0 used");
            return {};
        }
        // Has to come before readBigInt, which refuses overlong text and would turn a huge amount
        // into 0.
        if (v->is_string() && v->get_ref<const std::string&>().size() > kMaxBigIntChars) {
            // Too long to be ours: digits are held at the largest value that fits, anything else is 0.
            const std::string& s = v->get_ref<const std::string&>();
            // The text is longer than the limit here, so it has a first character to look at.
            const bool negative = s[0] == '-';
            const bool digits = s.find_first_not_of("0123456789", negative ? 1 : 0) == std::string::npos;
            note(key, digits ? "too long, held at the largest amount" : "not a decimal integer, 0 used");
            if (!digits) return {};
            // One place is left for the sign whether or not there is one. Were the limit 10
            // characters, both signs would get nine nines, and the negative text would be exactly
            // 10 long.
            const std::string most = (negative ? "-" : "") + std::string(kMaxBigIntChars - 1, '9');
            return *BigInt::parse(most);
        }
        auto x = readBigInt(*v);
        if (!x) note(key, "not a decimal integer, 0 used");
        return x.value_or(BigInt{});
    }
    // A missing member and an unreadable one both leave x empty; v tells them apart for the note.
    bool boolean(const char* key) {
        const Json* v = member(key);
        auto x = v ? readBool(*v) : std::nullopt;
        if (!x) note(key, v ? "not true or false, false used" : "missing, false used");
        return x.value_or(false);
    }
    std::string text(const char* key) {
        const Json* v = member(key);
        if (!v || !v->is_string()) {
            note(key, v ? "not a string, empty used" : "missing, empty used");
            return {};
        }
        const std::string& s = v->get_ref<const std::string&>();
        // The limit counts bytes, so a character that takes three bytes in UTF-8 uses up three of
        // it.
        if (s.size() > kMaxTextBytes) {
            note(key, "too long, empty used");
            return {};
        }
        return s;
    }
    // Only a missing member or one that is not an object gives the fallback as a whole. An object
    // with gaps, even an empty one, is returned with its gaps, and RepairSaveRanges fills in the
    // missing car types one by one.
    std::map<int32_t, int32_t> carLevels(const char* key, const std::map<int32_t, int32_t>& fallback) {
        const Json* v = member(key);
        if (!v || !v->is_object()) {
            note(key, v ? "not an object, the new-game levels used" : "missing, the new-game levels used");
            return fallback;
        }
        std::map<int32_t, int32_t> out;
        for (auto it = v->begin(); it != v->end(); ++it) {
            // Member names are always strings, so wrapping the name in a Json value lets the text
            // branch of readInt32 parse it: "3" becomes car type 3.
            auto type = readInt32(Json(it.key()));
            auto level = readInt32(it.value());
            if (!type || !level) {
                note(key, "member \"" + it.key().substr(0, 16) + "\" is not a whole number, dropped");
                continue;
            }
            // Different names can mean the same type, such as "01" and "1". emplace keeps the
            // first, and as the members are walked in sorted order, the level under "01" stays.
            if (!out.emplace(*type, *level).second) note(key, "car type " + std::to_string(*type) + " twice");
        }
        return out;
    }
    // A short array is returned short and padded later by RepairSaveRanges; the fallback is used
    // only when there is no array at all.
    std::vector<int32_t> machineLevels(const char* key, const std::vector<int32_t>& fallback) {
        const Json* v = member(key);
        if (!v || !v->is_array()) {
            note(key, v ? "not an array, the new-game levels used" : "missing, the new-game levels used");
            return fallback;
        }
        std::vector<int32_t> out;
        bool unreadable = false;
        for (const Json& e : *v) {
            // Tested before an entry is read, so a very long array costs no more than the allowed
            // number of entries and a single note.
            if (out.size() == kMachineStageCount) {
                note(key, "more than 24 entries, cut to 24");
                break;
            }
            auto x = readInt32(e);
            unreadable = unreadable || !x;
            // An unreadable entry becomes 0 instead of being skipped, because the position is the
            // stage: dropping one would shift the levels after it.
            out.push_back(x.value_or(0));
        }
        if (unreadable) note(key, "an entry that is not a whole number, 0 used");
        return out;
    }

  private:
    const Json& root_;
    std::vector<std::string>& repairs_;
};

// ParseSaveText looks for these to tell a save from some other JSON object. They are the same
// keys, in the same order, that SerializeSave writes.
const char* const kSaveKeys[] = {"senceLevel",
                                 "currentExp",
                                 "currentLevel",
                                 "currenPriceLevel",
                                 "speedLevel",
                                 "equipLevel",
                                 "lineUpCount",
                                 "EquipConut",
                                 "currentMoney",
                                 "currentDiamond",
                                 "CarLevelInfo",
                                 "queueUpLevel",
                                 "car_frequencyLevel",
                                 "gifts_extra_priceLevel",
                                 "store_speed_extraLevel",
                                 "wc_speed_extraLevel",
                                 "managerLevel",
                                 "isFirstLoad",
                                 "TodayIsRolling",
                                 "isPraised",
                                 "MachineLevels",
                                 "lastQuitTime",
                                 "LastFetchFreeDiamondTime",
                                 "guildIndex"};

// The levels of a new game; a missing car type or machine list takes these.
const std::map<int32_t, int32_t> kNewGameCarLevels{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0},
                                                   {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}};
// The first stage starts at 1 and the rest at 0.
std::vector<int32_t> newGameMachineLevels() {
    std::vector<int32_t> m(kMachineStageCount, 0);
    m[0] = 1;
    return m;
}

// One rule of the table in SaveFile.h: the field, its range, and whether a repair is needed.
struct IntRange {
    const char* key;
    // A pointer to member lets one loop read and write the named field of whichever SaveData it is
    // given. Both bounds are inclusive.
    int32_t SaveData::*field;
    int32_t lo, hi;
};

// lastQuitTime and LastFetchFreeDiamondTime are not here because every 32-bit value of theirs is
// kept. isFirstLoad has its own rule in RepairSaveRanges, as it is not clamped to the nearest
// bound.
const IntRange kIntRanges[] = {
    {"senceLevel", &SaveData::senceLevel, 1, kMaxLevel},
    {"currentLevel", &SaveData::currentLevel, 1, kMaxLevel},
    {"currenPriceLevel", &SaveData::currenPriceLevel, 1, kMaxLevel},
    {"speedLevel", &SaveData::speedLevel, 1, kMaxLevel},
    {"equipLevel", &SaveData::equipLevel, 1, kMaxLevel},
    {"lineUpCount", &SaveData::lineUpCount, 0, kMaxLevel},
    {"EquipConut", &SaveData::EquipConut, 0, kMaxLevel},
    {"currentDiamond", &SaveData::currentDiamond, 0, std::numeric_limits<int32_t>::max()},
    {"queueUpLevel", &SaveData::queueUpLevel, 1, kMaxLevel},
    {"car_frequencyLevel", &SaveData::car_frequencyLevel, 1, kMaxLevel},
    {"gifts_extra_priceLevel", &SaveData::gifts_extra_priceLevel, 1, kMaxLevel},
    {"store_speed_extraLevel", &SaveData::store_speed_extraLevel, 1, kMaxLevel},
    {"wc_speed_extraLevel", &SaveData::wc_speed_extraLevel, 1, kMaxLevel},
    {"managerLevel", &SaveData::managerLevel, 0, kMaxLevel},
    {"guildIndex", &SaveData::guildIndex, 0, std::numeric_limits<int32_t>::max()},
};

// The sign counts towards the length, so both signs get one digit fewer than the limit.
BigInt largestOfLength(bool negative) {
    return *BigInt::parse((negative ? "-" : "") + std::string(kMaxBigIntChars - 1, '9'));
}

}  // namespace

// Mends d in place and returns a note for each repair, in the order of the checks; an empty list
// means that d was left unchanged. CheckSaveRanges relies on this, so a new rule has to add a note
// whenever it changes something.
std::vector<std::string> RepairSaveRanges(SaveData& d) {
    std::vector<std::string> repairs;
    auto note = [&](const char* key, const std::string& what) {
        repairs.push_back(quoted(key) + ": " + what);
    };
    for (const IntRange& r : kIntRanges) {
        int32_t& v = d.*r.field;
        if (v >= r.lo && v <= r.hi) continue;
        const int32_t was = v;
        // The nearest bound is taken, not the new-game value: a currentDiamond of -5 becomes 0,
        // whereas a missing one was given 100 by the parser.
        v = std::clamp(v, r.lo, r.hi);
        note(r.key, std::to_string(was) + " is out of range, " + std::to_string(v) + " used");
    }
    // Every other value becomes 1, even -1, which clamping would have turned into 0.
    if (d.isFirstLoad != 0 && d.isFirstLoad != 1) {
        note("isFirstLoad", "neither 0 nor 1, 1 used");
        d.isFirstLoad = 1;
    }
    for (auto [key, amount] :
         {std::pair{"currentExp", &d.currentExp}, std::pair{"currentMoney", &d.currentMoney}}) {
        // Measured as the decimal text, sign included, because that is the form SerializeSave
        // writes and the parser limits. An amount that passes here can therefore be read back.
        if (amount->toString().size() <= kMaxBigIntChars) continue;
        note(key, "too long, held at the largest amount");
        *amount = largestOfLength(*amount < 0);
    }
    if (d.TodayIsRolling.size() > kMaxTextBytes) {
        note("TodayIsRolling", "too long, empty used");
        d.TodayIsRolling.clear();
    }

    // Runs before the unlocked check, so types added here count there. A save with only type 4 at
    // level 2 gets types 0 to 3 at 1 and types 5 to 9 at 0.
    for (auto& [type, level] : kNewGameCarLevels)
        if (!d.CarLevelInfo.count(type)) {
            note("CarLevelInfo",
                 "car type " + std::to_string(type) + " missing, " + std::to_string(level) + " used");
            d.CarLevelInfo[type] = level;
        }
    bool anyUnlocked = false;
    // The loop header does not advance the iterator: erase already returns the next element, and
    // advancing again would skip one.
    for (auto it = d.CarLevelInfo.begin(); it != d.CarLevelInfo.end();) {
        if (it->first < 0 || it->first >= kMaxCarTypes) {
            note("CarLevelInfo", "car type " + std::to_string(it->first) + " out of range, dropped");
            it = d.CarLevelInfo.erase(it);
            continue;
        }
        if (it->second < 0) {
            note("CarLevelInfo", "car type " + std::to_string(it->first) + " has a negative level, 0 used");
            it->second = 0;
        }
        // Reached only by types that are kept, so a dropped type with a high level does not count
        // as unlocked.
        anyUnlocked = anyUnlocked || it->second > 0;
        ++it;
    }
    // Happens when the save lists the starting types itself but with levels of 0 or below, since
    // the filling above touches only types that are absent.
    if (!anyUnlocked) {
        note("CarLevelInfo", "no car type unlocked, car type 0 at 1");
        d.CarLevelInfo[0] = 1;
    }

    if (d.MachineLevels.size() != kMachineStageCount) {
        note("MachineLevels", std::to_string(d.MachineLevels.size()) + " entries, made 24");
        // Cuts a long list and pads a short one with 0. An empty array therefore ends up with
        // every stage at 0, not with the new-game list, whose first stage is 1.
        d.MachineLevels.resize(kMachineStageCount, 0);
    }
    for (std::size_t i = 0; i < d.MachineLevels.size(); ++i) {
        int32_t& level = d.MachineLevels[i];
        if (level >= 0 && level <= kMaxMachineStageLevel) continue;
        const int32_t was = level;
        level = std::clamp(level, 0, kMaxMachineStageLevel);
        note("MachineLevels", "entry " + std::to_string(i) + " is " + std::to_string(was) + ", " +
                                  std::to_string(level) + " used");
    }
    return repairs;
}

// Works on a copy, so d stays as it is. Returns the first fault in the order of the checks, or an
// empty string when nothing would be repaired.
std::string CheckSaveRanges(const SaveData& d) {
    SaveData copy = d;
    std::vector<std::string> faults = RepairSaveRanges(copy);
    return faults.empty() ? std::string() : faults.front();
}

// On refusal only error is set and data is not assigned; otherwise repairs lists what was changed,
// which may be nothing. loadStamp is used for lastQuitTime when the save has no readable one.
SaveParseResult ParseSaveText(std::string_view fileText, int32_t loadStamp) {
    SaveParseResult result;
    // Comes first so that the scanning, copying and parsing below work on a bounded amount of
    // text.
    if (fileText.size() > kMaxSaveFileBytes) {
        result.error = "file too large";
        return result;
    }
    // A NUL ends the JSON reader's input early, hiding whatever follows it: no save of ours holds one.
    if (fileText.find('\0') != std::string_view::npos) {
        result.error = "holds a NUL byte";
        return result;
    }
    // The file is read as lines and the lines are joined without a separator.
    std::string joined;
    joined.reserve(fileText.size());
    // A line break inside a value simply vanishes: 12, a break and 34 read as the single number
    // 1234.
    for (char c : fileText)
        if (c != '\n' && c != '\r') joined.push_back(c);

    // Strict: anything but white space after the value makes the text no JSON at all.
    const Json root = Json::parse(joined, nullptr, /*allow_exceptions=*/false);
    // With exceptions turned off, a syntax error shows up as a discarded value and not as a throw.
    if (root.is_discarded()) {
        result.error = "not JSON";
        return result;
    }
    if (!root.is_object()) {
        result.error = "not a JSON object";
        return result;
    }
    // Without this test an unrelated object, or an empty one, would pass as a save made up
    // entirely of fallback values. One known key is enough, as the other fields can be mended.
    bool anyKey = false;
    for (const char* key : kSaveKeys) anyKey = anyKey || root.contains(key);
    if (!anyKey) {
        result.error = "none of the save's keys";
        return result;
    }

    Reader r(root, result.repairs);
    SaveData d;
    // The second argument is used only for a missing or unreadable member; readable values outside
    // their range are left to RepairSaveRanges below.
    d.senceLevel = r.int32("senceLevel", 1);
    d.currentExp = r.bigInt("currentExp");
    d.currentLevel = r.int32("currentLevel", 1);
    d.currenPriceLevel = r.int32("currenPriceLevel", 1);
    d.speedLevel = r.int32("speedLevel", 1);
    d.equipLevel = r.int32("equipLevel", 1);
    d.lineUpCount = r.int32("lineUpCount", 4);
    d.EquipConut = r.int32("EquipConut", 1);
    d.currentMoney = r.bigInt("currentMoney");
    d.currentDiamond = r.int32("currentDiamond", 100);
    d.CarLevelInfo = r.carLevels("CarLevelInfo", kNewGameCarLevels);
    d.queueUpLevel = r.int32("queueUpLevel", 1);
    d.car_frequencyLevel = r.int32("car_frequencyLevel", 1);
    d.gifts_extra_priceLevel = r.int32("gifts_extra_priceLevel", 1);
    d.store_speed_extraLevel = r.int32("store_speed_extraLevel", 1);
    d.wc_speed_extraLevel = r.int32("wc_speed_extraLevel", 1);
    d.managerLevel = r.int32("managerLevel", 1);
    d.lastQuitTime = r.int32("lastQuitTime", loadStamp);
    d.isFirstLoad = r.int32("isFirstLoad", 1);
    d.MachineLevels = r.machineLevels("MachineLevels", newGameMachineLevels());
    d.isPraised = r.boolean("isPraised");
    d.TodayIsRolling = r.text("TodayIsRolling");
    // May be absent without a repair note; the field then keeps the state SaveData starts with.
    if (r.has("LastFetchFreeDiamondTime"))
        d.LastFetchFreeDiamondTime = r.int32("LastFetchFreeDiamondTime", 0);
    d.guildIndex = r.int32("guildIndex", 0);

    // Needs all fields filled in first. Its notes follow the reader's, so one field can have two:
    // an unreadable machine entry and then a list of the wrong length.
    for (std::string& fault : RepairSaveRanges(d)) result.repairs.push_back(std::move(fault));
    result.data = std::move(d);
    return result;
}

// Values are not checked here; a caller that wants them in range runs RepairSaveRanges or
// CheckSaveRanges beforehand.
std::string SerializeSave(const SaveData& d) {
    OrderedJson cars = OrderedJson::object();
    // JSON member names have to be strings; Reader::carLevels turns them back into numbers.
    for (auto [type, level] : d.CarLevelInfo) cars[std::to_string(type)] = level;
    OrderedJson machines = OrderedJson::array();
    for (int32_t level : d.MachineLevels) machines.push_back(level);

    // The ordered JSON type keeps members in the order they are assigned, so the order of the
    // lines below is the order in the saved text.
    OrderedJson o = OrderedJson::object();
    o["senceLevel"] = d.senceLevel;
    // Amounts are written as text because a JSON number too big for 64 bits would be parsed as a
    // double and lose digits.
    o["currentExp"] = d.currentExp.toString();
    o["currentLevel"] = d.currentLevel;
    o["currenPriceLevel"] = d.currenPriceLevel;
    o["speedLevel"] = d.speedLevel;
    o["equipLevel"] = d.equipLevel;
    o["lineUpCount"] = d.lineUpCount;
    o["EquipConut"] = d.EquipConut;
    o["currentMoney"] = d.currentMoney.toString();
    o["currentDiamond"] = d.currentDiamond;
    o["CarLevelInfo"] = std::move(cars);
    o["queueUpLevel"] = d.queueUpLevel;
    o["car_frequencyLevel"] = d.car_frequencyLevel;
    o["gifts_extra_priceLevel"] = d.gifts_extra_priceLevel;
    o["store_speed_extraLevel"] = d.store_speed_extraLevel;
    o["wc_speed_extraLevel"] = d.wc_speed_extraLevel;
    o["managerLevel"] = d.managerLevel;
    o["isFirstLoad"] = d.isFirstLoad;
    o["TodayIsRolling"] = d.TodayIsRolling;
    o["isPraised"] = d.isPraised;
    o["MachineLevels"] = std::move(machines);
    o["lastQuitTime"] = d.lastQuitTime;
    // An unset time is written as 0, so it comes back from the next load as a set value of 0, no
    // longer as unset.
    o["LastFetchFreeDiamondTime"] = d.LastFetchFreeDiamondTime.value_or(0);
    o["guildIndex"] = d.guildIndex;
    // Text set by the game is valid UTF-8; should a stray byte ever get in, it is written as U+FFFD rather
    // than failing the save.
    return o.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}
