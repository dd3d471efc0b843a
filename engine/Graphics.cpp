#include "engine/Graphics.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

Graphics::Graphics(IRenderer& renderer, Resources& resources)
    : renderer_(renderer),
      resources_(resources),
      world_(std::make_unique<WorldBatch>()),
      outputHeight_(renderer.outputSize().y) {}

Graphics::~Graphics() {
    dropGroundPicture();
    // Everything this object made goes with it, so a new engine on the same platform starts clean.
    for (auto& [source, grey] : greys_)
        if (grey != source) renderer_.DestroyTexture(grey);
    for (auto& [key, entry] : texts_)
        if (entry.image.id) renderer_.DestroyTexture(entry.image.id);
    for (auto& [path, id] : sprites_)
        if (id) renderer_.DestroyTexture(id);
}

Vertex Graphics::vertex(Vec2 screen, Color c, Vec2 uv) const {
    return {{screen.x, outputHeight_ - screen.y}, c, uv};
}

TextureId Graphics::Sprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    TextureId id = 0;
    if (auto file = resources_.FindFile(path)) {
        id = renderer_.LoadTexture(*file);
        if (!id) log::warnf("sprite \"{}\" could not be loaded from {}", path, *file);
    } else {
        log::warnf("no sprite at \"{}\"", path);
    }
    sprites_[path] = id;  // a miss is remembered too, so a missing file is looked for once
    return id;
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
    renderer_.DrawTriangles(tex, v, 4, kQuadIndices, 6);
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
    renderer_.DrawTriangles(tex, v, 4, kQuadIndices, 6);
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
    renderer_.DrawTriangles(tex, v, 16, idx, n);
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
    if (clips_.empty()) return renderer_.SetClip(std::nullopt);
    Rect c = clips_.back();
    renderer_.SetClip(Rect{c.x, outputHeight_ - (c.y + c.h), c.w, c.h});
}

void Graphics::BeginFrame(Color clear) {
    ++frame_;
    outputHeight_ = screenSize().y;
    clear_ = clear;
    clips_.clear();
    renderer_.SetClip(std::nullopt);
    renderer_.Clear(clear);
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
    drawGround();
    world_->DrawStanding(renderer_);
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
    if (!targets || !world_->hasGround()) return world_->DrawGround(renderer_);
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
        if (!world_->groundStill()) return world_->DrawGround(renderer_);
        if (groundPicture_ && renderer_.TextureSize(groundPicture_) != size) dropGroundPicture();
        if (!groundPicture_) groundPicture_ = targets->CreateTarget(size);
        if (!groundPicture_ || !targets->SetTarget(groundPicture_)) return world_->DrawGround(renderer_);
        renderer_.Clear(clear_);
        world_->DrawGround(renderer_);
        targets->SetTarget(0);
        world_->notePictured();
        groundPictureValid_ = true;
        groundSize_ = size;
        groundClear_ = clear_;
        groundLost_ = lost;
    }
    targets->CopyToOutput(groundPicture_);
    groundFromPicture_ = true;
}

void Graphics::collect(GameObject& obj, const Mat4& parentWorld) {
    if (!obj.activeSelf() || obj.isDestroyed()) return;
    Mat4 world = parentWorld * obj.transform().localMatrix();
    for (auto& comp : obj.components())
        if (auto* r = dynamic_cast<WorldRenderer*>(comp.get()); r && r->enabled() && !r->isDestroyed()) {
            world_->BeginObject(world, r->sortOrder, r->depthBias);
            r->Emit(*world_, *this);
        }
    for (auto& child : obj.children()) collect(*child, world);
}

void Graphics::EndFrame() {
    renderer_.Present();
}

size_t Graphics::worldFaceCount() const {
    return world_->faceCount();
}

}  // namespace eng
