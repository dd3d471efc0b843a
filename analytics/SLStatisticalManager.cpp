/*
 * Sends each event to the analytics services as soon as it is reported. AddStatistical fetches the
 * display text, CollectParams turns it into name and value pairs through ParamValue, and the same
 * list goes to each service that is due the event. AddEventBegin and AddEventEnd mark the two ends
 * of an event and carry no parameters. All three go through Services(), so default sinks are made
 * at first use.
 */
#include "analytics/SLStatisticalManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"

svc::AnalyticsServices& SLStatisticalManager::Services() {
    // Only empty slots are filled, so a caller can replace one service and keep the defaults for
    // the rest. With all four set, no file sinks are made.
    if (!services.general || !services.stats || !services.attribution || !services.social) {
        eng::Engine* eng = &engine();
        // The clock is passed as a function, so each call reads the time at that moment. It holds
        // a bare engine pointer, so the engine has to outlive the sinks.
        svc::AnalyticsServices defaults =
            svc::MakeFileAnalytics(eng->app().persistentDataPath(), [eng] { return eng->time().time; });
        if (!services.general) services.general = defaults.general;
        if (!services.stats) services.stats = defaults.stats;
        if (!services.attribution) services.attribution = defaults.attribution;
        if (!services.social) services.social = defaults.social;
    }
    return services;
}

bool SLStatisticalManager::ParamValue(std::string_view name, const GameManager& game, std::string& value) {
    // Names match exactly, case included, and must be spelled as in the event table. An unknown
    // name leaves value untouched.
    if (name == "CurLv") {
        value = std::to_string(game.currentLevel());
    } else if (name == "SpeedLv") {
        value = std::to_string(game.speedLevel());
    } else if (name == "PriceLv") {
        value = std::to_string(game.currenPriceLevel());
    } else if (name == "EquipLv") {
        value = std::to_string(game.equipLevel());
    } else if (name == "CurScene") {
        value = std::to_string(game.senceLevel);
    } else if (name == "CarDia") {
        value = std::to_string(game.currentDiamond);
    } else if (name == "CarCoins") {
        value = game.currentMoney.toString();
    } else if (name == "OriOfflineCoins") {
        value = game.OriOfflineCoins.toString();
    } else if (name == "OfflineTime") {
        // Both stamps count from the same local epoch, so their difference is the time away. Shortest text
        // that reads back as the same number ("90.5", "2").
        const double minutes =
            double(int64_t(GameManager::LocalEpochSeconds()) - int64_t(game.lastQuitTime)) / 60.0;
        // 5430 seconds away give "90.5" and 120 give "2". A quit stamp later than now gives a
        // negative number, as nothing clamps it.
        value = fmt::format("{}", minutes);
    } else if (name == "TodayClickNumber") {
        value = std::to_string(game.TodayClickNumber);
    } else if (name == "TodayFailedNumber") {
        value = std::to_string(game.TodayFailedNumber);
    } else if (name == "TodaySuccessedNumber") {
        value = std::to_string(game.TodaySuccessedNumber);
    } else {
        return false;
    }
    return true;
}

svc::EventParams SLStatisticalManager::CollectParams(std::string_view display, const GameManager* game) {
    svc::EventParams params;
    if (!game) return params;
    size_t start = 0;
    for (;;) {
        // For "CarDia,CurLv" the first comma is at 6, which gives CarDia and a new start of 7; the
        // next search finds none and takes the rest. An empty text makes one pass with an empty
        // name, which is no parameter.
        const size_t comma = display.find(',', start);
        const std::string_view name =
            display.substr(start, comma == std::string_view::npos ? comma : comma - start);
        const bool seen =
            std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
        std::string value;
        if (!seen && ParamValue(name, *game, value)) params.emplace_back(std::string(name), std::move(value));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return params;
}

void SLStatisticalManager::AddStatistical(StatisticalType type) {
    // The display text is a temporary that lasts to the end of this statement. That is enough,
    // because the pairs hold their own strings.
    const svc::EventParams params = CollectParams(EnumExtentions::Display(type), GameManager::_instance);
    const std::string name = StatisticalName(type);
    auto& s = Services();
    if (!params.empty()) {
        s.general->Event(name, params);
    } else {
        s.general->Event(name);
    }
    s.attribution->TrackRichEvent(name, params);
    if (isStatsServiceAvailable) s.stats->LogEvent(name, params);
    if (isSocialServiceAvailable) s.social->LogAppEvent(name, std::nullopt, params);
}

// Unlike AddStatistical, this leaves out the attribution and social services.
void SLStatisticalManager::AddEventBegin(StatisticalType type) {
    const std::string name = StatisticalName(type);
    auto& s = Services();
    s.general->EventBegin(name);
    if (isStatsServiceAvailable) s.stats->SetUserProperty(name, svc::IStatsAnalytics::kTutorialBegin);
}

void SLStatisticalManager::AddEventEnd(StatisticalType type) {
    const std::string name = StatisticalName(type);
    auto& s = Services();
    s.general->EventEnd(name);
    // Uses the same property name as AddEventBegin, so the begin call has to come first for the
    // property to end on the complete mark.
    if (isStatsServiceAvailable) s.stats->SetUserProperty(name, svc::IStatsAnalytics::kTutorialComplete);
}
