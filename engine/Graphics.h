#pragma once
// Drawing: the world through the active camera, then the interface, then overlays.
//
// Everything 2D is given in screen pixels with the origin at the bottom-left corner and y up (the
// same space as Input); Graphics converts to the renderer's top-left space. Calls draw in order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Platform.h"

namespace eng {

class Component;
class GameObject;
class Resources;
class Scene;
class WorldBatch;
class WorldRenderer;

// A renderer that can also make desaturated copies of its textures implements this as well.
class IGreyscaleTextures {
  public:
    virtual ~IGreyscaleTextures() = default;
    // A new texture holding the source's image in grey; 0 when it cannot be made.
    virtual TextureId CreateGreyCopy(TextureId source) = 0;
};

// A renderer that can draw into textures implements this as well.
class IRenderTargets {
  public:
    virtual ~IRenderTargets() = default;
    // A texture the size of the output that can be drawn into; 0 when it cannot be made (or would not pay).
    virtual TextureId CreateTarget(Vec2 size) = 0;
    // Drawing goes into the target from now on (0: the output again); false when it cannot.
    virtual bool SetTarget(TextureId target) = 0;
    // Puts the target's pixels onto the output as they are (no blending, no scaling), from its top-left;
    // only those within part (output pixels) when given.
    virtual void CopyToOutput(TextureId target, const Rect* part = nullptr) = 0;
    // Grows each time the renderer loses what its targets held (a lost device, a reset of its targets).
    virtual uint64_t targetsLost() = 0;
};

// A renderer that can make a text's image with its outline composed in implements this as well, so that an
// outlined label is one draw instead of nine (on a renderer that rasterises in software, those eight
// copies cost as many pixels as the label's whole box many times over).
class IOutlinedText {
  public:
    virtual ~IOutlinedText() = default;
    struct Look {
        Color fill, outline;  // the tints of the glyphs and of the outline's copies
        // Each copy's offset from the glyphs in whole pixels, x right and y up.
        std::array<std::array<int, 2>, 8> offsets{};
        // How far the copies reach past the glyphs' image: left, bottom, right, top.
        std::array<int, 4> margins() const;
    };
    // The image the eight copies in the outline's tint and then the glyphs in the fill's tint give,
    // drawn over one another on a transparent ground, as one image to draw untinted (its size, the
    // glyphs' image's grown by the margins, in sizeOut). 0 when it cannot be made here.
    virtual TextureId CreateOutlinedText(const std::string& fontFile, int pixelSize, const std::string& utf8,
                                         const Look& look, Vec2* sizeOut) = 0;
};

// A renderer that can draw triangles whose corners are picked out of a list implements this as well.
class ISeparateTriangles {
  public:
    virtual ~ISeparateTriangles() = default;
    // Triangle k has the corners vertices[corners[3k]], [3k + 1] and [3k + 2], and is drawn on its own, as
    // DrawTriangles draws the same corners given one after another (three vertices a triangle, indexed
    // 0, 1, 2, ...): no two triangles share a corner. Vertices that no corner picks play no part.
    virtual void DrawSeparateTriangles(TextureId tex, const Vertex* vertices, int vertexCount,
                                       const int* corners, int cornerCount) = 0;
};

// A renderer whose screen keeps its pixels from one frame to the next (drawing in memory) implements this.
class IKeptScreen {
  public:
    virtual ~IKeptScreen() = default;
    // The screen holds, and goes on holding, what was last drawn on it.
    virtual bool screenKept() = 0;
    // Grows each time the screen's pixels were lost or may have been (a resize, the window shown again).
    virtual uint64_t screenLost() = 0;
    // Fills part of the screen with an opaque colour, to the same pixels a clear gives.
    virtual void FillOpaque(Rect pixels, Color c) = 0;
    // Whether a triangle whose corners, cut toward zero to whole pixels, all lie in one column or all in one
    // row draws nothing on this screen (corners within kSliverRange pixels of the origin). Such slivers are
    // then left out of the tiles' sums and of what is drawn again.
    virtual bool sliversDrawNothing() { return false; }
    static constexpr float kSliverRange = 4096.0f;
};

// A renderer on which the world's pixels under the opaque interface are worth leaving out (one that shades
// every pixel) implements this as well, to say which rows of its textures are wholly opaque.
class IOpaqueRows {
  public:
    virtual ~IOpaqueRows() = default;
    struct Rows {
        int first = 0, end = 0;  // the longest run of texture rows, from the top, whose every pixel is opaque
        int height = 0;          // the texture's rows
    };
    // Texture 0 (a flat colour) is opaque throughout. Nothing when none is known.
    virtual std::optional<Rows> OpaqueRows(TextureId tex) const = 0;
};

// Which rows of the screen (width × height pixels, rows from the top) the draw calls given to it hide for
// certain: a row is hidden where upright quads of opaque texture rows, drawn with an opaque tint, cover it
// from its left edge to its right without a gap. Only pixels whose every sample is known opaque count.
class HiddenRows {
  public:
    HiddenRows(const IOpaqueRows& opaque, int width, int height) : opaque_(opaque), w_(width), h_(height) {}
    // A call as the renderer gets it (positions in its pixels, uv from the texture's top-left), drawn within
    // clip (its pixels) when given.
    void Add(TextureId tex, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
             const std::optional<Rect>& clip);
    // From the first row not hidden to past the last: [first, second); empty when every row is hidden.
    std::pair<int, int> Open() const;

