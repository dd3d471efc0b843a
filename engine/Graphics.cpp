#include "engine/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/Scene.h"

namespace eng {

namespace {

Vec2 rotated(Vec2 p, Vec2 pivot, float c, float s) {
    Vec2 d = p - pivot;
    return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
}

Rect intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

constexpr int kTile = 32;     // pixels on a side of the kept screen's tiles
constexpr int kGapTiles = 6;  // clean tiles a box of changed ones runs over

// A recorded triangle's first and last tile column and row, packed into one word; kNoTiles when the
// triangle reaches no pixel.
constexpr uint32_t kNoTiles = 0xffffffffu;
struct TileSpan {
    int x0, x1, y0, y1;
    static TileSpan unpack(uint32_t t) {
        return {int(t & 0xff), int(t >> 8 & 0xff), int(t >> 16 & 0xff), int(t >> 24)};
    }
};

uint64_t mix(uint64_t h, uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

uint64_t bitsOf(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return uint64_t(x) << 32 | y;
}

uint64_t rotl(uint64_t v, int by) {
    return v << by | v >> (64 - by);
}

// A corner's bits (position, colour, uv) summed up in one word. Each word goes through a multiply of its
// own, side by side rather than one after another, then they are mixed together once.
uint64_t sumOf(const Vertex& v) {
    static_assert(sizeof(Vertex) == 4 * sizeof(uint64_t));
    uint64_t w[4];
    std::memcpy(w, &v, sizeof w);
    return mix(0, w[0] * 0x9E3779B97F4A7C15ull ^ rotl(w[1] * 0xC2B2AE3D27D4EB4Full, 17) ^
                      rotl(w[2] * 0x165667B19E3779F9ull, 34) ^ rotl(w[3] * 0xD6E8FEB86659FD93ull, 51));
}

// A triangle's sum from its call's and its corners', in their order.
uint64_t sumOf(uint64_t call, uint64_t a, uint64_t b, uint64_t c) {
    return mix(call, a * 0xFF51AFD7ED558CCDull ^ rotl(b * 0xC4CEB9FE1A85EC53ull, 21) ^
                         rotl(c * 0x94D049BB133111EBull, 42));
}

// floor and ceil for coordinates already known to be finite and well within an int.
int floorToInt(float v) {
    const int i = int(v);
    return i - int(float(i) > v);
}

int ceilToInt(float v) {
    const int i = int(v);
    return i + int(float(i) < v);
}

}  // namespace

// What the drawing calls of a kept frame go to: they are written down, to be drawn in FinishFrame.
class Graphics::Recorder : public IRenderer {
  public:
    explicit Recorder(Graphics& g) : g_(g) {}
    Vec2 outputSize() const override { return g_.renderer_.outputSize(); }
    TextureId LoadTexture(const std::string& file, int width, int height) override {
        return g_.renderer_.LoadTexture(file, width, height);
    }
    TextureId CreateTextTexture(const std::string& fontFile, int pixelSize, const std::string& utf8,
                                Vec2* sizeOut) override {
        return g_.renderer_.CreateTextTexture(fontFile, pixelSize, utf8, sizeOut);
    }
    void DestroyTexture(TextureId id) override { g_.renderer_.DestroyTexture(id); }
    Vec2 TextureSize(TextureId id) const override { return g_.renderer_.TextureSize(id); }
    void Clear(Color c) override { g_.renderer_.Clear(c); }
    void DrawTriangles(TextureId tex, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override {
        g_.record(tex, vertices, vertexCount, indices, indexCount);
    }
    void SetClip(std::optional<Rect> pixels) override { g_.recordClip(pixels); }
    bool SavePNG(const std::string& file) override { return g_.renderer_.SavePNG(file); }
    void Present() override { g_.renderer_.Present(); }

  private:
    Graphics& g_;
};

Graphics::Graphics(IRenderer& renderer, Resources& resources)
    : renderer_(renderer),
      resources_(resources),
      world_(std::make_unique<WorldBatch>()),
      outputHeight_(renderer.outputSize().y),
      recorder_(std::make_unique<Recorder>(*this)) {}

Graphics::~Graphics() {
    dropGroundPicture();
    // Everything this object made goes with it, so a new engine on the same platform starts clean.
    for (auto& [source, grey] : greys_)
        if (grey != source) renderer_.DestroyTexture(grey);
    for (auto& [key, entry] : texts_)
        if (entry.image.id) renderer_.DestroyTexture(entry.image.id);
    for (auto& [key, entry] : outlinedTexts_)
        if (entry.image.id) renderer_.DestroyTexture(entry.image.id);
    for (auto& [path, id] : sprites_)
        if (id) renderer_.DestroyTexture(id);
    for (auto& [path, sized] : sizedSprites_)
        if (sized.id) renderer_.DestroyTexture(sized.id);
}

Vertex Graphics::vertex(Vec2 screen, Color c, Vec2 uv) const {
    return {{screen.x, outputHeight_ - screen.y}, c, uv};
}

TextureId Graphics::Sprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    TextureId id = 0;
    if (auto file = resources_.FindFile(path, AssetKind::Sprite)) {
        id = renderer_.LoadTexture(*file);
        if (!id) log::warnf("sprite \"{}\" could not be loaded from {}", path, *file);
    } else {
        log::warnf("no sprite at \"{}\"", path);
    }
    sprites_[path] = id;  // a miss is remembered too, so a missing file is looked for once
    return id;
}

TextureId Graphics::SpriteAtSize(const std::string& path, int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return 0;
    auto near = [](int made, int asked) { return std::abs(made - asked) * 8 <= made; };
    auto it = sizedSprites_.find(path);
    if (it != sizedSprites_.end()) {
        const SizedSprite& made = it->second;
        if (!made.id || (near(made.width, pixelWidth) && near(made.height, pixelHeight))) return made.id;
        if (auto g = greys_.find(made.id); g != greys_.end()) {
            if (g->second != made.id) renderer_.DestroyTexture(g->second);
            greys_.erase(g);
        }
        renderer_.DestroyTexture(made.id);
    }
    SizedSprite made{0, pixelWidth, pixelHeight};
    if (auto file = resources_.FindFile(path, AssetKind::Sprite)) {
        made.id = renderer_.LoadTexture(*file, pixelWidth, pixelHeight);
        if (!made.id) log::warnf("sprite \"{}\" could not be loaded from {}", path, *file);
    } else {
        log::warnf("no sprite at \"{}\"", path);
    }
    sizedSprites_[path] = made;  // a miss is remembered too
    return made.id;
}

TextureId Graphics::GreyVersion(TextureId id) {
    if (!id) return 0;
    if (auto it = greys_.find(id); it != greys_.end()) return it->second;
    TextureId grey = 0;
    if (auto* maker = dynamic_cast<IGreyscaleTextures*>(&renderer_)) grey = maker->CreateGreyCopy(id);
    if (!grey) grey = id;
    greys_[id] = grey;
    return grey;
}

Graphics::TextImage Graphics::Text(const std::string& utf8, int pixelSize) {
    if (utf8.empty() || pixelSize <= 0) return {};
    auto key = std::make_pair(utf8, pixelSize);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastFrame = frame_;
        return it->second.image;
    }
    TextImage image;
    image.id = renderer_.CreateTextTexture(fontFile_, pixelSize, utf8, &image.size);
    if (!image.id) image.size = {};
    texts_[std::move(key)] = {image, frame_};
    if (texts_.size() > kTextCacheLimit) trimTexts();
    return image;
}

std::array<int, 4> IOutlinedText::Look::margins() const {
    std::array<int, 4> m{};
    for (const auto& o : offsets) {
        m[0] = std::max(m[0], -o[0]);
        m[1] = std::max(m[1], -o[1]);
        m[2] = std::max(m[2], o[0]);
        m[3] = std::max(m[3], o[1]);
    }
    return m;
}

Graphics::TextImage Graphics::OutlinedText(const std::string& utf8, int pixelSize,
                                           const IOutlinedText::Look& look) {
    auto* maker = dynamic_cast<IOutlinedText*>(&renderer_);
    if (!maker || utf8.empty() || pixelSize <= 0) return {};
    // The key: the text, its size and the look's numbers, written out.
    std::string key = utf8;
    key.push_back('\0');
    const auto append = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
    append(&pixelSize, sizeof pixelSize);
    append(&look.fill, sizeof look.fill);
    append(&look.outline, sizeof look.outline);
    append(look.offsets.data(), sizeof look.offsets);
    if (auto it = outlinedTexts_.find(key); it != outlinedTexts_.end()) {
        it->second.lastFrame = frame_;
        return it->second.image;
    }
    TextImage image;
    image.id = maker->CreateOutlinedText(fontFile_, pixelSize, utf8, look, &image.size);
    if (!image.id) image.size = {};
    outlinedTexts_[std::move(key)] = {image, frame_};
    if (outlinedTexts_.size() > kTextCacheLimit) {
        // As trimTexts does: the least recently asked-for go, down to three quarters of the limit.
        std::vector<std::pair<uint64_t, decltype(outlinedTexts_)::iterator>> byAge;
        for (auto it = outlinedTexts_.begin(); it != outlinedTexts_.end(); ++it)
            if (it->second.lastFrame != frame_) byAge.emplace_back(it->second.lastFrame, it);
        const size_t excess = outlinedTexts_.size() - kTextCacheLimit * 3 / 4;
        const size_t drop = std::min(excess, byAge.size());
        std::nth_element(byAge.begin(), byAge.begin() + ptrdiff_t(drop), byAge.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < drop; ++i) {
            if (TextureId id = byAge[i].second->second.image.id) renderer_.DestroyTexture(id);
            outlinedTexts_.erase(byAge[i].second);
        }
    }
    return image;
}

void Graphics::trimTexts() {
    // Releases the least recently asked-for images down to three quarters of the limit, never one
    // asked for this frame (it may still be drawn).
    std::vector<std::pair<uint64_t, decltype(texts_)::iterator>> byAge;
    byAge.reserve(texts_.size());
    for (auto it = texts_.begin(); it != texts_.end(); ++it)
        if (it->second.lastFrame != frame_) byAge.emplace_back(it->second.lastFrame, it);
    size_t excess = texts_.size() - std::min(texts_.size(), kTextCacheLimit * 3 / 4);
    size_t drop = std::min(excess, byAge.size());
    std::nth_element(byAge.begin(), byAge.begin() + ptrdiff_t(drop), byAge.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < drop; ++i) {
        TextureId id = byAge[i].second->second.image.id;
        if (id) {
            if (auto g = greys_.find(id); g != greys_.end()) {
                if (g->second != id) renderer_.DestroyTexture(g->second);
                greys_.erase(g);
            }
            renderer_.DestroyTexture(id);
        }
        texts_.erase(byAge[i].second);
    }
}

void Graphics::DrawRect(Rect screen, Color color) {
    DrawQuad(0, screen, color);
}

void Graphics::DrawQuad(TextureId tex, Rect screen, Color tint, Rect uv) {
    // Texture rows run top-down, the uv rectangle bottom-up.
    float u0 = uv.x, u1 = uv.x + uv.w;
    float vBottom = 1.0f - uv.y, vTop = 1.0f - (uv.y + uv.h);
    Vertex v[4] = {
        vertex({screen.x, screen.y}, tint, {u0, vBottom}),
        vertex({screen.x, screen.y + screen.h}, tint, {u0, vTop}),
        vertex({screen.x + screen.w, screen.y + screen.h}, tint, {u1, vTop}),
        vertex({screen.x + screen.w, screen.y}, tint, {u1, vBottom}),
    };
    for (auto& c : v) c.uv = {std::clamp(c.uv.x, 0.0f, 1.0f), std::clamp(c.uv.y, 0.0f, 1.0f)};
    out().DrawTriangles(tex, v, 4, kQuadIndices, 6);
}

void Graphics::DrawQuadRotated(TextureId tex, Rect screen, Color tint, float degrees, Vec2 pivot01) {
    if (degrees == 0.0f) return DrawQuad(tex, screen, tint);
    Vec2 pivot{screen.x + screen.w * pivot01.x, screen.y + screen.h * pivot01.y};
    float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    Vertex v[4] = {
        vertex(rotated({screen.x, screen.y}, pivot, c, s), tint, {0, 1}),
        vertex(rotated({screen.x, screen.y + screen.h}, pivot, c, s), tint, {0, 0}),
        vertex(rotated({screen.x + screen.w, screen.y + screen.h}, pivot, c, s), tint, {1, 0}),
        vertex(rotated({screen.x + screen.w, screen.y}, pivot, c, s), tint, {1, 1}),
    };
    out().DrawTriangles(tex, v, 4, kQuadIndices, 6);
}

void Graphics::DrawSliced(TextureId tex, Rect screen, Color tint, const float border[4], float borderScale) {
    Vec2 texSize = tex ? TextureSize(tex) : Vec2{};
    if (texSize.x <= 0 || texSize.y <= 0) return DrawQuad(tex, screen, tint);
    float left = std::max(0.0f, border[0]), bottom = std::max(0.0f, border[1]);
    float right = std::max(0.0f, border[2]), top = std::max(0.0f, border[3]);
    // Screen widths of the borders, shrunk together when the rectangle is too small for them.
    float l = left * borderScale, r = right * borderScale, b = bottom * borderScale, t = top * borderScale;
    if (l + r > screen.w && l + r > 0) {
        float k = std::max(screen.w, 0.0f) / (l + r);
        l *= k, r *= k;
    }
    if (b + t > screen.h && b + t > 0) {
        float k = std::max(screen.h, 0.0f) / (b + t);
        b *= k, t *= k;
    }
    const float xs[4] = {screen.x, screen.x + l, screen.x + screen.w - r, screen.x + screen.w};
    const float ys[4] = {screen.y, screen.y + b, screen.y + screen.h - t, screen.y + screen.h};
    const float us[4] = {0, std::min(left / texSize.x, 1.0f), std::max(1.0f - right / texSize.x, 0.0f), 1};
    const float vs[4] = {1, std::max(1.0f - bottom / texSize.y, 0.0f), std::min(top / texSize.y, 1.0f), 0};
    Vertex v[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) v[j * 4 + i] = vertex({xs[i], ys[j]}, tint, {us[i], vs[j]});
    int idx[54];
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            int a = j * 4 + i, bb = a + 1, c = a + 5, d = a + 4;
            for (int k : {a, d, c, a, c, bb}) idx[n++] = k;
        }
    out().DrawTriangles(tex, v, 16, idx, n);
}

