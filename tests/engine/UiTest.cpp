#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/TestPlatform.h"

namespace {

using eng::GameObject;
using eng::Rect;
using eng::RectTransform;
using eng::Vec2;

// A renderer of a chosen size whose text images are half a pixel size wide per character.
class SizedRenderer : public test::NullRenderer, public eng::IOutlinedText {
  public:
    Vec2 size{540, 960};
    int textTextures = 0;
    // What was drawn: the colour of each call's first vertex, and clip changes as "clip" / "noclip".
    std::vector<std::string> drawn;
    // Each call's texture and first corner.
    std::vector<std::pair<eng::TextureId, Vec2>> calls;
    // Outlined labels as one image (ids from 1000, the looks asked for kept); off: none is made.
    bool outlinedImages = false;
    std::vector<Look> looks;
    Vec2 outputSize() const override { return size; }
    void DrawTriangles(eng::TextureId tex, const eng::Vertex* v, int n, const int*, int) override {
        if (n > 0) drawn.push_back(std::to_string(int(v[0].color.r * 100 + 0.5f)));
        if (n > 0) calls.emplace_back(tex, v[0].pos);
    }
    eng::TextureId CreateOutlinedText(const std::string&, int px, const std::string& s, const Look& look,
                                      Vec2* out) override {
        if (!outlinedImages) return 0;
        looks.push_back(look);
        const std::array<int, 4> m = look.margins();
        if (out) *out = {float(s.size()) * float(px) * 0.5f + float(m[0] + m[2]), float(px + m[1] + m[3])};
        return eng::TextureId(1000 + looks.size());
    }
    std::vector<Rect> clips;  // every clip set, in the renderer's top-left coordinates
    void SetClip(std::optional<Rect> r) override {
        drawn.push_back(r ? "clip" : "noclip");
        if (r) clips.push_back(*r);
    }
    eng::TextureId CreateTextTexture(const std::string&, int px, const std::string& s, Vec2* out) override {
        if (out) *out = {float(s.size()) * float(px) * 0.5f, float(px)};
        return eng::TextureId(++textTextures);
    }
};

class SizedPlatform : public test::NullPlatform {
  public:
    SizedRenderer sized;
    eng::IRenderer& renderer() override { return sized; }
};

// An engine on a platform whose output size a test chooses, with the interface helpers.
struct Ui {
    SizedPlatform platform;
    eng::Engine engine;
    std::function<void(eng::Input&)> next;

    explicit Ui(Vec2 output = {540, 960})
        : platform(sized(output)), engine(platform, test::EngineFixture::withDataDir({})) {
        engine.afterInput.add([this](eng::Input& in) {
            if (!next) return;
            auto f = std::move(next);
            next = nullptr;
            f(in);
        });
    }
    static SizedPlatform sized(Vec2 output) {
        SizedPlatform p;
        p.sized.size = output;
        return p;
    }
    eng::Scene& scene() { return engine.scene(); }
    eng::UISystem& ui() { return engine.ui(); }

    GameObject* canvas(const std::string& name, int order = 0) {
        GameObject* o = scene().CreateObject(name);
        o->AddComponent<eng::Canvas>()->sortingOrder = order;
        RectTransform::Of(*o);
        return o;
    }
    // A child placed by its lower-left corner and size, in the parent's rect space.
    GameObject* box(GameObject* parent, const std::string& name, Rect r) {
        GameObject* o = scene().CreateObject(name, parent);
        auto& rt = RectTransform::Of(*o);
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = {r.x, r.y};
        rt.sizeDelta = {r.w, r.h};
        return o;
    }
    GameObject* image(GameObject* parent, const std::string& name, Rect r) {
        GameObject* o = box(parent, name, r);
        o->AddComponent<eng::Image>();
        return o;
    }
    eng::Button* button(GameObject* parent, const std::string& name, Rect r, int* clicks) {
        GameObject* o = image(parent, name, r);
        auto* b = o->AddComponent<eng::Button>();
        b->AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Reference-canvas point to screen.
    Vec2 at(Vec2 ref) { return ui().CanvasToScreen(ref); }
    void frame(std::function<void(eng::Input&)> f = nullptr) {
        next = std::move(f);
        engine.Frame();
    }
    void mouseDown(Vec2 ref) {
        frame([p = at(ref)](eng::Input& in) {
            in.FeedMouseMove(p);
            in.FeedMouseButton(0, true);
        });
    }
    void mouseMove(Vec2 ref) {
        frame([p = at(ref)](eng::Input& in) { in.FeedMouseMove(p); });
    }
    void mouseUp(Vec2 ref) {
        frame([p = at(ref)](eng::Input& in) {
            in.FeedMouseMove(p);
            in.FeedMouseButton(0, false);
        });
    }
    void click(Vec2 ref) {
        mouseDown(ref);
        mouseUp(ref);
    }
};

bool near(Rect a, Rect b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.w - b.w) < 1e-3f &&
           std::abs(a.h - b.h) < 1e-3f;
}

// ---- layout

TEST(UiLayout, RectsFollowAnchorsPivotsAndOffsets) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        Rect expected;
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {310, 615, 100, 50}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 700, 1240}},
        {"upper-right, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {665, 1225, 50, 50}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, {0, 1180, 720, 100}},
        {"pivot off centre in a stretched axis",
         {0, 0.5f},
         {1, 0.5f},
         {0, 0},
         {30, 0},
         {-60, 80},
         {30, 640, 660, 80}},
        {"moved pivot, fixed anchors", {0.5f, 0}, {0.5f, 0}, {1, 0}, {0, 10}, {200, 40}, {160, 10, 200, 40}},
    };
    Ui f;
    GameObject* c = f.canvas("Canvas");
    for (const Case& k : cases) {
        GameObject* o = f.scene().CreateObject(k.what, c);
        auto& rt = RectTransform::Of(*o);
        rt.anchorMin = k.anchorMin, rt.anchorMax = k.anchorMax, rt.pivot = k.pivot;
        rt.anchoredPosition = k.pos, rt.sizeDelta = k.size;
        EXPECT_TRUE(near(rt.rect(), k.expected)) << k.what;
        Rect s = rt.screenRect();
        Rect e = k.expected;
        EXPECT_TRUE(near(s, {e.x * 0.75f, e.y * 0.75f, e.w * 0.75f, e.h * 0.75f})) << k.what;
    }
}

