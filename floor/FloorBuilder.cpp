/*
 * Turns the floor data into a tree of scene objects under one root. Small helpers place boxes,
 * cylinders and flat decals; the machine builders put these together and store the parts that must
 * later be switched or animated in the scripts' fields. Much is built up front and left inactive,
 * such as the three levels of each station, so later changes need only switch objects on and off.
 * The public entry loads the data and passes it to the overload that does the building. There the
 * camera is made before the bonus objects, because the bottle is drawn through it.
 */
#include "floor/FloorBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "floor/CameraFraming.h"
#include "floor/CameraMove.h"
#include "floor/FloorBonuses.h"
#include "floor/FloorTapFeedback.h"
#include "floor/SLCarsControll.h"
#include "floor/SLMachineAnimators.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineLevel1.h"
#include "floor/SLMachineScript.h"
#include "floor/SLPathCompoent.h"
#include "floor/SLPathControl.h"
#include "floor/SLPathManager.h"
#include "floor/SLShowCoineView.h"
#include "floor/ScreenTouchEventScript.h"
#include "floor/WorldKit.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec3;
using worldkit::box;
using worldkit::child;

constexpr float kPi = 3.14159265f;

// Takes no rotation, only an axis; a caller that needs a yaw sets it on the returned renderer's
// object, as buildGround does.
eng::CylinderRenderer* cylinder(GameObject& parent, const std::string& name, Vec3 pos, float radius,
                                float height, Color c,
                                eng::CylinderRenderer::Axis axis = eng::CylinderRenderer::Axis::Y) {
    auto* r = child(parent, name, pos)->AddComponent<eng::CylinderRenderer>();
    r->radius = radius;
    r->height = height;
    r->color = c;
    r->axis = axis;
    r->segments = 10;
    return r;
}

// A flat picture on the floor. The order decides what lies on top where decals overlap: this code
// uses -80 for the surface of a bay and -45 for the marks on it, with -50 as the default between
// them.
eng::QuadRenderer* decal(GameObject& parent, const std::string& name, Vec3 pos, eng::Vec2 size, Color c,
                         const std::string& sprite = {}, int order = -50, float yaw = 0) {
    auto* q = child(parent, name, pos, {0, yaw, 0})->AddComponent<eng::QuadRenderer>();
    q->size = size;
    q->tint = c;
    q->sprite = sprite;
    q->sortOrder = order;
    return q;
}

// Palette of the machines.
const Color kSteel = Color::rgb(0x8b9199);
const Color kSteelDark = Color::rgb(0x5d636b);
const Color kBlue = Color::rgb(0x2f6fb5);
const Color kChrome = Color::rgb(0xdfe4ea);
const Color kGold = Color::rgb(0xe8b93a);
const Color kRed = Color::rgb(0xd0392f);
const Color kYellow = Color::rgb(0xf2c12e);
const Color kBusy = Color::rgb(0xff3b30);
const Color kFree = Color::rgb(0x34d058);
const Color kOrange = Color::rgb(0xf07f22);

// One stage's busy and free lamps on a post beside the lane (the lamp that is off stays dark grey).
void lamps(GameObject& machine, Vec3 at, eng::Ref<GameObject>& busy, eng::Ref<GameObject>& freeLamp) {
    // Both lamps hang on one post, one above the other. Boxes are placed by their centre, so the
    // housing spans 1.03 to 1.33 in height and holds both lamps (1.04 to 1.16 and 1.20 to 1.32).
    // Each lamp is 0.04 wider than the housing and hides it while lit; switched off, it lets the
    // dark housing show.
    GameObject* post = child(machine, "lightPost", at);
    box(*post, "pole", {0, 0.55f, 0}, {0.07f, 1.1f, 0.07f}, kSteelDark);
    box(*post, "housing", {0, 1.18f, 0}, {0.16f, 0.3f, 0.16f}, Color::rgb(0x2a2d31));
    GameObject* b = child(*post, "busyLight", {0, 1.26f, 0});
    box(*b, "lamp", {0, 0, 0}, {0.2f, 0.12f, 0.2f}, kBusy);
    GameObject* f = child(*post, "freeLight", {0, 1.1f, 0});
    box(*f, "lamp", {0, 0, 0}, {0.2f, 0.12f, 0.2f}, kFree);
    // A new station starts as free. Both lamps are handed back through the reference parameters,
    // which the callers bind to the fields of their level's view.
    b->SetActive(false);
    busy = b;
    freeLamp = f;
}