void Graphics::PushClip(Rect screen) {
    clips_.push_back(clips_.empty() ? screen : intersect(clips_.back(), screen));
    applyClip();
}

void Graphics::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void Graphics::applyClip() {
    if (clips_.empty()) return out().SetClip(std::nullopt);
    Rect c = clips_.back();
    out().SetClip(Rect{c.x, outputHeight_ - (c.y + c.h), c.w, c.h});
}

void Graphics::BeginFrame(Color clear, bool keepScreen) {
    ++frame_;
    outputHeight_ = screenSize().y;
    clear_ = clear;
    clips_.clear();
    worldDeferred_ = false;
    auto* kept = keepScreen ? dynamic_cast<IKeptScreen*>(&renderer_) : nullptr;
    recording_ = kept && kept->screenKept();
    if (recording_) {
        commands_.clear();
        commandVertices_.clear();
        commandIndices_.clear();
        clipNow_.reset();
        return;
    }
    screenValid_ = false;  // drawn here and now, with nothing written down
    renderer_.SetClip(std::nullopt);
    renderer_.Clear(clear);
}

IRenderer& Graphics::out() {
    return recording_ || worldDeferred_ ? static_cast<IRenderer&>(*recorder_) : renderer_;
}

void Graphics::recordClip(std::optional<Rect> pixels) {
    if (!pixels) return clipNow_.reset();
    // Whole pixels, as the renderer takes a clip.
    PixelBox b{int(std::floor(pixels->x)), int(std::floor(pixels->y)), int(std::ceil(pixels->x + pixels->w)),
               int(std::ceil(pixels->y + pixels->h))};
    b.x1 = std::max(b.x1, b.x0);
    b.y1 = std::max(b.y1, b.y0);
    clipNow_ = b;
}

