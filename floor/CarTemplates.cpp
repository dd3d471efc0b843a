#include "floor/CarTemplates.h"

#include <array>
#include <string>

#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "floor/SLCarAnimation.h"
#include "floor/SLPathManager.h"
#include "floor/WorldKit.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec3;
using worldkit::box;
using worldkit::child;

// Car bodies are modelled in world units (a car is about 2 long) inside the body object, which scales
// them up to the car controller's units.
constexpr float kModelScale = kCarUnitsPerWorldUnit;

Color shade(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}
Color dull(Color c) {
    float grey = (c.r + c.g + c.b) / 3;
    return {eng::lerp(c.r, grey, 0.35f) * 0.78f, eng::lerp(c.g, grey, 0.35f) * 0.76f,
            eng::lerp(c.b, grey, 0.35f) * 0.7f, 1};
}

const Color kGlass = Color::rgb(0x2d4a66);
const Color kTyre = Color::rgb(0x1d1f22);
const Color kHub = Color::rgb(0xb9bec4);
const Color kHead = Color::rgb(0xfff2b0);
const Color kTail = Color::rgb(0xd7262b);
const Color kRust = Color::rgb(0x8a4a22);
const Color kSmoke = Color::rgb(0x6b6b6b, 0.55f);

// The proportions of one kind; the shell is a lower body and a cabin, plus the kind's own pieces.
struct Shape {
    const char* name;
    float length, width;
    float wheelRadius;
    float lowerBottom, lowerHeight;          // above the floor
    float cabinLength, cabinHeight, cabinZ;  // cabin centre along the car (+z = front)
    float cabinInset;                        // cabin narrower than the body by this much each side
    std::array<uint32_t, 4> paints;          // Painting_0 (the repaired colour) and three new colours
};

const Shape kShapes[kCarKinds] = {
    {"hatchback",
     1.85f,
     0.92f,
     0.2f,
     0.16f,
     0.36f,
     1.05f,
     0.34f,
     -0.25f,
     0.06f,
     {0xd8433b, 0x2f8fd8, 0x45b36b, 0xf0f0ec}},
    {"sedan",
     2.2f,
     0.96f,
     0.2f,
     0.16f,
     0.34f,
     1.0f,
     0.32f,
     -0.12f,
     0.07f,
     {0x3b63c9, 0xb8bcc2, 0x1f2226, 0x9c2530}},
    {"pickup",
     2.3f,
     1.0f,
     0.23f,
     0.2f,
     0.38f,
     0.68f,
     0.38f,
     0.32f,
     0.06f,
     {0x4f9a48, 0xc9372c, 0x2b4f8f, 0xe0b43a}},
    {"van",
     2.2f,
     1.0f,
     0.21f,
     0.17f,
     0.36f,
     1.75f,
     0.5f,
     -0.18f,
     0.02f,
     {0xeeeeea, 0x5aa6d6, 0xf0a22c, 0x7c5cc4}},
    {"sports car",
     2.1f,
     1.0f,
     0.19f,
     0.12f,
     0.26f,
     0.8f,
     0.22f,
     -0.18f,
     0.1f,
     {0xf2b61f, 0xe5261f, 0x18a3a3, 0x222222}},
    {"taxi",
     2.2f,
     0.96f,
     0.2f,
     0.16f,
     0.34f,
     1.0f,
     0.32f,
     -0.12f,
     0.07f,
     {0xf5c518, 0xf0f0ec, 0x2f9e58, 0x2a62b8}},
    {"jeep",
     2.0f,
     1.04f,
     0.26f,
     0.24f,
     0.42f,
     1.0f,
     0.42f,
     -0.2f,
     0.03f,
     {0x6f7f3a, 0x9b6a3c, 0x2a2d30, 0xd0d2cc}},
    {"minibus",
     2.55f,
     1.04f,
     0.21f,
     0.17f,
     0.4f,
     2.25f,
     0.5f,
     -0.08f,
     0.02f,
     {0xe8832a, 0x3a9ad9, 0xd83c6b, 0x5cb85c}},
    {"estate",
     2.3f,
     0.96f,
     0.2f,
     0.16f,
     0.34f,
     1.5f,
     0.32f,
     -0.3f,
     0.06f,
     {0x2e6b4f, 0x8a8f96, 0x7a2d3b, 0xd9cdb4}},
    {"coupe",
     2.0f,
     0.98f,
     0.2f,
     0.14f,
     0.3f,
     0.8f,
     0.26f,
     -0.3f,
     0.1f,
     {0x7b3fb5, 0xe35d2f, 0x1e88a8, 0xf4f4f0}},
    {"camper",
     2.5f,
     1.04f,
     0.22f,
     0.18f,
     0.42f,
     2.0f,
     0.56f,
     -0.2f,
     0.02f,
     {0xf1e6c8, 0x6fb8c9, 0xe9a23b, 0x8fbf6a}},
    {"tow truck",
     2.6f,
     1.04f,
     0.24f,
     0.2f,
     0.36f,
     0.75f,
     0.42f,
     0.6f,
     0.04f,
     {0xd6322d, 0x2f5fa8, 0xf2c230, 0x3a3d42}},
};