// Half a sine wave: as t goes from 0 to 1 the object rises and comes back down. The position is
// set outright and not added to, so base must equal the place where the object was created, or it
// jumps when the effect first runs. For the lift arms, base 0.08 and rise 0.22 give 0.30 at t =
// 0.5.
AnimatorEffect bobbing(Vec3 base, float rise) {
    return [base, rise](GameObject& o, float t) {
        o.transform().setLocalPosition({base.x, base.y + rise * std::sin(kPi * t), base.z});
    };
}

// A full sine wave along z: at t = 0.25 the object is at +reach, at 0.75 at -reach, and at 0 and 1
// it is back at base, so repeated runs join without a jump. As with bobbing, base must be the
// object's own place.
AnimatorEffect sweeping(Vec3 base, float reach) {
    return [base, reach](GameObject& o, float t) {
        o.transform().setLocalPosition({base.x, base.y, base.z + reach * std::sin(2 * kPi * t)});
    };
}

// Swings to both sides of yaw 0 and replaces the whole local rotation, so any other rotation set
// on the object is lost.
AnimatorEffect turning(float degrees) {
    return [degrees](GameObject& o, float t) {
        o.transform().setLocalEulerAngles({0, degrees * std::sin(2 * kPi * t), 0});
    };
}

// The car lift: posts either side of the car and arms that rise while a car is repaired.
GameObject* buildLift(GameObject& parent, int level, SLMachineLevel1& view) {
    // The car stands at x = 0 and the posts at 0.88 on either side. The object is left at its
    // parent's origin; buildMachine moves it to the stop.
    GameObject* m = child(parent, "FixingMachine");
    const Color post = level == 1 ? kSteel : level == 2 ? kBlue : kChrome;
    const float h = level == 1 ? 1.3f : level == 2 ? 1.6f : 1.8f;
    const float zs[2] = {-0.9f, 0.9f};
    const int rows = level == 1 ? 1 : 2;
    for (int i = 0; i < rows; ++i)
        for (float side : {-1.0f, 1.0f}) {
            // Level 1 has a single pair of posts in the middle; the higher levels have a pair at z
            // = -0.9 and one at 0.9.
            const float z = rows == 1 ? 0.0f : zs[i];
            // Half the height as centre puts the foot of the post on the floor: at level 1, 0.65
            // for a post 1.3 high.
            box(*m, "post", {side * 0.88f, h / 2, z}, {0.18f, h, 0.18f}, post);
            box(*m, "foot", {side * 0.88f, 0.03f, z}, {0.34f, 0.06f, 0.34f}, kSteelDark);
            if (level == 3) box(*m, "cap", {side * 0.88f, h + 0.04f, z}, {0.22f, 0.08f, 0.22f}, kGold);
        }
    // A beam joins the front post to the rear one, so it needs the two rows that start at level 2.
    // Its length of 1.9 covers both.
    if (level >= 2)
        for (float side : {-1.0f, 1.0f})
            box(*m, "beam", {side * 0.88f, h - 0.05f, 0}, {0.12f, 0.1f, 1.9f}, post);
    // Both arms share one parent, so a single animator lifts them together.
    GameObject* arms = child(*m, "arms", {0, 0.08f, 0});
    for (float side : {-1.0f, 1.0f})
        box(*arms, "arm", {side * 0.62f, 0, 0}, {0.5f, 0.06f, level == 1 ? 1.0f : 1.6f},
            level == 3 ? kGold : kYellow);
    auto* anim = arms->AddComponent<eng::Animator>();
    // The second argument numbers the station: 0 for the lift, 1 for the booth, 2 for the parts
    // station. The position repeats that of the arms object above; change both together.
    SetUpStageAnimator(*anim, 0, 1.2f, bobbing({0, 0.08f, 0}, 0.22f));
    view.FixingAnimation = anim;
    if (level >= 2) {  // a tool cabinet, with a tool cart at the top level
        box(*m, "cabinet", {1.3f, 0.4f, -0.3f}, {0.3f, 0.8f, 0.7f}, kRed);
        box(*m, "drawers", {1.14f, 0.42f, -0.3f}, {0.02f, 0.6f, 0.6f}, Color::rgb(0xa52a22));
    }
    if (level == 3) {
        box(*m, "lightBar", {0, h + 0.12f, 0}, {1.9f, 0.08f, 0.16f}, Color::rgb(0xfffbe6));
        cylinder(*m, "hoseReel", {-1.3f, 0.5f, 0.5f}, 0.22f, 0.12f, kOrange, eng::CylinderRenderer::Axis::X);
        box(*m, "cart", {1.3f, 0.35f, 0.6f}, {0.32f, 0.7f, 0.5f}, kBlue);
    }
    lamps(*m, {-1.32f, 0, -0.6f}, view.FixingBusyModel, view.FixingFreeModel);
    return m;
}