void Graphics::record(TextureId tex, const Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0) return;
    Command c;
    c.texture = tex;
    c.summedOnly = summingOnly_;
    c.clip = clipNow_;
    c.firstVertex = uint32_t(commandVertices_.size());
    c.vertexCount = uint32_t(vertexCount);
    c.firstIndex = uint32_t(commandIndices_.size());
    c.indexCount = uint32_t(indexCount);
    // The renderer drops calls it cannot draw (a fault upstream); they count for no tile.
    // Each corner is summed up for the tiles on the way.
    constexpr float kFar = float(1 << 22);
    bool sane = indexCount % 3 == 0;
    // Kept as long as the longest frame needed (never shrunk, so never cleared to zero again), by corner.
    const size_t at = c.firstVertex;
    if (commandVertexSums_.size() < at + size_t(vertexCount))
        commandVertexSums_.resize(at + size_t(vertexCount));
    uint64_t* sums = commandVertexSums_.data() + at;
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        sane = sane & (std::abs(v.pos.x) <= kFar) & (std::abs(v.pos.y) <= kFar) & std::isfinite(v.uv.x) &
               std::isfinite(v.uv.y);
        sums[i] = sumOf(v);
    }
    for (int i = 0; i < indexCount; ++i) sane = sane & (indices[i] >= 0) & (indices[i] < vertexCount);
    c.sane = sane;
    commandVertices_.insert(commandVertices_.end(), vertices, vertices + vertexCount);
    commandIndices_.insert(commandIndices_.end(), indices, indices + indexCount);
    commands_.push_back(c);
}