TEST(UiLayout, OffsetsRewritePositionAndSizeAndChildrenLayOutInTheirParent) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    GameObject* panel = f.scene().CreateObject("panel", c);
    auto& p = RectTransform::Of(*panel);
    p.anchorMin = {0, 0}, p.anchorMax = {1, 1}, p.pivot = {0.5f, 0.5f};
    p.setOffsetMin({10, 20});
    p.setOffsetMax({-30, -40});
    EXPECT_TRUE(near(p.rect(), {10, 20, 680, 1220}));
    EXPECT_EQ(p.offsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(p.offsetMax(), (Vec2{-30, -40}));

    // A plain group object in between passes the panel's rect on.
    GameObject* group = f.scene().CreateObject("group", panel);
    GameObject* child = f.box(group, "child", {5, 5, 10, 10});
    auto& rt = *child->GetComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {1, 1};
    EXPECT_TRUE(near(rt.rect(), {685, 1225, 10, 10}));
    EXPECT_TRUE(near(rt.screenRect(), {(10 + 685) * 0.75f, (20 + 1225) * 0.75f, 7.5f, 7.5f}));

    // The panel's scale shrinks it about its pivot, and its children with it.
    panel->transform().setLocalScale({0.5f, 0.5f, 1});
    Rect ps = p.screenRect();
    EXPECT_TRUE(near(ps, {(10 + 170) * 0.75f, (20 + 305) * 0.75f, 340 * 0.75f, 610 * 0.75f}));
    EXPECT_TRUE(near(rt.screenRect(), {ps.x + 342.5f * 0.75f, ps.y + 612.5f * 0.75f, 3.75f, 3.75f}));
}

TEST(UiLayout, RotationTurnsAboutThePivotForHitsAndBounds) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    GameObject* bar = f.image(c, "bar", {300, 600, 200, 20});
    bar->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    bar->GetComponent<RectTransform>()->anchoredPosition = {400, 610};
    bar->transform().setLocalEulerAngles({0, 0, 90});
    Rect s = bar->GetComponent<RectTransform>()->screenRect();
    EXPECT_TRUE(near(s, {390 * 0.75f, 510 * 0.75f, 20 * 0.75f, 200 * 0.75f}));
    EXPECT_EQ(f.ui().RaycastTop(f.at({400, 700})), bar);      // inside once turned upright
    EXPECT_EQ(f.ui().RaycastTop(f.at({480, 610})), nullptr);  // was inside before turning
}

TEST(UiLayout, ReferenceCanvasFitsTheOutputCentredAndGrowsTallerOnATallWindow) {
    struct Case {
        Vec2 output;
        float scale;
        Vec2 origin;
        float height;  // of the canvas, reference pixels
    };
    const Case cases[] = {
        {{540, 960}, 0.75f, {0, 0}, 1280},     // portrait phone window: the whole layout, exactly
        {{1080, 1280}, 1.0f, {180, 0}, 1280},  // wider: bands left and right
        {{720, 2560}, 1.0f, {0, 0}, 2560},     // taller: the canvas grows to the window's height
        {{1080, 2400}, 1.5f, {0, 0}, 1600},    // a 9:20 phone
        {{1440, 2560}, 2.0f, {0, 0}, 1280},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(int(k.output.x)) + "x" + std::to_string(int(k.output.y)));
        Ui f(k.output);
        EXPECT_FLOAT_EQ(f.ui().canvasScale(), k.scale);
        EXPECT_EQ(f.ui().canvasSize(), (Vec2{720, k.height}));
        EXPECT_EQ(f.ui().CanvasToScreen({0, 0}), k.origin);
        Vec2 top = f.ui().CanvasToScreen({720, k.height});
        EXPECT_FLOAT_EQ(top.x, k.origin.x + 720 * k.scale);
        EXPECT_FLOAT_EQ(top.y, k.origin.y + k.height * k.scale);
        Vec2 back = f.ui().ScreenToCanvas(f.ui().CanvasToScreen({123, 456}));
        EXPECT_NEAR(back.x, 123, 1e-3);
        EXPECT_NEAR(back.y, 456, 1e-3);
        GameObject* c = f.canvas("Canvas");
        Rect r = c->GetComponent<RectTransform>()->screenRect();
        EXPECT_TRUE(near(r, {k.origin.x, k.origin.y, 720 * k.scale, k.height * k.scale}));

        // A bar anchored to the top and one to the bottom sit at the window's edges, and both show and
        // take taps there; one anchored to the middle stays in the middle.
        GameObject* high = f.image(c, "high", {0, 0, 720, 100});
        auto& hr = *high->GetComponent<RectTransform>();
        hr.anchorMin = hr.anchorMax = hr.pivot = {0.5f, 1};
        hr.anchoredPosition = {0, 0};
        GameObject* low = f.image(c, "low", {0, 0, 720, 100});
        auto& lr = *low->GetComponent<RectTransform>();
        lr.anchorMin = lr.anchorMax = lr.pivot = {0.5f, 0};
        lr.anchoredPosition = {0, 0};
        GameObject* mid = f.image(c, "mid", {0, 0, 100, 100});
        auto& mr = *mid->GetComponent<RectTransform>();
        mr.anchorMin = mr.anchorMax = mr.pivot = {0.5f, 0.5f};
        mr.anchoredPosition = {0, 0};
        EXPECT_NEAR(hr.screenRect().y + hr.screenRect().h, k.output.y, 1e-2);
        EXPECT_NEAR(lr.screenRect().y, 0, 1e-2);
        EXPECT_NEAR(mr.screenRect().center().y, k.output.y / 2, 1e-2);
        EXPECT_EQ(f.ui().RaycastTop({k.output.x / 2, k.output.y - 2}), high);
        EXPECT_EQ(f.ui().RaycastTop({k.output.x / 2, 2}), low);
    }
}

