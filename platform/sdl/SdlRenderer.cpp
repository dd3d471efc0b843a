#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/AssetFile.h"
#include "engine/Log.h"
#include "platform/sdl/LateLibraries.h"
#include "platform/sdl/SoftTriangles.h"
#include "platform/sdl/SpriteCache.h"
#include "platform/sdl/SvgRaster.h"

namespace plat {

static_assert(eng::IKeptScreen::kSliverRange == float(soft::kMaxCoordinate));

namespace {

Uint8 byte(float v) {
    // std::lround of the scaled value (halves away from zero) of v held to 0..1 (NaN as 0), without the
    // library call or a branch: the fraction of a float below 256 is exact.
    const float held = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    const float x = held * 255.0f;
    const int i = int(x);
    return Uint8(i + int(x - float(i) >= 0.5f));
}

bool isSvg(const std::string& file) {
    std::string ext = eng::FileExtension(file);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".svg";
}

// Desaturates in place; the surface is RGBA32.
void toGrey(SDL_Surface* s) {
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint8* p = row + x * 4;
            int lum = (p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000;
            p[0] = p[1] = p[2] = Uint8(lum);
        }
    }
    SDL_UnlockSurface(s);
}

int SDLCALL watchRenderEvents(void* self, SDL_Event* event) {
    auto* r = static_cast<SdlRenderer*>(self);
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET)
        r->OnRenderEvent(event->type);
    if (event->type == SDL_WINDOWEVENT) switch (event->window.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                r->OnWindowChanged();
                break;
            default:
                break;
        }
    return 0;
}

}  // namespace

namespace {

// SDL_image with its PNG codec started, at the first PNG read or written.
const ImageLibrary* pngReady() {
    static const ImageLibrary* images = [] {
        const ImageLibrary* i = Image();
        if (i) i->Init(IMG_INIT_PNG);
        return i;
    }();
    return images;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* screen) : renderer_(renderer), screen_(screen) {
    SDL_AddEventWatch(watchRenderEvents, this);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // SDL_image and SDL_ttf load at their first use: a start whose pictures and texts are all kept in
    // the sprite cache never needs them.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    setSvgScale(outputSize().y / 960.0f);
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (software_) ownRasteriserChecked_ = checkOwnRasteriser();
}

SdlRenderer::~SdlRenderer() {
    SDL_DelEventWatch(watchRenderEvents, this);
    for (auto& [id, t] : textures_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    textures_.clear();
    if (flatColour_) SDL_DestroyTexture(flatColour_);
    for (auto& [key, f] : fonts_)
        if (f) Text()->CloseFont(f);  // a font was opened, so the library is there
    fonts_.clear();
    SDL_DestroyRenderer(renderer_);
    if (textStarted_) Text()->Quit();
}

const TextLibrary* SdlRenderer::text() {
    if (textStarted_) return Text();
    if (textFailed_) return nullptr;
    if (!Text() || Text()->Init() != 0) {
        textFailed_ = true;
        eng::log::errorf("text rendering unavailable: {}", TTF_GetError());
        return nullptr;
    }
    textStarted_ = true;
    return Text();
}

void SdlRenderer::setSvgScale(float scale) {
    svgScale_ = std::clamp(scale, 1.0f, 4.0f);
}

eng::Vec2 SdlRenderer::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
}

SDL_Surface* SdlRenderer::loadSurface(const std::string& file, int width, int height, eng::Vec2* logicalSize,
                                      KeptPixels* inPlace) const {
    if (!isSvg(file)) {
        const ImageLibrary* images = pngReady();
        SDL_RWops* in = images ? eng::OpenAsset(file) : nullptr;
        SDL_Surface* s = in ? images->Load_RW(in, 1) : nullptr;
        if (s && logicalSize)
            *logicalSize = width > 0 && height > 0 ? eng::Vec2{float(width), float(height)}
                                                   : eng::Vec2{float(s->w), float(s->h)};
        return s;
    }
    auto data = eng::ReadAsset(file);
    if (!data) return nullptr;
    return RasteriseSvg(*data, width, height, svgScale_, logicalSize, spriteCache_.get(), inPlace);
}

void SdlRenderer::UseSpriteCache(std::unique_ptr<SpriteCache> cache) {
    spriteCache_ = std::move(cache);
}

namespace {

// The format SDL_CreateTextureFromSurface would give the surface's texture on this renderer.
Uint32 textureFormatFor(SDL_Renderer* renderer, const SDL_Surface* surface) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.num_texture_formats == 0) return 0;
    const SDL_PixelFormat* fmt = surface->format;
    const bool colourKey = SDL_HasColorKey(const_cast<SDL_Surface*>(surface));
    if (fmt->palette || (colourKey && !fmt->Amask)) return 0;  // SDL's own choice then
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == fmt->format) return fmt->format;
    const bool needAlpha = fmt->Amask != 0 || colourKey;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (!SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i]) &&
            bool(SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i])) == needAlpha)
            return info.texture_formats[i];
    return info.texture_formats[0];
}

}  // namespace

