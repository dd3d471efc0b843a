/*
 * Draws images and labels into their element's rectangle. Both Draw methods take finalColor first
 * and leave when its alpha is not above zero, then place rectangles in the element's own space, y
 * up from its lower left corner, which drawLocal turns into screen quads; sliced images and
 * outlines made into one image bypass it. Text runs relayout before reading layout_: it keeps the
 * cached lines while their inputs are unchanged and otherwise tries font sizes through layoutAt.
 * drawnLook_ carries the colours from one draw to the next, which decides how an outline is drawn.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Graphics.h"

namespace eng {

namespace {

// Draws a rectangle given in the element's own space (uv: the part of the texture).
void drawLocal(Graphics& g, TextureId tex, const UIFrame& f, Rect local, Color color, Rect uv,
               bool snap = false) {
    if (local.w <= 0 || local.h <= 0) return;
    Vec2 q0 = f.apply({local.x, local.y});
    if (f.axisAligned()) {
        Rect r{q0.x, q0.y, local.w * f.a, local.h * f.d};
        // A mirrored element has a negative scale, so the origin moves to the other edge and uv
        // runs backwards to keep the picture mirrored: x 100, w -40 becomes x 60, w 40, with uv.x
        // 1 and uv.w -1.
        if (r.w < 0) r.x += r.w, r.w = -r.w, uv.x += uv.w, uv.w = -uv.w;
        if (r.h < 0) r.y += r.h, r.h = -r.h, uv.y += uv.h, uv.h = -uv.h;
        // Comes after the flip, so the corner rounded is the final one; the size stays as it is.
        if (snap) r.x = std::round(r.x), r.y = std::round(r.y);
        if (tex)
            g.DrawQuad(tex, r, color, uv);
        else
            g.DrawRect(r, color);
        return;
    }
    Vec2 s = f.axisScale();
    Rect r{q0.x, q0.y, local.w * std::abs(s.x), local.h * std::abs(s.y)};
    g.DrawQuadRotated(tex, r, color, f.angleDegrees(), {0, 0});
}

}  // namespace

Color Graphic::finalColor(float groupAlpha) const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * groupAlpha};
}

void Image::Draw(Graphics& g, const UIFrame& frame, const UIDrawContext& ctx) {
    Color col = finalColor(ctx.alpha);
    if (col.a <= 0) return;
    TextureId tex = 0;
    if (!sprite.empty()) {
        // Only a plain stretch qualifies: preserveAspect needs the sprite's own proportions, which
        // a texture made to the rect's size would not give.
        if (rasterAtDrawnSize && type == ImageType::Simple && !preserveAspect && frame.axisAligned())
            tex = g.SpriteAtSize(sprite, int(std::lround(std::abs(frame.size.x * frame.a))),
                                 int(std::lround(std::abs(frame.size.y * frame.d))));
        else
            tex = g.Sprite(sprite);
    }
    if (tex && drawnGrey()) tex = g.GreyVersion(tex);
    Rect local{0, 0, frame.size.x, frame.size.y};
    Rect uv{0, 0, 1, 1};
    switch (type) {
        case ImageType::Filled: {
            float f = std::clamp(fillAmount, 0.0f, 1.0f);
            if (f <= 0) return;
            if (fillOrigin == 0) {
                local.w *= f;
                uv.w = f;
            } else {
                // x has to be taken before w shrinks. With fillAmount 0.25 on a width of 200, x is
                // 150 and w 50, and uv covers 0.75 to 1, so the picture is uncovered rather than
                // squeezed.
                local.x = local.w * (1 - f);
                local.w *= f;
                uv = {1 - f, 0, f, 1};
            }
            break;
        }
        case ImageType::Sliced:
            // Without a texture, or when rotated or mirrored, a sliced image falls through to the
            // stretched quad below.
            if (tex && frame.axisAligned() && frame.a > 0 && frame.d > 0) {
                Rect r = frame.bounds();
                g.DrawSliced(tex, r, col, border, frame.a);
                return;
            }
            break;
        case ImageType::Simple:
            if (preserveAspect && tex) {
                Vec2 ts = g.TextureSize(tex);
                if (ts.x > 0 && ts.y > 0 && local.w > 0 && local.h > 0) {
                    // The tighter axis decides: a 50x50 sprite in a 200x100 rect gets k = min(4,
                    // 2) = 2, so it is drawn 100x100 with x at 50.
                    float k = std::min(local.w / ts.x, local.h / ts.y);
                    Vec2 s{ts.x * k, ts.y * k};
                    local = {(local.w - s.x) / 2, (local.h - s.y) / 2, s.x, s.y};
                }
            }
            break;
    }
    drawLocal(g, tex, frame, local, col, uv);
}

// ---- text

bool Text::layoutAt(Graphics& g, int size, float scale, Vec2 box, Layout& out) const {
    // Measuring happens at the whole pixel size the glyphs are drawn with; results go back to
    // reference pixels by dividing by scale.
    int px = std::max(1, int(std::lround(float(size) * scale)));
    out.fontSize = size;
    out.pixelSize = px;
    out.lines.clear();
    out.widths.clear();
    // Half a pixel of slack keeps rounding from rejecting a text that just fits.
    const float boxW = box.x * scale + 0.5f, boxH = box.y * scale + 0.5f;
    float lineH = 0, spaceW = -1, maxW = 0;
    auto measure = [&](const std::string& s) {
        Graphics::TextImage img = g.Text(s, px);
        if (lineH <= 0) lineH = img.size.y;
        return img.size.x;
    };
    auto push = [&](std::string line, float w) {
        maxW = std::max(maxW, w);
        out.lines.push_back(std::move(line));
        out.widths.push_back(w / scale);
    };
    size_t start = 0;
    // The <= lets an empty last paragraph through, so "a\n" gives two lines; the final pass sets
    // start past the size to end the loop.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Spaces beside a line break ("a\n b", "a \nb") only push a centred line off its centre.
        if (start > 0) para.erase(0, std::min(para.find_first_not_of(' '), para.size()));
        // For a paragraph of spaces only, npos + 1 wraps to 0 and everything is erased.
        if (nl != std::string::npos) para.erase(para.find_last_not_of(' ') + 1);
        start = nl == std::string::npos ? text.size() + 1 : nl + 1;
        float w = para.empty() ? 0 : measure(para);
        // A single word is never split; when too wide it overflows and makes the layout count as
        // not fitting.
        if (!wrap || w <= boxW || para.find(' ') == std::string::npos) {
            push(std::move(para), w);
            continue;
        }
        // Greedy word wrap.
        if (spaceW < 0) {
            spaceW = measure(" ");
            if (spaceW <= 0) spaceW = float(px) * 0.3f;
        }
        std::string cur;
        float curW = 0;
        size_t p = 0;
        while (p < para.size()) {
            size_t sp = para.find(' ', p);
            std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
            p = sp == std::string::npos ? para.size() : sp + 1;
            // Runs of spaces collapse to one, but only in paragraphs that get wrapped.
            if (word.empty()) continue;
            float ww = measure(word);
            if (cur.empty()) {
                cur = std::move(word), curW = ww;
            } else if (curW + spaceW + ww <= boxW) {
                cur += ' ';
                cur += word;
                curW += spaceW + ww;
            } else {
                push(std::move(cur), curW);
                cur = std::move(word), curW = ww;
            }
        }
        push(std::move(cur), curW);
    }
    if (lineH <= 0) lineH = float(px);
    out.lineHeight = lineH / scale;
    return maxW <= boxW && lineH * float(out.lines.size()) <= boxH;
}

void Text::relayout(Graphics& g, Vec2 box, float scale) {
    Layout& l = layout_;
    // Anything that affects the layout must be compared here and stored at the end of this method,
    // or the label keeps stale lines.
    if (l.requestedSize == fontSize && l.minSize == minFontSize && l.wrap == wrap && l.bestFit == bestFit &&
        l.box == box && l.scale == scale && l.text == text)
        return;
    const int maxSize = std::max(1, fontSize);
    const int minSize = std::clamp(minFontSize, 1, maxSize);
    const int previous = l.requestedSize == fontSize ? l.fontSize : 0;
    Layout best;
    bool done = layoutAt(g, maxSize, scale, box, best) || !bestFit || minSize == maxSize;
    if (!done && previous > minSize && previous < maxSize) {
        // The size the label had before, when it still fits: labels keep their size as their text changes.
        Layout t;
        if (layoutAt(g, previous, scale, box, t)) best = std::move(t), done = true;
    }
    if (!done) {
        // Largest fitting size in [minSize, maxSize): a first probe where the width ratio points, then
        // halving.
        float ratio = 1;
        float maxW = 0;
        for (float w : best.widths) maxW = std::max(maxW, w);
        if (maxW > 0) ratio = std::min(ratio, box.x / maxW);
        float blockH = best.lineHeight * float(best.lines.size());
        // Width shrinks in step with the font size, but wrapped text also gets more words per
        // line, so height goes roughly with its square: a block four times too high suggests half
        // the size.
        if (blockH > 0) ratio = std::min(ratio, std::sqrt(std::max(0.0f, box.y / blockH)));
        // hi is always a size that failed, starting with maxSize; lo is known to fit only once
        // loFits is set.
        int lo = minSize, hi = maxSize;
        bool loFits = false;
        Layout loLayout;
        int probe = std::clamp(int(float(maxSize) * ratio), lo, hi - 1);
        for (int i = 0; i < 8 && hi - lo > 1; ++i) {
            int mid = i == 0 ? probe : (lo + hi) / 2;
            if (mid <= lo && loFits) break;
            Layout t;
            if (layoutAt(g, mid, scale, box, t)) {
                lo = mid, loFits = true, loLayout = std::move(t);
            } else {
                hi = mid;
                // Failing at lo means even minSize is too big, so there is nothing left to search.
                if (mid == lo) break;
            }
        }
        // Also covers a range of one step, where the loop never runs. The result is used even if
        // it overflows.
        if (!loFits) layoutAt(g, lo, scale, box, loLayout);
        best = std::move(loLayout);
    }
    best.text = text;
    best.requestedSize = fontSize;
    // The unclamped value is kept because the check at the top compares it with the raw field; a
    // clamped one could differ and force a layout every draw.
    best.minSize = minFontSize;
    best.wrap = wrap;
    best.bestFit = bestFit;
    best.box = box;
    best.scale = scale;
    layout_ = std::move(best);
}

void Text::Draw(Graphics& g, const UIFrame& frame, const UIDrawContext& ctx) {
    Color col = finalColor(ctx.alpha);
    if (col.a <= 0 || text.empty()) return;
    relayout(g, frame.size, ctx.canvasScale);
    const Layout& l = layout_;
    const float lh = l.lineHeight, blockH = lh * float(l.lines.size());
    const Vec2 box = frame.size;
    // Relies on the order of TextAnchor: MiddleRight is 5, giving row 1 and column 2.
    int a = int(alignment);
    int row = a / 3, column = a % 3;  // row 0 upper, 1 middle, 2 lower; column 0 left, 1 centre, 2 right
    // The y of the block's upper edge: for a box 100 high and a block of 40 it is 100, 70 or 40.
    float top = row == 0 ? box.y : row == 1 ? (box.y + blockH) / 2 : blockH;
    const bool snap = frame.axisAligned() && std::abs(frame.a - ctx.canvasScale) < 1e-4f &&
                      std::abs(frame.d - ctx.canvasScale) < 1e-4f;
    const float d = effectDistance;
    const float offs[8][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {-d, -d}, {d, -d}, {-d, d}, {d, d}};
    // An outlined label drawn upright at the canvas's scale, opaque and in the colours it had last time,
    // is one image with the outline in it where the renderer can make that (the same pixels as the copies
    // drawn one by one); a label fading or changing colour draws the copies, rather than making an image
    // every frame.
    const Color outlineNow = outline ? outline->withAlpha(outline->a * col.a) : Color{};
    const bool steady = !drawnLook_ || (drawnLook_->first == col && drawnLook_->second == outlineNow);
    const bool oneImage = outline && snap && col.a >= 1.0f && steady;
    // Forgotten when there is no outline, so the first draw after one is set counts as steady.
    drawnLook_.reset();
    if (outline) drawnLook_ = std::make_pair(col, outlineNow);
    for (size_t i = 0; i < l.lines.size(); ++i) {
        if (l.lines[i].empty()) continue;
        Graphics::TextImage img = g.Text(l.lines[i], l.pixelSize);
        // An id of 0 must not reach drawLocal, which would paint a solid rectangle.
        if (!img.id) continue;
        Vec2 size = img.size / ctx.canvasScale;
        float x = column == 0 ? 0 : column == 1 ? (box.x - size.x) / 2 : box.x - size.x;
        float y = top - lh * float(i + 1) + (lh - size.y) / 2;
        Rect local{x, y, size.x, size.y};
        Rect uv{0, 0, 1, 1};
        if (shadow) {
            Color s = shadow->withAlpha(shadow->a * col.a);
            drawLocal(g, img.id, frame, {x + d, y - d, size.x, size.y}, s, uv, snap);
        }
        if (oneImage) {
            // Where drawLocal puts the glyphs and each copy, in whole pixels.
            const auto snapped = [&frame](float lx, float ly) {
                const Vec2 q = frame.apply({lx, ly});
                return Vec2{std::round(q.x), std::round(q.y)};
            };
            const Vec2 at = snapped(x, y);
            IOutlinedText::Look look{col, outlineNow, {}};
            for (size_t k = 0; k < 8; ++k) {
                const Vec2 c = snapped(x + offs[k][0], y + offs[k][1]);
                // Differences of rounded positions, not rounded distances: at scale 1 an offset of
                // 1.4 gives 1 pixel from x 10.0 but 2 from 10.4.
                look.offsets[k] = {int(c.x - at.x), int(c.y - at.y)};
            }
            const Graphics::TextImage whole = g.OutlinedText(l.lines[i], l.pixelSize, look);
            if (whole.id) {
                const std::array<int, 4> m = look.margins();
                // The quad grows by the margins on each side, so the glyphs stay where drawLocal
                // would put them.
                const Rect r{at.x - float(m[0]), at.y - float(m[1]), local.w * frame.a + float(m[0] + m[2]),
                             local.h * frame.d + float(m[1] + m[3])};
                g.DrawQuad(whole.id, r, Color{1, 1, 1, 1});
                continue;
            }
        }
        if (outline) {
            Color o = outline->withAlpha(outline->a * col.a);
            // The copies go down before the fill, which has to end up on top.
            for (auto& off : offs)
                drawLocal(g, img.id, frame, {x + off[0], y + off[1], size.x, size.y}, o, uv, snap);
        }
        drawLocal(g, img.id, frame, local, col, uv, snap);
    }
}

}  // namespace eng
