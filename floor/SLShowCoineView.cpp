#include "floor/SLShowCoineView.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace {
// Glyph advance of the label font, as a share of its size, for the digits, letters and signs it shows.
constexpr float kAdvance = 0.58f;
constexpr float kLineHeight = 1.15f;
constexpr int kMostLifts = 24;
}  // namespace

eng::Vec2 SLShowCoineView::extent() const {
    const eng::Text* text = money.get();
    if (!text) return {0, 0};
    const float size = float(text->fontSize);
    const float edge = text->outline ? 2 * text->effectDistance : 0.0f;
    return {float(text->text.size()) * size * kAdvance + edge, size * kLineHeight + edge};
}

void SLShowCoineView::Show(eng::Vec3 worldPoint) {
    stop_ = worldPoint;
    shown_ = true;
    shownAt_ = engine().time().time;
    lift_ = 0;
    if (eng::Text* text = money.get()) {
        colour_ = text->color;
        outline_ = text->outline;
    }
    // Lifting the label moves nothing its root rectangle follows from: that is laid out once.
    eng::RectTransform* root = rootUI.get();
    const bool places = root && MainCamera;
    const eng::UIFrame frame = places ? root->frame() : eng::UIFrame{};
    if (places) placeIn(frame);
    const float step = extent().y * 0.5f;
    for (int i = 0; i < kMostLifts && overlapsAnother(); ++i) {
        lift_ += step;
        if (places) placeIn(frame);
    }
}

bool SLShowCoineView::overlapsAnother() const {
    eng::GameObject* parent = gameObject().parent();
    if (!parent) return false;
    const eng::Vec2 me = eng::RectTransform::Of(gameObject()).anchoredPosition;
    const eng::Vec2 mine = extent();
    for (size_t i = 0; i < parent->childCount(); ++i) {
        eng::GameObject* other = parent->child(i);
        if (!other || other == &gameObject() || !other->activeSelf()) continue;
        const SLShowCoineView* view = other->GetComponent<SLShowCoineView>();
        if (!view || !view->shown_) continue;
        const eng::Vec2 at = eng::RectTransform::Of(*other).anchoredPosition;
        const eng::Vec2 theirs = view->extent();
        if (std::abs(at.x - me.x) < (mine.x + theirs.x) / 2 &&
            std::abs(at.y - me.y) < (mine.y + theirs.y) / 2)
            return true;
    }
    return false;
}

// The projection follows from the point, the camera's transform (and those above it), its field of view
// and the output size alone; a label over its stop asks for the same point every frame.
eng::Vec3 SLShowCoineView::project(const eng::Camera& cam, eng::Vec3 world) {
    const eng::Vec2 viewport = cam.viewportSize();
    Projected& p = projected_;
    if (p.camera == &cam && p.world == world && p.fieldOfView == cam.fieldOfView && p.viewport == viewport &&
        cam.transform().unchangedSince(p.stamp))
        return p.screen;
    p.screen = cam.WorldToScreenPoint(world);
    p.camera = &cam;
    p.world = world;
    p.fieldOfView = cam.fieldOfView;
    p.viewport = viewport;
    p.stamp = eng::Transform::stampNow();
    return p.screen;
}

void SLShowCoineView::followTarget() {
    eng::RectTransform* root = rootUI.get();
    if ((!shown_ && !mTarget) || !MainCamera || !root) return;
    placeIn(root->frame());
}

void SLShowCoineView::placeIn(const eng::UIFrame& frame) {
    eng::GameObject* target = mTarget.get();
    eng::Camera* cam = MainCamera.get();
    if ((!shown_ && !target) || !cam) return;
    const eng::Vec3 world = shown_ ? stop_ : target->transform().position() + eng::Vec3{0, kRaise, 0};
    const eng::Vec3 screen = project(*cam, world);
    eng::Vec2 local;
    if (!frame.toLocal({screen.x, screen.y}, local)) return;
    // The anchored position is measured from the label's anchor point inside the root rectangle.
    eng::RectTransform& self = eng::RectTransform::Of(gameObject());
    const eng::Vec2 size = frame.size;
    const eng::Vec2 boxMin{self.anchorMin.x * size.x, self.anchorMin.y * size.y};
    const eng::Vec2 boxSize{(self.anchorMax.x - self.anchorMin.x) * size.x,
                            (self.anchorMax.y - self.anchorMin.y) * size.y};
    const eng::Vec2 anchor{boxMin.x + boxSize.x * self.pivot.x, boxMin.y + boxSize.y * self.pivot.y};
    float rise = 0;
    if (shown_) {
        const float age = float(std::max(0.0, engine().time().time - shownAt_));
        rise = lift_ + kRisePerSecond * age;
        if (eng::Text* text = money.get()) {
            const float left = std::clamp(1.0f - (age - kFadeAfter) / (1.0f - kFadeAfter), 0.0f, 1.0f);
            text->color = colour_;
            text->color.a = colour_.a * left;
            if (outline_) {
                text->outline = *outline_;
                text->outline->a = outline_->a * left;
            }
        }
    }
    self.anchoredPosition = {local.x - anchor.x, local.y - anchor.y + rise};
}
