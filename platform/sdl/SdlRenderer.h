#pragma once
// The engine's renderer over an SDL_Renderer, used by the window and by the windowless platform alike.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Platform.h"
#include "platform/sdl/SoftTriangles.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;
typedef struct _TTF_Font TTF_Font;

namespace plat {

struct TextLibrary;

class SpriteCache;
class KeptPixels;

class SdlRenderer : public eng::IRenderer,
                    public eng::ISeparateTriangles,
                    public eng::IGreyscaleTextures,
                    public eng::IRenderTargets,
                    public eng::IKeptScreen,
                    public eng::IOutlinedText,
                    public eng::IOpaqueRows {
  public:
    // Takes ownership of the renderer. Fonts and image loaders are set up here and released with it.
    // screen: the surface a software renderer made on a surface draws into (a window's renderer draws
    // into the window's surface, found by itself).
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* screen = nullptr);
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;
    ~SdlRenderer() override;

    SDL_Renderer* sdl() const { return renderer_; }

    // SVGs without a requested size are rasterised at their own size times this (at least 1), so they
    // stay sharp on dense screens. Defaults to the output height over 960, taken when the renderer is made.
    void setSvgScale(float scale);
    float svgScale() const { return svgScale_; }
    // Rasterised SVGs are kept in, and read back from, this cache from now on (nullptr: none).
    void UseSpriteCache(std::unique_ptr<SpriteCache> cache);
    SpriteCache* spriteCache() const { return spriteCache_.get(); }

    eng::Vec2 outputSize() const override;
    eng::TextureId LoadTexture(const std::string& file, int width = 0, int height = 0) override;
    eng::TextureId CreateTextTexture(const std::string& fontFile, int pixelSize, const std::string& utf8,
                                     eng::Vec2* sizeOut) override;
    void DestroyTexture(eng::TextureId id) override;
    eng::Vec2 TextureSize(eng::TextureId id) const override;
    void Clear(eng::Color c) override;
    void DrawTriangles(eng::TextureId tex, const eng::Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void SetClip(std::optional<eng::Rect> pixels) override;
    void DrawSeparateTriangles(eng::TextureId tex, const eng::Vertex* vertices, int vertexCount,
                               const int* corners, int cornerCount) override;
    bool SavePNG(const std::string& file) override;
    void Present() override;

    eng::TextureId CreateGreyCopy(eng::TextureId source) override;

    // On the GPU renderers; the software renderer draws outlines copy by copy as it always has (its
    // screenshots stay as they are).
    eng::TextureId CreateOutlinedText(const std::string& fontFile, int pixelSize, const std::string& utf8,
                                      const Look& look, eng::Vec2* sizeOut) override;

    // On the GPU renderers only (the software renderer draws the world whole, as it always has).
    std::optional<Rows> OpaqueRows(eng::TextureId tex) const override;

    eng::TextureId CreateTarget(eng::Vec2 size) override;
    bool SetTarget(eng::TextureId target) override;
    void CopyToOutput(eng::TextureId target, const eng::Rect* part = nullptr) override;
    uint64_t targetsLost() override;

    // The software renderer draws into memory that stays as it was between frames.
    bool screenKept() override;
    uint64_t screenLost() override;
    void FillOpaque(eng::Rect pixels, eng::Color c) override;
    // SDL's software rasteriser, as the check at start found it, gives such a triangle an empty box.
    bool sliversDrawNothing() override { return ownRasteriser(); }

    // What SDL tells of its renderers (SDL_RENDER_TARGETS_RESET: what targets held is gone;
    // SDL_RENDER_DEVICE_RESET: every texture is gone). Noted here from whichever thread SDL posts it on,
    // and acted on by the drawing thread at its next clear: textures are made again from their sources
    // under the same ids.
    void OnRenderEvent(uint32_t type);
    // A window was resized, shown, exposed or restored: what its screen holds may be gone.
    void OnWindowChanged() { screenLost_ += 1; }

    size_t textureCount() const { return textures_.size(); }

    // On SDL's software renderer, triangles drawn on the screen are rasterised here, straight into the
    // screen's memory, to the very pixels SDL would give (checked against SDL when the renderer is made;
    // where they would differ, and for anything this does not draw, SDL draws). On by default where the
    // check passed; off: SDL draws everything.
    void setOwnRasteriser(bool on) { ownRasteriserOn_ = on; }
    bool ownRasteriser() const { return ownRasteriserOn_ && ownRasteriserChecked_; }

  private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        eng::Vec2 size;             // as drawn by the engine (an SVG's own size)
        std::string file;           // empty for text and targets
        int width = 0, height = 0;  // the size asked for at load
        // Makes the pixels again after the device lost them; empty for targets, which are made blank.
        std::function<SDL_Surface*()> remake;
        // Every pixel is opaque (looked at on the GPU renderers only, for pictures of some size): drawn
        // with an opaque tint it needs no blending.
        bool opaque = false;
        // The longest run of rows whose every pixel is opaque (GPU renderers only; none for targets).
        int opaqueFirst = 0, opaqueEnd = 0;
    };

