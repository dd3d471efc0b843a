#include "ui/SlidingWindow.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

void SlidingWindow::Awake() {
    if (auto* p = panel.get()) panelRest_ = p->anchoredPosition;
}

void SlidingWindow::OnOpen(UIType _type, std::any userData) {
    UIBase::OnOpen(_type, std::move(userData));
    SlideIn();
}

void SlidingWindow::OnClose() {
    // Closed from outside in the middle of a slide: the next opening slides in from the start.
    engine().tweens().Kill(slide_);
    EndClosing();
    if (auto* p = panel.get()) p->anchoredPosition = panelRest_;
}

void SlidingWindow::Close() {
    SlideOut();
}

void SlidingWindow::SlideIn() {
    auto& tweens = engine().tweens();
    tweens.Kill(slide_);
    EndClosing();
    auto* p = panel.get();
    if (!p) return;
    slide_ = SlideWindowPanelIn(tweens, *p, panelRest_, drop());
}

void SlidingWindow::SlideOut() {
    if (isClosing()) return;
    auto* p = panel.get();
    if (!p || !gameObject().activeInHierarchy()) {
        FinishClosing();
        return;
    }
    BeginClosing();
    auto& tweens = engine().tweens();
    tweens.Kill(slide_);
    eng::Ref<SlidingWindow> self(this);
    slide_ = SlideWindowPanelOut(tweens, *p, panelRest_, drop(), [self] {
        if (SlidingWindow* w = self.get()) {
            w->EndClosing();
            w->FinishClosing();
        }
    });
}

float SlidingWindow::drop() {
    // A canvas taller than the reference (a tall window) has its bottom edge further below the middle.
    const float extra = engine().ui().canvasSize().y - eng::kReferenceHeight;
    return offscreenDrop + std::max(0.0f, extra) / 2;
}

void SlidingWindow::FinishClosing() {
    UIBase::Close();
}
