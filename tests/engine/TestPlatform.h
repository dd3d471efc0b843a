#pragma once
// A platform for engine tests: no window, no sound, exactly 1/60 s per frame, nothing drawn.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/Platform.h"

namespace test {

class NullRenderer : public eng::IRenderer {
  public:
    eng::Vec2 outputSize() const override { return {540, 960}; }
    eng::TextureId LoadTexture(const std::string&, int, int) override { return 0; }
    eng::TextureId CreateTextTexture(const std::string&, int, const std::string&, eng::Vec2* s) override {
        if (s) *s = {};
        return 0;
    }
    void DestroyTexture(eng::TextureId) override {}
    eng::Vec2 TextureSize(eng::TextureId) const override { return {}; }
    void Clear(eng::Color) override {}
    void DrawTriangles(eng::TextureId, const eng::Vertex*, int, const int*, int) override {}
    void SetClip(std::optional<eng::Rect>) override {}
    bool SavePNG(const std::string&) override { return false; }
    void Present() override {}
};

class NullPlatform : public eng::IPlatform {
  public:
    bool headless() const override { return isHeadless; }
    void PollEvents(eng::Input&, eng::PlatformEvents& ev) override {
        ev = next;
        next = {};
    }
    double FrameDeltaSeconds() override { return delta; }
    void PaceFrame(int) override {}
    eng::IRenderer& renderer() override { return renderer_; }
    eng::IAudioDevice* audio() override { return nullptr; }
    void Vibrate() override { ++vibrations; }
    std::string DefaultDataDir() override { return dataDir; }
    void WaitForEvents(double) override { ++waits; }

    double delta = 1.0 / 60.0;
    bool isHeadless = true;
    eng::PlatformEvents next;
    int vibrations = 0;
    int waits = 0;
    std::string dataDir = "/tmp/ww-engine-test";

  private:
    NullRenderer renderer_;
};

// An engine on the null platform, for one test.
struct EngineFixture {
    NullPlatform platform;
    eng::Engine engine;
    // Each fixture gets a data directory of its own (tests run in parallel processes), removed after.
    explicit EngineFixture(eng::EngineConfig config = {})
        : engine(platform, withDataDir(std::move(config))) {}
    ~EngineFixture() {
        std::filesystem::path dir = engine.config().dataDir;
        if (dir.filename().string().rfind("ww-test-", 0) == 0) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    eng::Scene& scene() { return engine.scene(); }
    static eng::EngineConfig withDataDir(eng::EngineConfig c) {
        if (c.dataDir.empty()) {
            static int counter = 0;
            c.dataDir = (std::filesystem::temp_directory_path() /
                         ("ww-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
                            .string();
        }
        return c;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
};

}  // namespace test
