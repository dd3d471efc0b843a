#pragma once
// The windowed platform: an SDL window and renderer, input, haptics and a measured frame clock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/Platform.h"
#include "platform/sdl/SdlRenderer.h"

struct SDL_Window;
typedef struct _SDL_Haptic SDL_Haptic;
union SDL_Event;

namespace plat {

// The per-user folder for saves ("…/Wrenchworks/wrenchworks/"); both platforms use it. On Linux it is under
// XdgDataHome(XDG_DATA_HOME, HOME) and the engine creates it; elsewhere SDL's preference path.
std::string PrefDataDir();
// The XDG data home: XDG_DATA_HOME when it is an absolute path, else HOME + "/.local/share" when HOME is
// absolute, else empty.
std::string XdgDataHome(const char* xdgDataHome, const char* home);

struct SdlPlatformOptions {
    // Window size in points; 0 x 0 fits a 9:16 window into the screen's usable area (FitWindowSize).
    int width = 0;
    int height = 0;
    // The software renderer draws exactly what the windowless platform draws (screenshots).
    bool softwareRenderer = false;
    std::string title = "Wrenchworks";
};

// The smallest window the interface stays usable in.
inline constexpr int kMinWindowWidth = 270;
inline constexpr int kMinWindowHeight = 480;

// The first window's size: 9:16, as tall as fits in `usable` (the screen less task bars) with room for the
// window's frame, never below the minimum nor above 720 x 1280; without a screen, 540 x 960.
struct WindowSize {
    int width = 540;
    int height = 960;
};
WindowSize FitWindowSize(int usableWidth, int usableHeight);

class SdlPlatform : public eng::IPlatform {
  public:
    // Throws std::runtime_error when no window or renderer can be made.
    explicit SdlPlatform(SdlPlatformOptions options = {});
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    ~SdlPlatform() override;

    bool headless() const override { return false; }
    void PollEvents(eng::Input& input, eng::PlatformEvents& events) override;
    double FrameDeltaSeconds() override;
    void PaceFrame(int targetFrameRate) override;
    eng::IRenderer& renderer() override { return *renderer_; }
    eng::IAudioDevice* audio() override { return audio_.get(); }
    void Vibrate() override;
    std::string DefaultDataDir() override;
    void SetEnterBackgroundHandler(std::function<void()> handler) override;
    void WaitForEvents(double maxSeconds) override;

    void setAudio(std::unique_ptr<eng::IAudioDevice> device) { audio_ = std::move(device); }
    // The window's icon from a packaged SVG (drawn at 128 px, through the renderer's picture cache when it
    // has one); false, logged, when it cannot be read.
    bool SetWindowIcon(const std::string& svgFile);
    SdlRenderer& sdlRenderer() { return *renderer_; }
    SDL_Window* window() const { return window_; }
    // Fullscreen on the desktop's resolution and back (F11, Alt+Enter).
    void ToggleFullscreen();
    bool fullscreen() const;

  private:
    void handle(const SDL_Event& e, eng::Input& input, eng::PlatformEvents& events);
    // Whether e moves or lets go of a pointer that was pressed earlier in this frame's events.
    bool followsPressThisFrame(const SDL_Event& e) const;
    eng::Vec2 toOutput(int x, int y) const;  // window points (top-left) to output pixels (bottom-left)
    int fingerSlot(int64_t sdlFinger, bool allocate);
    void setPaused(bool paused, eng::PlatformEvents& events);
    // SDL calls it as each event is queued, from the thread that queues it.
    static int eventWatch(void* self, SDL_Event* e);

    SDL_Window* window_ = nullptr;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // the window before it went fullscreen
    std::unique_ptr<SdlRenderer> renderer_;
    SDL_Haptic* haptic_ = nullptr;
    bool mobile_ = false;
    bool paused_ = false;
    std::function<void()> enterBackground_;
    std::map<int64_t, int> fingers_;  // SDL's finger ids to small touch ids
    // A frame sees a pointer's press where it happened: what the same pointer does after its press waits
    // for the next frame (held here), or a quick swipe from the floor onto a button, pressed and let go
    // within one frame, would read as a tap on that button.
    std::unique_ptr<SDL_Event> heldEvent_;
    bool mousePressedThisFrame_ = false, mouseReleasedThisFrame_ = false;
    std::set<int64_t> fingersPressedThisFrame_;
    uint64_t lastCounter_ = 0;
    uint64_t paceMark_ = 0;
    std::unique_ptr<eng::IAudioDevice> audio_;  // last, so it goes first
};

}  // namespace plat