  private:
    bool hidden(int row) const;
    struct Strip {
        int y0, y1;    // rows
        float x0, x1;  // from edge to edge
    };
    const IOpaqueRows& opaque_;
    int w_, h_;
    std::vector<Strip> strips_;
};

class Graphics {
  public:
    Graphics(IRenderer& renderer, Resources& resources);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    IRenderer& renderer() { return renderer_; }
    Vec2 screenSize() const { return renderer_.outputSize(); }

    // A sprite by resource path ("Images/images/70"), rasterised once; 0 when there is none.
    TextureId Sprite(const std::string& path);
    // A sprite rasterised at a pixel size of its own instead of its own size (times the screen's scale): a
    // big picture drawn stretched, like the splash, is then sharp at any window size and never bigger than
    // the screen needs. One picture a path, made again only when asked at a size more than an eighth away
    // from the one it was made at (not at every step of a window being dragged larger). 0 when none.
    TextureId SpriteAtSize(const std::string& path, int pixelWidth, int pixelHeight);
    // The size the image was drawn at (an SVG's own size, whatever resolution it was rasterised at).
    Vec2 TextureSize(TextureId id) const { return renderer_.TextureSize(id); }
    // A cached greyscale copy for the disabled look; the texture itself when the renderer cannot.
    TextureId GreyVersion(TextureId id);

    // The interface font; text images are white and take their colour from the tint they are drawn with.
    void SetFont(const std::string& fontFile) { fontFile_ = fontFile; }
    const std::string& font() const { return fontFile_; }
    struct TextImage {
        TextureId id = 0;
        Vec2 size;
    };
    // Cached by text and pixel size; re-rendered only when either changes. Images not asked for in a
    // while are released once the cache passes kTextCacheLimit, so ask each frame rather than keeping
    // the id. Empty text has no image (id 0, size 0).
    TextImage Text(const std::string& utf8, int pixelSize);
    static constexpr size_t kTextCacheLimit = 384;
    size_t textCacheSize() const { return texts_.size(); }
    // A text's image with its outline in it (see IOutlinedText), cached as Text is; id 0 when the renderer
    // cannot make one, and the outline is then drawn copy by copy.
    TextImage OutlinedText(const std::string& utf8, int pixelSize, const IOutlinedText::Look& look);

    void DrawRect(Rect screen, Color color);
    // uv: the part of the texture shown, in 0..1 with the origin at the image's bottom-left (v up).
    // Texture 0 fills the rectangle with the tint.
    void DrawQuad(TextureId tex, Rect screen, Color tint, Rect uv = {0, 0, 1, 1});
    // Turned counter-clockwise by degrees about pivot01 (0..1 within the rectangle, from its bottom-left).
    void DrawQuadRotated(TextureId tex, Rect screen, Color tint, float degrees, Vec2 pivot01);
    // Nine-slice: border = {left, bottom, right, top} in texture pixels, drawn scaled by borderScale.
    // Borders wider than the rectangle shrink to fit it.
    void DrawSliced(TextureId tex, Rect screen, Color tint, const float border[4], float borderScale = 1.0f);
    // Clips nest: each one is cut to the one around it.
    void PushClip(Rect screen);
    void PopClip();

    // The frame's drawing, called by the frame loop in this order. A frame begun with keepScreen (the frame
    // loop's) is drawn in FinishFrame, and only where it differs from the frame before when the screen kept
    // that frame (see setKeepScreen); EndFrame finishes it too. Otherwise every call draws at once.
    void BeginFrame(Color clear, bool keepScreen = false);
    void RenderWorld(Scene& scene);
    void FinishFrame();
    void EndFrame();

    // World faces painted in the last RenderWorld (after culling and clipping).
    size_t worldFaceCount() const;
    // The ground layer (world shapes of negative sort order) is painted into a picture once it has stood
    // still for a frame, and that picture is put on the screen for as long as the ground and the camera
    // stay as they are; while they change, the ground is painted straight on the screen. The picture
    // holds exactly the pixels that painting would give. On by default (when the renderer can); while off,
    // the ground is painted every frame and the picture is left as it is.
    void setGroundPicture(bool on);
    // The last RenderWorld put the ground's picture on the screen instead of painting its faces.
    bool groundFromPicture() const { return groundFromPicture_; }
    // On a screen that keeps its pixels, a frame is drawn only in the tiles of the screen where what is drawn
    // differs from the frame before: each tile's draw calls (their triangles, textures, colours and clips,
    // in order) are summed up and compared with the last frame's, and the frame is drawn again, clipped to
    // the tiles that changed; elsewhere the screen already shows those very pixels. On by default (where
    // the renderer keeps its screen); while off, whole frames are drawn, still summed up.
    void setKeepScreen(bool on) { keepScreenOn_ = on; }
    // Shapes whose bounding sphere lies wholly off the view are skipped before their faces are made (every
    // face would be dropped anyway). On by default.
    void setCullShapes(bool on) { cullShapes_ = on; }
    // A shape whose matrix, settings and camera are as in the frame before takes its faces from what they
    // came to then instead of making them again (bit for bit the same). On by default.
    void setFaceMemos(bool on) { faceMemos_ = on; }
    // Share of the screen drawn in the last finished frame (1 when it was drawn whole).
    float drawnShare() const { return drawnShare_; }