// The painting booth: a frame, then walls and a roof, then a big glazed booth with robot sprayers.
GameObject* buildBooth(GameObject& parent, int level, SLMachineLevel1& view) {
    // Laid out around x = 0 like the lift, with the car between the side frames, and also moved
    // into place by the caller.
    GameObject* m = child(parent, "PaintingMachine");
    const float h = level == 1 ? 1.3f : level == 2 ? 1.5f : 1.7f;
    const Color frame = level == 1 ? Color::rgb(0xb7bcc2) : level == 2 ? Color::rgb(0x4aa3a0) : kChrome;
    for (float side : {-1.0f, 1.0f})
        for (float z : {-1.2f, 1.2f}) box(*m, "post", {side * 1.05f, h / 2, z}, {0.1f, h, 0.1f}, frame);
    for (float z : {-1.2f, 1.2f}) box(*m, "lintel", {0, h, z}, {2.2f, 0.1f, 0.1f}, frame);
    for (float side : {-1.0f, 1.0f}) box(*m, "rail", {side * 1.05f, h, 0}, {0.1f, 0.1f, 2.5f}, frame);
    if (level >= 2) {
        // The second value is the opacity: the walls stay see-through, so the car inside can be
        // seen.
        const Color wall = level == 2 ? Color::rgb(0xbfe0de, 0.55f) : Color::rgb(0xd8eefc, 0.45f);
        for (float side : {-1.0f, 1.0f}) box(*m, "wall", {side * 1.08f, h / 2, 0}, {0.04f, h, 2.4f}, wall);
        box(*m, "extractor", {1.2f, h + 0.2f, -0.6f}, {0.4f, 0.3f, 0.5f}, kSteel);
    }
    if (level == 3) {
        box(*m, "glassRoof", {0, h + 0.04f, 0}, {2.2f, 0.02f, 2.5f}, Color::rgb(0xaee3ff, 0.3f));
        const Color stripes[3] = {kRed, kBlue, kYellow};
        // The wall's outer face is at 1.10, and a stripe centred at 1.11 with a thickness of 0.02
        // starts right there, so it lies on the wall. The heights 0.2, 0.32 and 0.44 leave gaps of
        // 0.04 between the stripes.
        for (int i = 0; i < 3; ++i)
            for (float side : {-1.0f, 1.0f})
                box(*m, "stripe", {side * 1.11f, 0.2f + 0.12f * float(i), 0}, {0.02f, 0.08f, 2.4f},
                    stripes[i]);
    }
    // The spray gun travels along the car while painting.
    GameObject* gun = child(*m, "sprayer", {0.9f, 0.7f, 0});
    box(*gun, "body", {0, 0, 0}, {0.14f, 0.18f, 0.24f}, level == 3 ? kOrange : kSteelDark);
    box(*gun, "nozzle", {-0.14f, 0.02f, 0}, {0.16f, 0.05f, 0.05f}, Color::rgb(0x222222));
    box(*gun, "mist", {-0.34f, 0.0f, 0}, {0.22f, 0.2f, 0.22f}, Color::rgb(0xe05cc8, 0.35f));
    auto* anim = gun->AddComponent<eng::Animator>();
    // The start point is the same as the sprayer's own position. A reach of 0.8 keeps the gun's
    // centre between the end frames at -1.2 and 1.2.
    SetUpStageAnimator(*anim, 1, 1.6f, sweeping({0.9f, 0.7f, 0}, 0.8f));
    view.PaintingAnimation = anim;
    if (level >= 2) {
        GameObject* gun2 = child(*m, "sprayer2", {-0.9f, 0.9f, 0});
        box(*gun2, "body", {0, 0, 0}, {0.14f, 0.18f, 0.24f}, kSteelDark);
        box(*gun2, "mist", {0.3f, 0.0f, 0}, {0.2f, 0.18f, 0.2f}, Color::rgb(0x4fc3f7, 0.35f));
    }
    lamps(*m, {-1.32f, 0, -0.9f}, view.PaintingBusyModel, view.PaintingFreeModel);
    return m;
}