// ---- raycasts

TEST(UiRaycast, TopmostFirstAcrossCanvasesAndSiblings) {
    Ui f;
    GameObject* high = f.canvas("High", 5);
    GameObject* low = f.canvas("Low", 0);
    GameObject* lowLater = f.canvas("LowLater", 0);  // same order, created later: above Low
    GameObject* a = f.image(low, "a", {0, 0, 400, 400});
    GameObject* b = f.image(low, "b", {100, 100, 400, 400});  // later sibling: above a
    GameObject* l = f.image(lowLater, "l", {150, 150, 100, 100});
    GameObject* h = f.image(high, "h", {200, 200, 100, 100});
    GameObject* quiet = f.image(high, "quiet", {0, 0, 720, 1280});
    quiet->GetComponent<eng::Image>()->raycastTarget = false;
    GameObject* hidden = f.image(high, "hidden", {0, 0, 720, 1280});
    hidden->SetActive(false);

    EXPECT_EQ(f.ui().RaycastAll(f.at({210, 210})), (std::vector<GameObject*>{h, l, b, a}));
    EXPECT_EQ(f.ui().RaycastAll(f.at({50, 50})), (std::vector<GameObject*>{a}));
    EXPECT_TRUE(f.ui().RaycastAll(f.at({600, 1000})).empty());

    // A window canvas inside the low canvas sorts on its own order when it overrides sorting.
    GameObject* window = f.scene().CreateObject("window", low);
    RectTransform::Of(*window).FillParent();
    auto* wc = window->AddComponent<eng::Canvas>();
    wc->overrideSorting = true;
    wc->sortingOrder = 10;
    GameObject* w = f.image(window, "w", {0, 0, 300, 300});
    EXPECT_EQ(f.ui().RaycastTop(f.at({210, 210})), w);
    wc->overrideSorting = false;  // now it draws inside Low, as its last child
    EXPECT_EQ(f.ui().RaycastAll(f.at({210, 210})), (std::vector<GameObject*>{h, l, w, b, a}));

    // A group that lets the pointer through, and a switched-off canvas.
    window->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
    high->GetComponent<eng::Canvas>()->setEnabled(false);
    EXPECT_EQ(f.ui().RaycastAll(f.at({210, 210})), (std::vector<GameObject*>{l, b, a}));
}

TEST(UiRaycast, BesideTheCanvasTheInterfaceIsHitAndDrawnUpToTheWindowsEdgeAndAMaskHidesWhatIsParked) {
    // A landscape window: bands of 0.5625-scaled canvas 405 wide, centred, leave 437.5 on either side.
    Ui f({1280, 720});
    GameObject* c = f.canvas("Canvas");
    GameObject* inside = f.image(c, "inside", {0, 0, 720, 1280});
    // Half in, half out (a bar's rounded end): hit on both sides of the canvas's edge.
    GameObject* straddling = f.image(c, "straddling", {-50, 100, 100, 100});
    EXPECT_EQ(f.ui().RaycastTop(f.at({25, 150})), straddling);
    EXPECT_EQ(f.ui().RaycastTop(f.at({-25, 150})), straddling);
    EXPECT_TRUE(f.ui().IsPointerOverUI(f.at({-25, 150})));
    // A shade made to cover the window reaches its edges, and no further.
    GameObject* shade = f.scene().CreateObject("shade", c);
    RectTransform::Of(*shade).CoverWindow();
    shade->AddComponent<eng::Image>();
    for (Vec2 screen : {Vec2{0, 0}, Vec2{1279, 719}, Vec2{200, 360}, Vec2{1100, 50}})
        EXPECT_EQ(f.ui().RaycastTop(screen), shade) << screen.x << "," << screen.y;
    EXPECT_EQ(f.ui().RaycastTop({1280, 360}), nullptr);
    EXPECT_EQ(f.ui().RaycastTop({-1, 360}), nullptr);
    shade->SetActive(false);

    // A drawer slid off to the left, inside a mask that fills the canvas: neither hit nor drawn there.
    GameObject* side = f.scene().CreateObject("side", c);
    RectTransform::Of(*side).FillParent();
    side->AddComponent<eng::RectMask>();
    GameObject* parked = f.image(side, "parked", {-300, 600, 280, 100});
    const Vec2 parkedAt = f.at({-150, 650});
    ASSERT_TRUE(parked->GetComponent<RectTransform>()->frame().contains(parkedAt));
    EXPECT_EQ(f.ui().RaycastTop(parkedAt), nullptr);
    EXPECT_FALSE(f.ui().IsPointerOverUI(parkedAt));
    EXPECT_EQ(f.ui().RaycastTop(f.at({10, 650})), inside);

    // Drawing covers the window; the mask clips its children (a button beside the drawer) to the canvas's
    // frame on screen.
    f.image(side, "gear", {20, 700, 100, 100});
    f.frame();
    const std::vector<Rect>& clips = f.platform.sized.clips;
    ASSERT_GE(clips.size(), 2u);
    EXPECT_TRUE(near(clips[0], {0, 0, 1280, 720}));
    EXPECT_TRUE(near(clips[1], {437.5f, 0, 405, 720}));
}