float lowerTop(const Shape& s) {
    return s.lowerBottom + s.lowerHeight;
}

// A complete shell (lower body and cabin with its windows) in one colour, with the kind's extras.
void buildShell(GameObject& parent, int kind, Color paint) {
    const Shape& s = kShapes[kind];
    const float top = lowerTop(s);
    box(parent, "lower", {0, s.lowerBottom + s.lowerHeight / 2, 0}, {s.width, s.lowerHeight, s.length},
        paint);
    const float cw = s.width - 2 * s.cabinInset;
    box(parent, "cabin", {0, top + s.cabinHeight / 2, s.cabinZ}, {cw, s.cabinHeight, s.cabinLength}, paint);
    // Windows: the windscreen at the front of the cabin, the rear window and a band along each side.
    const float wy = top + s.cabinHeight * 0.55f;
    const float wh = s.cabinHeight * 0.6f;
    box(parent, "windscreen", {0, wy, s.cabinZ + s.cabinLength / 2 + 0.005f}, {cw * 0.86f, wh, 0.02f}, kGlass,
        {}, 0.02f);
    box(parent, "rearWindow", {0, wy, s.cabinZ - s.cabinLength / 2 - 0.005f}, {cw * 0.8f, wh * 0.9f, 0.02f},
        kGlass, {}, 0.02f);
    for (float side : {-1.0f, 1.0f})
        box(parent, side < 0 ? "windowL" : "windowR", {side * (cw / 2 + 0.005f), wy, s.cabinZ},
            {0.02f, wh, s.cabinLength * 0.8f}, kGlass, {}, 0.02f);
    switch (kind) {
        case 2:  // pickup: the open bed behind the cab
            box(parent, "bed", {0, top + 0.01f, -s.length * 0.22f},
                {s.width - 0.16f, 0.02f, s.length * 0.48f}, shade(paint, 0.55f), {}, 0.01f);
            box(parent, "tailgate", {0, top + 0.08f, -s.length / 2 + 0.03f}, {s.width, 0.16f, 0.06f},
                shade(paint, 0.9f));
            break;
        case 3:  // van: a side stripe
            for (float side : {-1.0f, 1.0f})
                box(parent, "stripe",
                    {side * (s.width / 2 + 0.004f), s.lowerBottom + s.lowerHeight * 0.6f, 0},
                    {0.01f, 0.07f, s.length * 0.9f}, shade(paint, 0.45f), {}, 0.02f);
            break;
        case 4:  // sports car: a low wedge nose
            box(parent, "nose", {0, top - 0.02f, s.length / 2 - 0.25f}, {s.width * 0.9f, 0.06f, 0.5f},
                shade(paint, 0.85f), {-8, 0, 0});
            break;
        case 5:  // taxi: checker band and roof sign
            for (float side : {-1.0f, 1.0f})
                for (int i = 0; i < 8; ++i)
                    box(parent, "checker",
                        {side * (s.width / 2 + 0.004f), top - 0.05f, -0.8f + 0.2f * float(i)},
                        {0.01f, 0.06f, 0.1f}, Color::rgb(0x111111), {}, 0.02f);
            box(parent, "roofSign", {0, top + s.cabinHeight + 0.06f, s.cabinZ}, {0.4f, 0.12f, 0.16f},
                Color::rgb(0xfafafa));
            break;
        case 6:  // jeep: spare wheel on the back and a roll bar
            if (auto* spare = child(parent, "spare", {0, top - 0.05f, -s.length / 2 - 0.08f})
                                  ->AddComponent<eng::CylinderRenderer>()) {
                spare->axis = eng::CylinderRenderer::Axis::Z;
                spare->radius = 0.22f;
                spare->height = 0.14f;
                spare->color = kTyre;
                spare->capColor = shade(paint, 0.8f);
            }
            break;
        case 7:  // minibus: a row of side windows along the long cabin
            for (float side : {-1.0f, 1.0f})
                for (int i = 0; i < 4; ++i)
                    box(parent, "pillar",
                        {side * (s.width / 2 - s.cabinInset + 0.012f), wy, -0.75f + 0.45f * float(i)},
                        {0.02f, wh, 0.05f}, paint, {}, 0.03f);
            break;
        case 8:  // estate: roof rails over the long cabin
            for (float side : {-1.0f, 1.0f})
                box(parent, "roofRail", {side * (cw / 2 - 0.05f), top + s.cabinHeight + 0.02f, s.cabinZ},
                    {0.03f, 0.04f, s.cabinLength * 0.85f}, Color::rgb(0x9aa0a6));
            break;
        case 9:  // coupe: twin stripes over the bonnet and the roof
            for (float x : {-0.12f, 0.12f}) {
                box(parent, "stripe", {x, top + 0.004f, s.length / 2 - 0.3f}, {0.08f, 0.01f, 0.6f},
                    Color::rgb(0xf4f4f0), {}, 0.02f);
                box(parent, "roofStripe", {x, top + s.cabinHeight + 0.004f, s.cabinZ},
                    {0.08f, 0.01f, s.cabinLength * 0.9f}, Color::rgb(0xf4f4f0), {}, 0.02f);
            }
            break;
        case 10:  // camper: a pop-top on the roof and a brown band along the sides
            box(parent, "popTop", {0, top + s.cabinHeight + 0.08f, s.cabinZ - 0.15f},
                {s.width * 0.8f, 0.16f, s.cabinLength * 0.6f}, shade(paint, 0.92f));
            for (float side : {-1.0f, 1.0f})
                box(parent, "band", {side * (s.width / 2 + 0.004f), s.lowerBottom + s.lowerHeight * 0.55f, 0},
                    {0.01f, 0.1f, s.length * 0.92f}, Color::rgb(0x8a5a32), {}, 0.02f);
            break;
        case 11: {  // tow truck: a flat deck behind the cab, a boom with its hook and an amber beacon
            const float deckLength = s.length - s.cabinLength - 0.2f;
            box(parent, "deck", {0, top + 0.03f, -s.length / 2 + deckLength / 2},
                {s.width - 0.08f, 0.06f, deckLength}, Color::rgb(0x55595f));
            box(parent, "boom", {0, top + 0.3f, -s.length / 2 + 0.35f}, {0.1f, 0.1f, 0.7f},
                Color::rgb(0xf2c230), {-28, 0, 0});
            box(parent, "hook", {0, top + 0.1f, -s.length / 2 - 0.02f}, {0.06f, 0.2f, 0.06f},
                Color::rgb(0x2a2d30));
            box(parent, "beacon", {0, top + s.cabinHeight + 0.05f, s.cabinZ}, {0.3f, 0.08f, 0.12f},
                Color::rgb(0xffa21a));
            break;
        }
        default:
            break;
    }
}

