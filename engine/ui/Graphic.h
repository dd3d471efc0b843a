#pragma once
// Interface graphics: images and texts. A graphic draws inside its object's RectTransform and, when it is a
// raycast target, is what the pointer hits.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Platform.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Graphics;

// What the interface pass hands a graphic for drawing.
struct UIDrawContext {
    float alpha = 1;        // product of the CanvasGroup alphas above
    float canvasScale = 1;  // screen pixels per reference pixel
};

class Graphic : public UIBehaviour {
  public:
    Color color{1, 1, 1, 1};
    // Hit by the pointer (its rectangle, whatever its alpha).
    bool raycastTarget = true;
    // Counts for UISystem::IsPointerOverUI. A screen-wide catcher of floor taps sets this to false: it still
    // takes the taps that reach it, but the floor below does not count as "interface".
    bool countsAsInterface = true;
    // The grey look (a greyscale version of the sprite), as for unavailable items.
    bool grey = false;

    RectTransform* rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

    // The colour the controls multiply in (their colour-tint transition); white when none.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    void setControlGrey(bool on) { controlGrey_ = on; }
    bool drawnGrey() const { return grey || controlGrey_; }
    // The colour drawn: colour x tint x group alpha.
    Color finalColor(float groupAlpha) const;

    virtual void Draw(Graphics& g, const UIFrame& frame, const UIDrawContext& ctx) = 0;

  protected:
    Graphic() : UIBehaviour(kGraphic) {}

  private:
    Color tint_{1, 1, 1, 1};
    bool controlGrey_ = false;
};

enum class ImageType { Simple, Sliced, Filled };

class Image : public Graphic {
  public:
    // Sprite resource path ("Images/images/70"); empty draws a flat rectangle of the colour.
    std::string sprite;
    ImageType type = ImageType::Simple;
    // Sliced: the fixed border {left, bottom, right, top} in sprite pixels (one sprite pixel is one
    // reference pixel); the middle stretches.
    float border[4] = {0, 0, 0, 0};
    // Filled: the shown fraction, from the left (fillOrigin 0) or from the right (1); a progress bar.
    float fillAmount = 1;
    int fillOrigin = 0;
    // Simple: fit the sprite's proportions inside the rect, centred.
    bool preserveAspect = false;
    // Simple, stretched over the rect: the sprite is rasterised at the size it is drawn at on screen (a
    // big picture such as the splash: sharp at any window size, and no bigger than it needs to be).
    bool rasterAtDrawnSize = false;

    void Draw(Graphics& g, const UIFrame& frame, const UIDrawContext& ctx) override;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A label. Lines break at '\n' and, with wrap, between words to stay inside the rect's width; with bestFit
// the largest size from fontSize down to minFontSize at which everything fits the rect is used.
class Text : public Graphic {
  public:
    Text() { raycastTarget = false, color = Color{0.2f, 0.2f, 0.2f, 1}; }

    std::string text;
    int fontSize = 28;  // reference pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool bestFit = true;
    int minFontSize = 10;
    // Readability: an outline around the glyphs and/or a drop shadow below right, effectDistance reference
    // pixels away.
    std::optional<Color> outline;
    std::optional<Color> shadow;
    float effectDistance = 2;

    void Draw(Graphics& g, const UIFrame& frame, const UIDrawContext& ctx) override;

    // The result of the latest layout (after a draw): the font size used and the lines.
    int usedFontSize() const { return layout_.fontSize; }
    const std::vector<std::string>& lines() const { return layout_.lines; }

  private:
    struct Layout {
        // What it was made for.
        std::string text;
        int requestedSize = -1;
        int minSize = 0;
        bool wrap = false, bestFit = false;
        Vec2 box;
        float scale = 0;
        // The result.
        int fontSize = 0;
        int pixelSize = 0;
        float lineHeight = 0;  // reference pixels
        std::vector<std::string> lines;
        std::vector<float> widths;  // reference pixels
    };
    bool layoutAt(Graphics& g, int size, float scale, Vec2 box, Layout& out) const;
    void relayout(Graphics& g, Vec2 box, float scale);

    Layout layout_;
    // The fill and outline tints of the last draw with an outline.
    std::optional<std::pair<Color, Color>> drawnLook_;
};

}  // namespace eng