TEST(UiRaycast, PointerOverInterfaceForMouseAndTouches) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    f.image(c, "panel", {0, 0, 200, 200});
    GameObject* catcher = f.image(c, "catcher", {0, 600, 720, 680});
    catcher->GetComponent<eng::Image>()->countsAsInterface = false;

    bool overInUpdate = false;
    struct Probe : eng::Component {
        bool* out = nullptr;
        void Update() override { *out = engine().ui().IsPointerOverUI(); }
    };
    f.scene().CreateObject("probe")->AddComponent<Probe>()->out = &overInUpdate;

    f.mouseMove({100, 100});
    EXPECT_TRUE(overInUpdate);
    f.mouseMove({500, 300});
    EXPECT_FALSE(overInUpdate);
    f.mouseMove({500, 900});  // only the catcher, which is not interface
    EXPECT_FALSE(overInUpdate);
    EXPECT_EQ(f.ui().RaycastTop(f.at({500, 900})), catcher);

    // With fingers down the mouse no longer counts; any touch over the interface does.
    f.frame([&](eng::Input& in) {
        in.FeedTouch(3, f.at({500, 300}), eng::TouchPhase::Began);
        in.FeedTouch(4, f.at({50, 50}), eng::TouchPhase::Began);
    });
    EXPECT_TRUE(overInUpdate);
    f.frame([&](eng::Input& in) { in.FeedTouch(4, f.at({50, 50}), eng::TouchPhase::Ended); });
    f.frame();
    EXPECT_FALSE(overInUpdate);  // touch 3 alone, over nothing
}

// With the pointer at rest the interface is collected again only after a change that could put something
// else under it: cars and other world objects coming, going and turning on and off leave it alone, and so
// do interface objects that nothing can hit (a floating amount label) and targets away from the pointer
// that go.
TEST(UiPointer, ARestingPointerRecollectsOnlyAfterAChangeThatCouldMoveItsHit) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    GameObject* panel = f.image(c, "panel", {0, 0, 200, 200});
    GameObject* holder = f.scene().CreateObject("holder");  // a world object with a canvas below it
    GameObject* inner = f.canvas("inner");
    f.image(inner, "badge", {600, 1100, 50, 50});
    inner->SetParent(holder);
    struct Plain : eng::Component {};
    GameObject* car = nullptr;
    GameObject* label = nullptr;
    GameObject* text = nullptr;
    f.mouseMove({100, 100});  // over the panel
    f.frame();

    struct Step {
        const char* what;
        std::function<void()> change;
        bool recollects;
    };
    const Step steps[] = {
        {"a world object is made",
         [&] {
             car = f.scene().CreateObject("car");
             f.scene().CreateObject("wheel", car)->AddComponent<Plain>();
         },
         false},
        {"a world object turns off", [&] { car->SetActive(false); }, false},
        {"a world object turns on", [&] { car->SetActive(true); }, false},
        {"a world object goes", [&] { eng::Destroy(car); }, false},
        {"a text nothing can hit comes over the pointer",
         [&] {
             text = f.box(c, "amount", {50, 50, 200, 80});
             f.box(text, "money", {0, 0, 200, 80})->AddComponent<eng::Text>()->text = "+ 5";
         },
         false},
        {"it moves among its siblings", [&] { text->SetSiblingIndex(0); }, false},
        {"and goes", [&] { eng::Destroy(text); }, false},
        {"a label comes in a canvas",
         [&] {
             label = f.image(c, "label", {300, 300, 50, 50});
         },
         true},
        {"a target away from the pointer goes", [&] { eng::Destroy(label); }, false},
        {"the image under the pointer is disabled",
         [&] { panel->GetComponent<eng::Image>()->setEnabled(false); }, true},
        {"a world object above a canvas turns off", [&] { holder->SetActive(false); }, true},
        {"an interface object moves among its siblings", [&] { panel->SetAsLastSibling(); }, true},
        {"the canvas leaves the world object", [&] { inner->SetParent(nullptr); }, true},
        {"that world object turns on without it", [&] { holder->SetActive(true); }, false},
        {"a world object gets an interface part", [&] { holder->AddComponent<eng::RectTransform>(); }, false},
        {"and loses it", [&] { eng::Destroy(holder->GetComponent<eng::RectTransform>()); }, false},
        {"that world object turns off again", [&] { holder->SetActive(false); }, false},
    };
    for (const Step& s : steps) {
        const uint64_t before = f.ui().pointerPasses();
        s.change();
        f.frame();
        f.frame();
        EXPECT_EQ(f.ui().pointerPasses() - before, s.recollects ? 1u : 0u) << s.what;
    }
    f.mouseMove({150, 150});  // pointer input always makes a pass
    EXPECT_GT(f.ui().pointerPasses(), 0u);
}

