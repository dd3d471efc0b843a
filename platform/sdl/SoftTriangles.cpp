#include "platform/sdl/SoftTriangles.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace plat::soft {

namespace {

// The channel shifts of a 32-bit format whose channels are whole bytes; false otherwise.
bool shiftsOf(const SDL_PixelFormat& f, Pixels& out) {
    if (f.BytesPerPixel != 4 || f.Rloss || f.Gloss || f.Bloss) return false;
    if (f.Rmask != 0xffu << f.Rshift || f.Gmask != 0xffu << f.Gshift || f.Bmask != 0xffu << f.Bshift)
        return false;
    if (f.Amask && (f.Aloss || f.Amask != 0xffu << f.Ashift)) return false;
    for (int s : {f.Rshift, f.Gshift, f.Bshift, f.Ashift})
        if (s % 8) return false;
    out.rShift = f.Rshift;
    out.gShift = f.Gshift;
    out.bShift = f.Bshift;
    out.aShift = f.Ashift;
    out.aMask = f.Amask;
    return true;
}

int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t ceilDiv(int64_t a, int64_t b) {  // b > 0
    return -floorDiv(-a, b);
}

int64_t cross(Point a, Point b, int64_t cx, int64_t cy) {
    return int64_t(b.x - a.x) * (cy - a.y) - int64_t(b.y - a.y) * (cx - a.x);
}

bool topLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

Box intersect(Box a, Box b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool empty(Box b) {
    return b.w <= 0 || b.h <= 0;
}

// The triangle's three edge functions as SDL's rasteriser sets them up: a pixel (x, y) of rect (from its
// top-left) is drawn when row[i] + y * stepY[i] + x * stepX[i] + bias[i] >= 0 for all three edges.
struct Edges {
    Box rect;
    int64_t area = 0;  // twice the triangle's area in fixed point, positive
    int64_t stepX[3], stepY[3], row[3];
    int bias[3];
};

bool setUp(const Pixels& dst, Box clip, Point d0, Point d1, Point d2, Edges& e) {
    const int64_t area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return false;
    const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    Box r{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
    if (empty(r) || empty(clip)) return false;
    r = intersect(r, {0, 0, dst.w, dst.h});
    if (empty(r)) return false;
    r = intersect(r, clip);
    if (empty(r)) return false;
    e.rect = r;
    const bool clockwise = area > 0;
    e.area = std::abs(area);
    const int64_t sign = clockwise ? 1 : -1;
    e.stepX[0] = sign * (d1.y - d2.y) * 2;
    e.stepX[1] = sign * (d2.y - d0.y) * 2;
    e.stepX[2] = sign * (d0.y - d1.y) * 2;
    e.stepY[0] = sign * (d2.x - d1.x) * 2;
    e.stepY[1] = sign * (d0.x - d2.x) * 2;
    e.stepY[2] = sign * (d1.x - d0.x) * 2;
    // Sampled at the middle of each pixel.
    const int64_t px = int64_t(r.x) * 2 + 1, py = int64_t(r.y) * 2 + 1;
    e.row[0] = sign * cross(d1, d2, px, py);
    e.row[1] = sign * cross(d2, d0, px, py);
    e.row[2] = sign * cross(d0, d1, px, py);
    e.bias[0] = topLeft(d1, d2, clockwise) ? 0 : -1;
    e.bias[1] = topLeft(d2, d0, clockwise) ? 0 : -1;
    e.bias[2] = topLeft(d0, d1, clockwise) ? 0 : -1;
    return true;
}

// Calls row(y, x0, x1, w) for every row of rect that has pixels inside, with [x0, x1) the pixels inside
// (from the rect's left) and w the three edge values at x0 (without bias): the same pixels as testing
// each one.
template <class Row>
void forEachSpan(const Edges& e, Row&& row) {
    for (int y = 0; y < e.rect.h; ++y) {
        int64_t lo = 0, hi = e.rect.w;
        int64_t w[3];
        for (int i = 0; i < 3 && lo < hi; ++i) {
            w[i] = e.row[i] + int64_t(y) * e.stepY[i];
            const int64_t t = w[i] + e.bias[i];
            const int64_t s = e.stepX[i];
            if (s > 0)
                lo = std::max(lo, ceilDiv(-t, s));
            else if (s < 0)
                hi = std::min(hi, floorDiv(t, -s) + 1);
            else if (t < 0)
                hi = lo;
        }
        if (lo >= hi) continue;
        for (int i = 0; i < 3; ++i) w[i] += lo * e.stepX[i];
        row(y, int(lo), int(hi), w);
    }
}

// Four bytes spread into four 16-bit lanes, and back.
uint64_t spread(uint32_t v) {
    return (v & 0xffull) | (uint64_t(v & 0xff00u) << 8) | (uint64_t(v & 0xff0000u) << 16) |
           (uint64_t(v & 0xff000000u) << 24);
}

uint32_t gather(uint64_t l) {
    return uint32_t((l & 0xff) | ((l >> 8) & 0xff00) | ((l >> 16) & 0xff0000) | ((l >> 24) & 0xff000000));
}

constexpr uint64_t kLow = 0x00ff00ff00ff00ffull;

// The blitter SDL composites an untextured triangle with (32-bit formats of the same colour layout):
// per byte, (s * m >> 8) + (d * (255 - alpha) >> 8), m being alpha for colours and 255 for the alpha byte;
// opaque pixels are copied, transparent ones left alone.
struct Composite {
    int aShift;
    uint64_t srcPart;  // the source's lanes times m, >> 8
    uint32_t inverse;  // 255 - alpha
    uint32_t alpha;
    uint32_t source;

    Composite(uint32_t pixel, int alphaShift) : aShift(alphaShift), source(pixel) {
        alpha = (pixel >> alphaShift) & 0xff;
        inverse = 255 - alpha;
        const uint64_t m = (uint64_t(alpha) * 0x0001000100010001ull) | (0xffull << (alphaShift * 2));
        uint64_t s = spread(pixel), out = 0;
        for (int k = 0; k < 4; ++k) {
            const uint64_t lane = (s >> (16 * k)) & 0xff, mk = (m >> (16 * k)) & 0xff;
            out |= ((lane * mk) >> 8) << (16 * k);
        }
        srcPart = out;
    }
    uint32_t over(uint32_t d) const {
        const uint64_t dl = ((spread(d) * inverse) >> 8) & kLow;
        return gather(srcPart + dl);
    }
};

// The same blend, two pixels side by side in 16-bit lanes (portable vector code, as TwoPixels below).
struct CompositeTwo {
    using Bytes = uint8_t __attribute__((vector_size(8)));
    using Lanes = uint16_t __attribute__((vector_size(16)));
    Lanes source, inverse;

    explicit CompositeTwo(const Composite& c) {
        for (int k = 0; k < 4; ++k) {
            source[k] = source[k + 4] = uint16_t((c.srcPart >> (16 * k)) & 0xff);
            inverse[k] = inverse[k + 4] = uint16_t(c.inverse);
        }
    }
    uint64_t over(uint64_t d) const {
        Bytes db;
        std::memcpy(&db, &d, 8);
        const Lanes out = ((__builtin_convertvector(db, Lanes) * inverse) >> 8) + source;
        const Bytes ob = __builtin_convertvector(out, Bytes);
        uint64_t r;
        std::memcpy(&r, &ob, 8);
        return r;
    }
};

uint32_t mapRgba(const Pixels& f, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (r << f.rShift) | (g << f.gShift) | (b << f.bShift) | ((a << f.aShift) & f.aMask);
}

// The intermediate image's format: the destination's own when it has alpha, else ARGB8888.
Pixels intermediate(const Pixels& dst) {
    if (dst.aMask) return dst;
    Pixels p;
    p.rShift = 16;
    p.gShift = 8;
    p.bShift = 0;
    p.aShift = 24;
    p.aMask = 0xff000000u;
    return p;
}

}  // namespace

bool Describe(SDL_Surface* surface, Pixels& out) {
    if (!surface || !surface->format || !surface->pixels || SDL_MUSTLOCK(surface)) return false;
    if (!shiftsOf(*surface->format, out)) return false;
    out.data = static_cast<uint8_t*>(surface->pixels);
    out.pitch = surface->pitch;
    out.w = surface->w;
    out.h = surface->h;
    return true;
}

bool DescribeFormat(uint32_t sdlFormat, Pixels& out) {
    SDL_PixelFormat* f = SDL_AllocFormat(sdlFormat);
    if (!f) return false;
    const bool ok = shiftsOf(*f, out);
    SDL_FreeFormat(f);
    return ok;
}

bool CanFill(const Pixels& dst) {
    const Pixels t = intermediate(dst);
    return t.rShift == dst.rShift && t.gShift == dst.gShift && t.bShift == dst.bShift;
}

void FillTriangle(Pixels& dst, Box clip, Point d0, Point d1, Point d2, Rgba c0, Rgba c1, Rgba c2) {
    Edges e;
    if (!setUp(dst, clip, d0, d1, d2, e)) return;
    const Pixels tmp = intermediate(dst);
    uint8_t* const base = dst.data + size_t(e.rect.y) * size_t(dst.pitch) + size_t(e.rect.x) * 4;
    if (c0 == c1 && c1 == c2) {
        if (c0.a == 0) return;  // every pixel of the intermediate image is transparent
        const uint32_t pixel = mapRgba(tmp, c0.r, c0.g, c0.b, c0.a);
        if (c0.a == 255) {
            forEachSpan(e, [&](int y, int x0, int x1, const int64_t*) {
                auto* p = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(dst.pitch));
                std::fill(p + x0, p + x1, pixel);
            });
            return;
        }
        const Composite comp(pixel, tmp.aShift);
        const CompositeTwo two(comp);
        forEachSpan(e, [&](int y, int x0, int x1, const int64_t*) {
            uint8_t* p = base + size_t(y) * size_t(dst.pitch);
            int x = x0;
            for (; x + 1 < x1; x += 2) {
                uint64_t d;
                std::memcpy(&d, p + size_t(x) * 4, 8);
                d = two.over(d);
                std::memcpy(p + size_t(x) * 4, &d, 8);
            }
            if (x < x1) {
                uint32_t d;
                std::memcpy(&d, p + size_t(x) * 4, 4);
                d = comp.over(d);
                std::memcpy(p + size_t(x) * 4, &d, 4);
            }
        });
        return;
    }
    const int64_t area = e.area;
    forEachSpan(e, [&](int y, int x0, int x1, const int64_t* w) {
        auto* p = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(dst.pitch));
        int64_t w0 = w[0], w1 = w[1], w2 = w[2];
        for (int x = x0; x < x1; ++x, w0 += e.stepX[0], w1 += e.stepX[1], w2 += e.stepX[2]) {
            // Channels are cut to a byte as SDL hands them to the colour mapping.
            auto channel = [&](uint8_t a, uint8_t b, uint8_t c) {
                return uint32_t(uint8_t(int((w0 * a + w1 * b + w2 * c) / area)));
            };
            const uint32_t r = channel(c0.r, c1.r, c2.r), g = channel(c0.g, c1.g, c2.g),
                           b = channel(c0.b, c1.b, c2.b), a = channel(c0.a, c1.a, c2.a);
            if (a == 0) continue;
            const uint32_t pixel = mapRgba(tmp, r, g, b, a);
            p[x] = a == 255 ? pixel : Composite(pixel, tmp.aShift).over(p[x]);
        }
    });
}

