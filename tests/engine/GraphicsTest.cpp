#include "engine/Graphics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/engine/TestPlatform.h"

namespace {

namespace fs = std::filesystem;
using eng::Color;
using eng::Rect;
using eng::Vec2;
using eng::Vec3;

struct Rgb {
    int r, g, b;
};

using SurfacePtr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// An image file read back as RGB888, the format pixelAt reads.
SurfacePtr loadImage(const std::string& file) {
    SurfacePtr loaded(IMG_Load(file.c_str()), SDL_FreeSurface);
    if (!loaded) return loaded;
    return {SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0), SDL_FreeSurface};
}

Rgb pixelAt(SDL_Surface* s, int x, int yFromTop) {
    Uint32 p = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + yFromTop * s->pitch + x * 4);
    Uint8 r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return {r, g, b};
}

// Screen point with y up, as the engine gives them.
Rgb pixelUp(SDL_Surface* s, Vec2 p) {
    return pixelAt(s, int(p.x), s->h - 1 - int(p.y));
}

bool near(Rgb a, Rgb b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

fs::path tempDir() {
    static int n = 0;
    fs::path d =
        fs::temp_directory_path() / ("ww-gfx-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::error_code ec;
    fs::remove_all(d, ec);  // left by an earlier process with the same id
    fs::create_directories(d);
    return d;
}

// A whole engine drawing into the windowless platform.
struct RenderFixture {
    fs::path dir = tempDir();
    plat::HeadlessPlatform platform;
    eng::Engine engine;
    std::string shot = (dir / "frame.png").string();
    explicit RenderFixture(std::vector<std::string> roots = {})
        : engine(platform, config(dir, std::move(roots))) {}
    ~RenderFixture() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static eng::EngineConfig config(const fs::path& dir, std::vector<std::string> roots) {
        eng::EngineConfig c;
        c.dataDir = (dir / "data").string();
        c.assetRoots = std::move(roots);
        c.fontFile = WW_SOURCE_DIR "/assets/fonts/Comfortaa-Bold.ttf";
        return c;
    }
    eng::Scene& scene() { return engine.scene(); }
    eng::Camera* camera(Vec3 pos, Vec3 euler) {
        auto* obj = scene().CreateObject("Main Camera");
        obj->tag = eng::Camera::kMainTag;
        obj->transform().setLocalPosition(pos);
        obj->transform().setLocalEulerAngles(euler);
        return obj->AddComponent<eng::Camera>();
    }
    eng::BoxRenderer* box(Vec3 pos, Color c, Vec3 size = {1, 1, 1}) {
        auto* obj = scene().CreateObject("Box");
        obj->transform().setLocalPosition(pos);
        auto* b = obj->AddComponent<eng::BoxRenderer>();
        b->color = c;
        b->size = size;
        return b;
    }
    eng::QuadRenderer* floor(Vec2 size, Color c) {
        auto* obj = scene().CreateObject("Floor");
        auto* q = obj->AddComponent<eng::QuadRenderer>();
        q->size = size;
        q->tint = c;
        q->sortOrder = -100;
        return q;
    }
    // One frame through the engine, written to a PNG before it is shown, and read back.
    SurfacePtr frame() {
        bool saved = false;
        auto token = engine.beforePresent.add([&] { saved = platform.renderer().SavePNG(shot); });
        engine.Frame();
        engine.beforePresent.remove(token);
        EXPECT_TRUE(saved);
        return loadImage(shot);
    }
};

const Rgb kClear{0x2b, 0x3a, 0x42};  // the frame loop's clear colour

TEST(WorldRender, BoxOnAFloorThroughTheCamera) {
    RenderFixture f;
    eng::Camera* cam = f.camera({0, 6, -6}, {45, 0, 0});
    f.floor({20, 20}, Color::rgb(0x808080));
    f.box({0, 0.5f, 0}, Color::rgb(0xff0000));
    auto img = f.frame();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->w, 540);
    EXPECT_EQ(img->h, 960);

    // Beyond the far edge of the floor the clear colour shows; the floor fills the bottom.
    EXPECT_TRUE(near(pixelAt(img.get(), 2, 2), kClear));
    EXPECT_TRUE(near(pixelAt(img.get(), 270, 955), {0x80, 0x80, 0x80}));
    // The box is red, its top (lit straight on) lighter than the face towards the camera.
    Vec3 topS = cam->WorldToScreenPoint({0, 1.0f, 0.2f});
    Vec3 frontS = cam->WorldToScreenPoint({0, 0.4f, -0.5f});
    Rgb top = pixelUp(img.get(), {topS.x, topS.y});
    Rgb front = pixelUp(img.get(), {frontS.x, frontS.y});
    EXPECT_TRUE(near(top, {255, 0, 0}, 4)) << top.r << "," << top.g << "," << top.b;
    EXPECT_GT(front.r, 100);
    EXPECT_LT(front.r, top.r - 20);
    EXPECT_EQ(front.g, 0);
    // Seen straight on, only the front and the top face the camera: the other four were culled.
    EXPECT_EQ(f.engine.graphics().worldFaceCount(), 1u + 2u);
}

TEST(WorldRender, NearerFacesPaintOverFartherOnes) {
    RenderFixture f;
    f.camera({0, 0, -10}, {});
    f.box({0, 0, 5}, Color::rgb(0x0000ff), {4, 4, 1});
    f.box({0, 0, 0}, Color::rgb(0xff0000));  // in front of the blue one, added after it or not
    auto img = f.frame();
    Rgb centre = pixelAt(img.get(), 270, 480);
    EXPECT_GT(centre.r, 100);
    EXPECT_EQ(centre.b, 0);
    EXPECT_GT(pixelAt(img.get(), 270, 400).b, 100);  // the blue box shows around the red one
}

// Faces are painted by sort order, then from far to near, and in the order they were made where both are
// equal: many faces of few depths (negative ones and zero among them) and of few orders or many, checked
// against a stable sort of the same faces, frame after frame in one batch (which starts each sort from the
// frame before's order): the same faces again, a few of them moved, all of them moved, fewer of them.
TEST(WorldRender, FacesPaintByOrderThenDepthThenAsMade) {
    RenderFixture f;
    eng::Camera* cam = f.camera({0, 0, 0}, {});
    struct Recorder : test::NullRenderer {
        std::vector<Color> colours;  // one per face, in painting order
        void DrawTriangles(eng::TextureId, const eng::Vertex* v, int count, const int*, int) override {
            for (int i = 0; i < count; i += 4) colours.push_back(v[i].color);
        }
    };
    struct Made {
        int order;
        float bias;
        Color colour;
    };
    // A frame of a few orders, and one of more orders than a frame usually has (with the extremes).
    std::vector<int> few = {0, -100, 3, -1, 0, 70000, -70000}, many;
    for (int i = 0; i < 150; ++i) many.push_back((i - 75) * 37);
    many.push_back(std::numeric_limits<int>::min());
    many.push_back(std::numeric_limits<int>::max());
    for (const std::vector<int>* orders : {&few, &many}) {
        std::vector<Made> faces;
        uint32_t seed = 12345;
        auto draw = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed;
        };
        const float fractions[] = {0, 0.3f, 0.0001f};
        auto bias = [&] {
            const uint32_t r = draw();
            return float(int((r >> 16) % 17) - 4) + fractions[(r >> 4) % 3];  // depths -7 to 9
        };
        for (int i = 0; i < 600; ++i)
            faces.push_back(
                {(*orders)[(draw() >> 8) % orders->size()], bias(), Color::rgb(uint32_t(i) * 97u + 1u)});
        const std::pair<const char*, std::function<void()>> frames[] = {
            {"first", [] {}},
            {"again", [] {}},
            {"a few moved",
             [&] {
                 for (int i = 0; i < 12; ++i) faces[draw() % faces.size()].bias = bias();
             }},
            {"all moved",
             [&] {
                 for (Made& m : faces) m.bias = bias();
             }},
            {"fewer", [&] { faces.resize(450); }},
            {"fewer, a few moved",
             [&] {
                 for (int i = 0; i < 12; ++i) faces[draw() % faces.size()].bias = bias();
             }},
        };
        eng::WorldBatch batch;
        // A square facing the camera five units ahead: its centre is exactly 5 away, so its depth is 5 less
        // its bias, exactly.
        const Vec3 square[4] = {{-0.5f, -0.5f, 5}, {-0.5f, 0.5f, 5}, {0.5f, 0.5f, 5}, {0.5f, -0.5f, 5}};
        for (const auto& [what, change] : frames) {
            change();
            Recorder out;
            batch.Begin(*cam, {540, 960});
            for (const Made& m : faces) {
                batch.BeginObject(eng::Mat4{}, m.order, m.bias);
                batch.AddFace(square, nullptr, 4, m.colour, 0, true, false);
            }
            batch.Prepare();
            batch.DrawGround(out);
            batch.DrawStanding(out);
            std::vector<Made> sorted = faces;
            std::stable_sort(sorted.begin(), sorted.end(), [](const Made& a, const Made& b) {
                return a.order != b.order ? a.order < b.order : 5 - a.bias > 5 - b.bias;
            });
            ASSERT_EQ(out.colours.size(), sorted.size());
            for (size_t i = 0; i < sorted.size(); ++i)
                ASSERT_EQ(out.colours[i], sorted[i].colour)
                    << orders->size() << " orders, " << what << ", face " << i;
        }
    }
}