SDL_Texture* SdlRenderer::makeTexture(SDL_Surface* surface) {
    SDL_Texture* tex = nullptr;
    // On the software renderer a texture is made streaming, with the pixels SDL_CreateTextureFromSurface
    // would give it, so that the own rasteriser can read them where they are.
    const Uint32 format = software_ ? textureFormatFor(renderer_, surface) : 0;
    if (format) {
        SDL_Surface* pixels = surface;
        if (format != surface->format->format || SDL_HasColorKey(surface))
            pixels = SDL_ConvertSurfaceFormat(surface, format, 0);
        if (pixels)
            tex = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h);
        if (tex) {
            const bool lock = SDL_MUSTLOCK(pixels);
            if (lock) SDL_LockSurface(pixels);
            SDL_UpdateTexture(tex, nullptr, pixels->pixels, pixels->pitch);
            if (lock) SDL_UnlockSurface(pixels);
        }
        if (pixels && pixels != surface) SDL_FreeSurface(pixels);
    } else {
        tex = SDL_CreateTextureFromSurface(renderer_, surface);
    }
    SDL_FreeSurface(surface);
    if (!tex) {
        eng::log::errorf("texture creation failed: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return tex;
}

bool SdlRenderer::opaqueSurface(SDL_Surface* surface) const {
    // On a GPU renderer that rasterises in software (llvmpipe) a blended pixel costs more than a copied
    // one, which tells on the first frames' big pictures (the splash, the floor's ground). Small pictures
    // are not worth the look. The software renderer blends everything as it always has: its own
    // rasteriser and its screenshots stay as they are.
    constexpr int kWorthLooking = 128 * 128;
    if (software_ || !surface || surface->w * surface->h < kWorthLooking) return false;
    const auto [first, end] = opaqueRowRun(surface);
    return first == 0 && end == surface->h;
}

std::pair<int, int> SdlRenderer::opaqueRowRun(SDL_Surface* surface) const {
    if (software_ || !surface || surface->w <= 0 || surface->h <= 0) return {0, 0};
    const SDL_PixelFormat* f = surface->format;
    if (f->palette || SDL_HasColorKey(surface)) return {0, 0};
    if (!f->Amask) return {0, surface->h};
    if (f->BytesPerPixel != 4) return {0, 0};
    const bool lock = SDL_MUSTLOCK(surface);
    if (lock && SDL_LockSurface(surface) != 0) return {0, 0};
    const Uint32 mask = f->Amask;
    std::pair<int, int> best{0, 0};
    int runStart = 0;
    for (int y = 0; y <= surface->h; ++y) {
        bool opaque = false;
        if (y < surface->h) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                              ptrdiff_t(y) * surface->pitch);
            int x = 0;
            while (x < surface->w && (row[x] & mask) == mask) ++x;
            opaque = x == surface->w;
        }
        if (!opaque) {
            if (y - runStart > best.second - best.first) best = {runStart, y};
            runStart = y + 1;
        }
    }
    if (lock) SDL_UnlockSurface(surface);
    return best;
}

std::optional<eng::IOpaqueRows::Rows> SdlRenderer::OpaqueRows(eng::TextureId tex) const {
    if (software_) return std::nullopt;
    if (!tex) return Rows{0, 1, 1};
    auto it = textures_.find(tex);
    if (it == textures_.end() || !it->second.texture || it->second.opaqueEnd <= it->second.opaqueFirst)
        return std::nullopt;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(it->second.texture, nullptr, nullptr, &tw, &th) != 0 || th <= 0) return std::nullopt;
    return Rows{it->second.opaqueFirst, it->second.opaqueEnd, th};
}

void SdlRenderer::setBlending(SDL_Texture* texture, bool blend) {
    const SDL_BlendMode want = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    SDL_BlendMode now = SDL_BLENDMODE_BLEND;
    if (SDL_GetTextureBlendMode(texture, &now) == 0 && now != want) SDL_SetTextureBlendMode(texture, want);
}

