#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>
#include <SDL_image.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/AssetFile.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "platform/sdl/SvgRaster.h"

namespace plat {

std::string XdgDataHome(const char* xdgDataHome, const char* home) {
    // The XDG rules: a value that is empty or not absolute is ignored.
    if (xdgDataHome && xdgDataHome[0] == '/') return xdgDataHome;
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return {};
}

std::string PrefDataDir() {
#if defined(__linux__) && !defined(__ANDROID__)
    // SDL takes an empty XDG_DATA_HOME as the file system's root; the folder is made by the engine, 0700.
    std::string base = XdgDataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (base.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
            base = std::string(pw->pw_dir) + "/.local/share";
    }
    if (!base.empty()) return base + "/Wrenchworks/wrenchworks/";
#endif
    char* path = SDL_GetPrefPath("Wrenchworks", "wrenchworks");
    if (!path) {
        eng::log::warnf("no per-user data folder ({}); saving beside the program", SDL_GetError());
        return "wrenchworks-data";
    }
    std::string dir = path;
    SDL_free(path);
    return dir;
}

namespace {

int engineButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

std::string keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

}  // namespace

WindowSize FitWindowSize(int usableWidth, int usableHeight) {
    if (usableWidth <= 0 || usableHeight <= 0) return {};
    // Room for the title bar and frame the window manager adds around the window.
    constexpr int kFrameAllowance = 48;
    int h = std::min(usableHeight - kFrameAllowance, 1280);
    int w = h * 9 / 16;
    if (w > usableWidth - 16) {
        w = std::min(usableWidth - 16, 720);
        h = w * 16 / 9;
    }
    if (h < kMinWindowHeight || w < kMinWindowWidth) return {kMinWindowWidth, kMinWindowHeight};
    return {w, h};
}

SdlPlatform::SdlPlatform(SdlPlatformOptions options) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start video: ") + SDL_GetError());
    // SDL's "offscreen" driver opens a window no one can see or touch: a game that looks as if it hung.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "offscreen") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("SDL's \"offscreen\" video driver shows no window");
    }
    if (options.width <= 0 || options.height <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
        WindowSize fit = FitWindowSize(usable.w, usable.h);
        options.width = fit.width;
        options.height = fit.height;
    }
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open the window: " + why);
    }
    SDL_SetWindowMinimumSize(window_, std::min(kMinWindowWidth, options.width),
                             std::min(kMinWindowHeight, options.height));
    SDL_Renderer* r = nullptr;
    if (!options.softwareRenderer) {
        r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!r) eng::log::warnf("no accelerated renderer ({}); drawing in software", SDL_GetError());
    }
    if (!r) r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot create a renderer: " + why);
    }
    renderer_ = std::make_unique<SdlRenderer>(r);

    const char* system = SDL_GetPlatform();
    mobile_ = std::strcmp(system, "Android") == 0 || std::strcmp(system, "iOS") == 0;
    // Vibration is the phone's. On a desktop the haptic subsystem brings up the joystick drivers, whose
    // device probing and shutdown cost time at start and at exit (the window lingered after closing) for
    // nothing: the desktop logs its vibrations instead.
    if (mobile_ && SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
        haptic_ = SDL_HapticOpen(0);
        if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
    }
    // Leaving the screen is acted on as SDL queues the event, not when the loop gets to it: on Android the
    // loop stops in the background, and the process may be ended there.
    SDL_AddEventWatch(&SdlPlatform::eventWatch, this);
}

SdlPlatform::~SdlPlatform() {
    SDL_DelEventWatch(&SdlPlatform::eventWatch, this);
    audio_.reset();
    if (haptic_) SDL_HapticClose(haptic_);
    renderer_.reset();
    SDL_DestroyWindow(window_);
    if (SDL_WasInit(SDL_INIT_HAPTIC)) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

eng::Vec2 SdlPlatform::toOutput(int x, int y) const {
    // Events come in window points; on a dense screen the output has more pixels than points.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    eng::Vec2 out = renderer_->outputSize();
    float sx = out.x / float(std::max(ww, 1)), sy = out.y / float(std::max(wh, 1));
    return {float(x) * sx, out.y - float(y) * sy};
}

int SdlPlatform::fingerSlot(int64_t sdlFinger, bool allocate) {
    if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    int id = 0;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [k, v] : fingers_) taken = taken || v == id;
        if (!taken) break;
    }
    fingers_[sdlFinger] = id;
    return id;
}

void SdlPlatform::setPaused(bool paused, eng::PlatformEvents& events) {
    if (paused == paused_) return;
    paused_ = paused;
    events.pauseChanged = paused;
}

void SdlPlatform::PollEvents(eng::Input& input, eng::PlatformEvents& events) {
    input.setMobilePlatform(mobile_);
    mousePressedThisFrame_ = mouseReleasedThisFrame_ = false;
    fingersPressedThisFrame_.clear();
    if (heldEvent_) {
        const SDL_Event held = *heldEvent_;
        heldEvent_.reset();
        handle(held, input, events);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (followsPressThisFrame(e)) {
            // The rest stays queued behind it for the next frame, in order.
            heldEvent_ = std::make_unique<SDL_Event>(e);
            break;
        }
        handle(e, input, events);
    }
}

bool SdlPlatform::followsPressThisFrame(const SDL_Event& e) const {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            return mousePressedThisFrame_ && e.motion.which != SDL_TOUCH_MOUSEID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Also a second click right behind the first: each press and release gets a frame of its own.
            return (mousePressedThisFrame_ || mouseReleasedThisFrame_) && e.button.which != SDL_TOUCH_MOUSEID;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return fingersPressedThisFrame_.count(e.tfinger.fingerId) > 0;
        default:
            return false;
    }
}