// Boxes and wheels carry each of their corners into the camera's space once for all the faces on it: the
// faces must come out bit for bit as faces made corner by corner from the corners each face works out for
// itself, under turned, mirrored and scaled matrices, cut by the near plane and the screen's edges.
TEST(WorldRender, SharedCornersMakeTheFacesMadeOneByOne) {
    RenderFixture f;
    eng::Camera* cam = f.camera({0, 1, -4}, {10, 0, 0});
    struct Recorder : test::NullRenderer {
        std::vector<eng::Vertex> vertices;
        std::vector<int> indices;
        void DrawTriangles(eng::TextureId, const eng::Vertex* v, int count, const int* idx, int n) override {
            for (int i = 0; i < n; ++i) indices.push_back(int(vertices.size()) + idx[i]);
            vertices.insert(vertices.end(), v, v + count);
        }
    };
    auto same = [](const Recorder& a, const Recorder& b) {
        return a.indices == b.indices && a.vertices.size() == b.vertices.size() &&
               std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(eng::Vertex)) ==
                   0;
    };
    const eng::Mat4 matrices[] = {
        eng::Mat4{},
        eng::Mat4::translation({0.3f, 0.2f, 1}) * eng::Mat4::rotationEuler({20, 35, -10}),
        eng::Mat4::translation({-1, 0, 2}) * eng::Mat4::scale({-1, 1.5f, 0.7f}),  // mirrored
        eng::Mat4::translation({0, 0.2f, -3.4f}) *
            eng::Mat4::rotationEuler({0, 45, 0}),  // through the near plane
        eng::Mat4::translation({1.6f, 0, 1}) *
            eng::Mat4::rotationEuler({5, 60, 0}),  // across the screen's edge
    };
    // The corners each face of a box works out for itself.
    auto boxByFaces = [](eng::WorldBatch& batch, const eng::BoxRenderer& box) {
        const Vec3 n[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
        const Vec3 u[6] = {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}};
        const Vec3 v[6] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
        const Vec3 h = box.size * 0.5f;
        auto mul = [](Vec3 a, Vec3 b) { return Vec3{a.x * b.x, a.y * b.y, a.z * b.z}; };
        for (int i = 0; i < 6; ++i) {
            const Vec3 c = mul(n[i], h), du = mul(u[i], h), dv = mul(v[i], h);
            const Vec3 corners[4] = {c - du - dv, c - du + dv, c + du + dv, c + du - dv};
            batch.AddFace(corners, nullptr, 4, box.faceColors[size_t(i)].value_or(box.color), 0, false,
                          box.lit);
        }
    };
    auto wheelByFaces = [](eng::WorldBatch& batch, const eng::CylinderRenderer& w) {
        const int n = std::clamp(w.segments, 3, 32);
        const float h = w.height * 0.5f;
        auto place = [&](float x, float y, float z) -> Vec3 {
            switch (w.axis) {
                case eng::CylinderRenderer::Axis::X:
                    return {y, -x, z};
                case eng::CylinderRenderer::Axis::Z:
                    return {x, -z, y};
                case eng::CylinderRenderer::Axis::Y:
                    break;
            }
            return {x, y, z};
        };
        float cs[33], sn[33];
        for (int k = 0; k <= n; ++k) {
            const float a = 2.0f * eng::kPi * float(k % n) / float(n);
            cs[k] = std::cos(a) * w.radius;
            sn[k] = std::sin(a) * w.radius;
        }
        for (int k = 0; k < n; ++k) {
            const Vec3 side[4] = {place(cs[k], -h, sn[k]), place(cs[k], h, sn[k]),
                                  place(cs[k + 1], h, sn[k + 1]), place(cs[k + 1], -h, sn[k + 1])};
            batch.AddFace(side, nullptr, 4, w.color, 0, false, w.lit);
        }
        Vec3 cap[32];
        for (int k = 0; k < n; ++k) cap[k] = place(cs[(n - k) % n], h, sn[(n - k) % n]);
        batch.AddFace(cap, nullptr, n, w.capColor.value_or(w.color), 0, false, w.lit);
        for (int k = 0; k < n; ++k) cap[k] = place(cs[k], -h, sn[k]);
        batch.AddFace(cap, nullptr, n, w.capColor.value_or(w.color), 0, false, w.lit);
    };
    eng::Graphics& g = f.engine.graphics();
    auto* obj = f.scene().CreateObject("Shapes");
    auto* box = obj->AddComponent<eng::BoxRenderer>();
    auto* wheel = obj->AddComponent<eng::CylinderRenderer>();
    box->faceColors[eng::BoxRenderer::Front] = Color::rgb(0x2040ff);
    wheel->capColor = Color::rgb(0xff8000);
    const Vec3 sizes[] = {{1, 1, 1}, {1.7f, 0.3f, 0.9f}, {-0.8f, 1.2f, 0.5f}, {1e-3f, 2, 1}};
    const eng::CylinderRenderer::Axis axes[] = {
        eng::CylinderRenderer::Axis::X, eng::CylinderRenderer::Axis::Y, eng::CylinderRenderer::Axis::Z};
    const int segments[] = {3, 12, 32};
    int compared = 0;
    for (const eng::Mat4& m : matrices)
        for (int shape = 0; shape < 4; ++shape) {
            box->size = sizes[shape];
            box->lit = shape != 1;
            wheel->axis = axes[shape % 3];
            wheel->segments = segments[shape % 3];
            wheel->radius = 0.2f + 0.3f * float(shape);
            for (bool isBox : {true, false}) {
                Recorder shared, oneByOne;
                for (Recorder* out : {&shared, &oneByOne}) {
                    eng::WorldBatch batch;
                    batch.Begin(*cam, {540, 960});
                    batch.BeginObject(m, 0, 0);
                    if (out == &shared)
                        isBox ? box->Emit(batch, g) : wheel->Emit(batch, g);
                    else
                        isBox ? boxByFaces(batch, *box) : wheelByFaces(batch, *wheel);
                    batch.Prepare();
                    batch.DrawStanding(*out);
                }
                EXPECT_FALSE(shared.vertices.empty()) << compared;
                EXPECT_TRUE(same(shared, oneByOne)) << (isBox ? "box " : "wheel ") << shape;
                ++compared;
            }
        }
    EXPECT_EQ(compared, 40);
    // A shape's corners are its own: faces listed by number before the next shape gives corners make nothing.
    eng::WorldBatch batch;
    batch.Begin(*cam, {540, 960});
    batch.BeginObject(eng::Mat4{}, 0, 0);
    box->Emit(batch, g);
    const size_t boxFaces = batch.faceCount();
    batch.BeginObject(eng::Mat4::translation({0.5f, 0, 0}), 0, 0);
    const uint8_t front[4] = {0, 2, 3, 1};
    batch.AddFaceOf(front, 4, Color::rgb(0xffffff), true, false);
    EXPECT_EQ(batch.faceCount(), boxFaces);
}

