// The interface pass on a screenful of elements: the pointer test, a frame's dispatch, the drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/TestPlatform.h"

namespace {

using eng::GameObject;
using eng::RectTransform;

// 30 panels of 10 elements (images, buttons with labels) in two canvases, plus a scroll list of 40 rows.
struct Screen {
    test::EngineFixture f;
    eng::Scene& scene() { return f.scene(); }

    // Anchors and pivot all sit at the parent's origin corner, so r is read as a plain offset from
    // that corner plus a size in the parent's own units.
    GameObject* box(GameObject* parent, const std::string& name, eng::Rect r) {
        GameObject* o = scene().CreateObject(name, parent);
        auto& rt = RectTransform::Of(*o);
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = {r.x, r.y};
        rt.sizeDelta = {r.w, r.h};
        return o;
    }

    // The fixture f is a member, so it is built before this body runs and scene() can be used from
    // the first line.
    Screen() {
        for (int c = 0; c < 2; ++c) {
            GameObject* canvas = scene().CreateObject("Canvas" + std::to_string(c));
            // Both canvases get panels at the same places, so they overlap completely and
            // sortingOrder alone tells them apart.
            canvas->AddComponent<eng::Canvas>()->sortingOrder = c;
            RectTransform::Of(*canvas);
            for (int p = 0; p < 15; ++p) {
                GameObject* panel = box(canvas, "panel" + std::to_string(p),
                                        {float(p % 3) * 240, float(p / 3) * 250, 230, 240});
                panel->AddComponent<eng::Image>();
                for (int i = 0; i < 3; ++i) {
                    // Buttons start at 10, 85 and 160 and are 70 high, so the last ends at 230,
                    // inside the panel's 240.
                    GameObject* b =
                        box(panel, "button" + std::to_string(i), {10, 10 + float(i) * 75, 210, 70});
                    b->AddComponent<eng::Image>()->sprite = "Images/images/70";
                    b->AddComponent<eng::Button>();
                    GameObject* label = box(b, "label", {0, 0, 210, 70});
                    label->AddComponent<eng::Text>()->text = "LV " + std::to_string(i);
                    GameObject* icon = box(b, "icon", {5, 5, 60, 60});
                    // The icon lies over its button; taking it out of the pointer test leaves the
                    // button to be hit there.
                    icon->AddComponent<eng::Image>()->raycastTarget = false;
                }
            }
        }
        // The name must match the one built in the loop above for c = 1.
        GameObject* canvas = scene().Find("Canvas1");
        GameObject* view = box(canvas, "list", {100, 100, 500, 600});
        view->AddComponent<eng::Image>();
        auto* scroll = view->AddComponent<eng::ScrollRect>();
        // The content spans -3400 to 600 and the view 0 to 600, so their far edges meet and 3400
        // units are left to scroll. The height of 4000 is the 40 rows below at 100 each; change
        // them together.
        GameObject* content = box(view, "content", {0, -3400, 500, 4000});
        scroll->content = content->GetComponent<RectTransform>();
        for (int i = 0; i < 40; ++i) {
            GameObject* row = box(content, "row" + std::to_string(i), {0, float(i) * 100, 500, 95});
            row->AddComponent<eng::Image>();
            row->AddComponent<eng::Button>();
        }
        f.frames(1);
    }
};

void BM_PointerOverUI(benchmark::State& state) {
    Screen s;
    eng::UISystem& ui = s.f.engine.ui();
    float x = 0;
    for (auto _ : state) {
        // Steps 7, 14 and so on up to 532, then starts again at 0, so successive tests ask about
        // different points.
        x = x > 530 ? 0 : x + 7;
        benchmark::DoNotOptimize(ui.IsPointerOverUI({x, 480}));
    }
    state.counters["elements"] = double(ui.lastElementCount());
}
BENCHMARK(BM_PointerOverUI);

void BM_ProcessInputWithDrag(benchmark::State& state) {
    Screen s;
    eng::Engine& e = s.f.engine;
    eng::Input& in = e.input();
    in.FeedMouseMove({300, 300});
    // The button is never released, so every move in the loop belongs to one held drag.
    in.FeedMouseButton(0, true);
    float y = 300;
    for (auto _ : state) {
        // Climbs by 3 to 603, then jumps back to 300 in a single move.
        y = y > 600 ? 300 : y + 3;
        in.FeedMouseMove({300, y});
        e.ui().ProcessInput(e.scene(), in);
    }
}
BENCHMARK(BM_ProcessInputWithDrag);

void BM_Draw(benchmark::State& state) {
    Screen s;
    eng::Engine& e = s.f.engine;
    // Called without BeginFrame or EndFrame, so clearing and presenting stay out of the figure.
    for (auto _ : state) e.ui().Draw(e.scene(), e.graphics());
}
BENCHMARK(BM_Draw);

}  // namespace

BENCHMARK_MAIN();