// The parts station: a rack of parts and a crane or robot arm that lifts them onto the car.
GameObject* buildParts(GameObject& parent, int level, SLMachineLevel1& view) {
    // The rack stands on the +x side of the car and the arm on the -x side, so the jib reaches
    // over the car towards the rack.
    GameObject* m = child(parent, "AddingMachine");
    const float rackH = level == 1 ? 0.9f : level == 2 ? 1.4f : 1.6f;
    GameObject* rack = child(*m, "rack", {1.22f, 0, 0});
    for (float z : {-0.6f, 0.6f}) box(*rack, "upright", {0, rackH / 2, z}, {0.06f, rackH, 0.06f}, kBlue);
    // Two shelves at level 1, at heights 0.1 and 0.52; the third one, at 0.94, comes with level 2.
    for (int s = 0; s < (level == 1 ? 2 : 3); ++s)
        box(*rack, "shelf", {0, 0.1f + 0.42f * float(s), 0}, {0.36f, 0.04f, 1.3f}, kOrange);
    // A carton is 0.2 high and centred at 0.22, so its bottom at 0.12 rests on the top of the
    // lowest shelf.
    for (int i = 0; i < 3; ++i)
        box(*rack, "carton", {0, 0.22f, -0.4f + 0.4f * float(i)}, {0.26f, 0.2f, 0.26f}, Color::rgb(0xc49a6c));
    if (level >= 2)
        for (int i = 0; i < 3; ++i)
            cylinder(*rack, "tyre", {0, 0.66f, -0.4f + 0.4f * float(i)}, 0.17f, 0.12f, Color::rgb(0x1f2124),
                     eng::CylinderRenderer::Axis::X);
    if (level == 3) {
        for (int i = 0; i < 3; ++i)
            cylinder(*rack, "rim", {-0.02f, 1.06f, -0.4f + 0.4f * float(i)}, 0.15f, 0.06f, kGold,
                     eng::CylinderRenderer::Axis::X);
        box(*rack, "spoiler", {0, 1.46f, 0}, {0.3f, 0.05f, 0.9f}, kRed);
    }
    // The arm that works over the car: a jib (levels 1, 2) or a robot (level 3) that turns.
    GameObject* arm = child(*m, "arm", {-1.2f, 0, 0});
    const Color armColour = level == 3 ? kYellow : kSteel;
    box(*arm, "column", {0, 0.7f, 0}, {0.16f, 1.4f, 0.16f}, armColour);
    // The jib is an object of its own at the top of the column, so turning it swings the boom
    // around the column. The boom is 1.1 long and centred at 0.55, which puts its inner end on the
    // pivot. With the arm at -1.2, the hook ends up at x = -0.2, almost over the middle of the
    // car.
    GameObject* jib = child(*arm, "jib", {0, 1.4f, 0});
    box(*jib, "boom", {0.55f, 0, 0}, {1.1f, 0.1f, 0.12f}, armColour);
    box(*jib, "hook", {1.0f, -0.25f, 0}, {0.06f, 0.4f, 0.06f}, Color::rgb(0x333333));
    if (level == 3) box(*jib, "gripper", {1.0f, -0.48f, 0}, {0.2f, 0.1f, 0.2f}, kRed);
    auto* anim = jib->AddComponent<eng::Animator>();
    // The swing goes this many degrees to each side, so the robot covers 70 degrees and the plain
    // jib 40.
    SetUpStageAnimator(*anim, 2, 1.4f, turning(level == 3 ? 35.0f : 20.0f));
    view.AddingAnimation = anim;
    lamps(*m, {-1.32f, 0, -0.9f}, view.AddingBusyModel, view.AddingFreeModel);
    return m;
}

// A marked-out spot waiting for its machine: hazard outline and two cones.
GameObject* buildPlaceholder(GameObject& parent, const std::string& name, Vec3 at) {
    // Returned active; buildMachine hides it after storing it in the script.
    GameObject* p = child(parent, name, at);
    decal(*p, "outline", {0, 0.01f, 0}, {2.6f, 2.4f}, Color{1, 1, 1, 1}, "Images/floor/placeholder", -45);
    for (float side : {-1.0f, 1.0f}) {
        GameObject* cone = child(*p, "cone", {side * 1.15f, 0, 1.0f});
        box(*cone, "base", {0, 0.02f, 0}, {0.3f, 0.04f, 0.3f}, kOrange);
        cylinder(*cone, "body", {0, 0.22f, 0}, 0.1f, 0.38f, kOrange);
        // Slightly wider than the cone's body (0.105 against 0.1), so the band is not swallowed by
        // it.
        cylinder(*cone, "band", {0, 0.26f, 0}, 0.105f, 0.07f, Color::rgb(0xf4f4f4));
    }
    return p;
}