// A resting mouse follows the interface that changes under it, also when the passes in between were left
// out: a button that comes under it is entered, one taken from under it is left.
TEST(UiPointer, ARestingMouseEntersAndLeavesWhatComesAndGoesUnderIt) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    f.image(c, "floor", {0, 0, 720, 1280});
    f.mouseMove({100, 100});
    f.frame();
    GameObject* amount = f.box(c, "amount", {0, 0, 300, 300});  // nothing to hit: no pass
    f.box(amount, "money", {0, 0, 300, 300})->AddComponent<eng::Text>();
    f.frame();
    int clicks = 0;
    eng::Button* b = f.button(c, "go", {50, 50, 100, 100}, &clicks);
    f.frame();
    EXPECT_EQ(b->state(true), eng::SelectionState::Highlighted);
    eng::Destroy(amount);
    f.frame();
    EXPECT_EQ(b->state(true), eng::SelectionState::Highlighted);
    b->gameObject().SetActive(false);
    f.frame();
    b->gameObject().SetActive(true);
    f.frame();
    EXPECT_EQ(b->state(true), eng::SelectionState::Highlighted);
    const uint64_t before = f.ui().pointerPasses();
    eng::Destroy(&b->gameObject());
    f.frame();
    f.frame();
    EXPECT_EQ(f.ui().pointerPasses() - before, 1u);  // what it rested on went
}

// ---- clicks and drags

TEST(UiPointer, ClickNeedsPressAndReleaseOnTheSameObjectWithinTheThreshold) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    int clicks = 0, other = 0;
    f.button(c, "ok", {100, 100, 200, 100}, &clicks);
    f.button(c, "other", {400, 100, 200, 100}, &other);

    f.click({150, 150});
    EXPECT_EQ(clicks, 1);

    f.mouseDown({150, 150});
    f.mouseMove({157, 150});  // 7 reference pixels: still a click
    f.mouseUp({157, 150});
    EXPECT_EQ(clicks, 2);

    f.mouseDown({150, 150});
    f.mouseMove({162, 150});  // beyond 10: no click, even back at the start
    f.mouseUp({150, 150});
    EXPECT_EQ(clicks, 2);

    f.mouseDown({150, 150});
    f.mouseUp({450, 150});  // released on another button
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(other, 0);

    // Press and release inside one frame (as an automated tap may come) still clicks.
    f.frame([&](eng::Input& in) {
        in.FeedMouseMove(f.at({450, 150}));
        in.FeedMouseButton(0, true);
        in.FeedMouseButton(0, false);
    });
    EXPECT_EQ(other, 1);

    // A touch works the same way.
    f.frame([&](eng::Input& in) { in.FeedTouch(0, f.at({200, 120}), eng::TouchPhase::Began); });
    f.frame([&](eng::Input& in) { in.FeedTouch(0, f.at({200, 120}), eng::TouchPhase::Ended); });
    EXPECT_EQ(clicks, 3);
}

TEST(UiPointer, NonInteractableButtonsDoNotClickAndLookDisabled) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    int clicks = 0, behind = 0;
    f.button(c, "behind", {0, 0, 720, 1280}, &behind);
    eng::Button* b = f.button(c, "buy", {100, 100, 200, 100}, &clicks);
    b->interactable = false;
    f.click({150, 150});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(behind, 0);  // the disabled button still covers what is behind it
    EXPECT_EQ(b->gameObject().GetComponent<eng::Image>()->tint(), b->colors.disabled);

    b->interactable = true;
    f.click({150, 150});
    EXPECT_EQ(clicks, 1);
    f.frame();
    EXPECT_EQ(b->gameObject().GetComponent<eng::Image>()->tint(), b->colors.highlighted);  // mouse over it

    // A group above can switch it off too; so can switching the component off.
    auto* group = b->gameObject().AddComponent<eng::CanvasGroup>();
    group->interactable = false;
    f.click({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->IsInteractable());
    group->interactable = true;
    b->setEnabled(false);
    f.frame();
    EXPECT_EQ(b->gameObject().GetComponent<eng::Image>()->tint(), b->colors.disabled);
    b->Press();
    EXPECT_EQ(clicks, 1);
}

TEST(UiPointer, PressedStateTintsAndReleasesWhenADragTakesOver) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    int clicks = 0;
    eng::Button* b = f.button(c, "b", {100, 100, 200, 100}, &clicks);
    auto* img = b->gameObject().GetComponent<eng::Image>();
    f.mouseDown({150, 150});
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(img->tint(), b->colors.pressed);
    f.mouseUp({150, 150});
    EXPECT_FALSE(b->isPressed());
}

struct DragLog : eng::Component, eng::IBeginDragHandler, eng::IDragHandler, eng::IEndDragHandler {
    std::vector<std::string> log;
    Vec2 moved;
    void OnBeginDrag(const eng::PointerEventData&) override { log.push_back("begin"); }
    void OnDrag(const eng::PointerEventData& e) override {
        log.push_back("drag");
        moved = moved + e.delta;
    }
    void OnEndDrag(const eng::PointerEventData&) override { log.push_back("end"); }
};

TEST(UiPointer, DragsGoToTheNearestDragHandlerAndCancelTheClick) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    GameObject* list = f.image(c, "list", {0, 0, 720, 600});
    auto* drag = list->AddComponent<DragLog>();
    int clicks = 0;
    eng::Button* item = f.button(list, "item", {100, 100, 200, 100}, &clicks);

    f.mouseDown({150, 150});
    f.mouseMove({150, 155});
    EXPECT_TRUE(drag->log.empty());  // below the threshold nothing drags
    f.mouseMove({150, 180});
    EXPECT_EQ(drag->log, (std::vector<std::string>{"begin", "drag"}));
    EXPECT_FALSE(item->isPressed());  // the button let go when the drag began
    f.mouseMove({150, 200});
    f.mouseUp({150, 200});
    EXPECT_EQ(drag->log, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
    EXPECT_NEAR(drag->moved.y, 45 * 0.75f, 1e-3);
    EXPECT_EQ(clicks, 0);
}