namespace {

// Steps a quotient along a row: n / area with n growing by a fixed step, truncated toward zero as C
// divides, without a division per pixel.
struct Stepper {
    int64_t q, r, dq, dr, area;
    Stepper(int64_t n, int64_t step, int64_t divisor) : area(divisor) {
        q = floorDiv(n, area);
        r = n - q * area;
        dq = floorDiv(step, area);
        dr = step - dq * area;
    }
    // With the step's quotient and remainder taken from another stepper of the same step.
    Stepper(int64_t n, const Stepper& like) : dq(like.dq), dr(like.dr), area(like.area) {
        q = floorDiv(n, area);
        r = n - q * area;
    }
    int64_t value() const { return q + (q < 0 && r != 0); }
    void next() {
        q += dq;
        r += dr;
        if (r >= area) {
            r -= area;
            ++q;
        }
    }
};

// The texel lookup of SDL's blitter: texel corners stepped along the row, truncated toward zero.
[[gnu::always_inline]] inline uint32_t texelAt(const Pixels& src, const Stepper& u, const Stepper& v) {
    // Drawn pixels have no negative edge value, so the lookup stays within the texel corners; the clamp
    // only guards memory.
    const int sx = int(std::clamp<int64_t>(u.value(), 0, src.w - 1));
    const int sy = int(std::clamp<int64_t>(v.value(), 0, src.h - 1));
    uint32_t texel;
    std::memcpy(&texel, src.data + size_t(sy) * size_t(src.pitch) + size_t(sx) * 4, 4);
    return texel;
}

// SDL's blend of a texel tinted by one colour onto the screen, for two pixels side by side in 16-bit lanes
// (portable vector code: SSE2 on x86-64, NEON on ARM). Per channel, as SDL does it one pixel at a time:
//   s = texel * tint / 255 (the alpha by the tint's alpha), then colour = s * alpha / 255 and
//   out = colour + (255 - alpha) * screen / 255, the alpha byte alpha + (255 - alpha) * screen's / 255.
// That one sum also gives SDL's two shortcuts: no alpha leaves the screen as it is, full alpha puts the
// tinted texel there. The fourth byte of a screen without alpha is cleared, as SDL writes it. Every
// division by 255 here is of a product of two bytes, where (x + 1 + (x >> 8)) >> 8 is exact.
struct TwoPixels {
    using Bytes = uint8_t __attribute__((vector_size(8)));
    using Lanes = uint16_t __attribute__((vector_size(16)));