  private:
    // What the frame draws, kept until FinishFrame.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the last pixel
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct Command {
        TextureId texture = 0;
        bool picture = false;     // a copy of the ground's picture, else triangles
        bool sane = true;         // positions finite and on a reasonable scale, indices in range
        bool summedOnly = false;  // stands for the picture's pixels in the tiles' sums, never drawn
        std::optional<PixelBox> clip;
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    class Recorder;
    IRenderer& out();
    void record(TextureId tex, const Vertex* vertices, int vertexCount, const int* indices, int indexCount);
    void recordClip(std::optional<Rect> pixels);
    void sumUpTiles();
    void replay(const PixelBox& box, bool whole);
    void replayBoxes();
    void drawDeferredWorld();

    struct CachedText {
        TextImage image;
        uint64_t lastFrame = 0;
    };

    Vertex vertex(Vec2 screen, Color c, Vec2 uv) const;
    void collect(GameObject& obj, const Mat4& parentWorld);
    WorldRenderer* worldRenderer(Component* c);
    void applyClip();
    void trimTexts();
    void drawGround();
    void dropGroundPicture();

    IRenderer& renderer_;
    Resources& resources_;
    std::string fontFile_;
    std::map<std::string, TextureId> sprites_;
    struct SizedSprite {
        TextureId id = 0;
        int width = 0, height = 0;
    };
    std::map<std::string, SizedSprite> sizedSprites_;
    std::map<std::pair<std::string, int>, CachedText> texts_;
    std::map<std::string, CachedText> outlinedTexts_;  // by text, size and look
    std::map<TextureId, TextureId> greys_;
    std::vector<Rect> clips_;
    std::unique_ptr<WorldBatch> world_;
    // Component types seen by the world's walk, and where their world renderer part lies (kNotRenderer:
    // they have none).
    static constexpr std::ptrdiff_t kNotRenderer = PTRDIFF_MIN;
    struct KnownType {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNotRenderer;
    };
    std::array<KnownType, 64> knownTypes_{};
    uint64_t frame_ = 0;
    float outputHeight_ = 0;  // sampled at the start of each frame
    Color clear_;
    // The ground's picture and what it was painted for.
    bool groundPictureOn_ = true;
    bool cullShapes_ = true;
    bool faceMemos_ = true;
    TextureId groundPicture_ = 0;
    bool groundPictureValid_ = false;
    bool groundFromPicture_ = false;
    // On a renderer with IOpaqueRows the world is drawn in FinishFrame, after the interface was written
    // down, clipped to the rows the interface does not hide for certain (worldClip_ while it is drawn).
    bool worldDeferred_ = false;
    std::optional<PixelBox> worldClip_;
    Vec2 groundSize_;
    Color groundClear_;
    uint64_t groundLost_ = 0;

    // The kept screen.
    bool keepScreenOn_ = true;
    bool recording_ = false;
    bool summingOnly_ = false;
    bool screenValid_ = false;  // the screen shows the frame whose tiles are in tileSums_
    Vec2 keptSize_;
    uint64_t keptLost_ = 0;
    std::optional<PixelBox> clipNow_;
    std::vector<Command> commands_;
    std::vector<Vertex> commandVertices_;
    std::vector<uint64_t> commandVertexSums_;  // each recorded corner summed up
    std::vector<int> commandIndices_;
    std::vector<uint32_t> triangleTiles_;  // per recorded triangle: its first and last tile column and row
    int tilesX_ = 0, tilesY_ = 0;
    std::vector<uint64_t> tileSums_, lastTileSums_;
    std::vector<uint8_t> dirty_;
    std::vector<PixelBox> boxes_;
    std::vector<size_t> aboveBoxes_, hereBoxes_;
    std::vector<Vertex> replayVertices_;
    std::vector<int> replayIndices_;
    std::vector<int> boxOfTile_;
    std::vector<std::vector<int>> boxCorners_;  // per box, the corners of the call's triangles it gets
    std::vector<Vertex> boxVertices_;
    std::vector<uint32_t> boxMark_;
    std::vector<size_t> touchedBoxes_;
    std::vector<int> sequence_;
    float drawnShare_ = 1;
    std::unique_ptr<Recorder> recorder_;
};

}  // namespace eng
