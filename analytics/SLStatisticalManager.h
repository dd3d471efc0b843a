#pragma once
// The analytics sender: turns an event value into its name and parameters and hands it to the four
// analytics services. Fire-and-forget: nothing is queued, retried or stored by the game.
//
// The general analytics and install-attribution services always get every event; the second analytics
// service and the social network's service only once start-up has marked them available. Start-up's
// completions may arrive on a worker thread, so the two flags are atomic.
#include <atomic>
#include <string>
#include <string_view>

#include "analytics/StatisticalType.h"
#include "core/SingleBehaviour.h"
#include "services/Analytics.h"

class GameManager;

class SLStatisticalManager : public SingleBehaviour<SLStatisticalManager> {
  public:
    std::atomic<bool> isStatsServiceAvailable = false;
    std::atomic<bool> isSocialServiceAvailable = false;

    // The services events go to. Set them before the first event to route elsewhere (tests, other
    // back ends); any left empty become the default file sinks in the data directory, stamped with game time.
    svc::AnalyticsServices services;
    svc::AnalyticsServices& Services();

    void AddStatistical(StatisticalType type);
    void AddEventBegin(StatisticalType type);
    void AddEventEnd(StatisticalType type);

    // The parameters a display text asks for, with their values taken from the game state now: the text is
    // split at every comma (no trimming); names that are not parameters add nothing, a repeated name keeps
    // its first place. Without a game state no parameter can be read and the result is empty.
    static svc::EventParams CollectParams(std::string_view display, const GameManager* game);
    // The value of one parameter, or false when name is not a parameter.
    static bool ParamValue(std::string_view name, const GameManager& game, std::string& value);
};