// ---- scroll view

struct ScrollFixture : Ui {
    GameObject* view = nullptr;
    eng::ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<int> clicks = std::vector<int>(20, 0);

    ScrollFixture() {
        GameObject* c = canvas("Canvas");
        view = image(c, "view", {100, 200, 400, 500});
        scroll = view->AddComponent<eng::ScrollRect>();
        GameObject* contentObj = scene().CreateObject("content", view);
        content = &RectTransform::Of(*contentObj);
        content->anchorMin = {0, 1}, content->anchorMax = {1, 1}, content->pivot = {0.5f, 1};
        content->sizeDelta = {0, 2000};
        scroll->content = content;
        // Twenty rows of 100 from the top.
        for (int i = 0; i < 20; ++i) {
            eng::Button* b = button(contentObj, "row" + std::to_string(i),
                                    {0, 1900.0f - 100.0f * float(i), 400, 100}, &clicks[size_t(i)]);
            (void)b;
        }
    }
};

TEST(UiScroll, DragsThatBeginOnItemsScrollTheViewAndItemsOutsideAreClipped) {
    ScrollFixture f;
    // Row 0 occupies the view's top 100; row 6 lies below the view, clipped: not hit.
    EXPECT_EQ(f.ui().RaycastTop(f.at({300, 650})), f.view->Find("content/row0"));
    EXPECT_EQ(f.ui().RaycastTop(f.at({300, 150})), nullptr);

    f.click({300, 650});
    EXPECT_EQ(f.clicks[0], 1);

    f.scroll->inertia = false;
    f.mouseDown({300, 650});
    f.mouseMove({300, 700});
    f.mouseMove({300, 850});
    f.mouseUp({300, 850});
    EXPECT_EQ(f.clicks[0], 1);  // a drag, not a click
    EXPECT_NEAR(f.content->anchoredPosition.y, 200, 1e-2);

    // The content cannot leave the view: dragging far down stops with its top at the view's top.
    f.mouseDown({300, 650});
    f.mouseMove({300, 300});
    f.mouseMove({300, 210});
    f.mouseUp({300, 210});
    EXPECT_NEAR(f.content->anchoredPosition.y, 0, 1e-2);
    EXPECT_NEAR(f.scroll->verticalNormalizedPosition(), 1, 1e-4);

    // The wheel scrolls too.
    f.frame([&](eng::Input& in) {
        in.FeedMouseMove(f.at({300, 400}));
        in.FeedWheel(-2);
    });
    EXPECT_NEAR(f.content->anchoredPosition.y, 80, 1e-2);
    f.scroll->setVerticalNormalizedPosition(0);
    EXPECT_NEAR(f.content->anchoredPosition.y, 1500, 1e-2);
}

TEST(UiScroll, InertiaCoastsAndSlowsAfterARelease) {
    ScrollFixture f;
    f.mouseDown({300, 300});
    for (int i = 1; i <= 6; ++i) f.mouseMove({300, 300 + 30.0f * float(i)});
    f.mouseUp({300, 480});
    float released = f.content->anchoredPosition.y;
    float v0 = f.scroll->velocity().y;
    EXPECT_GT(v0, 0);
    f.frame();
    f.frame();
    EXPECT_GT(f.content->anchoredPosition.y, released);
    EXPECT_LT(f.scroll->velocity().y, v0);
    for (int i = 0; i < 600; ++i) f.frame();
    EXPECT_EQ(f.scroll->velocity().y, 0);
    EXPECT_LE(f.content->anchoredPosition.y, 1500 + 1e-2);
}

// ---- slider

TEST(UiSlider, PressAndDragSetTheValueAlongTheTrack) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    GameObject* s = f.image(c, "slider", {100, 100, 400, 40});
    GameObject* area = f.box(s, "area", {0, 0, 400, 40});
    GameObject* fill = f.image(area, "fill", {0, 0, 0, 0});
    auto* slider = s->AddComponent<eng::Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    std::vector<float> seen;
    slider->onValueChanged.add([&](float v) { seen.push_back(v); });

    f.mouseDown({200, 120});
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4);
    f.mouseMove({300, 125});
    f.mouseMove({400, 125});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4);
    f.mouseMove({900, 125});  // beyond the end: clamped
    f.mouseUp({900, 125});
    EXPECT_EQ(slider->value(), 1.0f);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->anchorMax.x, 1.0f, 1e-6);

    slider->minValue = 0, slider->maxValue = 10, slider->wholeNumbers = true;
    slider->setValue(3.4f);
    EXPECT_EQ(slider->value(), 3.0f);
    slider->setValue(99);
    EXPECT_EQ(slider->value(), 10.0f);
    f.mouseDown({236, 120});  // 34 % of the track: 3.4, whole: 3
    f.mouseUp({236, 120});
    EXPECT_EQ(slider->value(), 3.0f);
    f.frame();
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->anchorMax.x, 0.3f, 1e-6);

    slider->interactable = false;
    f.mouseDown({400, 120});
    f.mouseUp({400, 120});
    EXPECT_EQ(slider->value(), 3.0f);
}

// ---- automation taps