// Builds one bay in all its states: the empty lot, the base and every level of every station. The
// script gets references to them and does the switching later; here only the empty lot is left
// showing.
void buildMachine(GameObject& machines, int index, const FloorBayData& bay, SLMachineScript*& out) {
    GameObject* root = child(machines, "Machine_" + std::to_string(index), bay.position, {0, bay.yaw, 0});
    auto* script = root->AddComponent<SLMachineScript>();
    out = script;
    // Gives a stop's offset from the bay's position, with the height dropped so that everything
    // stands on the bay's floor. A bay at z = 2 with a stop at z = 5 gives 3. The result is used
    // as a local position under root, so the bay's yaw turns it too.
    auto rel = [&](Vec3 p) { return Vec3{p.x - bay.position.x, 0, p.z - bay.position.z}; };

    // The empty lot: gravel, a chain across its mouth and a sign.
    GameObject* empty = child(*root, "EmptyLot");
    // Cut a little smaller than the bay, 0.2 in width and 0.3 in length, so neighbouring bays keep
    // a strip of ground between them.
    decal(*empty, "gravel", {0, 0.005f, 0}, {bay.width - 0.2f, bay.length - 0.3f}, Color{1, 1, 1, 1},
          "Images/floor/gravel", -80);
    decal(*empty, "sign", {0, 0.01f, 0}, {2.0f, 2.0f}, Color{1, 1, 1, 1}, "Images/floor/lot_sign", -45);
    for (float end : {-1.0f, 1.0f}) {
        // The same closure at both ends, 0.4 inside the bay's edge: a bay 10 long gets them at z =
        // -4.6 and 4.6. The chain's length of 2.4 is the distance between its two bollards.
        const float z = end * (bay.length / 2 - 0.4f);
        for (float side : {-1.0f, 1.0f})
            box(*empty, "bollard", {side * 1.2f, 0.3f, z}, {0.14f, 0.6f, 0.14f}, kYellow);
        box(*empty, "chain", {0, 0.5f, z}, {2.4f, 0.05f, 0.05f}, kRed);
    }

    // The built base: the lane slab with its edge lines, and the barrier at the queue head.
    GameObject* base = child(*root, "Base");
    // The slab lies at 0.004 and the stop lines at 0.008. The small steps in height, together with
    // the drawing order, keep flat pictures in almost the same plane from flickering through each
    // other.
    decal(*base, "slab", {0, 0.004f, 0}, {bay.width - 0.2f, bay.length - 0.3f}, Color::rgb(0xc4c8cc),
          "Images/floor/bay", -80);
    // One line per stop, 1.25 towards -z from the point itself.
    for (Vec3 stop : {bay.fix, bay.paint, bay.parts})
        decal(*base, "stopLine", rel(stop) + Vec3{0, 0.008f, -1.25f}, {1.6f, 0.12f}, Color::rgb(0xffffff), {},
              -45);
    GameObject* barrier = child(*base, "Barrier", rel(bay.barrier));
    box(*barrier, "post", {-1.3f, 0.45f, 0}, {0.22f, 0.9f, 0.22f}, kYellow);
    box(*barrier, "postBand", {-1.3f, 0.6f, 0}, {0.23f, 0.12f, 0.23f}, Color::rgb(0x222222));
    // The lever's origin is on the post at height 0.82, so the whole arm turns about that point
    // when it is animated.
    GameObject* lever = child(*barrier, "LiftingLever", {-1.3f, 0.82f, 0});
    // Pieces 0.46 long at steps of 0.46 meet without gaps. Five of them run from -0.03 to 2.27
    // along the lever, and the alternation makes the first and the last one white.
    for (int i = 0; i < 5; ++i)
        box(*lever, "armPiece", {0.2f + 0.46f * float(i), 0, 0}, {0.46f, 0.09f, 0.09f},
            i % 2 ? kRed : Color::rgb(0xf4f4f4));
    auto* leverAnim = lever->AddComponent<eng::Animator>();
    SetUpLiftingLeverAnimator(*leverAnim, 0.9f, 80.0f);
    script->LiftingLever = leverAnim;

    // Only painting and parts get a placeholder; the fixing station has none.
    script->PaintingDefaultView = buildPlaceholder(*root, "PaintingPlaceholder", rel(bay.paint));
    script->AddingDefaultView = buildPlaceholder(*root, "AddingPlaceholder", rel(bay.parts));
    script->emputyView = empty;
    script->stageView = base;

    // All three levels stand in the same places. The level object itself stays active and only its
    // stations are switched, so one station can show level 3 while another still shows level 1.
    for (int level = 1; level <= 3; ++level) {
        GameObject* lv = child(*root, "Level" + std::to_string(level));
        auto* view = lv->AddComponent<SLMachineLevel1>();
        GameObject* fix = buildLift(*lv, level, *view);
        // Moving the station as a whole does not disturb its animation, since the effects set
        // positions of children within it.
        fix->transform().setLocalPosition(rel(bay.fix));
        GameObject* paint = buildBooth(*lv, level, *view);
        paint->transform().setLocalPosition(rel(bay.paint));
        GameObject* parts = buildParts(*lv, level, *view);
        parts->transform().setLocalPosition(rel(bay.parts));
        view->FixingMachine = fix;
        view->PaintingMachine = paint;
        view->AddingMachine = parts;
        // Nothing is built until the saved levels arrive.
        fix->SetActive(false);
        paint->SetActive(false);
        parts->SetActive(false);
        // Added in rising order, so index 0 holds level 1 and index 2 holds level 3; a change of
        // the loop's order would shift that.
        script->Machines.emplace_back(view);
    }
    script->PaintingDefaultView->SetActive(false);
    script->AddingDefaultView->SetActive(false);
    // With the base hidden and emputyView left active, a bay looks unbuilt until its script
    // decides otherwise.
    base->SetActive(false);
}