// Bumpers and lamps of a repaired car.
void buildTrim(GameObject& parent, const Shape& s, bool damaged) {
    const float y = s.lowerBottom + 0.12f;
    const Color bumper = damaged ? Color::rgb(0x4a4a4a) : Color::rgb(0x30343a);
    box(parent, "frontBumper", {0, y, s.length / 2 + 0.03f}, {s.width * 0.96f, 0.1f, 0.06f}, bumper,
        damaged ? Vec3{0, 0, 9} : Vec3{});
    box(parent, "rearBumper", {0, y, -s.length / 2 - 0.03f}, {s.width * 0.96f, 0.1f, 0.06f}, bumper);
    for (float side : {-1.0f, 1.0f}) {
        const Color head = damaged && side > 0 ? Color::rgb(0x555049) : kHead;
        box(parent, "headlight",
            {side * s.width * 0.34f, s.lowerBottom + s.lowerHeight * 0.65f, s.length / 2 + 0.005f},
            {0.18f, 0.08f, 0.02f}, head, {}, 0.03f);
        box(parent, "taillight",
            {side * s.width * 0.36f, s.lowerBottom + s.lowerHeight * 0.65f, -s.length / 2 - 0.005f},
            {0.16f, 0.08f, 0.02f}, kTail, {}, 0.03f);
    }
}

