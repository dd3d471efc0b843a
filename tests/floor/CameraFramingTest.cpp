#include "floor/CameraFraming.h"

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/ui/UISystem.h"
#include "floor/CameraMove.h"
#include "tests/engine/TestPlatform.h"
#include "tests/floor/FloorRig.h"

namespace {

struct Framed : test::EngineFixture {
    explicit Framed(eng::Vec2 output) : test::EngineFixture(floortest::Config()) {
        platform.nullRenderer().output = output;
        floortest::Build(engine);
        frames(2);
        framing = scene().FindComponent<CameraFraming>();
    }
    CameraFraming* framing = nullptr;
};

TEST(CameraFraming, TheWholeStationShowsBetweenTheBarsOnEveryWindowShape) {
    for (eng::Vec2 output : {eng::Vec2{540, 960}, eng::Vec2{1280, 720}, eng::Vec2{540, 1200},
                             eng::Vec2{1080, 1440}, eng::Vec2{720, 1600}, eng::Vec2{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(int(output.x)) + "x" + std::to_string(int(output.y)));
        Framed f(output);
        ASSERT_NE(f.framing, nullptr);
        const eng::Vec3 lo = f.framing->stationMin, hi = f.framing->stationMax;
        ASSERT_LT(lo.x, hi.x);
        for (int i = 0; i < 4; ++i) {
            const eng::Vec3 corner{i & 1 ? hi.x : lo.x, 0, i & 2 ? hi.z : lo.z};
            EXPECT_TRUE(f.framing->InBand(corner)) << corner.x << ", " << corner.z;
        }
        // And it is not a speck: the station's depth takes most of the band.
        eng::Camera* cam = eng::Camera::main();
        const float top = cam->WorldToScreenPoint({0, 0, hi.z}).y,
                    bottom = cam->WorldToScreenPoint({0, 0, lo.z}).y;
        eng::UISystem& ui = f.engine.ui();
        const float band = ui.CanvasToScreen({0, ui.canvasSize().y - CameraFraming::kBandTopInset}).y -
                           ui.CanvasToScreen({0, CameraFraming::kBandBottom}).y;
        EXPECT_GT(std::abs(top - bottom), 0.6f * band);
    }
}

TEST(CameraFraming, ABayBuiltOutOfSightIsVisitedAndTheCameraComesBack) {
    Framed f({540, 960});
    auto* move = f.scene().FindComponent<CameraMove>();
    // The player looks far down the floor, away from the last bay.
    auto* control = f.scene().FindComponent<SLMachineControll>();
    ASSERT_NE(control, nullptr);
    auto& machines = control->MachinesArr;
    SLMachineScript* last = machines.back().get();
    const eng::Vec3 home = {move->m_CameraOffset.x, move->m_CameraOffset.y, move->zMax};
    move->m_CameraOffset = home;
    f.frames(1);
    ASSERT_FALSE(f.framing->InBand(last->transform().position()));

    last->setFixingLevel(1);  // equipment builds it
    f.frames(1);
    EXPECT_TRUE(f.framing->visiting());
    f.frames(int(CameraFraming::kVisitSeconds * 60 / 2));
    EXPECT_TRUE(f.framing->InBand(last->transform().position()));
    f.frames(int(CameraFraming::kVisitSeconds * 60 / 2) + 2);
    EXPECT_FALSE(f.framing->visiting());
    EXPECT_NEAR(move->m_CameraOffset.z, home.z, 1e-3);
}

}  // namespace