void SdlRenderer::setSampling(SDL_Texture* texture, const SDL_Vertex* v, int vertexCount, int indexCount) {
    // Only pictures of some size (the splash's art, drawn over the whole window, made at its size) are
    // worth it: each texture whose sampling changes costs a flush of what is queued.
    constexpr int kWorthIt = 128 * 128;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    bool oneToOne = vertexCount == 4 && indexCount == 6 && tw * th >= kWorthIt;
    if (oneToOne) {
        // An upright quad at whole pixels, the texture's size, showing all of it the right way round.
        // (Within a 64th of a pixel: sizes come back from the canvas's scale with a float's rounding.)
        constexpr float kSlack = 1.0f / 64;
        const float x0 = std::min({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
        const float y0 = std::min({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
        oneToOne = std::abs(x0 - std::round(x0)) < kSlack && std::abs(y0 - std::round(y0)) < kSlack;
        for (int i = 0; i < 4 && oneToOne; ++i) {
            const float u = v[i].tex_coord.x, t = v[i].tex_coord.y;
            const float dx = v[i].position.x - x0, dy = v[i].position.y - y0;
            oneToOne = (u == 0.0f || u == 1.0f) && (t == 0.0f || t == 1.0f) &&
                       std::abs(dx - u * float(tw)) < kSlack && std::abs(dy - t * float(th)) < kSlack;
        }
    }
    const SDL_ScaleMode want = oneToOne ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_ScaleMode now = SDL_ScaleModeLinear;
    if (SDL_GetTextureScaleMode(texture, &now) != 0 || now == want) return;
    // The GL renderers set a texture's sampling at once, not with the draw: what is queued goes first.
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(texture, want);
}

eng::TextureId SdlRenderer::add(SDL_Surface* surface, eng::Vec2 logicalSize, std::string file, int width,
                                int height, std::function<SDL_Surface*()> remake) {
    const bool opaque = opaqueSurface(surface);
    const auto [opaqueFirst, opaqueEnd] = opaqueRowRun(surface);
    const int surfaceRows = surface ? surface->h : 0;
    SDL_Texture* tex = makeTexture(surface);
    if (!tex) return 0;
    int th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, nullptr, &th);
    const bool rowsHold = th == surfaceRows;  // the texture holds the surface's rows as they are
    eng::TextureId id = nextId_++;
    textures_[id] = {tex,
                     logicalSize,
                     std::move(file),
                     width,
                     height,
                     std::move(remake),
                     opaque,
                     rowsHold ? opaqueFirst : 0,
                     rowsHold ? opaqueEnd : 0};
    return id;
}

eng::TextureId SdlRenderer::LoadTexture(const std::string& file, int width, int height) {
    eng::Vec2 logical;
    KeptPixels kept;  // a kept picture's pixels, until its texture has them
    SDL_Surface* s = loadSurface(file, width, height, &logical, &kept);
    if (!s) {
        eng::log::warnf("cannot load image {}: {}", file, IMG_GetError());
        return 0;
    }
    return add(s, logical, file, width, height,
               [this, file, width, height] { return loadSurface(file, width, height, nullptr); });
}

TTF_Font* SdlRenderer::font(const std::string& file, int pixelSize) {
    auto key = std::make_pair(file, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const TextLibrary* text = this->text();
    SDL_RWops* in = text ? eng::OpenAsset(file) : nullptr;  // the font keeps reading from it, and closes it
    TTF_Font* f = in ? text->OpenFontRW(in, 1, pixelSize) : nullptr;
    if (!f) eng::log::errorf("cannot open font \"{}\" at {} px: {}", file, pixelSize, TTF_GetError());
    fonts_[key] = f;  // a failure is remembered, so it is reported once
    return f;
}

SDL_Surface* SdlRenderer::textSurface(const std::string& fontFile, int pixelSize, const std::string& utf8) {
    TTF_Font* f = font(fontFile, pixelSize);
    if (!f) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    return utf8.find('\n') != std::string::npos
               ? Text()->RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, 0)
               : Text()->RenderUTF8_Blended(f, utf8.c_str(), white);
}

eng::TextureId SdlRenderer::CreateTextTexture(const std::string& fontFile, int pixelSize,
                                              const std::string& utf8, eng::Vec2* sizeOut) {
    if (sizeOut) *sizeOut = {};
    if (utf8.empty() || pixelSize <= 0) return 0;
    KeptPixels kept;  // a kept text's pixels, until its texture has them
    SDL_Surface* s = spriteCache_ ? spriteCache_->FindText(fontFile, pixelSize, utf8, &kept) : nullptr;
    if (!s) {
        if (!font(fontFile, pixelSize)) return 0;
        s = textSurface(fontFile, pixelSize, utf8);
        if (!s) {
            eng::log::warnf("cannot render text: {}", TTF_GetError());
            return 0;
        }
        if (spriteCache_) spriteCache_->StoreText(fontFile, pixelSize, utf8, s);
    }
    eng::Vec2 size{float(s->w), float(s->h)};
    eng::TextureId id = add(s, size, {}, 0, 0, [this, fontFile, pixelSize, utf8] {
        return textSurface(fontFile, pixelSize, utf8);
    });
    if (id && sizeOut) *sizeOut = size;
    return id;
}

// The blending's arithmetic draw by draw, given back straight. Copies of one colour over one another only
// add up their cover (1 - the product of what each lets through), so each pixel takes nine looks at the
// glyphs' coverage.
SDL_Surface* ComposeOutlinedText(SDL_Surface* glyphs, const eng::IOutlinedText::Look& look) {
    SDL_Surface* src = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return nullptr;
    const std::array<int, 4> m = look.margins();
    const int pad = std::max({m[0], m[1], m[2], m[3]});
    const int w = src->w, h = src->h, outW = w + m[0] + m[2], outH = h + m[1] + m[3];
    // The coverage where the fill's copy lies in the result, with pad empty pixels all round, so that
    // every copy's look stays inside.
    const int planeW = outW + 2 * pad;
    std::vector<Uint8> plane(size_t(planeW) * size_t(outH + 2 * pad), 0);
    bool white = true;
    SDL_LockSurface(src);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                          ptrdiff_t(y) * src->pitch);
        Uint8* to = &plane[size_t(y + m[3] + pad) * size_t(planeW) + size_t(m[0] + pad)];
        for (int x = 0; x < w; ++x) {
            to[x] = Uint8(row[x] >> 24);
            white = white && (to[x] == 0 || (row[x] & 0xffffffu) == 0xffffffu);
        }
    }
    SDL_UnlockSurface(src);
    SDL_FreeSurface(src);
    SDL_Surface* out =
        white ? SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (!out) return nullptr;
    // In fixed point, one = 2^15: per coverage, what a copy of the outline lets through and what the fill
    // covers, with the tints' alphas as the renderer takes them (bytes).
    constexpr int kOne = 1 << 15;
    const int outlineA = byte(look.outline.a), fillA = byte(look.fill.a);
    std::array<uint32_t, 256> through{}, fillCover{};
    for (int c = 0; c < 256; ++c) {
        through[size_t(c)] = uint32_t(kOne - (c * outlineA * kOne + 32512) / 65025);
        fillCover[size_t(c)] = uint32_t((c * fillA * kOne + 32512) / 65025);
    }
    const float outlineRgb[3] = {float(byte(look.outline.r)), float(byte(look.outline.g)),
                                 float(byte(look.outline.b))};
    const float fillRgb[3] = {float(byte(look.fill.r)), float(byte(look.fill.g)), float(byte(look.fill.b))};
    // Where copy k's coverage for a pixel lies, from the fill's.
    std::array<ptrdiff_t, 8> shift{};
    for (size_t k = 0; k < 8; ++k)
        shift[k] = ptrdiff_t(look.offsets[k][1]) * planeW - ptrdiff_t(look.offsets[k][0]);
    SDL_LockSurface(out);
    for (int y = 0; y < outH; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + ptrdiff_t(y) * out->pitch);
        const Uint8* at = &plane[size_t(y + pad) * size_t(planeW) + size_t(pad)];
        for (int x = 0; x < outW; ++x, ++at) {
            uint32_t left = kOne;
            for (size_t k = 0; k < 8; ++k) left = (left * through[at[shift[k]]]) >> 15;
            const uint32_t f = fillCover[*at], under = ((kOne - left) * (kOne - f)) >> 15, a = f + under;
            if (!a) {
                row[x] = 0;
                continue;
            }
            // The straight colour: the fill's and the outline's, each by its share of the cover.
            const float overShare = float(f) / float(a), underShare = float(under) / float(a);
            const auto channel = [&](int i) {
                return Uint32(fillRgb[i] * overShare + outlineRgb[i] * underShare + 0.5f);
            };
            row[x] =
                Uint32((a * 255 + kOne / 2) >> 15) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
        }
    }
    SDL_UnlockSurface(out);
    return out;
}