    // The byte of a screen pixel that holds alpha, or is unused.
    static int alphaByte(const Pixels& dst) {
        return dst.aMask ? dst.aShift / 8 : 6 - (dst.rShift + dst.gShift + dst.bShift) / 8;
    }

    // Puts a texel's channels where the screen has them (alpha into the screen's alpha or unused byte).
    struct Reorder {
        enum { Same, SwapRedBlue, Any } kind = Any;
        int rS, gS, bS, aS, rD, gD, bD, aD;
        bool srcAlpha;
        Reorder(const Pixels& src, const Pixels& dst) {
            rS = src.rShift, gS = src.gShift, bS = src.bShift, aS = src.aShift, srcAlpha = src.aMask != 0;
            rD = dst.rShift, gD = dst.gShift, bD = dst.bShift, aD = alphaByte(dst) * 8;
            if (srcAlpha && aS == aD && gS == gD) {
                if (rS == rD && bS == bD) kind = Same;
                if (rS == bD && bS == rD && (rS == 0 || rS == 16)) kind = SwapRedBlue;
            }
        }
        // K: the kind, fixed for a whole triangle.
        template <int K>
        uint32_t apply(uint32_t t) const {
            if constexpr (K == Same) {
                return t;
            } else if constexpr (K == SwapRedBlue) {
                return (t & 0xff00ff00u) | ((t >> 16) & 0xffu) | ((t & 0xffu) << 16);
            } else {
                const uint32_t a = srcAlpha ? (t >> aS) & 0xffu : 0xffu;
                return ((t >> rS) & 0xffu) << rD | ((t >> gS) & 0xffu) << gD | ((t >> bS) & 0xffu) << bD |
                       a << aD;
            }
        }
    };

