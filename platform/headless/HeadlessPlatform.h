#pragma once
// The windowless platform: a software renderer drawing into memory, a clock of exactly one 1/60 s
// frame per loop, no input of its own (automation feeds it) and no pacing.
#include <memory>
#include <string>

#include "engine/Platform.h"
#include "platform/sdl/SdlRenderer.h"

struct SDL_Surface;

namespace plat {

class HeadlessPlatform : public eng::IPlatform {
  public:
    // Throws std::runtime_error when the drawing surface cannot be made.
    explicit HeadlessPlatform(int width = 540, int height = 960);
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;
    ~HeadlessPlatform() override;

    bool headless() const override { return true; }
    void PollEvents(eng::Input& input, eng::PlatformEvents& events) override;
    double FrameDeltaSeconds() override { return 1.0 / 60.0; }
    void PaceFrame(int) override {}
    eng::IRenderer& renderer() override { return *renderer_; }
    eng::IAudioDevice* audio() override { return audio_.get(); }
    void Vibrate() override;
    std::string DefaultDataDir() override;

    void setAudio(std::unique_ptr<eng::IAudioDevice> device) { audio_ = std::move(device); }
    // Application events the next PollEvents reports (automation: focus, pause, quit).
    void QueueEvents(const eng::PlatformEvents& events);
    SdlRenderer& sdlRenderer() { return *renderer_; }
    // What has been drawn (top-left origin, SDL_PIXELFORMAT_RGB888).
    SDL_Surface* surface() const { return surface_; }
    int vibrationCount() const { return vibrations_; }

  private:
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    eng::PlatformEvents queued_;
    int vibrations_ = 0;
    std::unique_ptr<eng::IAudioDevice> audio_;
};

}  // namespace plat
