#include "app/SplashLoader.h"

#include <SDL_timer.h>

#include <set>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"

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
                           bool loadPictures)
    : engine_(engine),
      splashScene_(std::move(splashScene)),
      nextScene_(std::move(nextScene)),
      loadPictures_(loadPictures) {}

void SplashLoader::AfterFrame() {
    if (!engine_.hasScene() || engine_.scene().name() != splashScene_ || engine_.quitting()) return;
    if (!prepared_) {
        // After the splash's first frame, so it is on screen while this runs.
        prepared_ = true;
        if (!engine_.PrepareScene(nextScene_) || !loadPictures_) return;
        std::set<std::string> seen;
        if (const eng::Scene* next = engine_.preparedScene())
            for (const auto& root : next->roots()) collectPictures(*root, seen, pictures_);
        return;
    }
    if (loaded_ >= pictures_.size()) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t until = SDL_GetPerformanceCounter() + uint64_t(kFrameBudgetSeconds * double(freq));
    do {
        engine_.graphics().Sprite(pictures_[loaded_++]);  // kept in the sprite cache the floor draws from
    } while (loaded_ < pictures_.size() && SDL_GetPerformanceCounter() < until);
}

}  // namespace app