SDL_Surface* SdlRenderer::outlinedTextSurface(const std::string& fontFile, int pixelSize,
                                              const std::string& utf8, const Look& look) {
    SDL_Surface* glyphs = spriteCache_ ? spriteCache_->FindText(fontFile, pixelSize, utf8) : nullptr;
    if (!glyphs) glyphs = textSurface(fontFile, pixelSize, utf8);
    if (!glyphs) return nullptr;
    SDL_Surface* out = ComposeOutlinedText(glyphs, look);
    SDL_FreeSurface(glyphs);
    return out;
}

eng::TextureId SdlRenderer::CreateOutlinedText(const std::string& fontFile, int pixelSize,
                                               const std::string& utf8, const Look& look,
                                               eng::Vec2* sizeOut) {
    if (sizeOut) *sizeOut = {};
    // The glyphs come from the picture cache where it has them, so a start with every text kept still
    // needs no font.
    if (software_ || utf8.empty() || pixelSize <= 0) return 0;
    SDL_Surface* s = outlinedTextSurface(fontFile, pixelSize, utf8, look);
    if (!s) return 0;
    const eng::Vec2 size{float(s->w), float(s->h)};
    const eng::TextureId id = add(s, size, {}, 0, 0, [this, fontFile, pixelSize, utf8, look] {
        return outlinedTextSurface(fontFile, pixelSize, utf8, look);
    });
    if (id && sizeOut) *sizeOut = size;
    return id;
}

SDL_Surface* SdlRenderer::greySurface(const std::string& file, int width, int height) const {
    SDL_Surface* s =
        isSvg(file) ? loadSurface(file, width, height, nullptr) : loadSurface(file, 0, 0, nullptr);
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (rgba) toGrey(rgba);
    return rgba;
}

eng::TextureId SdlRenderer::CreateGreyCopy(eng::TextureId source) {
    auto it = textures_.find(source);
    if (it == textures_.end() || it->second.file.empty()) return 0;
    int w = 0, h = 0;
    SDL_QueryTexture(it->second.texture, nullptr, nullptr, &w, &h);
    // Made at the resolution of the source, so both look the same apart from colour.
    const Texture src = it->second;
    SDL_Surface* grey = greySurface(src.file, w, h);
    if (!grey) return 0;
    return add(grey, src.size, src.file, src.width, src.height,
               [this, file = src.file, w, h] { return greySurface(file, w, h); });
}

SDL_Texture* SdlRenderer::makeTarget(int width, int height) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) return nullptr;
    // Copied one to one onto the output: taken as it is, never filtered.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