void Graphics::sumUpTiles() {
    const Vec2 size = screenSize();
    const int w = std::max(0, int(size.x)), h = std::max(0, int(size.y));
    tilesX_ = (w + kTile - 1) / kTile;
    tilesY_ = (h + kTile - 1) / kTile;
    tileSums_.assign(size_t(tilesX_) * size_t(tilesY_),
                     mix(bitsOf(clear_.r, clear_.g), bitsOf(clear_.b, clear_.a)));
    size_t tilesUsed = 0;  // triangleTiles_ is never shrunk, like commandVertexSums_
    auto* kept = dynamic_cast<IKeptScreen*>(&renderer_);
    const bool dropSlivers = kept && kept->sliversDrawNothing();
    constexpr float kRange = IKeptScreen::kSliverRange;
    auto sliver = [](Vec2 a, Vec2 b, Vec2 c) {
        const bool near = std::abs(a.x) < kRange && std::abs(a.y) < kRange && std::abs(b.x) < kRange &&
                          std::abs(b.y) < kRange && std::abs(c.x) < kRange && std::abs(c.y) < kRange;
        return near && ((int(a.x) == int(b.x) && int(b.x) == int(c.x)) ||
                        (int(a.y) == int(b.y) && int(b.y) == int(c.y)));
    };
    const PixelBox screen{0, 0, w, h};
    auto cut = [](PixelBox a, const PixelBox& b) {
        return PixelBox{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                        std::min(a.y1, b.y1)};
    };
    auto addTo = [&](const PixelBox& px, uint64_t sum) {
        for (int ty = px.y0 / kTile; ty <= (px.y1 - 1) / kTile; ++ty)
            for (int tx = px.x0 / kTile; tx <= (px.x1 - 1) / kTile; ++tx) {
                uint64_t& t = tileSums_[size_t(ty) * size_t(tilesX_) + size_t(tx)];
                t = mix(t, sum);
            }
    };
    for (const Command& c : commands_) {
        const PixelBox clip = cut(c.clip.value_or(screen), screen);
        uint64_t sum = mix(c.texture, mix(uint64_t(uint32_t(clip.x0)) << 32 | uint32_t(clip.y0),
                                          uint64_t(uint32_t(clip.x1)) << 32 | uint32_t(clip.y1)));
        if (c.picture || !c.sane) continue;
        const Vertex* v = &commandVertices_[c.firstVertex];
        const uint64_t* vs = &commandVertexSums_[c.firstVertex];
        const int* idx = &commandIndices_[c.firstIndex];
        const size_t first = tilesUsed;
        tilesUsed += c.indexCount / 3;
        if (triangleTiles_.size() < tilesUsed) triangleTiles_.resize(tilesUsed);
        uint32_t* tiles = triangleTiles_.data() + first;
        for (uint32_t i = 0; i + 2 < c.indexCount; i += 3) {
            const int ia = idx[i], ib = idx[i + 1], id = idx[i + 2];
            const Vertex &a = v[ia], &b = v[ib], &d = v[id];
            if (dropSlivers && sliver(a.pos, b.pos, d.pos)) {
                tiles[i / 3] = kNoTiles;
                continue;
            }
            // Every pixel the triangle can touch, and one more around for the renderer's rounding.
            PixelBox px{floorToInt(std::min({a.pos.x, b.pos.x, d.pos.x})) - 1,
                        floorToInt(std::min({a.pos.y, b.pos.y, d.pos.y})) - 1,
                        ceilToInt(std::max({a.pos.x, b.pos.x, d.pos.x})) + 2,
                        ceilToInt(std::max({a.pos.y, b.pos.y, d.pos.y})) + 2};
            px = cut(px, clip);
            if (px.empty()) {
                tiles[i / 3] = kNoTiles;
                continue;
            }
            tiles[i / 3] = uint32_t(px.x0 / kTile) | uint32_t((px.x1 - 1) / kTile) << 8 |
                           uint32_t(px.y0 / kTile) << 16 | uint32_t((px.y1 - 1) / kTile) << 24;
            addTo(px, sumOf(sum, vs[ia], vs[ib], vs[id]));
        }
    }
}

void Graphics::FinishFrame() {
    if (worldDeferred_) return drawDeferredWorld();
    if (!recording_) return;
    recording_ = false;
    auto* kept = dynamic_cast<IKeptScreen*>(&renderer_);
    const Vec2 size = screenSize();
    const uint64_t lost = kept->screenLost();
    // Tiles are numbered in bytes: a screen wider or taller than 255 tiles is always drawn whole.
    sumUpTiles();
    const bool whole = !keepScreenOn_ || !screenValid_ || size != keptSize_ || lost != keptLost_ ||
                       lastTileSums_.size() != tileSums_.size() || tilesX_ > 255 || tilesY_ > 255;
    if (whole) {
        replay({0, 0, int(size.x), int(size.y)}, true);
        drawnShare_ = 1;
    } else {
        // The changed tiles, in boxes: runs along each row, joined with the same run of the row above.
        boxes_.clear();
        aboveBoxes_.clear();
        size_t changed = 0;
        const int w = int(size.x), h = int(size.y);
        for (int ty = 0; ty < tilesY_; ++ty) {
            hereBoxes_.clear();
            const size_t row = size_t(ty) * size_t(tilesX_);
            for (int tx = 0; tx < tilesX_;) {
                if (tileSums_[row + size_t(tx)] == lastTileSums_[row + size_t(tx)]) {
                    ++tx;
                    continue;
                }
                // A run goes on over clean gaps of a few tiles: every box drawn costs a pass over the
                // frame's calls, more than a few clean tiles drawn again.
                int end = tx + 1;
                for (int gap = 0; end + gap < tilesX_ && gap <= kGapTiles;) {
                    if (tileSums_[row + size_t(end + gap)] != lastTileSums_[row + size_t(end + gap)]) {
                        end += gap + 1;
                        gap = 0;
                    } else {
                        ++gap;
                    }
                }
                changed += size_t(end - tx);
                const PixelBox run{tx * kTile, ty * kTile, std::min(w, end * kTile),
                                   std::min(h, (ty + 1) * kTile)};
                size_t into = boxes_.size();
                for (size_t k : aboveBoxes_)
                    if (boxes_[k].x0 == run.x0 && boxes_[k].x1 == run.x1) into = k;
                if (into == boxes_.size())
                    boxes_.push_back(run);
                else
                    boxes_[into].y1 = run.y1;
                hereBoxes_.push_back(into);
                tx = end;
            }
            std::swap(aboveBoxes_, hereBoxes_);
        }
        replayBoxes();
        drawnShare_ = tileSums_.empty() ? 0 : float(changed) / float(tileSums_.size());
    }
    renderer_.SetClip(std::nullopt);
    std::swap(tileSums_, lastTileSums_);
    screenValid_ = true;
    keptSize_ = size;
    keptLost_ = lost;
}