TEST(WorldRender, FloorPassingUnderTheCameraIsClippedNotDropped) {
    RenderFixture f;
    // Low camera over a huge floor: most of the floor's corners are behind it.
    f.camera({0, 1, 0}, {20, 0, 0});
    f.floor({400, 400}, Color::rgb(0x336633));
    auto img = f.frame();
    EXPECT_TRUE(near(pixelAt(img.get(), 5, 955), {0x33, 0x66, 0x33}));
    EXPECT_TRUE(near(pixelAt(img.get(), 535, 700), {0x33, 0x66, 0x33}));
    EXPECT_TRUE(near(pixelAt(img.get(), 270, 5), kClear));  // the sky above the horizon
}

TEST(WorldRender, ShapesBehindTheCameraOrInactiveDrawNothing) {
    RenderFixture f;
    f.camera({0, 0, 0}, {});
    f.box({0, 0, -5}, Color::rgb(0xff0000));
    auto* hidden = f.box({0, 0, 5}, Color::rgb(0x00ff00));
    hidden->gameObject().SetActive(false);
    auto img = f.frame();
    EXPECT_EQ(f.engine.graphics().worldFaceCount(), 0u);
    EXPECT_TRUE(near(pixelAt(img.get(), 270, 480), kClear));
}

// The ground's picture is used only while the ground and the camera stand as they stood when it was painted;
// any change shows at once, painted straight on the screen, and the picture is painted anew a frame later.
TEST(WorldRender, GroundPictureFollowsEveryChange) {
    RenderFixture f;
    eng::Camera* cam = f.camera({0, 6, -6}, {45, 0, 0});
    eng::QuadRenderer* ground = f.floor({20, 20}, Color::rgb(0x808080));
    f.box({0, 0.5f, 0}, Color::rgb(0xff0000));
    eng::Graphics& g = f.engine.graphics();
    struct Step {
        const char* what;
        std::function<void()> change;
        Rgb ground;             // at the bottom of the screen
        int firstPictured = 1;  // the first frame shown from the picture
    };
    const Rgb blue{0x40, 0x60, 0xa0};
    const Step steps[] = {
        {"first frame", [] {}, {0x80, 0x80, 0x80}},
        {"tint", [&] { ground->tint = Color::rgb(0x4060a0); }, blue},
        {"hidden", [&] { ground->gameObject().SetActive(false); }, kClear, 3},
        // The picture of the blue ground is still the right one.
        {"shown", [&] { ground->gameObject().SetActive(true); }, blue, 0},
        {"camera",
         [&] {
             cam->transform().setLocalPosition({0.5f, 7, -7});
         },
         blue},
        // The ground stood still: it is painted anew into the picture at once.
        {"targets reset", [&] { f.platform.sdlRenderer().OnRenderEvent(SDL_RENDER_TARGETS_RESET); }, blue, 0},
        {"device reset", [&] { f.platform.sdlRenderer().OnRenderEvent(SDL_RENDER_DEVICE_RESET); }, blue, 0},
    };
    for (const Step& step : steps) {
        step.change();
        for (int i = 0; i < 3; ++i) {
            auto img = f.frame();
            EXPECT_EQ(g.groundFromPicture(), i >= step.firstPictured) << step.what << ", frame " << i;
            EXPECT_TRUE(near(pixelAt(img.get(), 270, 955), step.ground)) << step.what << ", frame " << i;
            const Vec3 top = cam->WorldToScreenPoint({0, 1.0f, 0.2f});
            EXPECT_GT(pixelUp(img.get(), {top.x, top.y}).r, 150)
                << step.what << ": the box stands on the ground";
        }
    }
    // Switched off, the ground is painted every frame.
    g.setGroundPicture(false);
    f.frame();
    EXPECT_FALSE(g.groundFromPicture());
}

// On a screen that keeps its pixels a frame is drawn only where it changed, and whole again after the window
// may have lost them; either way it looks as drawn whole.
TEST(WorldRender, KeptScreenDrawsOnlyWhatChanged) {
    RenderFixture f;
    eng::Camera* cam = f.camera({0, 6, -6}, {45, 0, 0});
    f.floor({20, 20}, Color::rgb(0x808080));
    eng::BoxRenderer* box = f.box({0, 0.5f, 0}, Color::rgb(0xff0000));
    eng::Graphics& g = f.engine.graphics();
    auto wholeFrame = [&] {
        g.setKeepScreen(false);
        auto img = f.frame();
        g.setKeepScreen(true);
        return img;
    };
    auto same = [](SDL_Surface* a, SDL_Surface* b) {
        int differing = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) differing += !near(pixelAt(a, x, y), pixelAt(b, x, y), 0);
        return differing;
    };
    f.frame();
    auto kept = f.frame();
    EXPECT_EQ(g.drawnShare(), 0.0f) << "nothing changed";
    box->color = Color::rgb(0x00ff00);
    kept = f.frame();
    EXPECT_GT(g.drawnShare(), 0.0f);
    EXPECT_LT(g.drawnShare(), 0.2f) << "only around the box";
    EXPECT_EQ(same(kept.get(), wholeFrame().get()), 0);
    const Vec3 top = cam->WorldToScreenPoint({0, 1.0f, 0.2f});
    EXPECT_GT(pixelUp(kept.get(), {top.x, top.y}).g, 150);
    f.platform.sdlRenderer().OnWindowChanged();
    f.frame();
    EXPECT_EQ(g.drawnShare(), 1.0f) << "the window may have lost its pixels";
}

