#pragma once
// The floor's bonus objects in a main-scene stand-in: the reward rig (game state, tables, windows, adverts,
// analytics) plus a world camera, the bottle's path and the bonus canvas, with the offer windows' templates.
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "floor/DoubleIncomeScript.h"
#include "floor/FloorBonuses.h"
#include "floor/FlyingDringksScript.h"
#include "rewards/OfferWindows.h"
#include "tests/rewards/RewardTestRig.h"

namespace bonustest {

// Also records the timed events, as "begin:<name>" and "end:<name>".
struct TimedRecorder : rewardtest::RecordingGeneral {
    void EventBegin(const std::string& name) override { events.push_back({"begin:" + name, {}}); }
    void EventEnd(const std::string& name) override { events.push_back({"end:" + name, {}}); }
};

struct Rig : rewardtest::Rig {
    DoubleIncomeScript* timer = nullptr;
    std::shared_ptr<TimedRecorder> recorder = std::make_shared<TimedRecorder>();

    explicit Rig(svc::AdMode mode = svc::AdMode::always, bool withPath = true)
        : rewardtest::Rig(mode, [withPath](rewardtest::Rig& r) {
              RegisterOfferWindowTemplates(r.engine.resources());
              eng::GameObject* camObj = r.scene().CreateObject("Main Camera");
              camObj->tag = eng::Camera::kMainTag;
              camObj->transform().setLocalPosition({0, 30, -30});
              camObj->transform().setLocalEulerAngles({45, 0, 0});
              auto* cam = camObj->AddComponent<eng::Camera>();
              FloorFlightData flight;
              if (withPath) flight.anchors = {{-5, 3, 0}, {0, 3, 5}, {5, 3, 0}, {0, 3, -5}};
              BuildFloorBonuses(*r.scene().CreateObject("ServiceFloor"), flight, cam);
          }) {
        timer = scene().FindComponent<DoubleIncomeScript>();
        stats->services.general = recorder;
    }

    FlyingDringksScript* bottle() { return timer->Flying->GetComponent<FlyingDringksScript>(); }
    bool bottleShown() { return timer->Flying->activeSelf(); }
    bool iconShown() { return timer->addtion->activeSelf(); }
    float now() { return static_cast<float>(engine.time().time); }
    std::vector<std::string> recorded() const { return recorder->names(); }
    int recordedCount(const std::string& name) const {
        auto n = recorder->names();
        return int(std::count(n.begin(), n.end(), name));
    }
};

}  // namespace bonustest