void SdlPlatform::handle(const SDL_Event& e, eng::Input& input, eng::PlatformEvents& events) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            events.quitRequested = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            setPaused(true, events);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setPaused(false, events);
            events.redrawNeeded = true;
            break;
        // The renderer lost what it had drawn (a phone's surface recreated, a device reset).
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            events.redrawNeeded = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    events.focusChanged = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    events.focusChanged = false;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    setPaused(true, events);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    setPaused(false, events);
                    events.redrawNeeded = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    events.redrawNeeded = true;
                    break;
                default:
                    break;
            }
            break;
        // Touches also arrive as mouse events marked SDL_TOUCH_MOUSEID; the touch events are the real ones.
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) input.FeedMouseMove(toOutput(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID) {
                input.FeedMouseMove(toOutput(e.button.x, e.button.y));
                input.FeedMouseButton(engineButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
                (e.type == SDL_MOUSEBUTTONDOWN ? mousePressedThisFrame_ : mouseReleasedThisFrame_) = true;
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                float dy = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                input.FeedWheel(dy);  // one notch is 1
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            eng::Vec2 out = renderer_->outputSize();
            eng::Vec2 pos{e.tfinger.x * out.x, (1.0f - e.tfinger.y) * out.y};
            int id = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) id = fingerSlot(e.tfinger.fingerId, true);  // a touch that began before we looked
            eng::TouchPhase phase = e.type == SDL_FINGERDOWN ? eng::TouchPhase::Began
                                    : e.type == SDL_FINGERUP ? eng::TouchPhase::Ended
                                                             : eng::TouchPhase::Moved;
            input.FeedTouch(id, pos, phase);
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) fingersPressedThisFrame_.insert(e.tfinger.fingerId);
            break;
        }
        case SDL_TEXTINPUT:
            input.FeedText(e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.type == SDL_KEYDOWN && e.key.repeat) break;
            const SDL_Keycode sym = e.key.keysym.sym;
            const bool altEnter =
                (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
            if (sym == SDLK_F11 || altEnter) {
                // The window's own key: the game never sees it.
                if (e.type == SDL_KEYDOWN) ToggleFullscreen();
                break;
            }
            // Android's Back button is the game's Escape: it closes the top window the same way.
            std::string name = sym == SDLK_AC_BACK ? std::string("escape") : keyName(sym);
            if (!name.empty()) input.FeedKey(name, e.type == SDL_KEYDOWN);
            break;
        }
        default:
            break;
    }
}

double SdlPlatform::FrameDeltaSeconds() {
    uint64_t now = SDL_GetPerformanceCounter();
    if (lastCounter_ == 0) {
        lastCounter_ = now;
        return 1.0 / 60.0;  // the first frame: loading time is not game time
    }
    double dt = double(now - lastCounter_) / double(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    return dt;
}

void SdlPlatform::PaceFrame(int targetFrameRate) {
    if (targetFrameRate <= 0) return;
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / uint64_t(targetFrameRate);
    uint64_t now = SDL_GetPerformanceCounter();
    if (paceMark_ == 0) paceMark_ = now;
    uint64_t deadline = paceMark_ + period;
    if (now < deadline) {
        std::this_thread::sleep_for(std::chrono::duration<double>(double(deadline - now) / double(freq)));
        paceMark_ = deadline;
    } else {
        paceMark_ = now;  // behind: start afresh instead of rushing to catch up
    }
}

void SdlPlatform::ToggleFullscreen() {
    if (!fullscreen()) {
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            eng::log::warnf("fullscreen: {}", SDL_GetError());
        return;
    }
    if (SDL_SetWindowFullscreen(window_, 0) != 0) eng::log::warnf("fullscreen: {}", SDL_GetError());
    // Back to the window's own size, said outright: without a window manager to carry out the change (and
    // on some drivers) SDL keeps the screen's size for the window it no longer fills.
    if (windowedWidth_ > 0 && windowedHeight_ > 0)
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
}

bool SdlPlatform::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool SdlPlatform::SetWindowIcon(const std::string& svgFile) {
    auto svg = eng::ReadAsset(svgFile);
    SDL_Surface* icon = nullptr;
    if (svg) icon = RasteriseSvg(*svg, 128, 128, 1.0f, nullptr, renderer_->spriteCache());
    if (!icon) {
        eng::log::warnf("no window icon from {}: {}", svgFile, svg ? IMG_GetError() : "cannot read it");
        return false;
    }
    SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
    return true;
}

int SdlPlatform::eventWatch(void* self, SDL_Event* e) {
    auto* platform = static_cast<SdlPlatform*>(self);
    const bool leaving = e->type == SDL_APP_WILLENTERBACKGROUND || e->type == SDL_APP_DIDENTERBACKGROUND ||
                         (e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_MINIMIZED ||
                                                         e->window.event == SDL_WINDOWEVENT_HIDDEN));
    if (leaving && platform->enterBackground_) platform->enterBackground_();
    return 1;
}

void SdlPlatform::SetEnterBackgroundHandler(std::function<void()> handler) {
    enterBackground_ = std::move(handler);
}

void SdlPlatform::WaitForEvents(double maxSeconds) {
    SDL_WaitEventTimeout(nullptr, int(std::clamp(maxSeconds, 0.0, 10.0) * 1000.0));
}

void SdlPlatform::Vibrate() {
    if (haptic_ && SDL_HapticRumblePlay(haptic_, 0.6f, 80) == 0) return;
    eng::log::info("vibrate");
}

std::string SdlPlatform::DefaultDataDir() {
    return PrefDataDir();
}

}  // namespace plat
