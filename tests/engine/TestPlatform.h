#pragma once
// A platform for engine tests: no window, no sound, exactly 1/60 s per frame, nothing drawn.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Platform.h"

namespace test {

// Hands out a texture for every picture and text, as a renderer that loads them would: id 0 means a load
// that failed, which the engine reports.
class NullRenderer : public eng::IRenderer {
  public:
    eng::Vec2 output{540, 960};
    eng::Vec2 outputSize() const override { return output; }
    eng::TextureId LoadTexture(const std::string&, int w, int h) override {
        return add({w > 0 ? float(w) : 64.0f, h > 0 ? float(h) : 64.0f});
    }
    eng::TextureId CreateTextTexture(const std::string& text, int size, const std::string&,
                                     eng::Vec2* s) override {
        const eng::Vec2 extent{float(text.size()) * float(size) * 0.5f, float(size)};
        if (s) *s = extent;
        return add(extent);
    }
    void DestroyTexture(eng::TextureId id) override { sizes_.erase(id); }
    eng::Vec2 TextureSize(eng::TextureId id) const override {
        auto it = sizes_.find(id);
        return it == sizes_.end() ? eng::Vec2{} : it->second;
    }
    void Clear(eng::Color) override {}
    void DrawTriangles(eng::TextureId, const eng::Vertex*, int, const int*, int) override {}
    void SetClip(std::optional<eng::Rect>) override {}
    bool SavePNG(const std::string&) override { return false; }
    void Present() override {}

  private:
    eng::TextureId add(eng::Vec2 size) {
        sizes_[++last_] = size;
        return last_;
    }
    eng::TextureId last_ = 0;
    std::map<eng::TextureId, eng::Vec2> sizes_;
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
    NullRenderer& nullRenderer() { return renderer_; }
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
    // Each fixture gets a data directory of its own (tests run in parallel processes). It is removed only
    // after the engine is gone, since the engine's last act (the game state's destruction) saves into it.
    struct OwnDataDir {
        std::string path;  // empty when the test chose its own
        ~OwnDataDir() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } ownDataDir;
    NullPlatform platform;
    eng::Engine engine;
    explicit EngineFixture(eng::EngineConfig config = {})
        : engine(platform, ownedDataDir(std::move(config))) {}
    eng::Scene& scene() { return engine.scene(); }
    // A fresh, empty directory when the config names none. Its name carries this process's id, so a
    // directory of that name left by an earlier process that had the same id is stale and is cleared
    // first (else a later test would start with another test's preferences). Directories handed out here
    // that are still there when the process ends are removed then.
    static eng::EngineConfig withDataDir(eng::EngineConfig c) {
        if (c.dataDir.empty()) {
            static int counter = 0;
            static struct Handed {
                std::vector<std::string> paths;
                ~Handed() {
                    std::error_code ec;
                    for (const std::string& p : paths) std::filesystem::remove_all(p, ec);
                }
            } handed;
            c.dataDir = (std::filesystem::temp_directory_path() /
                         ("ww-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
                            .string();
            std::error_code ec;
            std::filesystem::remove_all(c.dataDir, ec);
            handed.paths.push_back(c.dataDir);
        }
        return c;
    }
    eng::EngineConfig ownedDataDir(eng::EngineConfig c) {
        if (c.dataDir.empty()) ownDataDir.path = (c = withDataDir(std::move(c))).dataDir;
        return c;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
};

}  // namespace test