TEST(UiTap, TapObjectPressesAndReleasesThroughThePointerPath) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    int clicks = 0, coverClicks = 0;
    eng::Button* b = f.button(c, "b", {100, 100, 200, 100}, &clicks);
    auto centre = f.ui().ScreenCenter(&b->gameObject());
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, f.at({200, 150}));
    EXPECT_TRUE(f.ui().TapObject(&b->gameObject()));
    f.frame();
    EXPECT_EQ(clicks, 0);
    f.frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(f.ui().tapPending());

    // Something on top takes the tap, as it would take a finger's.
    f.button(c, "cover", {0, 0, 720, 1280}, &coverClicks);
    EXPECT_TRUE(f.ui().TapObject(&b->gameObject()));
    f.frame();
    f.frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(coverClicks, 1);

    b->gameObject().SetActive(false);
    EXPECT_FALSE(f.ui().TapObject(&b->gameObject()));
    EXPECT_FALSE(f.ui().ScreenCenter(&b->gameObject()));
}

// ---- text

TEST(UiText, BestFitShrinksAndWrapsToTheRect) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    GameObject* o = f.box(c, "label", {0, 0, 200, 40});
    auto* t = o->AddComponent<eng::Text>();
    t->fontSize = 40;
    t->wrap = false;
    t->text = "1.5k";  // 4 x 20 = 80 wide at 40: fits
    f.frame();
    EXPECT_EQ(t->usedFontSize(), 40);

    t->text = "ten chars!";  // 10 x 0.5 x size <= 200 -> size 40 fits exactly; 20 chars need 20
    f.frame();
    EXPECT_EQ(t->usedFontSize(), 40);
    t->text = "twenty characters!!!";
    f.frame();
    EXPECT_EQ(t->usedFontSize(), 20);

    t->bestFit = false;
    f.frame();
    EXPECT_EQ(t->usedFontSize(), 40);

    // Wrapping: two lines of 20 fit a taller box at a larger size than one line would.
    t->bestFit = true;
    t->wrap = true;
    o->GetComponent<RectTransform>()->sizeDelta = {200, 80};
    t->text = "aaaaaaaaa bbbbbbbbb";  // 19 characters
    f.frame();
    EXPECT_EQ(t->lines(), (std::vector<std::string>{"aaaaaaaaa", "bbbbbbbbb"}));
    EXPECT_EQ(t->usedFontSize(), 40);
    // Spaces beside a line break are dropped (a centred line would sit off its centre); a first line
    // keeps its leading spaces, a last line its trailing ones.
    t->text = " aa \n bb\ncc  ";
    f.frame();
    EXPECT_EQ(t->lines(), (std::vector<std::string>{" aa", "bb", "cc  "}));

    // Nothing fits: the minimum size is used.
    t->minFontSize = 12;
    t->text = std::string(200, 'x');
    f.frame();
    EXPECT_EQ(t->usedFontSize(), 12);
}

// ---- drawing

TEST(UiText, AnOutlinedLabelIsOneImageWhereTheRendererMakesOneAndItsCopiesWhileItFades) {
    Ui f;  // 540 wide: the reference canvas at 0.75
    SizedRenderer& r = f.platform.sized;
    GameObject* c = f.canvas("Canvas");
    GameObject* o = f.box(c, "title", {100, 100, 400, 100});
    auto* t = o->AddComponent<eng::Text>();
    t->text = "Title";
    t->fontSize = 40;  // 30 px
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->color = eng::Color::rgb(0xffd166);
    t->outline = eng::Color::rgb(0x1d3557);
    t->effectDistance = 4;  // 3 px
    const auto drawsOfLabel = [&] {
        r.calls.clear();
        f.frame();
        return r.calls;
    };
    // Without the renderer's help: eight copies, then the glyphs.
    EXPECT_EQ(drawsOfLabel().size(), 9u);

    r.outlinedImages = true;
    t->text = "Titles";  // a new image
    const auto one = drawsOfLabel();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_GE(one[0].first, 1000u);
    ASSERT_EQ(r.looks.size(), 1u);
    const eng::IOutlinedText::Look& look = r.looks[0];
    EXPECT_EQ(look.fill, t->color);
    EXPECT_EQ(look.outline, *t->outline);
    EXPECT_EQ(look.margins(), (std::array<int, 4>{3, 3, 3, 3}));
    // The image reaches the margins past where the glyphs go: 6 characters x 15 px, centred in the box
    // (x 100..500 at 0.75), less 3 px.
    EXPECT_NEAR(one[0].second.x, std::round(75 + (300 - 90) / 2.0f) - 3, 1e-3f);
    EXPECT_EQ(drawsOfLabel().size(), 1u);  // the same image again
    EXPECT_EQ(r.looks.size(), 1u);

    // Fading, or changing colour from one frame to the next: the copies, no image a frame.
    t->color.a = 0.5f;
    EXPECT_EQ(drawsOfLabel().size(), 9u);
    t->color.a = 1;
    t->outline = eng::Color::rgb(0x000000);
    EXPECT_EQ(drawsOfLabel().size(), 9u);
    EXPECT_EQ(drawsOfLabel().size(), 1u);  // steady again
    EXPECT_EQ(r.looks.size(), 2u);
}