void Graphics::replayBoxes() {
    auto toRect = [](const PixelBox& b) {
        return Rect{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)};
    };
    auto* kept = dynamic_cast<IKeptScreen*>(&renderer_);
    auto* targets = dynamic_cast<IRenderTargets*>(&renderer_);
    const size_t nBoxes = boxes_.size();
    if (nBoxes == 0) return;  // nothing changed
    // The clear first, then call by call the part of it in each box: the boxes do not overlap, so each is
    // drawn just as if alone.
    for (const PixelBox& b : boxes_) {
        renderer_.SetClip(toRect(b));
        kept->FillOpaque(toRect(b), clear_);
    }
    boxOfTile_.assign(size_t(tilesX_) * size_t(tilesY_), -1);
    for (size_t k = 0; k < nBoxes; ++k) {
        const PixelBox& b = boxes_[k];
        for (int ty = b.y0 / kTile; ty <= (b.y1 - 1) / kTile; ++ty)
            for (int tx = b.x0 / kTile; tx <= (b.x1 - 1) / kTile; ++tx)
                boxOfTile_[size_t(ty) * size_t(tilesX_) + size_t(tx)] = int(k);
    }
    boxCorners_.resize(nBoxes);
    auto* separate = dynamic_cast<ISeparateTriangles*>(&renderer_);
    boxMark_.assign(nBoxes, 0);
    uint32_t mark = 0;
    auto part = [&](const Command& c, const PixelBox& box) {
        PixelBox clip = c.clip.value_or(box);
        return PixelBox{std::max(clip.x0, box.x0), std::max(clip.y0, box.y0), std::min(clip.x1, box.x1),
                        std::min(clip.y1, box.y1)};
    };
    size_t triangle = 0;
    for (const Command& c : commands_) {
        const size_t triangles = c.picture || !c.sane ? 0 : c.indexCount / 3;
        const size_t first = triangle;
        triangle += triangles;
        if (c.summedOnly) continue;
        if (c.picture) {
            for (const PixelBox& b : boxes_) {
                const PixelBox clip = part(c, b);
                if (clip.empty()) continue;
                renderer_.SetClip(toRect(clip));
                const Rect r = toRect(clip);
                if (targets) targets->CopyToOutput(c.texture, &r);
            }
            continue;
        }
        if (!c.sane) continue;
        // Each triangle goes to the boxes holding a tile it may touch, with its own corners.
        touchedBoxes_.clear();
        const Vertex* v = &commandVertices_[c.firstVertex];
        const int* idx = &commandIndices_[c.firstIndex];
        for (size_t t = 0; t < triangles; ++t) {
            const uint32_t tiles = triangleTiles_[first + t];
            if (tiles == kNoTiles) continue;
            const TileSpan span = TileSpan::unpack(tiles);
            const int tx0 = span.x0, tx1 = span.x1, ty0 = span.y0, ty1 = span.y1;
            ++mark;
            auto add = [&](int k) {
                if (k < 0 || boxMark_[size_t(k)] == mark) return;
                boxMark_[size_t(k)] = mark;
                std::vector<int>& out = boxCorners_[size_t(k)];
                if (out.empty()) touchedBoxes_.push_back(size_t(k));
                const int* corner = idx + t * 3;
                out.push_back(corner[0]);
                out.push_back(corner[1]);
                out.push_back(corner[2]);
            };
            if ((tx1 - tx0 + 1) * (ty1 - ty0 + 1) <= 16) {
                for (int ty = ty0; ty <= ty1; ++ty)
                    for (int tx = tx0; tx <= tx1; ++tx)
                        add(boxOfTile_[size_t(ty) * size_t(tilesX_) + size_t(tx)]);
            } else {
                for (size_t k = 0; k < nBoxes; ++k) {
                    const PixelBox& b = boxes_[k];
                    if (tx1 >= b.x0 / kTile && tx0 <= (b.x1 - 1) / kTile && ty1 >= b.y0 / kTile &&
                        ty0 <= (b.y1 - 1) / kTile)
                        add(int(k));
                }
            }
        }
        for (size_t k : touchedBoxes_) {
            std::vector<int>& corners = boxCorners_[k];
            const PixelBox clip = part(c, boxes_[k]);
            if (!clip.empty()) {
                renderer_.SetClip(toRect(clip));
                if (separate) {
                    separate->DrawSeparateTriangles(c.texture, v, int(c.vertexCount), corners.data(),
                                                    int(corners.size()));
                } else {
                    boxVertices_.clear();
                    for (int corner : corners) boxVertices_.push_back(v[corner]);
                    if (sequence_.size() < boxVertices_.size()) {
                        const size_t from = sequence_.size();
                        sequence_.resize(boxVertices_.size());
                        for (size_t i = from; i < sequence_.size(); ++i) sequence_[i] = int(i);
                    }
                    renderer_.DrawTriangles(c.texture, boxVertices_.data(), int(boxVertices_.size()),
                                            sequence_.data(), int(boxVertices_.size()));
                }
            }
            corners.clear();
        }
    }
}