    Lanes tint, colourLanes, alphaFull;
    bool tinted;
    uint64_t keep;

    TwoPixels(const Pixels& dst, Rgba c, int alphaLane) {
        uint16_t m[4];
        m[dst.rShift / 8] = c.r;
        m[dst.gShift / 8] = c.g;
        m[dst.bShift / 8] = c.b;
        m[alphaLane] = c.a;
        tint = Lanes{m[0], m[1], m[2], m[3], m[0], m[1], m[2], m[3]};
        tinted = c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255;
        for (int k = 0; k < 8; ++k) {
            colourLanes[k] = uint16_t(k % 4 == alphaLane ? 0 : 0xffff);
            alphaFull[k] = uint16_t(k % 4 == alphaLane ? 255 : 0);
        }
        const uint64_t keepOne = dst.aMask ? 0xffffffffull : ~(0xffull << (alphaLane * 8)) & 0xffffffffull;
        keep = keepOne | keepOne << 32;
    }

    static Lanes div255(Lanes x) { return (x + 1 + (x >> 8)) >> 8; }

    // texels: two texels already in the screen's order; screen: the two pixels under them.
    template <int A>
    uint64_t over(uint64_t texels, uint64_t screen) const {
        Bytes tb, sb;
        std::memcpy(&tb, &texels, 8);
        std::memcpy(&sb, &screen, 8);
        Lanes s = __builtin_convertvector(tb, Lanes);
        if (tinted) s = div255(s * tint);
        const Lanes a = __builtin_shufflevector(s, s, A, A, A, A, A + 4, A + 4, A + 4, A + 4);
        const Lanes colour = div255(s * ((a & colourLanes) | alphaFull));
        const Lanes full = {255, 255, 255, 255, 255, 255, 255, 255};
        const Lanes out = colour + div255((full - a) * __builtin_convertvector(sb, Lanes));
        const Bytes ob = __builtin_convertvector(out, Bytes);
        uint64_t r;
        std::memcpy(&r, &ob, 8);
        return r & keep;
    }
};

// The textured triangle of one colour, row by row, two pixels at a time; A: the alpha byte of the screen,
// K: how texels are put in the screen's order.
template <int A, int K>
void blitUniform(const Pixels& src, Pixels& dst, const Edges& e, uint8_t* base, int64_t s2s0x, int64_t s2s1x,
                 int64_t s2s0y, int64_t s2s1y, int64_t s2xArea, int64_t s2yArea, int64_t stepU, int64_t stepV,
                 Rgba c) {
    const TwoPixels blend(dst, c, A);
    constexpr uint32_t kAlpha = 0xffu << (8 * A);
    const TwoPixels::Reorder reorder(src, dst);
    auto order = [&reorder](uint32_t t) { return reorder.apply<K>(t); };
    // In locals, so that the stores to the screen are not taken to change them.
    const uint8_t* const texData = src.data;
    const uint64_t keep = blend.keep;
    const int64_t area = e.area;
    // The steps are the same on every row: divided once.
    const Stepper uStep(0, stepU, area), vStep(0, stepV, area);
    forEachSpan(e, [&](int y, int x0, int x1, const int64_t* w) {
        uint8_t* p = base + size_t(y) * size_t(dst.pitch);
        const int64_t nU = w[0] * s2s0x + w[1] * s2s1x + s2xArea, nV = w[0] * s2s0y + w[1] * s2s1y + s2yArea;
        Stepper u(nU, uStep), v(nV, vStep);
        // Texel coordinates move by a fixed step along the row, so when both ends of the span lie on the
        // texture (at or past its first texel, where truncating is flooring), every texel between does too:
        // no clamp is needed, and the texel's place in memory steps as well, by whole texels and rows and
        // one more of each as their remainders carry.
        const int64_t last = x1 - x0 - 1;
        const int64_t uEnd = floorDiv(nU + last * stepU, area), vEnd = floorDiv(nV + last * stepV, area);
        const bool within = std::min(u.q, uEnd) >= 0 && std::max(u.q, uEnd) < src.w &&
                            std::min(v.q, vEnd) >= 0 && std::max(v.q, vEnd) < src.h;
        auto span = [&](auto&& texel) {
            int x = x0;
            for (; x + 1 < x1; x += 2) {
                const uint32_t t0 = order(texel());
                const uint32_t t1 = order(texel());
                uint64_t screen;
                std::memcpy(&screen, p + size_t(x) * 4, 8);
                // Two clear texels (much of a text's picture) leave the screen as it is, whatever the tint.
                const uint64_t out = ((t0 | t1) & kAlpha) == 0
                                         ? screen & keep
                                         : blend.over<A>(uint64_t(t0) | uint64_t(t1) << 32, screen);
                std::memcpy(p + size_t(x) * 4, &out, 8);
            }
            if (x < x1) {
                const uint32_t t0 = order(texel());
                uint32_t screen;
                std::memcpy(&screen, p + size_t(x) * 4, 4);
                const uint32_t out = uint32_t(blend.over<A>(t0, screen));
                std::memcpy(p + size_t(x) * 4, &out, 4);
            }
        };
        if (!within) {
            span([&] {
                const uint32_t t = texelAt(src, u, v);
                u.next();
                v.next();
                return t;
            });
            return;
        }
        const ptrdiff_t pitch = src.pitch, step = ptrdiff_t(v.dq) * pitch + ptrdiff_t(u.dq) * 4;
        ptrdiff_t at = ptrdiff_t(v.q) * pitch + ptrdiff_t(u.q) * 4;
        int64_t ru = u.r, rv = v.r;
        const int64_t dru = u.dr, drv = v.dr;
        span([&] {
            uint32_t t;
            std::memcpy(&t, texData + at, 4);
            at += step;
            ru += dru;
            rv += drv;
            if (ru >= area) {
                ru -= area;
                at += 4;
            }
            if (rv >= area) {
                rv -= area;
                at += pitch;
            }
            return t;
        });
    });
}

}  // namespace