void buildGround(GameObject& parent, const FloorData& data) {
    GameObject* ground = child(parent, "Ground");
    for (size_t i = 0; i < data.decals.size(); ++i) {
        const FloorDecalData& d = data.decals[i];
        auto* q = decal(*ground, "decal" + std::to_string(i), d.position, d.size, d.color, d.sprite,
                        d.sortOrder, d.yaw);
        // Large textured areas are split so the texture keeps its lines at a slant.
        float longest = std::max(d.size.x, d.size.y);
        // Pieces grow with the longer side and are cut down to a whole number: 30 gives 7, and
        // from 64 on the limit of 16 holds. Decals without a picture have no lines to keep and
        // stay as they are.
        if (!d.sprite.empty() && longest > 6) q->tessellation = std::min(16, int(longest / 4));
    }
    for (const FloorBoxData& b : data.boxes) {
        if (b.shape == FloorBoxData::Shape::Cylinder) {
            // For a cylinder size.x is the diameter and size.y the height; size.z is not used.
            auto* c = cylinder(*ground, b.name, b.position, b.size.x / 2, b.size.y, b.color);
            c->gameObject().transform().setLocalEulerAngles({0, b.yaw, 0});
        } else {
            box(*ground, b.name, b.position, b.size, b.color, {0, b.yaw, 0});
        }
    }
}

// The tap catcher reaches past the interface canvas to the edges of a wide window. The game's shades and
// the guide's mask reach there too; anything else that covers the whole canvas is taken to, so beside the
// canvas a tap counts for the floor only when nothing that covers the whole canvas lies over the floor at
// the canvas's nearest edge, as if it went on to the window's edge.
bool tapReachesFloor(GameObject& catcher, eng::Vec2 screen) {
    eng::UISystem& ui = catcher.scene().engine().ui();
    const eng::Rect canvas = ui.rootFrame().bounds();
    // This is asked from the catcher's own click, so inside the canvas the click has already found
    // its way to the floor.
    if (canvas.contains(screen)) return true;
    // The nearest point one unit inside the canvas: with a canvas from x = 100 to 900, a tap at 40
    // is tested at 101 and one at 950 at 899. std::clamp needs its lower bound not to exceed the
    // upper one, so the canvas must be at least 2 units wide and high.
    const eng::Vec2 edge{std::clamp(screen.x, canvas.x + 1, canvas.x + canvas.w - 1),
                         std::clamp(screen.y, canvas.y + 1, canvas.y + canvas.h - 1)};
    // Relies on the hits coming front to back: reaching the catcher means that nothing before it
    // covered the canvas. A smaller object at the edge, such as a button, is passed over and does
    // not block the tap.
    for (GameObject* hit : ui.RaycastAll(edge)) {
        if (hit == &catcher) return true;
        const auto* rt = hit->GetComponent<eng::RectTransform>();
        if (!rt) continue;
        const eng::Rect r = rt->screenRect();
        // One unit of play on each side absorbs rounding. On the canvas from 100 to 900, a panel
        // from 100.5 to 899.2 still counts as covering its width.
        if (r.x <= canvas.x + 1 && r.y <= canvas.y + 1 && r.x + r.w >= canvas.x + canvas.w - 1 &&
            r.y + r.h >= canvas.y + canvas.h - 1)
            return false;
    }
    // Also reached when the catcher is not among the hits; the tap then counts, as no full cover
    // was found.
    return true;
}

