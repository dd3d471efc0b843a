#include "floor/CarTemplates.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <set>
#include <string>

#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLPathManager.h"
#include "tests/engine/TestPlatform.h"

namespace {

using eng::GameObject;
using eng::Vec3;

struct CarRig : test::EngineFixture {
    CarRig() { RegisterCarTemplates(engine.resources()); }
    GameObject* make(int kind) {
        auto asset = engine.resources().LoadNow(SLPathManager::CarTemplatePath(kind));
        EXPECT_TRUE(asset && asset->objectTemplate) << kind;
        return scene().Instantiate(*asset->objectTemplate);
    }
};

TEST(CarTemplates, EveryKindBuildsWithItsLookObjects) {
    CarRig rig;
    std::set<std::string> names;
    for (int kind = 0; kind < kCarKinds; ++kind) {
        GameObject* car = rig.make(kind);
        ASSERT_NE(car, nullptr);
        auto* anim = car->GetComponent<SLCarAnimation>();
        ASSERT_NE(anim, nullptr) << kind;
        EXPECT_EQ(anim->carLevel, CarLevelOfKind(kind));
        EXPECT_EQ(anim->carLevel, 1);
        ASSERT_TRUE(anim->badCar && anim->goodCar) << kind;
        EXPECT_EQ(anim->badCar->name(), "badCar");
        EXPECT_EQ(anim->goodCar->name(), "goodCar");
        EXPECT_TRUE(anim->badCar->activeSelf());
        ASSERT_GE(anim->Painting.size(), 3u);
        ASSERT_GE(anim->parts.size(), 3u);
        for (size_t i = 0; i < anim->Painting.size(); ++i) {
            ASSERT_TRUE(anim->Painting[i]) << kind;
            EXPECT_EQ(anim->Painting[i]->activeSelf(), i == 0);
        }
        for (auto& p : anim->parts) {
            ASSERT_TRUE(p) << kind;
            EXPECT_FALSE(p->activeSelf()) << "a damaged car comes without extras";
        }
        // The first child is the body the journey turns; everything of the look is below it.
        GameObject* body = car->child(0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->name(), "body");
        EXPECT_NE(body->FindDeep("badCar"), nullptr);
        names.insert(CarKindName(kind));
        rig.frames(1);
    }
    EXPECT_EQ(names.size(), size_t(kCarKinds));
    EXPECT_FALSE(rig.engine.resources().HasTemplate(SLPathManager::CarTemplatePath(kCarKinds)));
}

TEST(CarTemplates, KindsDifferInShape) {
    CarRig rig;
    std::set<int> footprints;
    for (int kind = 0; kind < kCarKinds; ++kind) {
        GameObject* car = rig.make(kind);
        auto* lower = car->FindDeep("badCar")->Find("lower")->GetComponent<eng::BoxRenderer>();
        auto* cabin = car->FindDeep("badCar")->Find("cabin")->GetComponent<eng::BoxRenderer>();
        ASSERT_TRUE(lower && cabin);
        footprints.insert(int(lower->size.z * 100) * 1000 + int(cabin->size.z * 100) +
                          int(cabin->size.y * 1000));
    }
    EXPECT_GE(footprints.size(), 7u);  // the taxi shares the sedan's body, with its own paint and sign
}

TEST(CarTemplates, AfterTheJourneysSetUpTheCarStandsUprightAndLeadsWithItsNose) {
    CarRig rig;
    GameObject* holder = rig.scene().CreateObject("controller");
    holder->transform().setLocalEulerAngles({-90, 0, 0});  // the floor is the controller's x-y plane
    holder->transform().setLocalScale(
        {1 / kCarUnitsPerWorldUnit, 1 / kCarUnitsPerWorldUnit, 1 / kCarUnitsPerWorldUnit});
    for (int kind = 0; kind < kCarKinds; ++kind) {
        GameObject* car = rig.make(kind);
        car->SetParent(holder, false);
        rig.frames(1);  // set-up: the body's half turn
        // Every box of the car is above the floor (world y >= 0) and the roof is well above it.
        std::vector<eng::BoxRenderer*> boxes;
        car->GetComponentsInChildren(boxes, true);
        float lowest = 1e9f, highest = -1e9f;
        for (auto* b : boxes) {
            Vec3 c = b->transform().position();
            lowest = std::min(lowest, c.y);
            highest = std::max(highest, c.y);
        }
        EXPECT_GT(lowest, 0.0f) << kind;
        EXPECT_GT(highest, 0.4f) << kind;
        EXPECT_LT(highest, 2.5f) << kind;
        // The front bumper leads along the car's +y (the way routes point it), the rear one trails.
        Vec3 front = car->FindDeep("frontBumper")->transform().position();
        Vec3 rear = car->FindDeep("rearBumper")->transform().position();
        Vec3 nose = holder->transform().worldMatrix().transformDir({0, 1, 0}).normalized();
        EXPECT_GT(eng::dot(front - rear, nose), 1.5f) << kind;
        car->SetActive(false);
    }
}

// A tree as the drawing and the snapshots see it: names, active flags and local placements bit for bit.
std::string describe(const GameObject& o) {
    const auto& t = o.transform();
    std::string out = o.name() + (o.activeSelf() ? "+" : "-");
    for (Vec3 v : {t.localPosition(), t.localEulerAngles(), t.localScale()})
        for (float x : {v.x, v.y, v.z}) out += " " + std::to_string(std::bit_cast<uint32_t>(x));
    out += " [" + std::to_string(o.components().size()) + "]{";
    for (auto& c : o.children()) out += describe(*c);
    return out + "}";
}

TEST(CarTemplates, ACarThatDroveOffGivesItsBodyToTheNextCarOfItsKindLookingAsNew) {
    CarRig rig;
    constexpr int kTaxi = 5, kPickup = 2;
    // What a fresh copy looks like when it is made and after its set-up.
    std::string freshMade, freshSetUp;
    {
        GameObject* fresh = rig.make(kTaxi);
        freshMade = describe(*fresh);
        rig.frames(1);
        freshSetUp = describe(*fresh);
        eng::Destroy(fresh);
        rig.frames(1);
    }

    // A car whose journey changed every look: repaired, painted, parts fitted.
    GameObject* first = rig.make(kTaxi);
    rig.frames(1);
    auto* anim = first->GetComponent<SLCarAnimation>();
    anim->FixEndedToShowGoodCar();
    anim->PaintingEndedToShowColor();
    anim->AddingPartsEndedToShowParts();
    GameObject* body = first->child(0);
    ASSERT_NE(describe(*first), freshSetUp);
    ASSERT_TRUE(KeepCarBody(*first));
    EXPECT_EQ(first->childCount(), 0u);
    eng::Destroy(first);
    rig.frames(1);
    EXPECT_EQ(rig.scene().FindDeep("badCar"), nullptr);  // kept out of the scene
    const size_t objectsKept = rig.scene().objectCount();

    // Another kind builds its own; the same kind takes the kept body, as new.
    GameObject* other = rig.make(kPickup);
    EXPECT_NE(other->child(0), body);
    eng::Destroy(other);
    rig.frames(1);
    GameObject* next = rig.make(kTaxi);
    EXPECT_EQ(next->child(0), body);
    EXPECT_EQ(rig.scene().objectCount(), objectsKept + 1);  // only a new root
    EXPECT_EQ(describe(*next), freshMade);
    rig.frames(1);
    EXPECT_EQ(describe(*next), freshSetUp);

    // Its journey switches the looks of the body it was given.
    auto* nextAnim = next->GetComponent<SLCarAnimation>();
    ASSERT_EQ(nextAnim->Painting.size(), 4u);
    ASSERT_EQ(nextAnim->parts.size(), 4u);
    for (auto& ref : nextAnim->Painting) EXPECT_EQ(ref->parent(), nextAnim->goodCar.get());
    EXPECT_EQ(nextAnim->badCar->parent()->parent(), body);
    nextAnim->FixEndedToShowGoodCar();
    EXPECT_FALSE(nextAnim->badCar->activeInHierarchy());
    EXPECT_TRUE(nextAnim->Painting[0]->activeInHierarchy());

    // Something that is not a car body of these templates is not kept.
    GameObject* plain = rig.scene().CreateObject("plain");
    rig.scene().CreateObject("body", plain);
    EXPECT_FALSE(KeepCarBody(*plain));
    EXPECT_EQ(plain->childCount(), 1u);
}

}  // namespace
