#include "core/SaveFile.h"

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
        case Json::value_t::number_unsigned: {
            const uint64_t x = v.get<uint64_t>();
            if (x > static_cast<uint64_t>(hi)) return std::nullopt;
            return static_cast<int32_t>(x);
        }
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
            if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return std::nullopt;
            return static_cast<int32_t>(d);
        }
        case Json::value_t::string: {
            const std::string& s = v.get_ref<const std::string&>();
            std::size_t digitsFrom = (!s.empty() && s[0] == '-') ? 1 : 0;
            if (s.size() == digitsFrom || s.size() > 16) return std::nullopt;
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
        default:  // a JSON number with a fraction or exponent has already lost digits
            return std::nullopt;
    }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

std::optional<bool> readBool(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (equalsIgnoringCase(s, "true")) return true;
        if (equalsIgnoringCase(s, "false")) return false;
    }
    return std::nullopt;
}

// Collects the first fault; every reader returns a harmless value after one so parsing can run on.
class Reader {
  public:
    explicit Reader(const Json& root) : root_(root) {}

    const Json* member(const char* key) {
        auto it = root_.find(key);
        if (it == root_.end()) {
            fail(key, "missing");
            return nullptr;
        }
        return &*it;
    }
    int32_t int32(const char* key) {
        const Json* v = member(key);
        if (!v) return 0;
        auto x = readInt32(*v);
        if (!x) fail(key, "not a 32-bit whole number");
        return x.value_or(0);
    }
    BigInt bigInt(const char* key) {
        const Json* v = member(key);
        if (!v) return {};
        auto x = readBigInt(*v);
        if (!x) fail(key, "not a decimal integer");
        return x.value_or(BigInt{});
    }
    bool boolean(const char* key) {
        const Json* v = member(key);
        if (!v) return false;
        auto x = readBool(*v);
        if (!x) fail(key, "not true or false");
        return x.value_or(false);
    }
    std::string text(const char* key) {
        const Json* v = member(key);
        if (!v) return {};
        if (!v->is_string()) {
            fail(key, "not a string");
            return {};
        }
        const std::string& s = v->get_ref<const std::string&>();
        if (s.size() > kMaxTextBytes) {
            fail(key, "too long");
            return {};
        }
        return s;
    }
    std::map<int32_t, int32_t> intMap(const char* key) {
        std::map<int32_t, int32_t> out;
        const Json* v = member(key);
        if (!v) return out;
        if (!v->is_object()) {
            fail(key, "not an object");
            return out;
        }
        for (auto it = v->begin(); it != v->end(); ++it) {
            auto type = readInt32(Json(it.key()));
            auto level = readInt32(it.value());
            if (!type || !level) {
                fail(key, "member that is not a whole number");
                return {};
            }
            if (!out.emplace(*type, *level).second) {
                fail(key, "car type listed twice");
                return {};
            }
        }
        return out;
    }
    std::vector<int32_t> intList(const char* key) {
        std::vector<int32_t> out;
        const Json* v = member(key);
        if (!v) return out;
        if (!v->is_array()) {
            fail(key, "not an array");
            return out;
        }
        if (v->size() > 4 * kMachineStageCount) {  // far off; the range check names the fault
            fail(key, "needs 24 entries");
            return {};
        }
        for (const Json& e : *v) {
            auto x = readInt32(e);
            if (!x) {
                fail(key, "entry that is not a whole number");
                return {};
            }
            out.push_back(*x);
        }
        return out;
    }

    const std::string& error() const { return error_; }

  private:
    void fail(const char* key, const char* why) {
        if (error_.empty()) error_ = std::string("\"") + key + "\": " + why;
    }
    const Json& root_;
    std::string error_;
};

std::string rangeFault(const char* key, const char* rule) {
    return std::string("\"") + key + "\": " + rule;
}

}  // namespace