void BlitTriangle(const Pixels& src, Point s0, Point s1, Point s2, Pixels& dst, Box clip, Point d0, Point d1,
                  Point d2, Rgba c0, Rgba c1, Rgba c2) {
    if (src.w <= 0 || src.h <= 0) return;
    Edges e;
    if (!setUp(dst, clip, d0, d1, d2, e)) return;
    // The lookup reaches the texel corners themselves, so those on the far side come in by one.
    {
        const int minX = std::min({s0.x, s1.x, s2.x}), maxX = std::max({s0.x, s1.x, s2.x});
        const int minY = std::min({s0.y, s1.y, s2.y}), maxY = std::max({s0.y, s1.y, s2.y});
        if (maxX - minX > 0)
            for (Point* s : {&s0, &s1, &s2})
                if (s->x == maxX) --s->x;
        if (maxY - minY > 0)
            for (Point* s : {&s0, &s1, &s2})
                if (s->y == maxY) --s->y;
    }
    const bool uniform = c0 == c1 && c1 == c2;
    const bool modColour = c0.r != 255 || c1.r != 255 || c2.r != 255 || c0.g != 255 || c1.g != 255 ||
                           c2.g != 255 || c0.b != 255 || c1.b != 255 || c2.b != 255;
    const bool modAlpha = c0.a != 255 || c1.a != 255 || c2.a != 255;
    const int64_t area = e.area;
    const int64_t s2s0x = s0.x - s2.x, s2s1x = s1.x - s2.x, s2s0y = s0.y - s2.y, s2s1y = s1.y - s2.y;
    // SDL keeps these two products in an int.
    const int64_t s2xArea = int32_t(uint32_t(s2.x) * uint32_t(area));
    const int64_t s2yArea = int32_t(uint32_t(s2.y) * uint32_t(area));
    const int64_t stepU = e.stepX[0] * s2s0x + e.stepX[1] * s2s1x;
    const int64_t stepV = e.stepX[0] * s2s0y + e.stepX[1] * s2s1y;
    uint8_t* const base = dst.data + size_t(e.rect.y) * size_t(dst.pitch) + size_t(e.rect.x) * 4;
    const uint32_t srcAlphaMask = src.aMask;
    const uint32_t dstHasAlpha = dst.aMask != 0;

    if (uniform) {
        // One colour for the whole triangle: two pixels at a time (see TwoPixels).
        const int kind = TwoPixels::Reorder(src, dst).kind;
        const int alpha = TwoPixels::alphaByte(dst);
        auto blit = [&](auto a, auto k) {
            blitUniform<decltype(a)::value, decltype(k)::value>(src, dst, e, base, s2s0x, s2s1x, s2s0y, s2s1y,
                                                                s2xArea, s2yArea, stepU, stepV, c0);
        };
        auto withKind = [&](auto a) {
            using R = TwoPixels::Reorder;
            if (kind == R::Same) return blit(a, std::integral_constant<int, R::Same>{});
            if (kind == R::SwapRedBlue) return blit(a, std::integral_constant<int, R::SwapRedBlue>{});
            blit(a, std::integral_constant<int, R::Any>{});
        };
        if (alpha == 0) return withKind(std::integral_constant<int, 0>{});
        if (alpha == 1) return withKind(std::integral_constant<int, 1>{});
        if (alpha == 2) return withKind(std::integral_constant<int, 2>{});
        return withKind(std::integral_constant<int, 3>{});
    }
    forEachSpan(e, [&](int y, int x0, int x1, const int64_t* w) {
        auto* p = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(dst.pitch));
        int64_t w0 = w[0], w1 = w[1], w2 = w[2];
        Stepper u(w0 * s2s0x + w1 * s2s1x + s2xArea, stepU, area);
        Stepper v(w0 * s2s0y + w1 * s2s1y + s2yArea, stepV, area);
        for (int x = x0; x < x1; ++x) {
            const uint32_t texel = texelAt(src, u, v);
            uint32_t sR = (texel >> src.rShift) & 0xff, sG = (texel >> src.gShift) & 0xff,
                     sB = (texel >> src.bShift) & 0xff;
            uint32_t sA = srcAlphaMask ? (texel >> src.aShift) & 0xff : 0xff;
            const uint32_t d = p[x];
            uint32_t dR = (d >> dst.rShift) & 0xff, dG = (d >> dst.gShift) & 0xff,
                     dB = (d >> dst.bShift) & 0xff;
            uint32_t dA = dstHasAlpha ? (d >> dst.aShift) & 0xff : 0xff;
            const uint32_t mR = uint32_t(int((w0 * c0.r + w1 * c1.r + w2 * c2.r) / area));
            const uint32_t mG = uint32_t(int((w0 * c0.g + w1 * c1.g + w2 * c2.g) / area));
            const uint32_t mB = uint32_t(int((w0 * c0.b + w1 * c1.b + w2 * c2.b) / area));
            const uint32_t mA = uint32_t(int((w0 * c0.a + w1 * c1.a + w2 * c2.a) / area));
            if (modColour) {
                sR = sR * mR / 255;
                sG = sG * mG / 255;
                sB = sB * mB / 255;
            }
            if (modAlpha) sA = sA * mA / 255;
            if (sA < 255) {
                sR = sR * sA / 255;
                sG = sG * sA / 255;
                sB = sB * sA / 255;
            }
            dR = sR + (255 - sA) * dR / 255;
            dG = sG + (255 - sA) * dG / 255;
            dB = sB + (255 - sA) * dB / 255;
            uint32_t out = (dR << dst.rShift) | (dG << dst.gShift) | (dB << dst.bShift);
            if (dstHasAlpha) out |= (sA + (255 - sA) * dA / 255) << dst.aShift;
            p[x] = out;
            w0 += e.stepX[0];
            w1 += e.stepX[1];
            w2 += e.stepX[2];
            u.next();
            v.next();
        }
    });
}

