#include "screens/HudServices.h"

#if __has_include("analytics/SLStatisticalManager.h")
#include "analytics/SLStatisticalManager.h"
#define WW_HUD_HAS_STATISTICS 1
#endif

namespace hud {

void Report(StatisticalType type) {
#ifdef WW_HUD_HAS_STATISTICS
    if (SLStatisticalManager* s = SLStatisticalManager::Instance()) s->AddStatistical(type);
#endif
    reported(type);
}

}  // namespace hud
