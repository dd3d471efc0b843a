#include "floor/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/UISystem.h"
#include "floor/CameraMove.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"

namespace {

// The screen band (output pixels, y up) between the bars.
struct Band {
    float left, right, bottom, top;
};

Band bandOf(eng::Engine& e) {
    eng::UISystem& ui = e.ui();
    const eng::Vec2 lo = ui.CanvasToScreen({0, CameraFraming::kBandBottom});
    const eng::Vec2 hi = ui.CanvasToScreen({0, ui.canvasSize().y - CameraFraming::kBandTopInset});
    const eng::Vec2 size = e.platform().renderer().outputSize();
    // The world fills the whole width, also beside the canvas.
    return {0, size.x, lo.y, hi.y};
}

bool built(const SLMachineScript& m) {
    const eng::GameObject* empty = m.emputyView.get();
    return empty && !empty->activeSelf();
}

}  // namespace

bool CameraFraming::fits(eng::Vec3 lo, eng::Vec3 hi, eng::Vec3 focus, float distance, float* verticalError) {
    CameraMove* m = move.get();
    eng::Camera* cam = m ? m->m_Camera.get() : nullptr;
    if (!cam) return false;
    eng::Transform& t = cam->transform();
    const eng::Vec3 saved = t.position();
    t.setPosition(focus - t.forward() * distance);
    const Band band = bandOf(engine());
    float minY = 1e30f, maxY = -1e30f;
    bool inside = true;
    for (int i = 0; i < 4; ++i) {
        const eng::Vec3 corner{i & 1 ? hi.x : lo.x, 0, i & 2 ? hi.z : lo.z};
        const eng::Vec3 s = cam->WorldToScreenPoint(corner);
        if (s.z <= 0) inside = false;
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
        if (s.x < band.left || s.x > band.right) inside = false;
    }
    t.setPosition(saved);
    if (verticalError) *verticalError = ((minY + maxY) - (band.bottom + band.top)) / 2;
    return inside && minY >= band.bottom && maxY <= band.top;
}

bool CameraFraming::Frame(eng::Vec3 lo, eng::Vec3 hi, eng::Vec3& focus, float& distance) {
    CameraMove* m = move.get();
    if (!m) return false;
    lo = lo - eng::Vec3{kMargin, 0, kMargin};
    hi = hi + eng::Vec3{kMargin, 0, kMargin};
    const eng::Vec3 centre{(lo.x + hi.x) / 2, 0, (lo.z + hi.z) / 2};
    // Centre the box in the band by moving the focus along the floor's depth (z), for a given distance.
    auto centred = [&](float d) {
        eng::Vec3 f = centre;
        for (int i = 0; i < 12; ++i) {
            float err = 0, errStep = 0;
            fits(lo, hi, f, d, &err);
            const eng::Vec3 g = f + eng::Vec3{0, 0, 0.5f};
            fits(lo, hi, g, d, &errStep);
            const float slope = (errStep - err) / 0.5f;
            if (std::abs(slope) < 1e-4f || std::abs(err) < 0.5f) break;
            f.z -= err / slope;
        }
        return f;
    };
    // The nearest distance at which it all fits.
    float near = m->minDistance, far = m->maxDistance;
    if (!fits(lo, hi, centred(far), far, nullptr)) {
        focus = centred(far);
        distance = far;
        return false;
    }
    for (int i = 0; i < 24; ++i) {
        const float mid = (near + far) / 2;
        if (fits(lo, hi, centred(mid), mid, nullptr))
            far = mid;
        else
            near = mid;
    }
    distance = far;
    focus = centred(far);
    return true;
}

bool CameraFraming::InBand(eng::Vec3 world) {
    CameraMove* m = move.get();
    eng::Camera* cam = m ? m->m_Camera.get() : nullptr;
    if (!cam) return true;
    const eng::Vec3 s = cam->WorldToScreenPoint(world);
    const Band band = bandOf(engine());
    return s.z > 0 && s.x >= band.left && s.x <= band.right && s.y >= band.bottom && s.y <= band.top;
}

void CameraFraming::watchBays() {
    // The floor's own machine list, found once (the floor and this camera come and go together).
    if (!machines_) machines_ = scene().FindComponent<SLMachineControll>();
    SLMachineControll* machines = machines_.get();
    CameraMove* m = move.get();
    if (!machines || !m) return;
    const auto& list = machines->MachinesArr;
    // A bay is built by turning its empty look off, which moves the scene's structure on.
    const uint64_t structure = scene().structureVersion();
    if (built_.size() == list.size() && structure == watchedAt_) return;
    watchedAt_ = structure;
    const bool first = built_.size() != list.size();
    if (first) built_.assign(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        const SLMachineScript* machine = list[i].get();
        const bool now = machine && built(*machine);
        if (now && !built_[i] && !first && !InBand(machine->transform().position())) {
            // A new bay out of sight: go and look, then come back.
            homeFocus_ = m->m_CameraOffset;
            visitFocus_ = machine->transform().position();
            visitFocus_.y = homeFocus_.y;
            visitLeft_ = kVisitSeconds;
        }
        built_[i] = now;
    }
}

void CameraFraming::Update() {
    CameraMove* m = move.get();
    if (!m || !m->m_Camera) return;
    if (!framed_) {
        framed_ = true;
        eng::Vec3 focus;
        float distance = m->distance;
        Frame(stationMin, stationMax, focus, distance);
        focus.y = m->m_CameraOffset.y;
        m->m_CameraOffset = focus;
        m->distance = distance;
    }
    watchBays();
    if (visitLeft_ <= 0) return;
    eng::Input& in = engine().input();
    if (in.GetMouseButtonDown(0) || in.touchCount() > 0) {
        visitLeft_ = 0;  // the player takes the camera
        return;
    }
    visitLeft_ -= engine().time().deltaTime;
    // Out in the first quarter, hold, back in the last quarter.
    const double elapsed = kVisitSeconds - std::max(0.0, visitLeft_);
    const double q = kVisitSeconds / 4;
    double k = elapsed < q ? elapsed / q : elapsed > kVisitSeconds - q ? (kVisitSeconds - elapsed) / q : 1.0;
    k = k * k * (3 - 2 * k);
    m->m_CameraOffset = eng::lerp(homeFocus_, visitFocus_, float(k));
    if (visitLeft_ <= 0) m->m_CameraOffset = homeFocus_;
}