void buildTouchLayer(GameObject& parent) {
    GameObject* canvasObj = child(parent, floornames::kTouchCanvas);
    auto* canvas = canvasObj->AddComponent<eng::Canvas>();
    // The bonus canvas at -500 lies above this one, so the bottle and the offer icon get their
    // taps before the floor does.
    canvas->sortingOrder = -1000;  // under every window
    eng::RectTransform::Of(*canvasObj).FillParent();
    GameObject* touchObj = child(*canvasObj, floornames::kTouch);
    auto& rect = eng::RectTransform::Of(*touchObj);
    rect.FillParent();
    // Reach past the reference canvas so a window of another shape is covered to its edges too.
    rect.CoverWindow();
    // Fully transparent, yet it gives the button an area that can be hit.
    auto* image = touchObj->AddComponent<eng::Image>();
    image->color = Color{1, 1, 1, 0};
    // The catcher spans the whole window; if it counted as interface, every point of the floor
    // would seem to lie under a control.
    image->countsAsInterface = false;
    auto* button = touchObj->AddComponent<eng::Button>();
    button->colorTint = false;
    auto* touch = touchObj->AddComponent<ScreenTouchEventScript>();
    // The ripple at the finger and the notice on an unbuilt bay.
    auto* answer = touchObj->AddComponent<FloorTapFeedback>();
    // A sibling of the catcher and not its child, so the catcher's stretched rectangle has no
    // effect on where the ring is placed.
    GameObject* ring = child(*canvasObj, "TapRipple");
    auto& ringRect = eng::RectTransform::Of(*ring);
    // Anchored to one corner point and not stretched, so sizeDelta is the ring's real size.
    ringRect.anchorMin = ringRect.anchorMax = {0, 0};
    ringRect.sizeDelta = {120, 120};
    auto* ringImage = ring->AddComponent<eng::Image>();
    ringImage->sprite = FloorTapFeedback::kRippleSprite;
    // Otherwise the ring, which lies over the catcher, would take the next tap at the same spot.
    ringImage->raycastTarget = false;
    ring->SetActive(false);
    answer->ripple = &ringRect;
    // The captures are Refs, each tested before use, so either script may be gone without stopping
    // the other from answering.
    button->AddListener([catcher = eng::Ref<GameObject>(touchObj),
                         hurry = eng::Ref<ScreenTouchEventScript>(touch),
                         feedback = eng::Ref<FloorTapFeedback>(answer)] {
        GameObject* c = catcher.get();
        if (!c) return;
        eng::Input& in = c->scene().engine().input();
        // A finger's position comes first; the mouse position is used when no touch is reported at
        // the moment of the click.
        const eng::Vec2 at = in.touchCount() > 0 ? in.GetTouch(0).position : in.mousePosition();
        if (!tapReachesFloor(*c, at)) return;
        if (ScreenTouchEventScript* t = hurry.get()) t->ScreenDidTouch();
        if (FloorTapFeedback* f = feedback.get()) f->OnTap(at);
    });
    // The function captures nothing, so it can run long after this one has returned. It builds the
    // label and stores it in the view's money field, through which the view can reach the text.
    touch->conieView = eng::Template{"ConieView", [](GameObject& root) {
                                         auto& r = eng::RectTransform::Of(root);
                                         r.sizeDelta = {320, 64};
                                         auto* view = root.AddComponent<SLShowCoineView>();
                                         GameObject* label = root.scene().CreateObject("money", &root);
                                         eng::RectTransform::Of(*label).FillParent();
                                         auto* text = label->AddComponent<eng::Text>();
                                         text->fontSize = 38;
                                         text->alignment = eng::TextAnchor::MiddleCenter;
                                         text->wrap = false;
                                         text->color = Color::rgb(0xffd84a);
                                         text->outline = Color::rgb(0x5a3a00);
                                         text->raycastTarget = false;
                                         view->money = text;
                                     }};
}

}  // namespace

// When the data cannot be loaded, the reason is logged and the scene stays as it was; the caller
// gets no result to test.
void BuildServiceFloor(eng::Scene& scene, eng::GameObject* parent) {
    std::string why;
    auto data = LoadFloorData(scene.engine().resources(), &why);
    if (!data) {
        eng::log::errorf("service floor: {}", why);
        return;
    }
    BuildServiceFloor(scene, parent, *data);
}