// A triangle whose corners lie within one column of whole pixels draws nothing, and a kept screen leaves it
// out of what it sums up and draws again; one reaching into a second column, however thin, is drawn again
// when it changes, like everything else.
TEST(WorldRender, KeptScreenLeavesOutOnlySliversThatDrawNothing) {
    RenderFixture f;
    eng::Graphics& g = f.engine.graphics();
    struct Thin {
        float x, w;  // a tall quad turned a hair, its corners' x from x to x + w
    };
    const Thin thin[] = {{10.6f, 0.8f}, {20.1f, 0.8f}, {-0.5f, 0.9f}, {30.9f, 0.2f}, {40.2f, 1.7f}};
    auto draw = [&](Color c, bool keep) {
        g.setKeepScreen(keep);
        g.BeginFrame(Color::rgb(0x000000), true);
        for (const Thin& t : thin) g.DrawQuadRotated(0, {t.x, 100, t.w, 300}, c, 0.01f, {0.5f, 0.5f});
        g.FinishFrame();
        EXPECT_TRUE(f.platform.renderer().SavePNG(f.shot));
        f.platform.renderer().Present();
        return loadImage(f.shot);
    };
    draw(Color::rgb(0xff0000), true);
    draw(Color::rgb(0xff0000), true);
    auto kept = draw(Color::rgb(0x00ff00), true);
    auto fresh = draw(Color::rgb(0x00ff00), false);
    int differing = 0;
    for (int y = 0; y < kept->h; ++y)
        for (int x = 0; x < kept->w; ++x)
            differing += !near(pixelAt(kept.get(), x, y), pixelAt(fresh.get(), x, y), 0);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(pixelAt(kept.get(), 10, kept->h - 250).g, 150) << "the first quad shows, in its new colour";
    EXPECT_EQ(pixelAt(kept.get(), 20, kept->h - 250).g, 0) << "the second draws nothing";
}

// A shape takes its faces from the frame before only while everything they are made of is as it was: any
// change of its settings, its matrix (or a parent's) or the camera shows in the very next frame, which looks
// exactly as if nothing had been kept.
TEST(WorldRender, FacesKeptFromTheFrameBeforeFollowEveryChange) {
    fs::path assets = tempDir();
    std::ofstream(assets / "stripe.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="4" fill="#ffff00"/></svg>)";
    RenderFixture f({assets.string()});
    eng::Camera* cam = f.camera({0, 6, -6}, {45, 0, 0});
    eng::QuadRenderer* ground = f.floor({20, 20}, Color::rgb(0x808080));
    eng::BoxRenderer* box = f.box({0, 0.5f, 0}, Color::rgb(0xff0000));
    auto* wheelObj = f.scene().CreateObject("Wheel", &box->gameObject());
    wheelObj->transform().setLocalPosition({0.8f, 0, -0.6f});
    auto* wheel = wheelObj->AddComponent<eng::CylinderRenderer>();
    // A sign seen from behind: it shows only while two-sided.
    auto* signObj = f.scene().CreateObject("Sign");
    signObj->transform().setLocalPosition({-1.5f, 1, 0});
    signObj->transform().setLocalEulerAngles({0, 180, 0});
    auto* sign = signObj->AddComponent<eng::QuadRenderer>();
    sign->plane = eng::QuadPlane::XY;
    sign->tint = Color::rgb(0x20c0c0);
    // A box beside the view, which is left out before its faces are made.
    eng::BoxRenderer* aside = f.box({9, 0.5f, 0}, Color::rgb(0xffa000));
    eng::Graphics& g = f.engine.graphics();
    auto afresh = [&] {
        g.setFaceMemos(false);
        auto img = f.frame();
        g.setFaceMemos(true);
        return img;
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"box colour", [&] { box->color = Color::rgb(0x00ff00); }},
        {"one face's colour", [&] { box->faceColors[eng::BoxRenderer::Front] = Color::rgb(0x0000ff); }},
        {"box size",
         [&] {
             box->size = {1.5f, 0.7f, 1};
         }},
        {"unlit", [&] { box->lit = false; }},
        {"box moved",
         [&] {
             box->transform().setLocalPosition({0.3f, 0.5f, 0.1f});
         }},
        {"parent turned",
         [&] {
             box->transform().setLocalEulerAngles({0, 30, 0});
         }},
        {"wheel radius", [&] { wheel->radius = 0.3f; }},
        {"wheel segments", [&] { wheel->segments = 5; }},
        {"ground tint", [&] { ground->tint = Color::rgb(0x4060a0); }},
        {"ground picture", [&] { ground->sprite = "stripe"; }},
        {"ground cells", [&] { ground->tessellation = 3; }},
        {"ground uv",
         [&] {
             ground->uv = {0, 0.5f, 1, 0.5f};
         }},
        {"ground size",
         [&] {
             ground->size = {12, 30};
         }},
        {"one face's colour back to the box's", [&] { box->faceColors[eng::BoxRenderer::Front].reset(); }},
        {"wheel height", [&] { wheel->height = 1.6f; }},
        {"wheel colour", [&] { wheel->color = Color::rgb(0xe0e040); }},
        {"wheel cap colour", [&] { wheel->capColor = Color::rgb(0x4040e0); }},
        {"wheel axis", [&] { wheel->axis = eng::CylinderRenderer::Axis::Z; }},
        {"wheel unlit", [&] { wheel->lit = false; }},
        {"sign tint", [&] { sign->tint = Color::rgb(0xc02080); }},
        {"sign lit", [&] { sign->lit = true; }},
        {"sign one-sided", [&] { sign->twoSided = false; }},
        {"sign lying down", [&] { sign->plane = eng::QuadPlane::XZ; }},
        {"box beside the view grown into it",
         [&] {
             aside->size = {14, 1, 1};
         }},
        {"box beside the view moved out of it",
         [&] {
             aside->transform().setLocalPosition({30, 0.5f, 0});
         }},
        {"depth bias", [&] { wheel->depthBias = -5; }},
        {"sort order", [&] { wheel->sortOrder = -200; }},
        {"camera",
         [&] {
             cam->transform().setLocalPosition({0.5f, 5, -7});
         }},
        {"field of view", [&] { cam->fieldOfView = 35; }},
    };
    auto differing = [](SDL_Surface* a, SDL_Surface* b) {
        int n = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) n += !near(pixelAt(a, x, y), pixelAt(b, x, y), 0);
        return n;
    };
    auto before = f.frame();
    for (const auto& [what, change] : changes) {
        change();
        auto kept = f.frame();
        auto fresh = afresh();
        EXPECT_EQ(differing(kept.get(), fresh.get()), 0) << what;
        // Every change shows, or it would prove nothing.
        if (std::string_view(what) != "nothing") {
            EXPECT_GT(differing(before.get(), fresh.get()), 0) << what;
        }
        before = std::move(fresh);
    }
    std::error_code ec;
    fs::remove_all(assets, ec);
}

