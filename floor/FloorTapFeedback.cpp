/*
 * Answers a tap with a ripple and, over a place not yet built, a notice. OnTap restarts the single
 * ring, then asks OverUnbuiltPlace, which projects the screen point onto the floor and tests it
 * against each machine's marker quads. The two answers are independent, so the notice still
 * appears when there is no ring.
 */
#include "floor/FloorTapFeedback.h"

#include <cmath>
#include <memory>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Mesh.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "ui/Feedback.h"
#include "ui/UIManager.h"

namespace {

// Where the view through a screen point meets the floor (y = 0); nothing when it looks away from it.
std::optional<eng::Vec3> floorPoint(eng::Vec2 screen) {
    eng::Camera* camera = eng::Camera::main();
    if (!camera) return std::nullopt;
    const eng::Camera::Ray ray = camera->ScreenPointToRay(screen);
    if (std::abs(ray.direction.y) < 1e-6f) return std::nullopt;
    // Solves origin.y + t * direction.y = 0: from height 10 with direction.y -0.5, t is 20. The
    // test above avoids dividing by almost zero, and t <= 0 means the floor is not in front of the
    // view.
    const float t = -ray.origin.y / ray.direction.y;
    if (t <= 0) return std::nullopt;
    return ray.origin + ray.direction * t;
}

// The point lies on the named flat piece (a quad on the floor) of a shown object.
bool onQuad(eng::GameObject* area, const char* quadName, eng::Vec3 world) {
    if (!area || !area->activeInHierarchy()) return false;
    eng::GameObject* piece = area->Find(quadName);
    auto* quad = piece ? piece->GetComponent<eng::QuadRenderer>() : nullptr;
    if (!quad) return false;
    // In the piece's own space its turn and scale drop out, leaving a plain comparison with half
    // the size. The quad's size.y runs along local z, so a 4 by 6 quad takes x within 2 and z
    // within 3, edges included.
    const eng::Vec3 local = eng::inverseAffine(piece->transform().worldMatrix()).transformPoint(world);
    return std::abs(local.x) <= quad->size.x / 2 && std::abs(local.z) <= quad->size.y / 2;
}

}  // namespace

bool FloorTapFeedback::OverUnbuiltPlace(eng::Vec2 screen) {
    SLMachineControll* machines = SLMachineControll::Instance();
    auto at = floorPoint(screen);
    if (!machines || !at) return false;
    for (const auto& ref : machines->MachinesArr) {
        const SLMachineScript* m = ref.get();
        if (!m) continue;
        if (onQuad(m->emputyView.get(), "gravel", *at) ||
            onQuad(m->PaintingDefaultView.get(), "outline", *at) ||
            onQuad(m->AddingDefaultView.get(), "outline", *at))
            return true;
    }
    return false;
}

void FloorTapFeedback::OnTap(eng::Vec2 screen) {
    if (eng::RectTransform* ring = ripple.get()) {
        // One ring, restarted by every tap: it grows from the finger and fades.
        eng::TweenSystem& tweens = engine().tweens();
        // An earlier tween left running would fight over the scale and hide the new ring when it
        // completed.
        tweens.Kill(rippleTween_);
        ring->gameObject().SetActive(true);
        ring->anchoredPosition = engine().ui().ScreenToCanvas(screen);
        eng::Ref<eng::GameObject> obj(&ring->gameObject());
        // Shared by the getter and setter, which outlive this call.
        auto t = std::make_shared<float>(0.0f);
        rippleTween_ = tweens
                           .To(
                               obj, [t] { return *t; },
                               [t, obj](float v) {
                                   *t = v;
                                   // The ring may be destroyed while the tween is still running.
                                   if (!obj) return;
                                   // Scale runs from 0.3 to 1.2 while alpha falls from 0.8 to 0.
                                   // OutQuad puts v at 0.75 by half time: scale 0.975, alpha 0.2.
                                   obj->transform().setLocalScale(eng::Vec3{1, 1, 1} * (0.3f + 0.9f * v));
                                   if (auto* img = obj->GetComponent<eng::Image>())
                                       img->color = img->color.withAlpha(0.8f * (1 - v));
                               },
                               1.0f, kRippleSeconds)
                           .SetEase(eng::Ease::OutQuad)
                           .OnComplete([obj] {
                               if (obj) obj->SetActive(false);
                           });
    }
    if (OverUnbuiltPlace(screen))
        if (UIManager* ui = UIManager::Instance()) ui->ShowNotice(kBuildNotice);
}
