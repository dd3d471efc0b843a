#pragma once
// What the engine needs from the machine it runs on. platform/sdl and platform/headless implement it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Math.h"

namespace eng {

class Input;

using TextureId = uint32_t;  // 0 = none

// One corner of a triangle: position in output pixels (origin top-left, y down), colour, texture uv.
struct Vertex {
    Vec2 pos;
    Color color;
    Vec2 uv;
};

class IRenderer {
  public:
    virtual ~IRenderer() = default;
    virtual Vec2 outputSize() const = 0;
    // An image file (SVG or PNG) rasterised once; width/height of 0 keep the file's own size.
    virtual TextureId LoadTexture(const std::string& file, int width = 0, int height = 0) = 0;
    // A line of text rendered with a font file at a pixel size; sizeOut receives its pixel size.
    virtual TextureId CreateTextTexture(const std::string& fontFile, int pixelSize, const std::string& utf8,
                                        Vec2* sizeOut) = 0;
    virtual void DestroyTexture(TextureId id) = 0;
    virtual Vec2 TextureSize(TextureId id) const = 0;
    virtual void Clear(Color c) = 0;
    // Triangles in output pixels; texture 0 draws flat colours.
    virtual void DrawTriangles(TextureId tex, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount) = 0;
    virtual void SetClip(std::optional<Rect> pixels) = 0;
    // Writes what has been drawn this frame (before it is shown) as a PNG.
    virtual bool SavePNG(const std::string& file) = 0;
    virtual void Present() = 0;
};

// A sound device. A missing device (nullptr from IPlatform::audio) means the game plays muted.
class IAudioDevice {
  public:
    virtual ~IAudioDevice() = default;
    virtual int LoadClip(const std::string& file) = 0;  // <0 on failure
    // A long clip (music) that is read and decoded while it sounds rather than held in memory whole: the
    // file is opened when it first plays. Only one streamed clip sounds at a time; starting another ends
    // the first. A device that cannot stream loads it whole.
    virtual int LoadStream(const std::string& file) { return LoadClip(file); }
    virtual double ClipLengthSeconds(int clip) const = 0;
    // Starts a clip on a new voice and returns it (<0 on failure).
    virtual int Play(int clip, float volume, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    // Holds every sound (music too) where it is, or lets them go on; a held voice still counts as playing.
    virtual void PauseAll(bool /*paused*/) {}
};

struct PlatformEvents {
    bool quitRequested = false;
    std::optional<bool> focusChanged;  // gained (true) or lost (false)
    std::optional<bool> pauseChanged;  // went to the background (hidden, minimised) (true) or came back
    bool redrawNeeded = false;         // the window's picture was lost or changed size (uncovered, resized)
};

class IPlatform {
  public:
    virtual ~IPlatform() = default;
    virtual bool headless() const = 0;
    // Feeds this frame's input and reports application events.
    virtual void PollEvents(Input& input, PlatformEvents& events) = 0;
    // Seconds since the previous frame: measured in a window, exactly one 1/60 s frame headless.
    virtual double FrameDeltaSeconds() = 0;
    // Sleeps what is left of the frame at the target rate (a window only).
    virtual void PaceFrame(int targetFrameRate) = 0;
    virtual IRenderer& renderer() = 0;
    virtual IAudioDevice* audio() = 0;
    virtual void Vibrate() = 0;
    // The per-user writable folder for saves and preferences.
    virtual std::string DefaultDataDir() = 0;
    // Called the moment the application is about to leave the screen (hidden, minimised, sent to the
    // background), from the platform's event filter: a phone may stop or end the process before the
    // frame loop sees the event, so the save happens inside this call. The return is reported through
    // PlatformEvents::pauseChanged as usual.
    virtual void SetEnterBackgroundHandler(std::function<void()> /*handler*/) {}
    // Sleeps until an event arrives or the time is up (a window in the background); windowless: nothing.
    virtual void WaitForEvents(double /*maxSeconds*/) {}
};

}  // namespace eng