TEST(WorldRender, CylinderAndTexturedQuadDraw) {
    fs::path assets = tempDir();
    {
        std::ofstream(assets / "stripe.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#ffff00"/></svg>)";
    }
    RenderFixture f({assets.string()});
    eng::Camera* cam = f.camera({0, 0, -6}, {});
    auto* wheelObj = f.scene().CreateObject("Wheel");
    wheelObj->transform().setLocalPosition({-1, 0, 0});
    auto* wheel = wheelObj->AddComponent<eng::CylinderRenderer>();
    wheel->axis = eng::CylinderRenderer::Axis::Z;
    wheel->color = Color::rgb(0x00ff00);
    auto* decal = f.scene().CreateObject("Decal");
    decal->transform().setLocalPosition({1, 0, 0});
    auto* quad = decal->AddComponent<eng::QuadRenderer>();
    quad->plane = eng::QuadPlane::XY;
    quad->sprite = "stripe";
    auto img = f.frame();
    Vec3 w = cam->WorldToScreenPoint({-1, 0, 0}), d = cam->WorldToScreenPoint({1, 0, 0});
    Rgb cap = pixelUp(img.get(), {w.x, w.y});
    EXPECT_GT(cap.g, 100);  // the wheel's cap faces the camera
    EXPECT_EQ(cap.r, 0);
    Rgb stripe = pixelUp(img.get(), {d.x, d.y});
    EXPECT_TRUE(near(stripe, {255, 255, 0}, 8)) << stripe.r << "," << stripe.g << "," << stripe.b;
    std::error_code ec;
    fs::remove_all(assets, ec);
}

// 2D drawing without the frame loop.
struct CanvasFixture {
    fs::path dir = tempDir();
    plat::HeadlessPlatform platform{200, 100};
    eng::Resources resources{{dir.string()}, true};
    eng::Graphics g{platform.renderer(), resources};
    CanvasFixture() {
        g.SetFont(WW_SOURCE_DIR "/assets/fonts/Comfortaa-Bold.ttf");
        g.BeginFrame(Color::rgb(0x000000));
    }
    ~CanvasFixture() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    Rgb at(int x, int yUp) { return pixelUp(platform.surface(), {float(x), float(yUp)}); }
    // A 16 x 16 image: a 4-pixel red border around a blue middle.
    void writeFrameImage(const std::string& name) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        SDL_Rect inner{4, 4, 8, 8};
        SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, 0, 0, 255, 255));
        IMG_SavePNG(s, (dir / (name + ".png")).c_str());
        SDL_FreeSurface(s);
    }
};

TEST(Canvas, RectsUseBottomLeftOriginAndClipsNest) {
    CanvasFixture f;
    f.g.DrawRect({0, 0, 10, 10}, Color::rgb(0xff0000));
    EXPECT_TRUE(near(f.at(5, 5), {255, 0, 0}));
    EXPECT_TRUE(near(f.at(5, 95), {0, 0, 0}));
    f.g.PushClip({50, 0, 100, 100});
    f.g.PushClip({0, 50, 100, 50});  // cut to x 50..100, y 50..100
    f.g.DrawRect({0, 0, 200, 100}, Color::rgb(0x00ff00));
    f.g.PopClip();
    f.g.PopClip();
    EXPECT_TRUE(near(f.at(75, 75), {0, 255, 0}));
    EXPECT_TRUE(near(f.at(75, 25), {0, 0, 0}));
    EXPECT_TRUE(near(f.at(125, 75), {0, 0, 0}));
    f.g.DrawRect({190, 0, 10, 10}, Color::rgb(0x0000ff));  // clipping is off again
    EXPECT_TRUE(near(f.at(195, 5), {0, 0, 255}));
    f.g.PushClip({0, 0, 20, 20});
    f.g.PushClip({100, 50, 20, 20});  // no overlap: nothing at all is drawn
    f.g.DrawRect({0, 0, 200, 100}, Color::rgb(0xffffff));
    f.g.PopClip();
    f.g.PopClip();
    EXPECT_TRUE(near(f.at(5, 5), {255, 0, 0}));
    EXPECT_TRUE(near(f.at(110, 60), {0, 0, 0}));
}

TEST(Canvas, SlicedKeepsBordersAndStretchesTheMiddle) {
    CanvasFixture f;
    f.writeFrameImage("panel");
    eng::TextureId tex = f.g.Sprite("panel");
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(f.g.TextureSize(tex), (Vec2{16, 16}));
    const float border[4] = {4, 4, 4, 4};
    f.g.DrawSliced(tex, {10, 10, 180, 80}, Color{}, border, 2.0f);  // borders 8 px on screen
    EXPECT_TRUE(near(f.at(13, 50), {255, 0, 0}, 10));
    EXPECT_TRUE(near(f.at(186, 50), {255, 0, 0}, 10));
    EXPECT_TRUE(near(f.at(100, 13), {255, 0, 0}, 10));
    EXPECT_TRUE(near(f.at(100, 86), {255, 0, 0}, 10));
    EXPECT_TRUE(near(f.at(100, 50), {0, 0, 255}, 10));
    EXPECT_TRUE(near(f.at(30, 50), {0, 0, 255}, 10));  // just inside the left border
    EXPECT_TRUE(near(f.at(5, 5), {0, 0, 0}));
    // Too small for its borders: they shrink, nothing spills outside the rectangle.
    f.g.DrawSliced(tex, {150, 0, 6, 6}, Color{}, border, 2.0f);
    EXPECT_TRUE(near(f.at(158, 3), {0, 0, 0}));
}

TEST(Canvas, GreyVersionIsCachedAndGrey) {
    CanvasFixture f;
    f.writeFrameImage("panel");
    eng::TextureId tex = f.g.Sprite("panel");
    eng::TextureId grey = f.g.GreyVersion(tex);
    ASSERT_NE(grey, 0u);
    EXPECT_NE(grey, tex);
    EXPECT_EQ(f.g.GreyVersion(tex), grey);
    EXPECT_EQ(f.g.TextureSize(grey), f.g.TextureSize(tex));
    f.g.DrawQuad(grey, {0, 0, 64, 64}, Color{});
    Rgb border = f.at(2, 2), middle = f.at(32, 32);
    EXPECT_EQ(border.r, border.g);
    EXPECT_EQ(border.g, border.b);
    EXPECT_GT(border.r, 40);
    EXPECT_EQ(middle.r, middle.b);
    EXPECT_EQ(f.g.Sprite("missing"), 0u);
    EXPECT_EQ(f.g.GreyVersion(0), 0u);
}