void Graphics::replay(const PixelBox& box, bool whole) {
    auto toRect = [](const PixelBox& b) {
        return Rect{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)};
    };
    auto* kept = dynamic_cast<IKeptScreen*>(&renderer_);
    auto* targets = dynamic_cast<IRenderTargets*>(&renderer_);
    if (whole) {
        renderer_.SetClip(std::nullopt);
        renderer_.Clear(clear_);
    } else {
        renderer_.SetClip(toRect(box));
        kept->FillOpaque(toRect(box), clear_);
    }
    const int bx0 = box.x0 / kTile, bx1 = (box.x1 - 1) / kTile, by0 = box.y0 / kTile,
              by1 = (box.y1 - 1) / kTile;
    size_t triangle = 0;
    for (const Command& c : commands_) {
        const size_t triangles = c.picture || !c.sane ? 0 : c.indexCount / 3;
        const size_t first = triangle;
        triangle += triangles;
        if (c.summedOnly) continue;
        if (whole) {
            // Just as the frame asked, call for call.
            renderer_.SetClip(c.clip ? std::optional<Rect>(toRect(*c.clip)) : std::nullopt);
            if (c.picture) {
                if (targets) targets->CopyToOutput(c.texture);
            } else {
                renderer_.DrawTriangles(c.texture, &commandVertices_[c.firstVertex], int(c.vertexCount),
                                        &commandIndices_[c.firstIndex], int(c.indexCount));
            }
            continue;
        }
        PixelBox clip = c.clip.value_or(box);
        clip = {std::max(clip.x0, box.x0), std::max(clip.y0, box.y0), std::min(clip.x1, box.x1),
                std::min(clip.y1, box.y1)};
        if (clip.empty() || (!c.picture && !c.sane)) continue;
        if (c.picture) {
            renderer_.SetClip(toRect(clip));
            const Rect part = toRect(clip);
            if (targets) targets->CopyToOutput(c.texture, &part);
            continue;
        }
        // Only the triangles that reach the box, each with its own corners.
        replayVertices_.clear();
        replayIndices_.clear();
        const Vertex* v = &commandVertices_[c.firstVertex];
        const int* idx = &commandIndices_[c.firstIndex];
        for (size_t t = 0; t < triangles; ++t) {
            const uint32_t tiles = triangleTiles_[first + t];
            if (tiles == kNoTiles) continue;
            const TileSpan span = TileSpan::unpack(tiles);
            const int tx0 = span.x0, tx1 = span.x1, ty0 = span.y0, ty1 = span.y1;
            if (tx1 < bx0 || tx0 > bx1 || ty1 < by0 || ty0 > by1) continue;
            for (int k = 0; k < 3; ++k) {
                replayIndices_.push_back(int(replayVertices_.size()));
                replayVertices_.push_back(v[idx[t * 3 + size_t(k)]]);
            }
        }
        if (replayIndices_.empty()) continue;
        renderer_.SetClip(toRect(clip));
        renderer_.DrawTriangles(c.texture, replayVertices_.data(), int(replayVertices_.size()),
                                replayIndices_.data(), int(replayIndices_.size()));
    }
}

void Graphics::RenderWorld(Scene& scene) {
    groundFromPicture_ = false;
    Camera* camera = Camera::main(scene);
    if (!camera) {
        world_->Reset();
        return;
    }
    world_->Begin(*camera, screenSize());
    for (auto& root : scene.roots()) collect(*root, Mat4{});
    world_->Prepare();
    // (Only where the renderer tells opaque rows at all: a flat colour is opaque wherever it does.)
    if (auto* rows = dynamic_cast<IOpaqueRows*>(&renderer_); !recording_ && rows && rows->OpaqueRows(0)) {
        // The interface is written down from here on, to be drawn after the world in FinishFrame.
        worldDeferred_ = true;
        commands_.clear();
        commandVertices_.clear();
        commandIndices_.clear();
        clipNow_.reset();
        return;
    }
    drawGround();
    world_->DrawStanding(out());
}

