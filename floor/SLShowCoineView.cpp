#include "floor/SLShowCoineView.h"

void SLShowCoineView::followTarget() {
    eng::GameObject* target = mTarget.get();
    eng::Camera* cam = MainCamera.get();
    eng::RectTransform* root = rootUI.get();
    if (!target || !cam || !root) return;
    const eng::Vec3 world = target->transform().position() + eng::Vec3{0, kRaise, 0};
    const eng::Vec3 screen = cam->WorldToScreenPoint(world);
    const eng::UIFrame frame = root->frame();
    eng::Vec2 local;
    if (!frame.toLocal({screen.x, screen.y}, local)) return;
    // The anchored position is measured from the label's anchor point inside the root rectangle.
    eng::RectTransform& self = eng::RectTransform::Of(gameObject());
    const eng::Vec2 size = frame.size;
    const eng::Vec2 boxMin{self.anchorMin.x * size.x, self.anchorMin.y * size.y};
    const eng::Vec2 boxSize{(self.anchorMax.x - self.anchorMin.x) * size.x,
                            (self.anchorMax.y - self.anchorMin.y) * size.y};
    const eng::Vec2 anchor{boxMin.x + boxSize.x * self.pivot.x, boxMin.y + boxSize.y * self.pivot.y};
    self.anchoredPosition = {local.x - anchor.x, local.y - anchor.y};
}
