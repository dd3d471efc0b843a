#include "floor/CameraFraming.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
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

// On a wide window the floor's tap catcher reaches beside the canvas, where no window's shade is drawn: a tap
// there counts for the floor while nothing covers the canvas, and not while a window's shade does (on a
// 9:16 window the shade covers it all).
TEST(FloorTap, BesideTheCanvasOfAWideWindowTheFloorTakesTapsOnlyWhenNoShadeCoversTheCanvas) {
    Framed f({1280, 720});
    eng::GameObject* ripple = f.scene().FindDeep("TapRipple");
    ASSERT_NE(ripple, nullptr);
    std::function<void(eng::Input&)> next;
    f.engine.afterInput.add([&](eng::Input& in) {
        if (next) std::exchange(next, nullptr)(in);
    });
    const eng::Vec2 beside{100, 360};  // left of the 405-px canvas in the middle
    auto click = [&] {
        next = [&](eng::Input& in) {
            in.FeedMouseMove(beside);
            in.FeedMouseButton(0, true);
        };
        f.frames(1);
        next = [&](eng::Input& in) { in.FeedMouseButton(0, false); };
        f.frames(1);
        const bool answered = ripple->activeSelf();
        f.frames(60);  // the ripple's half second
        return answered;
    };
    ASSERT_FALSE(ripple->activeSelf());
    EXPECT_TRUE(click());

    eng::GameObject* window = f.scene().CreateObject("Window");
    window->AddComponent<eng::Canvas>()->sortingOrder = 200000;
    eng::RectTransform::Of(*window).FillParent();
    eng::GameObject* shade = f.scene().CreateObject("shade", window);
    eng::RectTransform::Of(*shade).FillParent();
    shade->AddComponent<eng::Image>()->color = {0, 0, 0, 0.5f};
    f.frames(1);
    EXPECT_FALSE(click());
    window->SetActive(false);
    f.frames(1);
    EXPECT_TRUE(click());
}

}  // namespace