void DrawTriangle(Pixels& dst, Box clip, const Pixels* texture, const Corner c[3]) {
    const Point d0 = pixelCorner(c[0]), d1 = pixelCorner(c[1]), d2 = pixelCorner(c[2]);
    if (!texture) return FillTriangle(dst, clip, d0, d1, d2, c[0].color, c[1].color, c[2].color);
    BlitTriangle(*texture, texelCorner(c[0], texture->w, texture->h),
                 texelCorner(c[1], texture->w, texture->h), texelCorner(c[2], texture->w, texture->h), dst,
                 clip, d0, d1, d2, c[0].color, c[1].color, c[2].color);
}

namespace {

// A busy value for every byte of a test pixel.
uint32_t noise(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t h = x * 0x9E3779B1u ^ (y + salt) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

}  // namespace

bool SameAsSdl(uint32_t screenFormat, std::span<const Probe> probes, std::string* difference) {
    constexpr int kW = 96, kH = 80, kTexW = 13, kTexH = 11;
    auto say = [&](std::string why) {
        if (difference) *difference = std::move(why);
        return false;
    };
    SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, screenFormat);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, screenFormat);
    SDL_Renderer* sdl = theirs ? SDL_CreateSoftwareRenderer(theirs) : nullptr;
    Pixels mine;
    bool ok = sdl && ours && Describe(ours, mine);
    if (!ok) {
        say(std::string("cannot set up the comparison: ") + SDL_GetError());
    } else {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t v = noise(uint32_t(x), uint32_t(y), 1);
                std::memcpy(static_cast<uint8_t*>(theirs->pixels) + y * theirs->pitch + x * 4, &v, 4);
                std::memcpy(static_cast<uint8_t*>(ours->pixels) + y * ours->pitch + x * 4, &v, 4);
            }
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    }
    // One test image per texture format asked for: mostly opaque, some clear, some in between.
    struct Image {
        uint32_t format;
        SDL_Surface* surface;
        SDL_Texture* texture;
        Pixels pixels;
    };
    std::vector<Image> images;
    auto imageOf = [&](uint32_t format) -> Image* {
        for (Image& i : images)
            if (i.format == format) return &i;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kTexW, kTexH, 32, format);
        SDL_Texture* t =
            s ? SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_STREAMING, kTexW, kTexH) : nullptr;
        Pixels p;
        if (!t || !Describe(s, p)) {
            if (t) SDL_DestroyTexture(t);
            if (s) SDL_FreeSurface(s);
            return nullptr;
        }
        for (int y = 0; y < kTexH; ++y)
            for (int x = 0; x < kTexW; ++x) {
                const uint32_t n = noise(uint32_t(x), uint32_t(y), 7);
                const uint32_t a = n % 4 == 0 ? 0 : n % 4 == 1 ? 255 : (n >> 8) & 0xff;
                const uint32_t v =
                    SDL_MapRGBA(s->format, Uint8(n >> 16), Uint8(n >> 24), Uint8(n >> 4), Uint8(a));
                std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
            }
        SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        images.push_back({format, s, t, p});
        return &images.back();
    };
    for (size_t i = 0; ok && i < probes.size(); ++i) {
        const Probe& pr = probes[i];
        Image* image = pr.textureFormat ? imageOf(pr.textureFormat) : nullptr;
        if (pr.textureFormat && !image) {
            ok = say("cannot make a test image");
            break;
        }
        SDL_Vertex v[3];
        for (int k = 0; k < 3; ++k) {
            const Corner& c = pr.c[k];
            v[k] = {{c.x, c.y}, {c.color.r, c.color.g, c.color.b, c.color.a}, {c.u, c.v}};
        }
        Box clip{0, 0, kW, kH};
        if (pr.clip) {
            const SDL_Rect r{pr.clip->x, pr.clip->y, pr.clip->w, pr.clip->h};
            SDL_RenderSetClipRect(sdl, &r);
            clip = intersect(clip, *pr.clip);
        } else {
            SDL_RenderSetClipRect(sdl, nullptr);
        }
        SDL_RenderGeometry(sdl, image ? image->texture : nullptr, v, 3, nullptr, 0);
        SDL_RenderFlush(sdl);
        DrawTriangle(mine, clip, image ? &image->pixels : nullptr, pr.c);
        for (int y = 0; y < kH && ok; ++y)
            for (int x = 0; x < kW && ok; ++x) {
                uint32_t a, b;
                std::memcpy(&a, static_cast<uint8_t*>(theirs->pixels) + y * theirs->pitch + x * 4, 4);
                std::memcpy(&b, static_cast<uint8_t*>(ours->pixels) + y * ours->pitch + x * 4, 4);
                if (a != b) {
                    char text[160];
                    SDL_snprintf(text, sizeof text, "probe %d, pixel (%d, %d): SDL %08x, here %08x", int(i),
                                 x, y, a, b);
                    ok = say(text);
                }
            }
    }
    for (Image& i : images) {
        SDL_DestroyTexture(i.texture);
        SDL_FreeSurface(i.surface);
    }
    if (sdl) SDL_DestroyRenderer(sdl);
    if (ours) SDL_FreeSurface(ours);
    if (theirs) SDL_FreeSurface(theirs);
    return ok;
}