    SDL_Surface* loadSurface(const std::string& file, int width, int height, eng::Vec2* logicalSize,
                             KeptPixels* inPlace = nullptr) const;
    SDL_Surface* greySurface(const std::string& file, int width, int height) const;
    SDL_Surface* textSurface(const std::string& fontFile, int pixelSize, const std::string& utf8);
    SDL_Surface* outlinedTextSurface(const std::string& fontFile, int pixelSize, const std::string& utf8,
                                     const Look& look);
    SDL_Texture* makeTexture(SDL_Surface* surface);
    SDL_Texture* makeTarget(int width, int height);
    // A white texel the GPU renderers draw flat colours with; nullptr on the software renderer.
    SDL_Texture* flatColourTexture();
    eng::TextureId add(SDL_Surface* surface, eng::Vec2 logicalSize, std::string file, int width, int height,
                       std::function<SDL_Surface*()> remake);
    void handleResets();
    void warnSkippedGeometry();
    SDL_Texture* liveTexture(eng::TextureId tex, bool* opaque = nullptr) const;
    // Whether the surface's every pixel is opaque, for a GPU renderer to draw it without blending.
    bool opaqueSurface(SDL_Surface* surface) const;
    // The longest run of the surface's rows whose every pixel is opaque, [first, second); {0, 0} when
    // none is, or it cannot be told.
    std::pair<int, int> opaqueRowRun(SDL_Surface* surface) const;
    // Blending on for the texture's next draw, or off when what it draws is opaque anyway.
    static void setBlending(SDL_Texture* texture, bool blend);
    // Nearest-texel sampling for the texture's next draw where it is drawn texel for pixel (the same pixels
    // as filtering gives there, for less work on a renderer that samples in software), else filtering.
    void setSampling(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, int indexCount);
    TTF_Font* font(const std::string& file, int pixelSize);
    // SDL_ttf, started at the first text not found kept; nullptr without it (said once).
    const TextLibrary* text();

    SDL_Renderer* renderer_;
    float svgScale_ = 1.0f;
    std::unique_ptr<SpriteCache> spriteCache_;
    std::unordered_map<eng::TextureId, Texture> textures_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::vector<SDL_Vertex> scratch_;
    bool warnedGeometry_ = false;
    eng::TextureId nextId_ = 1;
    std::atomic<bool> targetsReset_{false}, deviceReset_{false};
    uint64_t targetsLost_ = 0;
    std::atomic<uint64_t> screenLost_{0};
    struct ClipBox {
        int x, y, w, h;
    };
    std::optional<ClipBox> clip_;  // as last set, in output pixels
    std::vector<SDL_Vertex> pending_, pieces_;
    bool software_ = false;
    bool textStarted_ = false, textFailed_ = false;
    SDL_Texture* flatColour_ = nullptr;
    bool flatColourFailed_ = false;

    // The own rasteriser (see setOwnRasteriser). within: whether every corner is known to lie within the
    // range it draws (positions, and a textured call's uv), known not to, or to be looked at.
    enum class Within { Yes, No, Unknown };
    bool drawInMemory(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount, Within within);
    // Whether the own rasteriser draws on the screen now (for a textured call, or a fill too).
    bool ownScreen(bool textured);
    // The texture's pixels for the own rasteriser, locked (unlock after drawing); false when it cannot.
    bool lockOwnTexture(SDL_Texture* texture, soft::Pixels& src);
    // The clip as the own rasteriser takes it (after ownScreen).
    soft::Box ownClip() const;
    std::vector<eng::Vertex> separate_;
    std::vector<int> sequence_;
    // soft::DescribeFormat, remembered per format.
    bool describeTextureFormat(uint32_t format, soft::Pixels& out);
    struct KnownFormat {
        uint32_t format = 0;
        bool usable = false;
        soft::Pixels pixels;
    };
    std::vector<KnownFormat> knownFormats_;
    SDL_Surface* screenSurface() const;
    bool checkOwnRasteriser();
    SDL_Surface* screen_ = nullptr;
    bool ownRasteriserOn_ = true, ownRasteriserChecked_ = false;
    eng::TextureId target_ = 0;
    struct ScreenState {
        bool known = false, usable = false, canFill = false;
        soft::Pixels pixels;
    } screenState_;
};

// The glyphs' image (white, the coverage in alpha) as its outline's eight copies and then the glyphs, tinted
// as look says, drawn one over the other onto a transparent ground give it: one image that, drawn untinted,
// blends onto a ground as the nine draws would (to a level). Its top-left lies look.margins() left of and
// above the glyphs'. nullptr when the glyphs are not white, or on failure; the glyphs stay the caller's.
SDL_Surface* ComposeOutlinedText(SDL_Surface* glyphs, const eng::IOutlinedText::Look& look);

}  // namespace plat