// A lost device takes every texture with it: pictures, their grey copies and texts are made again under the
// same ids and draw as before.
TEST(Canvas, TexturesComeBackAfterADeviceReset) {
    CanvasFixture f;
    f.writeFrameImage("panel");
    const eng::TextureId tex = f.g.Sprite("panel"), grey = f.g.GreyVersion(tex);
    const eng::Graphics::TextImage text = f.g.Text("Wrench", 30);
    ASSERT_TRUE(tex && grey && text.id);
    auto draw = [&] {
        f.g.BeginFrame(Color::rgb(0x000000));
        f.g.DrawQuad(tex, {0, 0, 64, 64}, Color{});
        f.g.DrawQuad(grey, {64, 0, 64, 64}, Color{});
        f.g.DrawQuad(text.id, {128, 50, text.size.x, text.size.y}, Color{});
        std::vector<Rgb> seen;
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 200; x += 3) seen.push_back(f.at(x, y));
        return seen;
    };
    const std::vector<Rgb> before = draw();
    f.platform.sdlRenderer().OnRenderEvent(SDL_RENDER_DEVICE_RESET);
    const std::vector<Rgb> after = draw();
    ASSERT_EQ(before.size(), after.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += !near(before[i], after[i], 0);
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(near(f.at(2, 2), {255, 0, 0}));
}

TEST(Canvas, SvgKeepsItsOwnSizeWhenRasterisedFiner) {
    CanvasFixture f;
    {
        std::ofstream(f.dir / "dot.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="#00ff00"/></svg>)";
    }
    f.platform.sdlRenderer().setSvgScale(3);
    eng::TextureId tex = f.g.Sprite("dot");
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(f.g.TextureSize(tex), (Vec2{20, 10}));
    f.g.DrawQuad(tex, {0, 0, 40, 20}, Color{});
    EXPECT_TRUE(near(f.at(20, 10), {0, 255, 0}, 4));
}

TEST(Canvas, TextIsWhiteCachedAndBounded) {
    CanvasFixture f;
    auto hello = f.g.Text("Hello", 32);
    ASSERT_NE(hello.id, 0u);
    EXPECT_GT(hello.size.x, 40);
    EXPECT_GT(hello.size.y, 20);
    EXPECT_EQ(f.g.Text("Hello", 32).id, hello.id);
    EXPECT_NE(f.g.Text("Hello", 20).id, hello.id);
    EXPECT_EQ(f.g.Text("", 32).id, 0u);
    f.g.DrawQuad(hello.id, {0, 0, hello.size.x, hello.size.y}, Color::rgb(0x00ff00));
    int lit = 0;
    for (int x = 0; x < int(hello.size.x); ++x)
        for (int y = 0; y < int(hello.size.y); ++y) {
            Rgb p = f.at(x, y);
            if (p.g > 128) ++lit;
            EXPECT_EQ(p.r, 0);
        }
    EXPECT_GT(lit, 50);
    // Many labels over many frames: the cache stays bounded, and this frame's images survive.
    for (int frame = 0; frame < 6; ++frame) {
        f.g.BeginFrame(Color{});
        for (int i = 0; i < 200; ++i) f.g.Text(std::to_string(frame * 1000 + i), 16);
        EXPECT_LE(f.g.textCacheSize(), eng::Graphics::kTextCacheLimit);
    }
    EXPECT_EQ(f.g.Text("5000", 16).id, f.g.Text("5000", 16).id);
    f.g.BeginFrame(Color{});
    auto again = f.g.Text("5199", 16);
    EXPECT_NE(again.id, 0u);
}

// The window platform on SDL's dummy video driver (no display needed).
std::unique_ptr<plat::SdlPlatform> dummyWindow() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    plat::SdlPlatformOptions o;
    o.softwareRenderer = true;
    o.width = 540;
    o.height = 960;
    try {
        return std::make_unique<plat::SdlPlatform>(o);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return nullptr;
    }
}

void drawSample(eng::Graphics& g) {
    g.BeginFrame(Color::rgb(0x102030));
    g.DrawRect({10, 10, 100, 50}, Color::rgb(0xff8800, 0.5f));
    g.DrawQuadRotated(0, {200, 300, 120, 40}, Color::rgb(0x33cc99), 30, {0.5f, 0.5f});
    auto t = g.Text("Pixels 42", 30);
    g.DrawQuad(t.id, {50, 700, t.size.x, t.size.y}, Color::rgb(0xffee00));
}

TEST(Platforms, TheFirstWindowIsNineBySixteenWithinTheUsableScreen) {
    struct Case {
        int usableW, usableH, w, h;
    };
    const Case cases[] = {
        {1366, 728, 382, 680},    // a small laptop less its task bar: the whole window on screen
        {1920, 1040, 558, 992},   // full HD
        {3840, 2100, 720, 1280},  // no larger than the layout
        {400, 1600, 384, 682},    // a narrow portrait screen: the width decides
        {300, 400, plat::kMinWindowWidth, plat::kMinWindowHeight},
        {0, 0, 540, 960},  // no screen known
    };
    for (const Case& c : cases) {
        plat::WindowSize s = plat::FitWindowSize(c.usableW, c.usableH);
        EXPECT_EQ(s.width, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.height, c.h) << c.usableW << "x" << c.usableH;
    }
}