void buildDamage(GameObject& parent, const Shape& s) {
    const float top = lowerTop(s);
    // Dents: dark pressed patches on the doors and the bonnet, rust streaks, a smoking engine.
    box(parent, "dentL", {-s.width / 2 - 0.004f, s.lowerBottom + s.lowerHeight * 0.5f, 0.2f},
        {0.01f, 0.16f, 0.34f}, Color::rgb(0x3b3b3b), {0, 0, 0}, 0.02f);
    box(parent, "dentR", {s.width / 2 + 0.004f, s.lowerBottom + s.lowerHeight * 0.45f, -0.35f},
        {0.01f, 0.12f, 0.26f}, Color::rgb(0x3b3b3b), {}, 0.02f);
    box(parent, "dentBonnet", {0.15f, top + 0.004f, s.length / 2 - 0.3f}, {0.3f, 0.01f, 0.22f},
        Color::rgb(0x444444), {}, 0.02f);
    for (float side : {-1.0f, 1.0f})
        box(parent, "rust", {side * (s.width / 2 + 0.006f), s.lowerBottom + 0.06f, -s.length * 0.3f},
            {0.01f, 0.1f, 0.4f}, kRust, {}, 0.03f);
    box(parent, "rustBonnet", {-0.2f, top + 0.006f, s.length / 2 - 0.18f}, {0.22f, 0.01f, 0.14f}, kRust, {},
        0.03f);
    GameObject* smoke = child(parent, "smoke", {0, top + 0.25f, s.length / 2 - 0.3f});
    box(*smoke, "puff0", {0, 0, 0}, {0.22f, 0.2f, 0.22f}, kSmoke, {0, 20, 0});
    box(*smoke, "puff1", {0.12f, 0.2f, -0.08f}, {0.28f, 0.24f, 0.28f}, kSmoke, {0, 45, 0});
    box(*smoke, "puff2", {-0.05f, 0.44f, -0.16f}, {0.34f, 0.28f, 0.34f}, kSmoke.withAlpha(0.4f), {0, 10, 0});
}

void buildWheels(GameObject& parent, const Shape& s) {
    GameObject* wheels = child(parent, "wheels");
    const float zs[2] = {s.length * 0.32f, -s.length * 0.32f};
    for (float z : zs)
        for (float side : {-1.0f, 1.0f}) {
            auto* w = child(*wheels, "wheel", {side * (s.width / 2 - 0.06f), s.wheelRadius, z})
                          ->AddComponent<eng::CylinderRenderer>();
            w->axis = eng::CylinderRenderer::Axis::X;
            w->radius = s.wheelRadius;
            w->height = 0.16f;
            w->segments = 10;
            w->color = kTyre;
            w->capColor = kHub;
        }
}