std::span<const Probe> StartupProbes() {
    constexpr Rgba kWhite{255, 255, 255, 255}, kTint{200, 120, 40, 255}, kGlass{90, 160, 220, 110};
    constexpr Rgba kFaint{255, 255, 255, 3}, kHalf{255, 255, 255, 128};
    static const std::vector<Probe> probes = [&] {
        std::vector<Probe> p;
        auto tri = [&](float x0, float y0, float x1, float y1, float x2, float y2, Rgba c0, Rgba c1, Rgba c2,
                       uint32_t format, std::optional<Box> clip = std::nullopt) {
            Probe pr;
            pr.c[0] = {x0, y0, c0, 0.0f, 0.0f};
            pr.c[1] = {x1, y1, c1, 1.0f, 0.1f};
            pr.c[2] = {x2, y2, c2, 0.3f, 1.0f};
            pr.textureFormat = format;
            pr.clip = clip;
            p.push_back(pr);
        };
        tri(3.5f, 2.2f, 60.7f, 9.9f, 20.1f, 70.3f, kWhite, kWhite, kWhite, 0);
        tri(10, 10, 80, 30, 40, 75, kGlass, kGlass, kGlass, 0);
        tri(90, 5, 5, 40, 70, 79, kGlass, kTint, kFaint, 0);
        tri(-20.5f, -8, 50, 20, 10, 60, kHalf, kHalf, kHalf, 0, Box{5, 6, 40, 50});
        const uint32_t formats[] = {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888,
                                    SDL_PIXELFORMAT_RGB888,   SDL_PIXELFORMAT_BGR888};
        for (uint32_t f : formats) {
            tri(2, 3, 93, 12, 30, 77, kWhite, kWhite, kWhite, f);
            tri(80, 70, 6, 50, 60, 4, kTint, kTint, kTint, f);
            tri(15, 60, 90, 75, 50, 20, kGlass, kHalf, kTint, f, Box{20, 25, 50, 40});
        }
        return p;
    }();
    return probes;
}

}  // namespace plat::soft
