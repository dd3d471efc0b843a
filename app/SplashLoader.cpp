#include "app/SplashLoader.h"

#include <SDL_timer.h>

#include <algorithm>
#include <set>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "floor/LaunchScene.h"

namespace app {

namespace {

// The sprites of what is switched on in a built tree, in tree order, each once.
void collectPictures(const eng::GameObject& obj, std::set<std::string>& seen, std::vector<std::string>& out) {
    if (!obj.activeSelf()) return;
    auto add = [&](const std::string& path) {
        if (!path.empty() && seen.insert(path).second) out.push_back(path);
    };
    for (const auto& c : obj.components()) {
        if (auto* image = dynamic_cast<const eng::Image*>(c.get())) add(image->sprite);
        if (auto* quad = dynamic_cast<const eng::QuadRenderer*>(c.get())) add(quad->sprite);
    }
    for (const auto& child : obj.children()) collectPictures(*child, seen, out);
}

}  // namespace

SplashLoader::SplashLoader(eng::Engine& engine, std::string splashScene, std::string nextScene,
                           bool loadPictures, bool mayIdle)
    : engine_(engine),
      splashScene_(std::move(splashScene)),
      nextScene_(std::move(nextScene)),
      loadPictures_(loadPictures),
      mayIdle_(mayIdle) {}

double SplashLoader::AfterFrame() {
    if (!engine_.hasScene() || engine_.scene().name() != splashScene_ || engine_.quitting()) return 0;
    if (!prepared_) {
        // After the splash's first frame, so it is on screen while this runs.
        prepared_ = true;
        if (!engine_.PrepareScene(nextScene_) || !loadPictures_) return 0;
        std::set<std::string> seen;
        if (const eng::Scene* next = engine_.preparedScene())
            for (const auto& root : next->roots()) collectPictures(*root, seen, pictures_);
        return 0;
    }
    if (loaded_ < pictures_.size()) {
        const uint64_t freq = SDL_GetPerformanceFrequency();
        const uint64_t until = SDL_GetPerformanceCounter() + uint64_t(kFrameBudgetSeconds * double(freq));
        do {
            engine_.graphics().Sprite(pictures_[loaded_++]);  // kept in the sprite cache the floor draws from
        } while (loaded_ < pictures_.size() && SDL_GetPerformanceCounter() < until);
        return 0;
    }
    // Everything is ready and the splash is a still picture: its frames would only count the time down
    // (sixty a second, each a little work for nothing). The window's events still end a wait at once.
    if (!mayIdle_ || !engine_.preparedScene()) return 0;
    const auto* splash = engine_.scene().FindComponent<lunchImage>();
    if (!splash) return 0;
    const double left = double(splash->lunchTime) + splash->splashSeconds() - engine_.time().time;
    if (left <= kFramesKeptSeconds) return 0;
    return std::min(left - kFramesKeptSeconds / 2, kLongestIdleSeconds);
}

}  // namespace app