TEST(Platforms, SoftwareWindowDrawsWhatHeadlessDraws) {
    auto window = dummyWindow();
    ASSERT_TRUE(window);
    plat::HeadlessPlatform headless;
    ASSERT_EQ(window->renderer().outputSize(), headless.renderer().outputSize());
    fs::path dir = tempDir();
    eng::Resources res({}, true);
    std::string a = (dir / "window.png").string(), b = (dir / "headless.png").string();
    {
        eng::Graphics g(window->renderer(), res);
        g.SetFont(WW_SOURCE_DIR "/assets/fonts/Comfortaa-Bold.ttf");
        drawSample(g);
        ASSERT_TRUE(window->renderer().SavePNG(a));
    }
    {
        eng::Graphics g(headless.renderer(), res);
        g.SetFont(WW_SOURCE_DIR "/assets/fonts/Comfortaa-Bold.ttf");
        drawSample(g);
        ASSERT_TRUE(headless.renderer().SavePNG(b));
    }
    SurfacePtr sa = loadImage(a), sb = loadImage(b);
    ASSERT_TRUE(sa && sb);
    ASSERT_EQ(sa->w, sb->w);
    ASSERT_EQ(sa->h, sb->h);
    int differing = 0;
    for (int y = 0; y < sa->h; ++y)
        for (int x = 0; x < sa->w; ++x)
            if (!near(pixelAt(sa.get(), x, y), pixelAt(sb.get(), x, y), 0)) ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(near(pixelAt(sb.get(), 60, 960 - 35), {0x88, 0x54, 0x18}, 2));  // half orange over the clear
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(Platforms, WindowEventsBecomeEngineInput) {
    auto window = dummyWindow();
    ASSERT_TRUE(window);
    eng::Input input;
    eng::PlatformEvents events;
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto poll = [&] {
        input.BeginFrame();
        events = {};
        window->PollEvents(input, events);
    };
    poll();  // whatever the window announced on opening

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100, e.motion.y = 60;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT, e.button.x = 100, e.button.y = 60;
    push(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 2, e.wheel.y = 2, e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 777, e.tfinger.x = 0.5f, e.tfinger.y = 0.25f;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    poll();
    EXPECT_EQ(input.mousePosition(), (Vec2{100, 900}));  // bottom-left origin
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(input.mouseScrollDelta(), 2);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, (Vec2{270, 720}));
    EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Began);
    EXPECT_TRUE(input.GetKeyDown("escape"));
    EXPECT_EQ(events.focusChanged, std::optional<bool>(false));
    EXPECT_FALSE(events.quitRequested);
    // Android's Back is the game's Escape.
    e = {};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    poll();
    input.BeginFrame();
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    push(e);
    // The window's own keys never reach the game.
    e.key.keysym.sym = SDLK_F11;
    push(e);
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    push(e);
    window->PollEvents(input, events);
    EXPECT_TRUE(input.GetKeyDown("escape"));
    EXPECT_FALSE(input.GetKeyDown("f11"));
    EXPECT_FALSE(input.GetKeyDown("return"));

    // The mouse events SDL makes up from a touch are not a second pointer.
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.which = SDL_TOUCH_MOUSEID, e.button.button = SDL_BUTTON_LEFT, e.button.x = 5, e.button.y = 5;
    push(e);
    e = {};
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 777, e.tfinger.x = 0.5f, e.tfinger.y = 0.5f;
    push(e);
    e = {};
    e.type = SDL_QUIT;
    push(e);
    poll();
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.mousePosition(), (Vec2{100, 900}));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Ended);
    EXPECT_TRUE(events.quitRequested);
}

// A quick swipe pressed and let go within one frame: the press is seen where it happened, and the move and
// the release come a frame later, so a swipe from the floor that ends on a button is no tap on the button.
TEST(Platforms, APressAndWhatFollowsItInOneFrameAreSpreadOverTwoFrames) {
    auto window = dummyWindow();
    ASSERT_TRUE(window);
    eng::Input input;
    eng::PlatformEvents events;
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto poll = [&] {
        input.BeginFrame();
        events = {};
        window->PollEvents(input, events);
    };
    poll();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT, e.button.x = 100, e.button.y = 60;
    push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 300, e.motion.y = 500;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT, e.button.x = 300, e.button.y = 500;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 5, e.tfinger.x = 0.5f, e.tfinger.y = 0.5f;
    push(e);
    e.type = SDL_FINGERUP;
    e.tfinger.x = 0.1f;
    push(e);

    poll();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.mousePosition(), (Vec2{100, 900}));
    EXPECT_EQ(input.touchCount(), 0);
    poll();
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.mousePosition(), (Vec2{300, 460}));
    // The finger, pressed in this frame, lets go in the next.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, (Vec2{270, 480}));
    poll();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, eng::TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, (Vec2{54, 480}));
    EXPECT_FALSE(input.GetMouseButtonUp(0));

    // A double click queued within one frame: two presses and two releases, one a frame.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        e = {};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT, e.button.x = 10, e.button.y = 10;
        push(e);
    }
    for (bool down : {true, false, true, false}) {
        poll();
        EXPECT_EQ(input.GetMouseButtonDown(0), down);
        EXPECT_EQ(input.GetMouseButtonUp(0), !down);
    }
}

TEST(Platforms, HeadlessClockAndQueuedEvents) {
    plat::HeadlessPlatform p(320, 240);
    EXPECT_EQ(p.renderer().outputSize(), (Vec2{320, 240}));
    EXPECT_DOUBLE_EQ(p.FrameDeltaSeconds(), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(p.FrameDeltaSeconds(), 1.0 / 60.0);
    EXPECT_EQ(p.audio(), nullptr);
    eng::Input input;
    eng::PlatformEvents ev;
    eng::PlatformEvents pause;
    pause.pauseChanged = true;
    p.QueueEvents(pause);
    p.PollEvents(input, ev);
    EXPECT_EQ(ev.pauseChanged, std::optional<bool>(true));
    p.PollEvents(input, ev);
    EXPECT_FALSE(ev.pauseChanged.has_value());
    p.Vibrate();
    EXPECT_EQ(p.vibrationCount(), 1);
}

}  // namespace

