// The shipped floor data: every route keeps the rules the cars and machines rely on, the bays sit on their
// routes, the camera frames the station, and the built floor is wired the way the floor components expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <SDL.h>

#include "core/GameManager.h"
#include "engine/Camera.h"
#include "engine/Mesh.h"
#include "engine/Platform.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "floor/CameraMove.h"
#include "floor/FloorBuilder.h"
#include "floor/FloorData.h"
#include "floor/SLMachineLevel1.h"
#include "floor/SLPathCompoent.h"
#include "floor/SLPathControl.h"
#include "floor/SLShowCoineView.h"
#include "floor/ScreenTouchEventScript.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tables/TableRows.h"
#include "tests/engine/TestPlatform.h"
#include "tests/floor/FloorRig.h"

namespace {

using eng::Vec3;

std::string ReadFloorText() {
    std::ifstream in(WW_SOURCE_DIR "/assets/Scenes/floor.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const FloorData& Shipped() {
    static const FloorData data = [] {
        std::string why;
        auto d = ParseFloorData(ReadFloorText(), &why);
        EXPECT_TRUE(d) << why;
        return d ? *d : FloorData{};
    }();
    return data;
}

SLPathCompoent* RouteOf(eng::Scene& scene, const FloorRouteData& r) {
    auto* route = scene.CreateObject("route")->AddComponent<SLPathCompoent>();
    FillRoute(*route, r);
    return route;
}

Vec3 World(Vec3 local) {
    return FloorLocalToWorld(Shipped(), local);
}

bool OnFloor(Vec3 w) {
    const FloorData& d = Shipped();
    return std::abs(w.x - d.floorCentre.x) < d.floorSize.x / 2 &&
           std::abs(w.z - d.floorCentre.z) < d.floorSize.y / 2;
}

// The most cars the shipped tables let wait at one machine.
size_t LargestQueueCapacity() {
    std::ifstream in(WW_SOURCE_DIR "/assets/Json/Secondary_table.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto table = ParseSecondaryTable(text.str());
    int most = 0;
    for (const auto& row : table.rows) most = std::max(most, row.car_queue_capacity);
    return size_t(most);
}

TEST(SceneData, EightRoutesKeepEveryRouteRule) {
    const FloorData& d = Shipped();
    ASSERT_EQ(d.routes.size(), 8u);
    ASSERT_EQ(d.bays.size(), 8u);
    const size_t capacity = LargestQueueCapacity();
    ASSERT_GT(capacity, 4u);
    test::EngineFixture f;
    for (size_t i = 0; i < d.routes.size(); ++i) {
        SLPathCompoent* route = RouteOf(f.scene(), d.routes[i]);
        EXPECT_EQ(CheckRouteInvariants(*route), std::vector<std::string>{}) << "route " << i;
        // A place in the lane itself for every car the tables let wait, more than a car's spacing apart,
        // the head first.
        std::vector<Vec3> slots = SLMachineScript::QueueSlotsOf(route);
        ASSERT_GE(slots.size(), capacity) << i;
        for (size_t k = 0; k < capacity; ++k) {
            Vec3 w = World(slots[k]);
            EXPECT_NEAR(w.x, d.bays[i].position.x, 1e-3f) << i << " slot " << k;
            EXPECT_LT(std::abs(w.z - d.bays[i].position.z), d.bays[i].length / 2) << i << " slot " << k;
            if (k > 0) {
                EXPECT_GT(eng::distance(slots[k], slots[k - 1]), d.carSpacing) << i;
            }
        }
        // Cars appear off the floor on the entrance road and leave it at the end.
        EXPECT_EQ(World(d.routes[i].points.front().location), World(d.routes[i].start));
        EXPECT_FALSE(OnFloor(World(d.routes[i].start))) << i;
        EXPECT_FALSE(OnFloor(World(d.routes[i].points.back().location))) << i;
        // Stops in driving order along the bay and inside it; the barrier between head and fixing.
        const FloorBayData& bay = d.bays[i];
        EXPECT_LT(eng::distance(World(d.routes[i].waitingEnded), bay.head), 1e-3f) << i;
        EXPECT_LT(eng::distance(World(d.routes[i].fix), bay.fix), 1e-3f) << i;
        EXPECT_LT(eng::distance(World(d.routes[i].spray), bay.paint), 1e-3f) << i;
        EXPECT_LT(eng::distance(World(d.routes[i].accessory), bay.parts), 1e-3f) << i;
        EXPECT_GT(bay.head.z, bay.barrier.z);
        EXPECT_GT(bay.barrier.z, bay.fix.z);
        EXPECT_GT(bay.fix.z - 2.2f, bay.paint.z);
        EXPECT_GT(bay.paint.z - 2.2f, bay.parts.z);
    }
}

TEST(SceneData, RouteRotationsPointCarsAlongTheirWay) {
    // A car's nose is its local +y (after the journey's half turn of the body) and its up the controller's
    // z, so a route point's rotation is a turn about z only, towards that point from the one before.
    for (const FloorRouteData& r : Shipped().routes)
        for (size_t i = 1; i < r.points.size(); ++i) {
            const PathInfoModel& p = r.points[i];
            EXPECT_EQ(p.Rotaion.x, 0);
            EXPECT_EQ(p.Rotaion.y, 0);
            Vec3 d = p.location - r.points[i - 1].location;
            if (d.length() < 0.1f) continue;
            Vec3 nose = eng::Mat4::rotationEuler(p.Rotaion).transformDir({0, 1, 0});
            EXPECT_GT(eng::dot(nose, d.normalized()), 0.999f) << "point " << i;
        }
}

TEST(SceneData, CarsStandOnTheFloorAtTheirModelScale) {
    const FloorData& d = Shipped();
    EXPECT_FLOAT_EQ(d.carsScale * kCarUnitsPerWorldUnit, 1.0f);
    // The controller's z is the floor's up, its x-y plane the floor.
    Vec3 up = World({0, 0, 1}) - World({0, 0, 0});
    EXPECT_NEAR(up.y, d.carsScale, 1e-6f);
    for (const FloorRouteData& r : d.routes)
        for (const PathInfoModel& p : r.points) EXPECT_NEAR(World(p.location).y, 0, 1e-4f);
}

TEST(SceneData, RejectsDamagedText) {
    const char* bad[] = {
        "",
        "[]",
        "{\"routes\": []}",
        "{\"routes\": [{\"points\": [{\"p\": [1, 2]}]}]}",
        "{\"camera\": {\"minDistance\": 40, \"maxDistance\": 5}, \"routes\": []}",
        "{\"cars\": {\"scale\": 0}, \"routes\": []}",
    };
    for (const char* text : bad) {
        std::string why;
        EXPECT_FALSE(ParseFloorData(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    // A route list without bays to match is refused too.
    std::string text = ReadFloorText();
    auto pos = text.find("\"bays\"");
    ASSERT_NE(pos, std::string::npos);
    text.replace(pos, 6, "\"bayz\"");
    EXPECT_FALSE(ParseFloorData(text));
}

// White road markings are painted on asphalt or on the station's concrete, never on over the grass.
TEST(SceneData, RoadMarkingsStayOnTheRoadsAndTheSlab) {
    struct Area {
        float x0, x1, z0, z1;
    };
    std::vector<Area> paved;
    auto areaOf = [](const FloorDecalData& d) {
        return Area{d.position.x - d.size.x / 2, d.position.x + d.size.x / 2, d.position.z - d.size.y / 2,
                    d.position.z + d.size.y / 2};
    };
    auto isColour = [](const eng::Color& c, uint32_t rgb) {
        const eng::Color want = eng::Color::rgb(rgb);
        return std::abs(c.r - want.r) < 0.01f && std::abs(c.g - want.g) < 0.01f &&
               std::abs(c.b - want.b) < 0.01f;
    };
    for (const FloorDecalData& d : Shipped().decals)
        if (d.yaw == 0 &&
            ((d.sprite.empty() && isColour(d.color, 0x3a3f47)) || d.sprite == "Images/floor/concrete"))
            paved.push_back(areaOf(d));
    ASSERT_GE(paved.size(), 5u);
    int lines = 0;
    for (const FloorDecalData& d : Shipped().decals) {
        if (!d.sprite.empty() || d.yaw != 0 || !isColour(d.color, 0xf2f2ea)) continue;
        ++lines;
        const Area a = areaOf(d);
        const bool onPaving = std::any_of(paved.begin(), paved.end(), [&](const Area& p) {
            return a.x0 >= p.x0 - 1e-3f && a.x1 <= p.x1 + 1e-3f && a.z0 >= p.z0 - 1e-3f &&
                   a.z1 <= p.z1 + 1e-3f;
        });
        EXPECT_TRUE(onPaving) << "line at x " << a.x0 << ".." << a.x1 << ", z " << a.z0 << ".." << a.z1;
    }
    EXPECT_GT(lines, 20);
}

TEST(SceneData, CameraFramesTheStationInPortraitAndWide) {
    const FloorCameraData& c = Shipped().camera;
    EXPECT_LE(c.minDistance, c.distance);
    EXPECT_LE(c.distance, c.maxDistance);
    // Every bay's focus can be reached, and a fully zoomed-out portrait view shows all four bays across.
    for (const FloorBayData& b : Shipped().bays) {
        EXPECT_GE(b.position.x, c.xMin - b.width);
        EXPECT_LE(b.position.x, c.xMax + b.width);
        EXPECT_GE(b.fix.z, c.zMin - 3);
        EXPECT_LE(b.fix.z, c.zMax + 3);
    }
    for (eng::Vec2 size : {eng::Vec2{540, 960}, eng::Vec2{960, 540}}) {
        plat::HeadlessPlatform platform(int(size.x), int(size.y));
        eng::Engine engine(platform, floortest::Config());
        floortest::Build(engine);
        eng::Camera* cam = eng::Camera::main(engine.scene());
        ASSERT_NE(cam, nullptr);
        auto* move = cam->gameObject().GetComponent<CameraMove>();
        // At the start, machine 0 (a new game's only machine) is in view.
        Vec3 s = cam->WorldToScreenPoint(Shipped().bays[0].fix);
        EXPECT_GT(s.z, 0);
        EXPECT_GT(s.x, 0);
        EXPECT_LT(s.x, size.x);
        EXPECT_GT(s.y, 0);
        EXPECT_LT(s.y, size.y);
        // Zoomed out over the middle of the station, every lane's width is on screen.
        move->m_CameraOffset = {0, 0, 0};
        move->distance = move->maxDistance;
        engine.Frame();
        for (const FloorBayData& b : Shipped().bays)
            for (float side : {-1.0f, 1.0f}) {
                Vec3 p = cam->WorldToScreenPoint(b.fix + Vec3{side * b.width / 2, 0, 0});
                EXPECT_GT(p.x, 0) << size.x;
                EXPECT_LT(p.x, size.x) << size.x;
            }
    }
}

TEST(FloorBuilder, WiresRoutesMachinesCarsCameraAndTheTapLayer) {
    test::EngineFixture f(floortest::Config());
    floortest::Build(f.engine);
    SLPathControl* paths = SLPathControl::Instance();
    SLMachineControll* machines = SLMachineControll::Instance();
    ASSERT_TRUE(paths && machines && SLCarsControll::Instance() && SLPathManager::Instance());
    ASSERT_EQ(paths->AllPathArr.size(), 8u);
    ASSERT_EQ(machines->MachinesArr.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SLMachineScript* m = machines->MachinesArr[i].get();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->CurrentIndex, int(i));
        EXPECT_EQ(m->CurrentPath.get(), paths->AllPathArr[i].get());
        ASSERT_EQ(m->Machines.size(), 3u);
        EXPECT_TRUE(m->LiftingLever && m->PaintingDefaultView && m->AddingDefaultView && m->emputyView &&
                    m->stageView);
        for (auto& lv : m->Machines) {
            ASSERT_TRUE(lv);
            EXPECT_TRUE(lv->FixingMachine && lv->PaintingMachine && lv->AddingMachine);
            EXPECT_TRUE(lv->FixingBusyModel && lv->FixingFreeModel && lv->PaintingBusyModel &&
                        lv->PaintingFreeModel && lv->AddingBusyModel && lv->AddingFreeModel);
            for (int type = 0; type < 3; ++type) {
                eng::Animator* a = type == 0   ? lv->FixingAnimation.get()
                                   : type == 1 ? lv->PaintingAnimation.get()
                                               : lv->AddingAnimation.get();
                ASSERT_TRUE(a);
                EXPECT_TRUE(a->HasState(SLMachineLevel1::WorkStateName(type)));
            }
        }
        EXPECT_TRUE(m->LiftingLever->HasState("normal") && m->LiftingLever->HasState("Lifting"));
        // No game state: nothing is built, every bay is an empty lot.
        EXPECT_TRUE(m->emputyView->activeSelf());
        EXPECT_FALSE(m->stageView->activeSelf());
    }
    // A level shows exactly its own version of the stage and the placeholders of the others.
    SLMachineScript* m0 = machines->MachinesArr[0].get();
    m0->setFixingLevel(2);
    EXPECT_FALSE(m0->Machines[0]->FixingMachine->activeSelf());
    EXPECT_TRUE(m0->Machines[1]->FixingMachine->activeSelf());
    EXPECT_TRUE(m0->PaintingDefaultView->activeSelf());
    EXPECT_TRUE(m0->stageView->activeSelf());

    eng::Camera* cam = eng::Camera::main(f.scene());
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->gameObject().tag, eng::Camera::kMainTag);
    EXPECT_TRUE(cam->gameObject().GetComponent<CameraMove>());
    ScreenTouchEventScript* touch = ScreenTouchEventScript::Instance();
    ASSERT_TRUE(touch);
    EXPECT_TRUE(touch->conieView.build);
    // The label template is what the cars' income labels take apart.
    eng::GameObject* label = f.scene().Instantiate(touch->conieView, &touch->gameObject());
    auto* view = label->GetComponent<SLShowCoineView>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->money);
}

TEST(FloorBuilder, TapsOnTheFloorReachTheCarsAndTapsOnWindowsDoNot) {
    test::EngineFixture f(floortest::Config());
    floortest::Build(f.engine);
    auto* gm = f.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    int taps = 0;
    gm->TouchScreenEvent.add([&] { ++taps; });

    // A window above the floor, with a button in the middle of the screen.
    auto* canvasObj = f.scene().CreateObject("Window");
    canvasObj->AddComponent<eng::Canvas>()->sortingOrder = 10;
    auto* buttonObj = f.scene().CreateObject("Ok", canvasObj);
    auto& r = eng::RectTransform::Of(*buttonObj);
    r.sizeDelta = {300, 120};
    buttonObj->AddComponent<eng::Image>();
    int presses = 0;
    buttonObj->AddComponent<eng::Button>()->AddListener([&] { ++presses; });

    eng::GameObject* touchObj = &ScreenTouchEventScript::Instance()->gameObject();
    EXPECT_FALSE(f.engine.ui().IsPointerOverUI({20, 20}));  // the tap layer does not count as interface
    ASSERT_TRUE(f.engine.ui().TapObject(buttonObj));
    f.frames(3);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 0);
    ASSERT_TRUE(f.engine.ui().TapObject(touchObj));  // its centre is under the button: the button takes it
    f.frames(3);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(taps, 0);
    buttonObj->SetActive(false);
    ASSERT_TRUE(f.engine.ui().TapObject(touchObj));
    f.frames(3);
    EXPECT_EQ(taps, 1);
}

// Renders the full floor (every stage built at level 3 on the lower row, levels 1 and 2 above, queues
// full) through the software renderer and checks it is a picture of something; WW_FLOOR_SHOT names a
// file to keep it in.
TEST(FloorLook, AFullFloorDrawsAtPortraitSize) {
    plat::HeadlessPlatform platform(540, 960);
    eng::Engine engine(platform, floortest::Config());
    floortest::Build(engine);
    auto& arr = SLMachineControll::Instance()->MachinesArr;
    for (size_t i = 0; i < arr.size(); ++i) {
        const int lv = i < 4 ? int(i % 3) + 1 : 3;
        arr[i]->setFixingLevel(lv);
        arr[i]->setPaintingLevel(i == 1 ? 0 : lv);
        arr[i]->setAddingLevel(i == 2 ? 0 : lv);
    }
    floortest::FillStages(engine);
    floortest::FillQueues(engine, 4);
    // The cars drive to their queue slots unseen: without a camera a frame draws no world.
    eng::Camera* cam = eng::Camera::main(engine.scene());
    cam->setEnabled(false);
    for (int i = 0; i < 1200; ++i) engine.Frame();
    cam->setEnabled(true);
    auto* move = cam->gameObject().GetComponent<CameraMove>();
    if (const char* zoom = std::getenv("WW_FLOOR_DISTANCE")) move->distance = float(std::atof(zoom));
    if (const char* z = std::getenv("WW_FLOOR_FOCUS_Z")) move->m_CameraOffset.z = float(std::atof(z));
    std::string shot = std::getenv("WW_FLOOR_SHOT") ? std::getenv("WW_FLOOR_SHOT") : "";
    if (!shot.empty()) engine.beforePresent.add([&] { platform.renderer().SavePNG(shot); });
    engine.Frame();
    EXPECT_GT(engine.graphics().worldFaceCount(), 1000u);
    // Many distinct colours: the floor, roads, machines and cars all show.
    SDL_Surface* s = platform.surface();
    std::set<uint32_t> colours;
    for (int y = 0; y < s->h; y += 7)
        for (int x = 0; x < s->w; x += 7)
            colours.insert(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xf0f0f0);
    EXPECT_GT(colours.size(), 40u);
}

}  // namespace