// The add-on parts: spoiler, roof rack (with a box or ladder by kind), chrome rims, a front guard.
void buildParts(GameObject& parent, const Shape& s, int kind, std::vector<eng::Ref<GameObject>>& out) {
    const float top = lowerTop(s);
    const float roof = top + s.cabinHeight;
    GameObject* spoiler = child(parent, "spoiler", {0, top, -s.length / 2 + 0.14f});
    box(*spoiler, "wing", {0, 0.2f, 0}, {s.width * 0.9f, 0.04f, 0.22f}, Color::rgb(0x1b1b1b), {-6, 0, 0});
    for (float side : {-0.3f, 0.3f})
        box(*spoiler, "strut", {side, 0.1f, 0}, {0.05f, 0.2f, 0.05f}, Color::rgb(0x1b1b1b));
    GameObject* rack = child(parent, "roofRack", {0, roof, s.cabinZ});
    for (float side : {-1.0f, 1.0f})
        box(*rack, "rail", {side * (s.width / 2 - s.cabinInset - 0.06f), 0.04f, 0},
            {0.04f, 0.05f, s.cabinLength * 0.9f}, Color::rgb(0x9aa0a6));
    const bool ladder = kind == 3 || kind == 7 || kind == 10;
    box(*rack, ladder ? "ladder" : "roofBox", {0, 0.13f, 0}, {s.width * 0.55f, 0.14f, s.cabinLength * 0.7f},
        ladder ? Color::rgb(0xc0c4c8) : Color::rgb(0x2b2e33));
    GameObject* rims = child(parent, "rims");
    for (float z : {s.length * 0.32f, -s.length * 0.32f})
        for (float side : {-1.0f, 1.0f}) {
            auto* r = child(*rims, "rim", {side * (s.width / 2 + 0.03f), s.wheelRadius, z})
                          ->AddComponent<eng::CylinderRenderer>();
            r->axis = eng::CylinderRenderer::Axis::X;
            r->radius = s.wheelRadius * 0.7f;
            r->height = 0.02f;
            r->segments = 10;
            r->color = Color::rgb(0xe8c24a);
            r->capColor = Color::rgb(0xffe27a);
            r->depthBias = 0.05f;
        }
    GameObject* guard = child(parent, "bullBar", {0, s.lowerBottom + 0.2f, s.length / 2 + 0.1f});
    box(*guard, "bar", {0, 0, 0}, {s.width * 0.8f, 0.05f, 0.05f}, Color::rgb(0xd0d4d8));
    for (float side : {-0.3f, 0.3f})
        box(*guard, "post", {side, 0.08f, 0}, {0.05f, 0.22f, 0.05f}, Color::rgb(0xd0d4d8));
    for (GameObject* p : {spoiler, rack, rims, guard}) {
        p->SetActive(false);
        out.emplace_back(p);
    }
}

// The body's names, built once: the shelf a kind's bodies wait on between two cars, and the looks the
// journey switches.
const std::string& bodyShelf(int kind) {
    static const std::array<std::string, kCarKinds> names = [] {
        std::array<std::string, kCarKinds> n;
        for (int k = 0; k < kCarKinds; ++k) n[size_t(k)] = "car body " + std::to_string(k);
        return n;
    }();
    return names[size_t(kind)];
}
constexpr std::array<const char*, 4> kPaintNames = {"Painting_0", "Painting_1", "Painting_2", "Painting_3"};
constexpr std::array<const char*, 4> kPartNames = {"spoiler", "roofRack", "rims", "bullBar"};
constexpr Vec3 kBodyEuler{90, 0, 0};

// The looks as a new car shows them: damaged, with the plain repaired colour ready and no parts.
void showAsNew(GameObject& bad, GameObject& good, const std::vector<eng::Ref<GameObject>>& paints,
               const std::vector<eng::Ref<GameObject>>& parts) {
    bad.SetActive(true);
    for (size_t i = 0; i < paints.size(); ++i)
        if (GameObject* p = paints[i].get()) p->SetActive(i == 0);
    good.SetActive(false);
    for (auto& p : parts)
        if (GameObject* part = p.get()) part->SetActive(false);
}

// A named child where buildCar puts it, or wherever it is now.
GameObject* childAt(GameObject* parent, size_t at, const char* name) {
    if (!parent) return nullptr;
    GameObject* c = parent->child(at);
    return c && c->name() == name && !c->isDestroyed() ? c : parent->Find(name);
}
// Where buildCar puts them: the model's wheels, badCar, goodCar, then the parts; goodCar's six pieces of
// trim, then the paints.
constexpr size_t kBadAt = 1, kGoodAt = 2, kFirstPartAt = 3, kFirstPaintAt = 6;