void HiddenRows::Add(TextureId tex, const Vertex* v, int vertexCount, const int* idx, int indexCount,
                     const std::optional<Rect>& clip) {
    const std::optional<IOpaqueRows::Rows> rows = opaque_.OpaqueRows(tex);
    if (!rows || rows->first >= rows->end || rows->height <= 0 || indexCount % 6 != 0) return;
    // A textured call with a corner's uv outside the texture is refused whole.
    for (int k = 0; k < vertexCount && tex; ++k)
        if (!(v[k].uv.x >= 0.0f && v[k].uv.x <= 1.0f && v[k].uv.y >= 0.0f && v[k].uv.y <= 1.0f)) return;
    // The clip as the renderer takes it: whole pixels, so it never cuts a pixel's centre.
    float cx0 = 0, cx1 = float(w_);
    int cy0 = 0, cy1 = h_;
    if (clip) {
        if (!(std::isfinite(clip->x) && std::isfinite(clip->y) && std::isfinite(clip->w) &&
              std::isfinite(clip->h)))
            return;
        cx0 = std::max(cx0, std::floor(clip->x));
        cx1 = std::min(cx1, std::ceil(clip->x + clip->w));
        cy0 = std::max(cy0, int(std::floor(std::max(clip->y, -1.0f))));
        cy1 = std::min(cy1, int(std::ceil(std::min(clip->y + clip->h, float(h_) + 1))));
    }
    if (cx0 >= cx1 || cy0 >= cy1) return;
    // Slack for the rasteriser's and the sampler's arithmetic: a 64th of a pixel, a 16th of a texel.
    constexpr float kPixelSlack = 1.0f / 64, kTexelSlack = 1.0f / 16;
    const float texRows = float(rows->height);
    for (int i = 0; i < indexCount; i += 6) {
        // Two triangles making one upright rectangle: four corners, the two they share opposite each other.
        int corners[4], n = 0;
        bool ok = true;
        for (int k = 0; k < 6 && ok; ++k) {
            const int c = idx[i + k];
            ok = c >= 0 && c < vertexCount;
            if (ok && std::find(corners, corners + n, c) == corners + n) {
                ok = n < 4;
                if (ok) corners[n++] = c;
            }
        }
        if (!ok || n != 4) continue;
        float x0 = v[corners[0]].pos.x, x1 = x0, y0 = v[corners[0]].pos.y, y1 = y0;
        for (int c : corners) {
            const Vertex& p = v[c];
            ok = ok && std::isfinite(p.pos.x) && std::isfinite(p.pos.y) && p.color.a >= 1.0f &&
                 p.uv.x >= 0.0f && p.uv.x <= 1.0f && p.uv.y >= 0.0f && p.uv.y <= 1.0f;
            x0 = std::min(x0, p.pos.x), x1 = std::max(x1, p.pos.x);
            y0 = std::min(y0, p.pos.y), y1 = std::max(y1, p.pos.y);
        }
        if (!ok || !(x0 < x1) || !(y0 < y1)) continue;
        // Each corner on its own corner of the box, the top ones sharing a v and the bottom ones another.
        int seen = 0;
        float vTop = 0, vBottom = 0;
        for (int c : corners) {
            const Vertex& p = v[c];
            const bool right = p.pos.x == x1, bottom = p.pos.y == y1;
            ok = ok && (right || p.pos.x == x0) && (bottom || p.pos.y == y0);
            seen |= 1 << (int(right) + 2 * int(bottom));
            (bottom ? vBottom : vTop) = p.uv.y;
        }
        for (int c : corners) ok = ok && v[c].uv.y == (v[c].pos.y == y1 ? vBottom : vTop);
        if (!ok || seen != 15) continue;
        auto opposite = [&](int a, int b) { return v[a].pos.x != v[b].pos.x && v[a].pos.y != v[b].pos.y; };
        int shared[3], s = 0;
        for (int k = 0; k < 3; ++k)
            if (std::find(idx + i + 3, idx + i + 6, idx[i + k]) != idx + i + 6) shared[s++] = idx[i + k];
        if (s != 2 || !opposite(shared[0], shared[1])) continue;
        const float left = std::max(x0, cx0), right = std::min(x1, cx1);
        if (!(left < right)) continue;
        // The rows whose centres lie inside and whose texel rows (both a filter reads) are all opaque.
        const int j0 = std::max(cy0, int(std::floor(y0))), j1 = std::min(cy1, int(std::ceil(y1)));
        int run = -1;
        for (int j = j0; j <= j1; ++j) {
            bool good = false;
            if (j < j1) {
                const float c = float(j) + 0.5f;
                if (c >= y0 + kPixelSlack && c <= y1 - kPixelSlack) {
                    const float t = std::clamp(
                        (vTop + (c - y0) / (y1 - y0) * (vBottom - vTop)) * texRows - 0.5f, 0.0f, texRows - 1);
                    // Past the first and the last row the sampler reads those rows again.
                    good = (rows->first == 0 || t - kTexelSlack >= float(rows->first)) &&
                           (rows->end == rows->height || t + kTexelSlack <= float(rows->end - 1));
                }
            }
            if (good && run < 0) run = j;
            if (!good && run >= 0) {
                strips_.push_back({run, j, left, right});
                run = -1;
            }
        }
    }
}

bool HiddenRows::hidden(int row) const {
    std::vector<std::pair<float, float>> spans;
    for (const Strip& s : strips_)
        if (s.y0 <= row && row < s.y1) spans.emplace_back(s.x0, s.x1);
    std::sort(spans.begin(), spans.end());
    // Whether a pixel centre lies in [a, b], or within a 64th of a pixel of it.
    constexpr float kSlack = 1.0f / 64;
    auto centreIn = [](float a, float b) { return std::ceil(a - kSlack - 0.5f) + 0.5f <= b + kSlack; };
    // Edges that meet exactly leave no pixel out: a pixel centre on the shared edge is one side's. Apart
    // from those, a centre counts as covered only when it lies inside a quad (not on or near its edge).
    float reach = 0;
    for (const auto& [x0, x1] : spans) {
        if (x0 > reach && centreIn(reach, x0)) return false;
        reach = std::max(reach, x1);
    }
    return !centreIn(reach, float(w_) - 0.5f);
}

std::pair<int, int> HiddenRows::Open() const {
    if (w_ <= 0 || h_ <= 0) return {0, 0};
    int top = 0, bottom = h_;
    while (top < h_ && hidden(top)) ++top;
    while (bottom > top && hidden(bottom - 1)) --bottom;
    return {top, bottom};
}

void Graphics::drawDeferredWorld() {
    worldDeferred_ = false;
    const Vec2 size = screenSize();
    const int w = std::max(0, int(size.x)), h = std::max(0, int(size.y));
    auto toRect = [](const PixelBox& b) {
        return Rect{float(b.x0), float(b.y0), float(b.x1 - b.x0), float(b.y1 - b.y0)};
    };
    // The world is drawn only in the rows the interface drawn over it leaves to be seen (at least one, so
    // that the clip never comes to nothing).
    HiddenRows hiddenRows(*dynamic_cast<IOpaqueRows*>(&renderer_), w, h);
    for (const Command& c : commands_)
        if (c.sane && !c.picture)
            hiddenRows.Add(c.texture, &commandVertices_[c.firstVertex], int(c.vertexCount),
                           &commandIndices_[c.firstIndex], int(c.indexCount),
                           c.clip ? std::optional<Rect>(toRect(*c.clip)) : std::nullopt);
    auto [top, bottom] = hiddenRows.Open();
    if (top >= bottom) top = std::max(0, h - 1), bottom = h;
    if (top > 0 || bottom < h) worldClip_ = PixelBox{0, top, w, bottom};
    renderer_.SetClip(worldClip_ ? std::optional<Rect>(toRect(*worldClip_)) : std::nullopt);
    drawGround();
    world_->DrawStanding(renderer_);
    worldClip_.reset();
    // Then the interface as it was drawn.
    for (const Command& c : commands_) {
        renderer_.SetClip(c.clip ? std::optional<Rect>(toRect(*c.clip)) : std::nullopt);
        renderer_.DrawTriangles(c.texture, &commandVertices_[c.firstVertex], int(c.vertexCount),
                                &commandIndices_[c.firstIndex], int(c.indexCount));
    }
    renderer_.SetClip(clipNow_ ? std::optional<Rect>(toRect(*clipNow_)) : std::nullopt);
}