namespace {

// SDL's software rasteriser overflowed (and crashed) on a big textured triangle with a big texture, as a
// full-screen splash is; the renderer cuts such triangles first.
TEST(WorldRender, FullScreenPictureFromALargeTextureDraws) {
    fs::path dir = tempDir();
    fs::create_directories(dir / "Images");
    std::ofstream(dir / "Images" / "big.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="720" height="1280" viewBox="0 0 720 1280">)"
        << R"(<rect width="720" height="640" fill="#ff0000"/><rect y="640" width="720" height="640" fill="#0000ff"/>)"
        << "</svg>";
    plat::HeadlessPlatform platform;
    eng::Resources resources({dir.string()}, true);
    eng::Graphics g(platform.renderer(), resources);
    eng::TextureId tex = g.Sprite("Images/big");
    ASSERT_NE(tex, 0u);
    g.BeginFrame(Color{});
    g.DrawQuad(tex, {0, 0, 540, 960}, Color{});
    std::string shot = (dir / "shot.png").string();
    ASSERT_TRUE(platform.renderer().SavePNG(shot));
    SurfacePtr img = loadImage(shot);
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(pixelAt(img.get(), 270, 100), {255, 0, 0}, 10));  // the picture's top half on top
    EXPECT_TRUE(near(pixelAt(img.get(), 270, 860), {0, 0, 255}, 10));
    EXPECT_TRUE(near(pixelAt(img.get(), 539, 959), {0, 0, 255}, 10));
    fs::remove_all(dir);
}

// Geometry from a NaN or an infinite transform never reaches the rasteriser (it used to cut such triangles
// forever); a huge but finite textured triangle is cut only where it meets the screen and draws.
TEST(WorldRender, NonFiniteGeometryIsSkippedAndHugeTrianglesStillDraw) {
    fs::path dir = tempDir();
    fs::create_directories(dir / "Images");
    std::ofstream(dir / "Images" / "big.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 1024 1024">)"
        << R"(<rect width="1024" height="1024" fill="#00ff00"/></svg>)";
    plat::HeadlessPlatform platform;
    eng::Resources resources({dir.string()}, true);
    eng::Graphics g(platform.renderer(), resources);
    eng::TextureId tex = g.Sprite("Images/big");
    ASSERT_NE(tex, 0u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int tri[] = {0, 1, 2};
    g.BeginFrame(Color{0, 0, 0, 1});
    for (Vec2 bad : {Vec2{nan, nan}, Vec2{inf, 10}, Vec2{10, -inf}, Vec2{1e30f, 1e30f}}) {
        eng::Vertex v[] = {{{0, 0}, Color{}, {0, 0}}, {bad, Color{}, {1, 0}}, {{0, 900}, Color{}, {0, 1}}};
        platform.renderer().DrawTriangles(tex, v, 3, tri, 3);
        platform.renderer().DrawTriangles(0, v, 3, tri, 3);
    }
    const int outOfRange[] = {0, 1, 7};
    eng::Vertex fine[] = {{{0, 0}, Color{}, {0, 0}}, {{10, 0}, Color{}, {1, 0}}, {{0, 10}, Color{}, {0, 1}}};
    platform.renderer().DrawTriangles(0, fine, 3, outOfRange, 3);
    std::string shot = (dir / "shot.png").string();
    ASSERT_TRUE(platform.renderer().SavePNG(shot));
    SurfacePtr img = loadImage(shot);
    EXPECT_TRUE(near(pixelAt(img.get(), 5, 400), {0, 0, 0}, 10));  // nothing of them was drawn

    // A million pixels on a side, covering the screen: drawn, in a bounded number of pieces.
    eng::Vertex huge[] = {{{-1e6f, -1e6f}, Color{}, {0, 0}},
                          {{2e6f, -1e6f}, Color{}, {1, 0}},
                          {{-1e6f, 2e6f}, Color{}, {0, 1}}};
    platform.renderer().DrawTriangles(tex, huge, 3, tri, 3);
    ASSERT_TRUE(platform.renderer().SavePNG(shot));
    img = loadImage(shot);
    EXPECT_TRUE(near(pixelAt(img.get(), 270, 480), {0, 255, 0}, 10));
    fs::remove_all(dir);
}

}  // namespace

// Which rows the interface hides for certain, from the very calls Graphics makes for its panels.
TEST(Canvas, HiddenRowsAreThoseOpaquePanelsCoverEdgeToEdge) {
    struct Calls : test::NullRenderer {
        struct Call {
            eng::TextureId tex;
            std::vector<eng::Vertex> v;
            std::vector<int> idx;
            std::optional<Rect> clip;
        };
        std::vector<Call> calls;
        std::optional<Rect> clip;
        void DrawTriangles(eng::TextureId t, const eng::Vertex* v, int n, const int* idx, int ni) override {
            calls.push_back({t, {v, v + n}, {idx, idx + ni}, clip});
        }
        void SetClip(std::optional<Rect> r) override { clip = r; }
    };
    struct Opaque : eng::IOpaqueRows {
        std::map<eng::TextureId, Rows> rows;
        std::optional<Rows> OpaqueRows(eng::TextureId t) const override {
            if (!t) return Rows{0, 1, 1};
            auto it = rows.find(t);
            return it == rows.end() ? std::nullopt : std::optional<Rows>(it->second);
        }
    };
    Calls out;
    out.output = {100, 200};
    fs::path dir = tempDir();
    eng::Resources resources{{dir.string()}, true};
    eng::Graphics g{out, resources};
    Opaque opaque;
    const eng::TextureId solid = out.LoadTexture("solid", 32, 32), rounded = out.LoadTexture("round", 32, 32),
                         halfSolid = out.LoadTexture("half", 32, 32), unknown = out.LoadTexture("u", 32, 32);
    opaque.rows[solid] = {0, 32, 32};
    opaque.rows[rounded] = {4, 28, 32};    // corners of radius 4 top and bottom
    opaque.rows[halfSolid] = {0, 16, 32};  // a see-through row below the top half
    const float border[4] = {8, 8, 8, 8};
    const Color white{}, seeThrough{1, 1, 1, 0.99f};
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::pair<int, int> open;
    };
    const std::vector<Case> cases = {
        {"top bar",
         [&] {
             g.DrawSliced(solid, {0, 150, 100, 50}, white, border);
         },
         {50, 200}},
        {"bottom bar and top bar",
         [&] {
             g.DrawRect({0, 0, 100, 40}, white);
             g.DrawQuad(solid, {-5, 170, 110, 30}, white);
         },
         {30, 160}},
        // Past the top of the screen: its upper corners are off it, the lower ones are not hidden (at row
        // 45's centre the filter reads texture rows 27 and 28).
        {"rounded corners",
         [&] {
             g.DrawSliced(rounded, {0, 150, 100, 60}, white, border);
         },
         {45, 200}},
        {"rounded corners on the screen's edge",
         [&] {
             g.DrawSliced(rounded, {0, 150, 100, 50}, white, border);
         },
         {0, 200}},
        // Two pixels a texel: row 31's centre falls between texture rows 15 and 16.
        {"see-through row",
         [&] {
             g.DrawQuad(halfSolid, {0, 136, 100, 64}, white);
         },
         {31, 200}},
        // The last pixel's centre on the edge is not known to be inside; a little further it is.
        {"short of the right edge",
         [&] {
             g.DrawSliced(solid, {0, 150, 99.5f, 50}, white, border);
         },
         {0, 200}},
        {"nearly to the right edge",
         [&] {
             g.DrawSliced(solid, {0.4f, 150, 99.5f, 50}, white, border);
         },
         {50, 200}},
        {"two halves meeting",
         [&] {
             g.DrawRect({0, 150, 50.25f, 50}, white);
             g.DrawRect({50.25f, 150, 49.75f, 50}, white);
         },
         {50, 200}},
        {"two halves with a gap between pixel centres",
         [&] {
             g.DrawRect({0, 150, 50.1f, 50}, white);
             g.DrawRect({50.3f, 150, 49.7f, 50}, white);
         },
         {50, 200}},
        {"two halves with a gap",
         [&] {
             g.DrawRect({0, 150, 50, 50}, white);
             g.DrawRect({50.5f, 150, 49.5f, 50}, white);
         },
         {0, 200}},
        {"see-through tint",
         [&] {
             g.DrawRect({0, 150, 100, 50}, seeThrough);
         },
         {0, 200}},
        {"rows unknown",
         [&] {
             g.DrawQuad(unknown, {0, 150, 100, 50}, white);
         },
         {0, 200}},
        {"turned",
         [&] {
             g.DrawQuadRotated(solid, {0, 150, 100, 50}, white, 0.5f, {0.5f, 0.5f});
         },
         {0, 200}},
        {"clipped to half the width",
         [&] {
             g.PushClip({0, 0, 50, 200});
             g.DrawRect({0, 150, 100, 50}, white);
             g.PopClip();
         },
         {0, 200}},
        {"clipped to fewer rows",
         [&] {
             g.PushClip({0, 180, 100, 20});
             g.DrawRect({0, 150, 100, 50}, white);
             g.PopClip();
         },
         {20, 200}},
        {"everything",
         [&] {
             g.DrawRect({0, 0, 100, 200}, white);
         },
         {200, 200}},
    };
    for (const Case& c : cases) {
        out.calls.clear();
        g.BeginFrame(Color{});
        c.draw();
        eng::HiddenRows hidden(opaque, 100, 200);
        for (const auto& call : out.calls)
            hidden.Add(call.tex, call.v.data(), int(call.v.size()), call.idx.data(), int(call.idx.size()),
                       call.clip);
        EXPECT_EQ(hidden.Open(), c.open) << c.what;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