// A body kept from an earlier car of this kind, made as it was built: placed and turned as new, the new
// car's journey pointed at its looks. False when a part of it is missing (then nothing was changed on the
// car).
bool fitKeptBody(SLCarAnimation& car, GameObject& body) {
    GameObject* model = childAt(&body, 0, "model");
    GameObject* bad = childAt(model, kBadAt, "badCar");
    GameObject* good = childAt(model, kGoodAt, "goodCar");
    if (!bad || !good) return false;
    std::vector<eng::Ref<GameObject>> paints, parts;
    paints.reserve(kPaintNames.size());
    parts.reserve(kPartNames.size());
    for (size_t i = 0; i < kPaintNames.size(); ++i) {
        GameObject* p = childAt(good, kFirstPaintAt + i, kPaintNames[i]);
        if (!p) return false;
        paints.emplace_back(p);
    }
    for (size_t i = 0; i < kPartNames.size(); ++i) {
        GameObject* p = childAt(model, kFirstPartAt + i, kPartNames[i]);
        if (!p) return false;
        parts.emplace_back(p);
    }
    body.transform().setLocalPosition({});
    body.transform().setLocalEulerAngles(kBodyEuler);
    body.transform().setLocalScale({kModelScale, kModelScale, kModelScale});
    showAsNew(*bad, *good, paints, parts);
    car.Painting = std::move(paints);
    car.parts = std::move(parts);
    car.badCar = bad;
    car.goodCar = good;
    return true;
}

void buildCar(GameObject& root, int kind) {
    const Shape& s = kShapes[kind];
    auto* car = root.AddComponent<SLCarAnimation>();
    car->CurrentType = kind;
    car->carLevel = CarLevelOfKind(kind);

    // A car's hundred parts cost more to make and free than the rest of its journey: the body of a car
    // that drove off is kept and given to the next car of its kind.
    GameObject* kept = root.scene().Unpark(bodyShelf(kind), &root);
    if (kept && fitKeptBody(*car, *kept)) {
        kept->SetActive(true);
        return;
    }
    if (kept) eng::Destroy(kept);  // damaged while it waited: a new one is built in its place

    // The body's own y is the floor's up (the controller's z). The model's nose is its +z, which points
    // backwards along the car (the controller's -y) until the journey turns the body a half turn about
    // its own y; then the nose leads along the route.
    GameObject* body = child(root, "body", {}, kBodyEuler);
    body->transform().setLocalScale({kModelScale, kModelScale, kModelScale});
    body->tag = bodyShelf(kind);
    if (kept) body->SetSiblingIndex(0);
    GameObject* model = child(*body, "model");
    buildWheels(*model, s);

    const Color base = Color::rgb(s.paints[0]);
    GameObject* bad = child(*model, "badCar");
    buildShell(*bad, kind, dull(base));
    buildTrim(*bad, s, true);
    buildDamage(*bad, s);

    GameObject* good = child(*model, "goodCar");
    buildTrim(*good, s, false);
    for (int i = 0; i < 4; ++i) {
        GameObject* paint = child(*good, kPaintNames[size_t(i)]);
        buildShell(*paint, kind, Color::rgb(s.paints[size_t(i)]));
        paint->SetActive(i == 0);
        car->Painting.emplace_back(paint);
    }
    good->SetActive(false);
    buildParts(*model, s, kind, car->parts);
    car->badCar = bad;
    car->goodCar = good;
}

}  // namespace

int CarLevelOfKind(int kind) {
    return kind >= 0 && kind < kCarKinds ? 1 : 0;
}

const char* CarKindName(int kind) {
    return kind >= 0 && kind < kCarKinds ? kShapes[kind].name : "";
}

bool KeepCarBody(GameObject& car) {
    GameObject* body = car.child(0);
    if (!body || body->name() != "body") return false;
    for (int kind = 0; kind < kCarKinds; ++kind)
        if (body->tag == bodyShelf(kind)) return car.scene().Park(*body, body->tag);
    return false;
}

void RegisterCarTemplates(eng::Resources& resources) {
    for (int kind = 0; kind < kCarKinds; ++kind) {
        const std::string path = SLPathManager::CarTemplatePath(kind);
        resources.RegisterTemplate(path, eng::Template{"SLCar_type_" + std::to_string(kind),
                                                       [kind](GameObject& root) { buildCar(root, kind); }});
    }
}