TEST(UiDraw, CanvasesInSortingOrderChildrenAfterParentsClippedAndFaded) {
    Ui f;
    auto paint = [](GameObject* o, float r) { o->GetComponent<eng::Image>()->color = {r, 0, 0, 1}; };
    GameObject* top = f.canvas("Top", 3);
    GameObject* bottom = f.canvas("Bottom", 1);
    paint(f.image(top, "t", {0, 0, 100, 100}), 0.10f);
    GameObject* b = f.image(bottom, "b", {0, 0, 100, 100});
    paint(b, 0.20f);
    paint(f.image(b, "child", {0, 0, 50, 50}), 0.21f);
    GameObject* off = f.image(bottom, "off", {0, 0, 50, 50});
    paint(off, 0.22f);
    off->SetActive(false);
    GameObject* faded = f.image(bottom, "faded", {0, 0, 50, 50});
    paint(faded, 0.23f);
    faded->AddComponent<eng::CanvasGroup>()->alpha = 0;
    // A scroll view clips its rows; a row wholly outside is not drawn at all.
    GameObject* view = f.image(bottom, "view", {200, 200, 100, 100});
    paint(view, 0.30f);
    auto* scroll = view->AddComponent<eng::ScrollRect>();
    GameObject* content = f.box(view, "content", {0, 0, 100, 100});
    scroll->content = content->GetComponent<RectTransform>();
    paint(f.image(content, "in", {0, 50, 100, 40}), 0.31f);
    paint(f.image(content, "out", {0, 400, 100, 40}), 0.32f);
    GameObject* after = f.image(bottom, "after", {0, 0, 10, 10});
    paint(after, 0.40f);
    auto* disabled = after->AddComponent<eng::Button>();
    disabled->interactable = false;

    f.platform.sized.drawn.clear();
    f.frame();
    const std::vector<std::string> expected = {"noclip", "clip", "20", "21", "30",    "clip",
                                               "31",     "clip", "31", "10", "noclip"};
    // (The frame starts unclipped; the interface pass is clipped to the reference canvas, the scroll view
    // inside that.) The disabled button's colour is tinted by the disabled colour (0.4 x 0.78 = 0.31).
    EXPECT_EQ(f.platform.sized.drawn, expected);
}

// ---- more controls

TEST(UiControls, ToggleFlipsOnClickAndShowsItsMark) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    GameObject* t = f.image(c, "toggle", {100, 100, 100, 100});
    GameObject* mark = f.image(t, "mark", {10, 10, 80, 80});
    auto* toggle = t->AddComponent<eng::Toggle>();
    toggle->graphic = mark->GetComponent<eng::Image>();
    toggle->SetIsOnWithoutNotify(false);
    std::vector<bool> seen;
    toggle->onValueChanged.add([&](bool on) { seen.push_back(on); });
    EXPECT_FALSE(mark->GetComponent<eng::Image>()->enabled());
    f.click({150, 150});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->GetComponent<eng::Image>()->enabled());
    f.click({150, 150});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(UiControls, InputFieldTakesTypedTextWithinItsLimitUntilAPressElsewhere) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    GameObject* fieldObj = f.image(c, "field", {100, 100, 300, 60});
    GameObject* label = f.box(fieldObj, "text", {0, 0, 300, 60});
    auto* field = fieldObj->AddComponent<eng::InputField>();
    field->textComponent = label->AddComponent<eng::Text>();
    field->characterLimit = 5;
    std::vector<std::string> ended;
    field->onEndEdit.add([&](const std::string& s) { ended.push_back(s); });

    f.frame([](eng::Input& in) { in.FeedText("ignored"); });
    EXPECT_EQ(field->text(), "");
    f.click({150, 120});
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(f.ui().focusedInputField(), field);
    f.frame([](eng::Input& in) { in.FeedText("ab\xC3\xA9"); });  // "abé"
    EXPECT_EQ(field->text(), "ab\xC3\xA9");
    f.frame([](eng::Input& in) { in.FeedText("defg"); });
    EXPECT_EQ(field->text(),
              "ab\xC3\xA9"
              "de");  // five characters
    f.frame([](eng::Input& in) { in.FeedKey("Backspace", true); });
    f.frame([](eng::Input& in) { in.FeedKey("Backspace", false); });
    EXPECT_EQ(field->text(),
              "ab\xC3\xA9"
              "d");
    EXPECT_EQ(field->textComponent->text,
              "ab\xC3\xA9"
              "d|");
    f.click({600, 600});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(f.ui().focusedInputField(), nullptr);
    EXPECT_EQ(ended, (std::vector<std::string>{"ab\xC3\xA9"
                                               "d"}));
    f.frame();
    EXPECT_EQ(field->textComponent->text,
              "ab\xC3\xA9"
              "d");
}

TEST(UiPointer, FingersArePointersOfTheirOwn) {
    Ui f;
    GameObject* c = f.canvas("Canvas");
    int left = 0, right = 0;
    eng::Button* l = f.button(c, "left", {0, 0, 300, 300}, &left);
    f.button(c, "right", {400, 0, 300, 300}, &right);
    // Queries from inside a handler must not disturb the frame's own dispatch.
    l->AddListener([&] { EXPECT_EQ(f.ui().RaycastAll(f.at({100, 100})).size(), 1u); });
    f.frame([&](eng::Input& in) {
        in.FeedTouch(1, f.at({100, 100}), eng::TouchPhase::Began);
        in.FeedTouch(2, f.at({500, 100}), eng::TouchPhase::Began);
    });
    // Finger 2 wanders off and comes back (no click); finger 1 lifts where it went down (click).
    f.frame([&](eng::Input& in) { in.FeedTouch(2, f.at({500, 200}), eng::TouchPhase::Moved); });
    f.frame([&](eng::Input& in) {
        in.FeedTouch(1, f.at({100, 100}), eng::TouchPhase::Ended);
        in.FeedTouch(2, f.at({500, 100}), eng::TouchPhase::Ended);
    });
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 0);
    // A touch that begins and ends within one frame is a tap.
    f.frame([&](eng::Input& in) {
        in.FeedTouch(5, f.at({500, 100}), eng::TouchPhase::Began);
        in.FeedTouch(5, f.at({500, 100}), eng::TouchPhase::Ended);
    });
    EXPECT_EQ(right, 1);
}

}  // namespace