void Graphics::setGroundPicture(bool on) {
    groundPictureOn_ = on;
}

void Graphics::dropGroundPicture() {
    if (groundPicture_) renderer_.DestroyTexture(groundPicture_);
    groundPicture_ = 0;
    groundPictureValid_ = false;
}

void Graphics::drawGround() {
    auto* targets = groundPictureOn_ ? dynamic_cast<IRenderTargets*>(&renderer_) : nullptr;
    if (!targets || !world_->hasGround()) return world_->DrawGround(out());
    // The picture stands for what painting would give only while everything that went into it is as it
    // was: the ground's triangles (so its shapes, their textures and the camera), the background, the
    // output's size, and a renderer that kept the picture.
    const Vec2 size = screenSize();
    const uint64_t lost = targets->targetsLost();
    const bool holds = groundPictureValid_ && world_->groundAsPictured() && size == groundSize_ &&
                       clear_ == groundClear_ && lost == groundLost_;
    if (!holds) {
        // While the ground changes from frame to frame (a pan, a zoom) a picture would be thrown away at
        // once: it is painted straight on the screen until it stands still for a frame.
        groundPictureValid_ = false;
        if (!world_->groundStill()) return world_->DrawGround(out());
        if (groundPicture_ && renderer_.TextureSize(groundPicture_) != size) dropGroundPicture();
        if (!groundPicture_) groundPicture_ = targets->CreateTarget(size);
        // The picture holds the whole ground, whatever the screen shows of it now.
        if (worldClip_) renderer_.SetClip(std::nullopt);
        if (!groundPicture_ || !targets->SetTarget(groundPicture_)) {
            if (worldClip_)
                renderer_.SetClip(Rect{float(worldClip_->x0), float(worldClip_->y0),
                                       float(worldClip_->x1 - worldClip_->x0),
                                       float(worldClip_->y1 - worldClip_->y0)});
            return world_->DrawGround(out());
        }
        renderer_.Clear(clear_);
        world_->DrawGround(renderer_);
        targets->SetTarget(0);
        if (worldClip_)
            renderer_.SetClip(Rect{float(worldClip_->x0), float(worldClip_->y0),
                                   float(worldClip_->x1 - worldClip_->x0),
                                   float(worldClip_->y1 - worldClip_->y0)});
        world_->notePictured();
        groundPictureValid_ = true;
        groundSize_ = size;
        groundClear_ = clear_;
        groundLost_ = lost;
    }
    if (recording_) {
        // The picture's pixels are those its triangles would paint, so the tiles are summed up over the
        // triangles: a frame that paints them and one that copies the picture look the same to the next.
        summingOnly_ = true;
        world_->DrawGround(*recorder_);
        summingOnly_ = false;
        Command c;
        c.texture = groundPicture_;
        c.picture = true;
        c.clip = clipNow_;
        commands_.push_back(c);
    } else {
        targets->CopyToOutput(groundPicture_);
    }
    groundFromPicture_ = true;
}

WorldRenderer* Graphics::worldRenderer(Component* c) {
    // A component's type decides whether it is a world renderer and where that part of it lies: asked of
    // the few types seen, by where their type information lives.
    const std::type_info* type = &typeid(*c);
    KnownType& known = knownTypes_[(reinterpret_cast<uintptr_t>(type) >> 4) % knownTypes_.size()];
    if (known.type != type) {
        WorldRenderer* r = ComponentCast<WorldRenderer>(c);
        known = {type, r ? reinterpret_cast<char*>(r) - reinterpret_cast<char*>(c) : kNotRenderer};
        return r;
    }
    return known.offset == kNotRenderer
               ? nullptr
               : reinterpret_cast<WorldRenderer*>(reinterpret_cast<char*>(c) + known.offset);
}

void Graphics::collect(GameObject& obj, const Mat4& parentWorld) {
    if (!obj.activeSelf() || obj.isDestroyed()) return;
    // Worked out only for an object that draws in the world or has children.
    Mat4 world;
    bool worldKnown = false;
    for (auto& comp : obj.components())
        if (auto* r = worldRenderer(comp.get()); r && r->enabled() && !r->isDestroyed()) {
            if (!worldKnown) {
                world = parentWorld * obj.transform().localMatrix();
                worldKnown = true;
            }
            const float radius = cullShapes_ ? r->boundingRadius() : -1.0f;
            if (!faceMemos_) {
                if (!world_->MayShow(world, radius)) continue;  // off the screen
                world_->BeginObject(world, r->sortOrder, r->depthBias);
                r->Emit(*world_, *this);
                continue;
            }
            if (!world_->BeginShape(world, radius, r->sortOrder, r->depthBias, &r->faceMemo.get()))
                continue;  // off the screen
            ShapeInputs inputs;
            if (r->DescribeShape(inputs, *this) && world_->KeepFaces(inputs)) continue;  // as they were
            r->Emit(*world_, *this);
            world_->EndObject();
        }
    if (obj.children().empty()) return;
    if (!worldKnown) world = parentWorld * obj.transform().localMatrix();
    for (auto& child : obj.children()) collect(*child, world);
}

void Graphics::EndFrame() {
    FinishFrame();
    renderer_.Present();
}

size_t Graphics::worldFaceCount() const {
    return world_->faceCount();
}

}  // namespace eng
