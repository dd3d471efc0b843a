#include "platform/headless/HeadlessPlatform.h"

#include <SDL.h>

#include <stdexcept>

#include "engine/Log.h"
#include "platform/sdl/SdlPlatform.h"

namespace plat {

HeadlessPlatform::HeadlessPlatform(int width, int height) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // A software renderer on a surface needs no video subsystem, so this runs without a display. The
    // format is the one a window's surface has, so windowed software screenshots match these.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface_)
        throw std::runtime_error(std::string("cannot make the drawing surface: ") + SDL_GetError());
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface_);
    if (!r) {
        std::string why = SDL_GetError();
        SDL_FreeSurface(surface_);
        throw std::runtime_error("cannot make the software renderer: " + why);
    }
    renderer_ = std::make_unique<SdlRenderer>(r, surface_);
}

HeadlessPlatform::~HeadlessPlatform() {
    audio_.reset();
    renderer_.reset();
    SDL_FreeSurface(surface_);
}

void HeadlessPlatform::PollEvents(eng::Input&, eng::PlatformEvents& events) {
    events = queued_;
    queued_ = {};
}

void HeadlessPlatform::QueueEvents(const eng::PlatformEvents& events) {
    if (events.quitRequested) queued_.quitRequested = true;
    if (events.focusChanged) queued_.focusChanged = events.focusChanged;
    if (events.pauseChanged) queued_.pauseChanged = events.pauseChanged;
}

void HeadlessPlatform::Vibrate() {
    ++vibrations_;
    eng::log::info("vibrate");
}

std::string HeadlessPlatform::DefaultDataDir() {
    return PrefDataDir();
}

}  // namespace plat