// On a GPU renderer a flat colour is drawn as the colour times a white texel, the way the pictures are drawn,
// so every shape runs the one shader the pictures run. A software GL (llvmpipe) builds code for each shader
// and state it meets, some milliseconds each at the first frame, and the flat colour's shader only ever
// served a few rectangles. The colours come out the same: the texel is exactly one.
SDL_Texture* SdlRenderer::flatColourTexture() {
    if (software_ || flatColourFailed_) return nullptr;
    if (!flatColour_) {
        // The pictures' format, so it shares their shader state too.
        SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        if (!white) return nullptr;
        SDL_FillRect(white, nullptr, 0xffffffffu);
        flatColour_ = SDL_CreateTextureFromSurface(renderer_, white);
        SDL_FreeSurface(white);
        if (!flatColour_) {
            flatColourFailed_ = true;  // drawn with the renderer's own flat colour
            eng::log::infof("drawing: flat colours without a texture ({})", SDL_GetError());
            return nullptr;
        }
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(renderer_, &mode);
    SDL_SetTextureBlendMode(flatColour_, mode);
    return flatColour_;
}

eng::TextureId SdlRenderer::CreateTarget(eng::Vec2 size) {
    SDL_RendererInfo info{};
    const int w = int(size.x), h = int(size.y);
    SDL_Texture* t = nullptr;
    // Only where it pays: a graphics card paints the ground's triangles faster than it copies a screenful,
    // and some lose what their targets hold.
    if (w > 0 && h > 0 && SDL_GetRendererInfo(renderer_, &info) == 0 &&
        (info.flags & SDL_RENDERER_SOFTWARE) && (info.flags & SDL_RENDERER_TARGETTEXTURE))
        t = makeTarget(w, h);
    if (!t) {
        return 0;
    }
    eng::TextureId id = nextId_++;
    textures_[id] = {t, size, {}, w, h, {}};
    return id;
}

bool SdlRenderer::SetTarget(eng::TextureId target) {
    SDL_Texture* t = nullptr;
    if (target) {
        auto it = textures_.find(target);
        if (it == textures_.end() || !it->second.texture) return false;
        t = it->second.texture;
    }
    if (SDL_SetRenderTarget(renderer_, t) != 0) return false;
    target_ = target;
    screenState_.known = false;
    return true;
}

void SdlRenderer::CopyToOutput(eng::TextureId target, const eng::Rect* part) {
    auto it = textures_.find(target);
    if (it == textures_.end() || !it->second.texture) return;
    if (!part) {
        const SDL_Rect dst{0, 0, it->second.width, it->second.height};
        SDL_RenderCopy(renderer_, it->second.texture, nullptr, &dst);
        return;
    }
    const SDL_Rect r{int(part->x), int(part->y), int(part->w), int(part->h)};
    SDL_Rect piece;
    const SDL_Rect whole{0, 0, it->second.width, it->second.height};
    if (SDL_IntersectRect(&r, &whole, &piece)) SDL_RenderCopy(renderer_, it->second.texture, &piece, &piece);
}

bool SdlRenderer::screenKept() {
    return software_ && !SDL_GetRenderTarget(renderer_);
}

uint64_t SdlRenderer::screenLost() {
    handleResets();
    return screenLost_ + targetsLost_;
}

void SdlRenderer::FillOpaque(eng::Rect pixels, eng::Color c) {
    screenState_.known = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    const SDL_Rect r{int(pixels.x), int(pixels.y), int(pixels.w), int(pixels.h)};
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::OnRenderEvent(uint32_t type) {
    if (type == SDL_RENDER_DEVICE_RESET) deviceReset_ = true;
    if (type == SDL_RENDER_TARGETS_RESET) targetsReset_ = true;
}

uint64_t SdlRenderer::targetsLost() {
    handleResets();
    return targetsLost_;
}

void SdlRenderer::handleResets() {
    const bool device = deviceReset_.exchange(false);
    const bool targets = targetsReset_.exchange(false);
    if (device || targets) ++targetsLost_;
    if (!device) return;
    eng::log::warn("drawing: the graphics device was reset; textures are made again");
    if (flatColour_) SDL_DestroyTexture(flatColour_);
    flatColour_ = nullptr;
    for (auto& [id, t] : textures_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture = nullptr;
        if (!t.remake) {
            t.texture = makeTarget(t.width, t.height);
        } else if (SDL_Surface* surface = t.remake()) {
            t.texture = makeTexture(surface);
        }
        if (!t.texture) eng::log::warnf("a texture could not be made again: {}", SDL_GetError());
    }
}

void SdlRenderer::DestroyTexture(eng::TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

eng::Vec2 SdlRenderer::TextureSize(eng::TextureId id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? eng::Vec2{} : it->second.size;
}

void SdlRenderer::Clear(eng::Color c) {
    handleResets();
    screenState_.known = false;
    SDL_SetRenderDrawColor(renderer_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_RenderClear(renderer_);
}

void SdlRenderer::warnSkippedGeometry() {
    if (warnedGeometry_) return;
    eng::log::warn("drawing: geometry with positions that are not finite or far off the screen is skipped");
    warnedGeometry_ = true;
}

// The texture to draw with, or nullptr when it was released or lost with the device: such a call draws
// nothing rather than a flat patch.
SDL_Texture* SdlRenderer::liveTexture(eng::TextureId tex, bool* opaque) const {
    auto it = textures_.find(tex);
    if (it == textures_.end()) return nullptr;
    if (opaque) *opaque = it->second.opaque;
    return it->second.texture;
}

void SdlRenderer::DrawTriangles(eng::TextureId tex, const eng::Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0) return;
    // One pass over the corners converts them for SDL and checks them. Positions that are not finite, or far
    // beyond any screen, come only from a fault upstream (a NaN in a transform); drawn, they would never
    // become small enough to rasterise, so the call is dropped instead. Whether every corner lies within
    // what the own rasteriser takes is noted on the way. Corners of one face share a colour, so a colour
    // is converted only when it differs from the corner before.
    constexpr float kFar = float(1 << 22), kNear = float(soft::kMaxCoordinate);
    scratch_.resize(size_t(vertexCount));
    bool sane = indexCount % 3 == 0, near = true, uvWithin = true;
    eng::Color lastColour = vertices[0].color;
    SDL_Color bytes{byte(lastColour.r), byte(lastColour.g), byte(lastColour.b), byte(lastColour.a)};
    bool opaqueTint = bytes.a == 255;
    for (int i = 0; i < vertexCount; ++i) {
        const eng::Vertex& v = vertices[i];
        const float ax = std::abs(v.pos.x), ay = std::abs(v.pos.y);
        sane = sane & (ax <= kFar) & (ay <= kFar) & std::isfinite(v.uv.x) & std::isfinite(v.uv.y);
        near = near & (ax < kNear) & (ay < kNear);
        uvWithin = uvWithin & (v.uv.x >= 0.0f) & (v.uv.x <= 1.0f) & (v.uv.y >= 0.0f) & (v.uv.y <= 1.0f);
        if (std::memcmp(&v.color, &lastColour, sizeof lastColour) != 0) {
            lastColour = v.color;
            bytes = {byte(v.color.r), byte(v.color.g), byte(v.color.b), byte(v.color.a)};
            opaqueTint = opaqueTint && bytes.a == 255;
        }
        scratch_[size_t(i)] = {{v.pos.x, v.pos.y}, bytes, {v.uv.x, v.uv.y}};
    }
    bool indicesIn = true;
    for (int i = 0; i < indexCount; ++i)
        indicesIn = indicesIn & (indices[i] >= 0) & (indices[i] < vertexCount);
    if (!(sane && indicesIn)) {
        warnSkippedGeometry();
        return;
    }
    SDL_Texture* texture = nullptr;
    bool opaqueTexture = false;
    if (tex && !(texture = liveTexture(tex, &opaqueTexture))) return;  // released meanwhile, or lost
    if (texture && !software_) {
        setBlending(texture, !(opaqueTexture && opaqueTint));
        setSampling(texture, scratch_.data(), vertexCount, indexCount);
    }
    // SDL refuses a textured call with a corner's uv outside 0..1; SDL says so itself then.
    const Within within = near && (!texture || uvWithin) ? Within::Yes : Within::No;
    if (!texture) {
        if (drawInMemory(nullptr, scratch_.data(), vertexCount, indices, indexCount, within)) return;
        if (SDL_Texture* white = flatColourTexture()) {
            if (opaqueTint) setBlending(white, false);
            for (int i = 0; i < vertexCount; ++i) scratch_[size_t(i)].tex_coord = {0.5f, 0.5f};
            SDL_RenderGeometry(renderer_, white, scratch_.data(), vertexCount, indices, indexCount);
            return;
        }
        SDL_RenderGeometry(renderer_, nullptr, scratch_.data(), vertexCount, indices, indexCount);
        return;
    }
    // SDL's software rasteriser overflows on textured triangles whose doubled area times the texture's
    // size passes about 2^29 (it crashes on a full-screen splash). Such triangles are cut into four at
    // their midpoints until they are small enough; texture mapping is affine, so the picture is the same.
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const double limit = double(1 << 27) / double(std::max(1, std::max(tw, th)));
    auto area2 = [](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
        return std::abs(double(b.position.x - a.position.x) * double(c.position.y - a.position.y) -
                        double(c.position.x - a.position.x) * double(b.position.y - a.position.y));
    };
    bool small = true;
    for (int i = 0; i + 2 < indexCount && small; i += 3)
        small = area2(scratch_[size_t(indices[i])], scratch_[size_t(indices[i + 1])],
                      scratch_[size_t(indices[i + 2])]) <= limit;
    if (small) {
        if (drawInMemory(texture, scratch_.data(), vertexCount, indices, indexCount, within)) return;
        SDL_RenderGeometry(renderer_, texture, scratch_.data(), vertexCount, indices, indexCount);
        return;
    }
    auto mid = [](const SDL_Vertex& a, const SDL_Vertex& b) {
        auto avg = [](Uint8 x, Uint8 y) { return Uint8((int(x) + int(y)) / 2); };
        return SDL_Vertex{{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
                          {avg(a.color.r, b.color.r), avg(a.color.g, b.color.g), avg(a.color.b, b.color.b),
                           avg(a.color.a, b.color.a)},
                          {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
    };
    // Only pieces that reach the screen (and the clip) are cut further, so a triangle far larger than what
    // is drawn costs a few cuts per level instead of four times as many. A margin of two pixels covers the
    // renderer's rounding.
    const eng::Vec2 screen = outputSize();
    float x0 = 0, y0 = 0, x1 = screen.x, y1 = screen.y;
    if (clip_) {
        x0 = std::max(x0, float(clip_->x) - 2), y0 = std::max(y0, float(clip_->y) - 2);
        x1 = std::min(x1, float(clip_->x + clip_->w) + 2), y1 = std::min(y1, float(clip_->y + clip_->h) + 2);
    }
    auto offScreen = [&](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
        return std::max({a.position.x, b.position.x, c.position.x}) < x0 ||
               std::max({a.position.y, b.position.y, c.position.y}) < y0 ||
               std::min({a.position.x, b.position.x, c.position.x}) > x1 ||
               std::min({a.position.y, b.position.y, c.position.y}) > y1;
    };
    std::vector<SDL_Vertex>& pending = pending_;
    std::vector<SDL_Vertex>& out = pieces_;
    pending.clear();
    out.clear();
    for (int i = 0; i + 2 < indexCount; i += 3) {
        pending.push_back(scratch_[size_t(indices[i])]);
        pending.push_back(scratch_[size_t(indices[i + 1])]);
        pending.push_back(scratch_[size_t(indices[i + 2])]);
    }
    while (!pending.empty()) {
        SDL_Vertex c = pending.back();
        pending.pop_back();
        SDL_Vertex b = pending.back();
        pending.pop_back();
        SDL_Vertex a = pending.back();
        pending.pop_back();
        if (offScreen(a, b, c)) continue;
        if (area2(a, b, c) <= limit) {
            out.insert(out.end(), {a, b, c});
            continue;
        }
        SDL_Vertex ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
        pending.insert(pending.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
    }
    if (drawInMemory(texture, out.data(), int(out.size()), nullptr, 0, Within::Unknown)) return;
    SDL_RenderGeometry(renderer_, texture, out.data(), int(out.size()), nullptr, 0);
}

void SdlRenderer::DrawSeparateTriangles(eng::TextureId tex, const eng::Vertex* vertices, int vertexCount,
                                        const int* corners, int cornerCount) {
    if (vertexCount <= 0 || cornerCount <= 0) return;
    // The corners are checked as DrawTriangles checks them (see there), only those picked. Corners within
    // the own rasteriser's range with uv in 0..1 (nearly always) are sane as well; only otherwise is that
    // looked at by itself.
    constexpr float kFar = float(1 << 22), kNear = float(soft::kMaxCoordinate);
    bool sane = cornerCount % 3 == 0, near = true, uvWithin = true;
    for (int i = 0; i < cornerCount && sane; ++i) {
        const int k = corners[i];
        sane = k >= 0 && k < vertexCount;
        if (!sane) break;
        const eng::Vertex& v = vertices[k];
        near = near & (std::abs(v.pos.x) < kNear) & (std::abs(v.pos.y) < kNear);
        uvWithin = uvWithin & (v.uv.x >= 0.0f) & (v.uv.x <= 1.0f) & (v.uv.y >= 0.0f) & (v.uv.y <= 1.0f);
    }
    for (int i = 0; sane && !(near && uvWithin) && i < cornerCount; ++i) {
        const eng::Vertex& v = vertices[corners[i]];
        sane = (std::abs(v.pos.x) <= kFar) & (std::abs(v.pos.y) <= kFar) & std::isfinite(v.uv.x) &
               std::isfinite(v.uv.y);
    }
    if (!sane) {
        warnSkippedGeometry();
        return;
    }
    SDL_Texture* texture = nullptr;
    if (tex && !(texture = liveTexture(tex))) return;  // released meanwhile, or lost with the device
    // Straight into the screen when the own rasteriser takes them all, as drawInMemory would (a textured
    // triangle too large for SDL's arithmetic is cut up by DrawTriangles first); else one by one through
    // DrawTriangles.
    bool own = near && (!texture || uvWithin) && ownScreen(texture != nullptr);
    if (own && texture) {
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        const double limit = double(1 << 27) / double(std::max(1, std::max(tw, th)));
        for (int i = 0; i + 2 < cornerCount && own; i += 3) {
            const eng::Vec2 a = vertices[corners[i]].pos, b = vertices[corners[i + 1]].pos,
                            c = vertices[corners[i + 2]].pos;
            own = std::abs(double(b.x - a.x) * double(c.y - a.y) - double(c.x - a.x) * double(b.y - a.y)) <=
                  limit;
        }
    }
    soft::Pixels src;
    if (own && texture) own = lockOwnTexture(texture, src);
    if (!own) {
        separate_.clear();
        for (int i = 0; i < cornerCount; ++i) separate_.push_back(vertices[corners[i]]);
        if (sequence_.size() < separate_.size()) {
            const size_t from = sequence_.size();
            sequence_.resize(separate_.size());
            for (size_t i = from; i < sequence_.size(); ++i) sequence_[i] = int(i);
        }
        DrawTriangles(tex, separate_.data(), int(separate_.size()), sequence_.data(), int(separate_.size()));
        return;
    }
    SDL_RenderFlush(renderer_);
    soft::Pixels dst = screenState_.pixels;
    const soft::Box clip = ownClip();
    // A face's corners share a colour: converted when it differs from the corner before.
    eng::Color lastColour = vertices[corners[0]].color;
    soft::Rgba bytes{byte(lastColour.r), byte(lastColour.g), byte(lastColour.b), byte(lastColour.a)};
    auto colourOf = [&](const eng::Color& c) {
        if (std::memcmp(&c, &lastColour, sizeof c) != 0) {
            lastColour = c;
            bytes = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
        }
        return bytes;
    };
    for (int i = 0; i + 2 < cornerCount; i += 3) {
        const eng::Vertex &a = vertices[corners[i]], &b = vertices[corners[i + 1]],
                          &c = vertices[corners[i + 2]];
        // Corners within one column or one row of whole pixels give SDL's rasteriser an empty box: nothing
        // is drawn (many of the world's faces are that small, or seen edge-on).
        const int ax = int(a.pos.x), bx = int(b.pos.x), cx = int(c.pos.x);
        const int ay = int(a.pos.y), by = int(b.pos.y), cy = int(c.pos.y);
        if ((ax == bx && bx == cx) || (ay == by && by == cy)) continue;
        const soft::Rgba ca = colourOf(a.color), cb = colourOf(b.color), cc = colourOf(c.color);
        const soft::Corner k[3] = {{a.pos.x, a.pos.y, ca, a.uv.x, a.uv.y},
                                   {b.pos.x, b.pos.y, cb, b.uv.x, b.uv.y},
                                   {c.pos.x, c.pos.y, cc, c.uv.x, c.uv.y}};
        soft::DrawTriangle(dst, clip, texture ? &src : nullptr, k);
    }
    if (texture) SDL_UnlockTexture(texture);
}

SDL_Surface* SdlRenderer::screenSurface() const {
    if (screen_) return screen_;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

bool SdlRenderer::checkOwnRasteriser() {
    SDL_Surface* screen = screenSurface();
    if (!screen) return false;
    std::string difference;
    if (soft::SameAsSdl(screen->format->format, soft::StartupProbes(), &difference)) return true;
    eng::log::infof("drawing: SDL rasterises every triangle ({})", difference);
    return false;
}

namespace {

bool samePosition(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y;
}

bool sameColour(const SDL_Vertex& a, const SDL_Vertex& b) {
    return std::memcmp(&a.color, &b.color, sizeof a.color) == 0;
}

// SDL's software renderer draws two triangles in a row that make up an upright rectangle of one colour as a
// rectangle copy or fill instead; this tells those pairs apart as it does.
bool drawnAsRectangle(const SDL_Vertex* v, const int prev[3], const int k[3]) {
    int shared = 0;
    for (int j = 0; j < 3; ++j) shared += prev[j] == k[0] || prev[j] == k[1] || prev[j] == k[2];
    if (shared != 2) return false;
    auto x = [&](int i) { return v[i].position.x; };
    auto y = [&](int i) { return v[i].position.y; };
    const int k0 = k[0], k1 = k[1], k2 = k[2];
    int a, b;
    if (x(k0) <= x(k1) && y(k0) <= y(k1))
        a = x(k0) <= x(k2) && y(k0) <= y(k2) ? k0 : k2;
    else
        a = x(k1) <= x(k2) && y(k1) <= y(k2) ? k1 : k2;
    if (x(k0) >= x(k1) && y(k0) >= y(k1))
        b = x(k0) >= x(k2) && y(k0) >= y(k2) ? k0 : k2;
    else
        b = x(k1) >= x(k2) && y(k1) >= y(k2) ? k1 : k2;
    const int c = k0 != a && k0 != b ? k0 : k1 != a && k1 != b ? k1 : k2;
    const int c2 = prev[0] != a && prev[0] != b ? prev[0] : prev[1] != a && prev[1] != b ? prev[1] : prev[2];
    auto rightAngled = [&](int corner) {
        return (x(a) == x(corner) && y(b) == y(corner)) || (y(a) == y(corner) && x(b) == x(corner));
    };
    if (!rightAngled(c) || !rightAngled(c2)) return false;
    return sameColour(v[a], v[b]) && sameColour(v[a], v[c]) && sameColour(v[a], v[c2]);
}

// For corners given without indices SDL takes a corner equal to one of the triangle before as that one.
int sharedCorner(const SDL_Vertex* v, const int prev[3], int k, bool textured) {
    if (prev[0] == -1) return k;
    for (int j = 0; j < 3; ++j) {
        const SDL_Vertex &p = v[prev[j]], &c = v[k];
        if (samePosition(p, c) &&
            (!textured || (p.tex_coord.x == c.tex_coord.x && p.tex_coord.y == c.tex_coord.y)) &&
            sameColour(p, c))
            return prev[j];
    }
    return k;
}

}  // namespace

bool SdlRenderer::ownScreen(bool textured) {
    if (!ownRasteriser() || target_) return false;
    if (!screenState_.known) {
        // Looked at once a frame (again after a clear, a fill, a target or a present).
        screenState_ = {};
        screenState_.known = true;
        SDL_Window* window = SDL_RenderGetWindow(renderer_);
        soft::Pixels& px = screenState_.pixels;
        // Only the plain case: the whole output, unscaled, is the surface.
        int ow = 0, oh = 0;
        float sx = 0, sy = 0;
        SDL_Rect viewport{};
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        SDL_RenderGetScale(renderer_, &sx, &sy);
        SDL_RenderGetViewport(renderer_, &viewport);
        screenState_.usable =
            !(window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) &&
            soft::Describe(screenSurface(), px) && ow == px.w && oh == px.h && sx == 1.0f && sy == 1.0f &&
            !viewport.x && !viewport.y && viewport.w == ow && viewport.h == oh;
        screenState_.canFill = screenState_.usable && soft::CanFill(px);
    }
    return screenState_.usable && (textured || screenState_.canFill);
}

bool SdlRenderer::lockOwnTexture(SDL_Texture* texture, soft::Pixels& src) {
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        SDL_GetTextureBlendMode(texture, &mode) != 0 || mode != SDL_BLENDMODE_BLEND ||
        !describeTextureFormat(format, src) || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
        return false;
    src.data = static_cast<uint8_t*>(pixels);
    src.pitch = pitch;
    src.w = tw;
    src.h = th;
    return true;
}

soft::Box SdlRenderer::ownClip() const {
    const int ow = screenState_.pixels.w, oh = screenState_.pixels.h;
    soft::Box clip{0, 0, ow, oh};
    if (clip_) {
        const int x0 = std::max(0, clip_->x), y0 = std::max(0, clip_->y);
        clip = {x0, y0, std::min(ow, clip_->x + clip_->w) - x0, std::min(oh, clip_->y + clip_->h) - y0};
    }
    return clip;
}

bool SdlRenderer::drawInMemory(SDL_Texture* texture, const SDL_Vertex* v, int vertexCount, const int* indices,
                               int indexCount, Within within) {
    if (!ownScreen(texture != nullptr)) return false;
    soft::Pixels dst = screenState_.pixels;
    const int count = indices ? indexCount : vertexCount;
    if (count % 3 || vertexCount < 3) return false;
    if (within == Within::No) return false;
    constexpr float kMax = float(soft::kMaxCoordinate);
    for (int i = 0; within == Within::Unknown && i < vertexCount; ++i) {
        const SDL_Vertex& c = v[i];
        if (!(std::abs(c.position.x) < kMax && std::abs(c.position.y) < kMax)) return false;
        if (texture &&
            !(c.tex_coord.x >= 0 && c.tex_coord.x <= 1 && c.tex_coord.y >= 0 && c.tex_coord.y <= 1))
            return false;  // SDL refuses the whole call
    }
    soft::Pixels src;
    if (texture && !lockOwnTexture(texture, src)) return false;
    // What SDL has queued goes first.
    SDL_RenderFlush(renderer_);
    const soft::Box clip = ownClip();
    bool queued = false;
    auto draw = [&](const int k[3]) {
        if (queued) SDL_RenderFlush(renderer_);
        queued = false;
        soft::Corner c[3];
        for (int j = 0; j < 3; ++j) {
            const SDL_Vertex& p = v[k[j]];
            c[j] = {p.position.x,
                    p.position.y,
                    {p.color.r, p.color.g, p.color.b, p.color.a},
                    p.tex_coord.x,
                    p.tex_coord.y};
        }
        soft::DrawTriangle(dst, clip, texture ? &src : nullptr, c);
    };
    // Triangle by triangle as SDL walks them, rectangles left to SDL.
    int prev[3] = {-1, -1, -1};
    for (int i = 0; i < count; i += 3) {
        int k[3];
        for (int j = 0; j < 3; ++j)
            k[j] = indices ? indices[i + j] : sharedCorner(v, prev, i + j, texture != nullptr);
        if (prev[0] == -1) {
            std::copy(k, k + 3, prev);
            continue;
        }
        if (drawnAsRectangle(v, prev, k)) {
            const int pair[6] = {prev[0], prev[1], prev[2], k[0], k[1], k[2]};
            SDL_RenderGeometry(renderer_, texture, v, vertexCount, pair, 6);
            queued = true;
            prev[0] = -1;
            continue;
        }
        draw(prev);
        std::copy(k, k + 3, prev);
    }
    if (prev[0] != -1) draw(prev);
    if (texture) SDL_UnlockTexture(texture);
    return true;
}

bool SdlRenderer::describeTextureFormat(uint32_t format, soft::Pixels& out) {
    // Asked for every textured call; SDL_AllocFormat behind it takes a lock and searches.
    for (const KnownFormat& k : knownFormats_)
        if (k.format == format) {
            out = k.pixels;
            return k.usable;
        }
    KnownFormat k{format, soft::DescribeFormat(format, out), out};
    knownFormats_.push_back(k);
    return k.usable;
}

void SdlRenderer::SetClip(std::optional<eng::Rect> pixels) {
    if (!pixels) {
        clip_.reset();
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    int x0 = int(std::floor(pixels->x)), y0 = int(std::floor(pixels->y));
    int x1 = int(std::ceil(pixels->x + pixels->w)), y1 = int(std::ceil(pixels->y + pixels->h));
    SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    clip_ = ClipBox{r.x, r.y, r.w, r.h};
    SDL_RenderSetClipRect(renderer_, &r);
}

bool SdlRenderer::SavePNG(const std::string& file) {
    eng::Vec2 size = outputSize();
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, int(size.x), int(size.y), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (ok) {
        // A screenshot is opaque whatever the back buffer keeps in its alpha.
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) row[x] |= 0xff000000u;
        }
        ok = pngReady() && Image()->SavePNG(s, file.c_str()) == 0;
    }
    if (!ok) eng::log::errorf("cannot write screenshot {}: {}", file, SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

void SdlRenderer::Present() {
    SDL_RenderPresent(renderer_);
    screenState_.known = false;
}

}  // namespace plat
