#pragma once
// Drawing: the world through the active camera, then the interface, then overlays.
//
// Everything 2D is given in screen pixels with the origin at the bottom-left corner and y up (the
// same space as Input); Graphics converts to the renderer's top-left space. Calls draw in order.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Platform.h"

namespace eng {

class Resources;
class Scene;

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
    Vec2 TextureSize(TextureId id) const { return renderer_.TextureSize(id); }

    // The interface font; text images are white and take their colour from the tint they are drawn with.
    void SetFont(const std::string& fontFile) { fontFile_ = fontFile; }
    struct TextImage {
        TextureId id = 0;
        Vec2 size;
    };
    // Cached by text and pixel size; re-rendered only when either changes.
    TextImage Text(const std::string& utf8, int pixelSize);

    void DrawRect(Rect screen, Color color);
    void DrawQuad(TextureId tex, Rect screen, Color tint, Rect uv = {0, 0, 1, 1});
    void DrawQuadRotated(TextureId tex, Rect screen, Color tint, float degrees, Vec2 pivot01);
    // Nine-slice: border = {left, bottom, right, top} in texture pixels, drawn scaled by borderScale.
    void DrawSliced(TextureId tex, Rect screen, Color tint, const float border[4], float borderScale = 1.0f);
    void PushClip(Rect screen);
    void PopClip();

    // The frame's drawing, called by the frame loop in this order.
    void BeginFrame(Color clear);
    void RenderWorld(Scene& scene);
    void EndFrame();

private:
    Vertex vertex(Vec2 screen, Color c, Vec2 uv) const;

    IRenderer& renderer_;
    Resources& resources_;
    std::string fontFile_;
    std::map<std::string, TextureId> sprites_;
    std::map<std::pair<std::string, int>, TextImage> texts_;
    std::vector<Rect> clips_;
};

}  // namespace eng