// Copies the course and its marked stops. The car spacing is not part of a route's data: it is one
// value for the whole floor, and BuildServiceFloor sets it separately.
void FillRoute(SLPathCompoent& route, const FloorRouteData& r) {
    route.PathInfo = r.points;
    route.StartLoacation = r.start;
    route.WaitingEndedLocation = r.waitingEnded;
    route.FixLocation = r.fix;
    route.SprayPaintingLoacation = r.spray;
    route.AccessoryLocation = r.accessory;
    route.SpeedUpLocation = r.speedUp;
}

void BuildServiceFloor(eng::Scene& scene, eng::GameObject* parent, const FloorData& data) {
    // Held until the function returns, so it spans the creation of every object below, including
    // those made by the helpers.
    eng::Scene::BuildScope scope(scene);
    GameObject* root = scene.CreateObject(floornames::kRoot, parent);
    buildGround(*root, data);

    // Cars and routes live in the car controller's space: the floor plane is its x-y plane.
    GameObject* cars = child(*root, floornames::kCars, data.carsPosition, data.carsEuler);
    cars->transform().setLocalScale({data.carsScale, data.carsScale, data.carsScale});
    cars->AddComponent<SLCarsControll>();
    child(*root, "SLPathManager")->AddComponent<SLPathManager>();

    GameObject* pathsObj = child(*root, floornames::kPaths);
    auto* paths = pathsObj->AddComponent<SLPathControl>();
    // AllPathArr keeps the order of the data, so a route's place there matches the number in its
    // object's name. The bays below are stored the same way.
    for (size_t i = 0; i < data.routes.size(); ++i) {
        const FloorRouteData& r = data.routes[i];
        auto* route = child(*pathsObj, "Path_" + std::to_string(i))->AddComponent<SLPathCompoent>();
        FillRoute(*route, r);
        route->carSpacing = data.carSpacing;
        paths->AllPathArr.emplace_back(route);
    }

    GameObject* machinesObj = child(*root, floornames::kMachines);
    auto* machines = machinesObj->AddComponent<SLMachineControll>();
    for (size_t i = 0; i < data.bays.size(); ++i) {
        // Filled by buildMachine through its reference parameter before it is stored.
        SLMachineScript* m = nullptr;
        buildMachine(*machinesObj, int(i), data.bays[i], m);
        machines->MachinesArr.emplace_back(m);
    }

    GameObject* camObj = child(*root, floornames::kCamera, data.camera.position, data.camera.euler);
    camObj->tag = eng::Camera::kMainTag;
    auto* cam = camObj->AddComponent<eng::Camera>();
    cam->fieldOfView = data.camera.fieldOfView;
    auto* move = camObj->AddComponent<CameraMove>();
    move->distance = data.camera.distance;
    move->scaleFactor = data.camera.scaleFactor;
    move->minDistance = data.camera.minDistance;
    move->maxDistance = data.camera.maxDistance;
    move->xMin = data.camera.xMin;
    move->xMax = data.camera.xMax;
    move->zMin = data.camera.zMin;
    move->zMax = data.camera.zMax;
    auto* framing = camObj->AddComponent<CameraFraming>();
    framing->move = move;
    if (!data.bays.empty()) {
        // Reversed bounds, so the first bay replaces them whatever its position. Without bays this
        // is skipped and the framing keeps its own default values.
        framing->stationMin = {1e9f, 0, 1e9f};
        framing->stationMax = {-1e9f, 0, -1e9f};
        for (const FloorBayData& b : data.bays) {
            // Bays may turn; their longer side bounds them either way.
            const float r = std::max(b.width, b.length) / 2;
            // The remainder folds the yaw into -90 to 90, so 180 counts as straight, while 90 and
            // 270 both count as turned.
            const bool turned = std::abs(std::remainder(b.yaw, 180.0f)) > 45.0f;
            // A bay 4 wide and 10 long at yaw 90 gets half sizes of 5 in x and 2 in z; at yaw 0 it
            // gets 2 and 5.
            const float hx = turned ? r : b.width / 2, hz = turned ? b.width / 2 : b.length / 2;
            // Widens the box to take in this bay: bays 4 wide at x = 0 and x = 6 give a range from
            // -2 to 8. Heights stay 0, as only the floor plane matters here.
            framing->stationMin = {std::min(framing->stationMin.x, b.position.x - hx), 0,
                                   std::min(framing->stationMin.z, b.position.z - hz)};
            framing->stationMax = {std::max(framing->stationMax.x, b.position.x + hx), 0,
                                   std::max(framing->stationMax.z, b.position.z + hz)};
        }
    }

    buildTouchLayer(*root);
    BuildFloorBonuses(*root, data.bottlePath, cam);
}
