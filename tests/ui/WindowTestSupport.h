/*
 * Lets a test drive the engine one frame at a time with input of its choice. A callback given to
 * frame() waits in next until the afterInput listener takes it during engine.Frame() and runs it
 * once. The mouse helpers are such callbacks, and until() repeats plain frames for a condition.
 * LogCapture works apart from this, by replacing spdlog's default logger for as long as it lives.
 */
#pragma once
// A main-scene stand-in for interface tests: the resource loader, the interface canvas with the window
// manager on it, pointer helpers driving the real input path, and a log capture.
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ResourceManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/TestPlatform.h"
#include "ui/UIManager.h"

namespace uitest {

// Error lines logged while it lives.
class LogCapture {
  public:
    // Each sink keeps the last 256 lines, so the counts leave out anything older.
    LogCapture()
        : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)),
          levelled_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
        // Held here so that the destructor can put it back; nested captures must therefore end in
        // reverse order.
        previous_ = spdlog::default_logger();
        auto logger = std::make_shared<spdlog::logger>("capture", spdlog::sinks_init_list{sink_, levelled_});
        sink_->set_pattern("%v");
        levelled_->set_pattern("%l %v");
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    std::vector<std::string> lines() const { return sink_->last_formatted(); }
    int count(const std::string& text) const {
        auto l = lines();
        return int(std::count_if(l.begin(), l.end(),
                                 [&](const std::string& s) { return s.find(text) != std::string::npos; }));
    }
    // Lines of one level ("info", "warning", "error") holding the text.
    int countAt(const std::string& level, const std::string& text) const {
        auto l = levelled_->last_formatted();
        return int(std::count_if(l.begin(), l.end(), [&](const std::string& s) {
            return s.rfind(level + " ", 0) == 0 && s.find(text) != std::string::npos;
        }));
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> levelled_;  // the same lines with their level
    std::shared_ptr<spdlog::logger> previous_;
};

// A function, because the config is needed in Scene's initializer list, before the constructor
// body runs.
inline eng::EngineConfig withAssets(bool assets) {
    eng::EngineConfig c;
    if (assets) c.assetRoots = {std::string(WW_SOURCE_DIR) + "/assets"};
    return c;
}

// The base fixture is built first, so the constructor can already use engine and scene(). The
// pointers are set there once and do not own what they point to.
struct Scene : test::EngineFixture {
    ResourceManager* loader = nullptr;
    UIManager* manager = nullptr;
    eng::GameObject* canvas = nullptr;
    std::function<void(eng::Input&)> next;

    explicit Scene(bool assets = true) : test::EngineFixture(withAssets(assets)) {
        // The listener holds this, so a Scene must stay where it was built.
        engine.afterInput.add([this](eng::Input& in) {
            if (!next) return;
            // Taken out and cleared before the call, so a callback that sets next again queues
            // input for the following frame instead of losing it.
            auto f = std::move(next);
            next = nullptr;
            f(in);
        });
        loader = scene().CreateObject("ResourceManager")->AddComponent<ResourceManager>();
        canvas = scene().CreateObject("UICanvas");
        canvas->AddComponent<eng::Canvas>();
        eng::RectTransform::Of(*canvas);
        manager = canvas->AddComponent<UIManager>();
    }

    double now() { return engine.time().time; }
    void frame(std::function<void(eng::Input&)> f = nullptr) {
        // Assigned even when f is empty: a plain frame() drops input left in next.
        next = std::move(f);
        engine.Frame();
    }
    // Frames until the predicate holds (at most n); true when it did.
    bool until(const std::function<bool()>& done, int n = 120) {
        // The condition is tested before each frame, so none runs if it already holds. With n = 2
        // a failure tests it three times, so it should have no side effects.
        for (int i = 0; i < n && !done(); ++i) frame();
        return done();
    }
    eng::Vec2 at(eng::Vec2 ref) { return engine.ui().CanvasToScreen(ref); }
    void mouseDown(eng::Vec2 ref) {
        frame([p = at(ref)](eng::Input& in) {
            // The move comes first, so that the press lands on the new point.
            in.FeedMouseMove(p);
            in.FeedMouseButton(0, true);
        });
    }
    void mouseMove(eng::Vec2 ref) {
        frame([p = at(ref)](eng::Input& in) { in.FeedMouseMove(p); });
    }
    void mouseUp(eng::Vec2 ref) {
        frame([p = at(ref)](eng::Input& in) {
            in.FeedMouseMove(p);
            in.FeedMouseButton(0, false);
        });
    }
};

}  // namespace uitest