std::string CheckSaveRanges(const SaveData& d) {
    const std::pair<const char*, int32_t> atLeastOne[] = {
        {"senceLevel", d.senceLevel},
        {"currentLevel", d.currentLevel},
        {"currenPriceLevel", d.currenPriceLevel},
        {"speedLevel", d.speedLevel},
        {"equipLevel", d.equipLevel},
        {"queueUpLevel", d.queueUpLevel},
        {"car_frequencyLevel", d.car_frequencyLevel},
        {"gifts_extra_priceLevel", d.gifts_extra_priceLevel},
        {"store_speed_extraLevel", d.store_speed_extraLevel},
        {"wc_speed_extraLevel", d.wc_speed_extraLevel},
    };
    for (auto& [key, v] : atLeastOne)
        if (v < 1) return rangeFault(key, "below 1");
    const std::pair<const char*, int32_t> atLeastZero[] = {
        {"managerLevel", d.managerLevel},     {"lineUpCount", d.lineUpCount}, {"EquipConut", d.EquipConut},
        {"currentDiamond", d.currentDiamond}, {"guildIndex", d.guildIndex},
    };
    for (auto& [key, v] : atLeastZero)
        if (v < 0) return rangeFault(key, "negative");
    if (d.isFirstLoad != 0 && d.isFirstLoad != 1) return rangeFault("isFirstLoad", "neither 0 nor 1");
    if (d.currentExp.toString().size() > kMaxBigIntChars) return rangeFault("currentExp", "too long");
    if (d.currentMoney.toString().size() > kMaxBigIntChars) return rangeFault("currentMoney", "too long");
    if (d.TodayIsRolling.size() > kMaxTextBytes) return rangeFault("TodayIsRolling", "too long");

    bool anyUnlocked = false;
    // The types 0 to 9 are always there; the facility panel adds further kinds when they are bought.
    for (int32_t type = 0; type < kCarTypeCount; ++type)
        if (!d.CarLevelInfo.count(type)) return rangeFault("CarLevelInfo", "needs the car types 0 to 9");
    for (auto [type, level] : d.CarLevelInfo) {
        if (type < 0 || type >= kMaxCarTypes) return rangeFault("CarLevelInfo", "car type out of range");
        if (level < 0) return rangeFault("CarLevelInfo", "negative car level");
        anyUnlocked = anyUnlocked || level > 0;
    }
    if (!anyUnlocked) return rangeFault("CarLevelInfo", "no car type unlocked");

    if (d.MachineLevels.size() != kMachineStageCount) return rangeFault("MachineLevels", "needs 24 entries");
    for (int32_t level : d.MachineLevels)
        if (level < 0 || level > kMaxMachineStageLevel)
            return rangeFault("MachineLevels", "entry outside 0 to 3");
    return {};
}

SaveParseResult ParseSaveText(std::string_view fileText) {
    SaveParseResult result;
    if (fileText.size() > kMaxSaveFileBytes) {
        result.error = "file too large";
        return result;
    }
    // The file is read as lines and the lines are joined without a separator.
    std::string joined;
    joined.reserve(fileText.size());
    for (char c : fileText)
        if (c != '\n' && c != '\r') joined.push_back(c);

    const Json root = Json::parse(joined, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        result.error = "not JSON";
        return result;
    }
    if (!root.is_object()) {
        result.error = "not a JSON object";
        return result;
    }

    Reader r(root);
    SaveData d;
    d.senceLevel = r.int32("senceLevel");
    d.currentExp = r.bigInt("currentExp");
    d.currentLevel = r.int32("currentLevel");
    d.currenPriceLevel = r.int32("currenPriceLevel");
    d.speedLevel = r.int32("speedLevel");
    d.equipLevel = r.int32("equipLevel");
    d.lineUpCount = r.int32("lineUpCount");
    d.EquipConut = r.int32("EquipConut");
    d.currentMoney = r.bigInt("currentMoney");
    d.currentDiamond = r.int32("currentDiamond");
    d.CarLevelInfo = r.intMap("CarLevelInfo");
    d.queueUpLevel = r.int32("queueUpLevel");
    d.car_frequencyLevel = r.int32("car_frequencyLevel");
    d.gifts_extra_priceLevel = r.int32("gifts_extra_priceLevel");
    d.store_speed_extraLevel = r.int32("store_speed_extraLevel");
    d.wc_speed_extraLevel = r.int32("wc_speed_extraLevel");
    d.managerLevel = r.int32("managerLevel");
    d.lastQuitTime = r.int32("lastQuitTime");
    d.isFirstLoad = r.int32("isFirstLoad");
    d.MachineLevels = r.intList("MachineLevels");
    d.isPraised = r.boolean("isPraised");
    d.TodayIsRolling = r.text("TodayIsRolling");
    if (root.contains("LastFetchFreeDiamondTime"))
        d.LastFetchFreeDiamondTime = r.int32("LastFetchFreeDiamondTime");
    d.guildIndex = r.int32("guildIndex");

    if (!r.error().empty()) {
        result.error = r.error();
        return result;
    }
    if (std::string fault = CheckSaveRanges(d); !fault.empty()) {
        result.error = std::move(fault);
        return result;
    }
    result.data = std::move(d);
    return result;
}

std::string SerializeSave(const SaveData& d) {
    OrderedJson cars = OrderedJson::object();
    for (auto [type, level] : d.CarLevelInfo) cars[std::to_string(type)] = level;
    OrderedJson machines = OrderedJson::array();
    for (int32_t level : d.MachineLevels) machines.push_back(level);

    OrderedJson o = OrderedJson::object();
    o["senceLevel"] = d.senceLevel;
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
    o["LastFetchFreeDiamondTime"] = d.LastFetchFreeDiamondTime.value_or(0);
    o["guildIndex"] = d.guildIndex;
    // Text set by the game is valid UTF-8; should a stray byte ever get in, it is written as U+FFFD rather
    // than failing the save.
    return o.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}
