#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"
#include "ui/WindowSlide.h"

namespace {
// Where the panel waits off screen, below the reference canvas.
constexpr float kOffscreenDrop = 1100.0f;
// OK sits in the middle alone, to the right of Cancel when both show.
constexpr float kPairedButtonX = 130.0f;
}  // namespace

void MessageUI::Awake() {
    if (auto* p = panel.get()) panelRest_ = p->anchoredPosition;
}

void MessageUI::OnOpen(UIType _type, std::any userData) {
    UIBase::OnOpen(_type, userData);
    slideIn();
    if (auto* info = std::any_cast<mesInfo>(&userData)) userdataQuene.push_back(*info);
    if (!loadingCache.empty()) {
        for (auto& waiting : loadingCache) userdataQuene.push_back(std::move(waiting));
        loadingCache.clear();
    }
    CloseOption();
}

void MessageUI::OnClose() {
    // Closed from outside in the middle of a slide: it comes back in from the start next time.
    engine().tweens().Kill(slide_);
    closing_ = false;
}

void MessageUI::Close() {
    if (closing_) return;
    auto* p = panel.get();
    if (!p || !gameObject().activeInHierarchy()) {
        UIBase::Close();
        return;
    }
    closing_ = true;
    auto& tweens = engine().tweens();
    tweens.Kill(slide_);
    eng::Ref<MessageUI> self(this);
    slide_ = SlideWindowPanelOut(tweens, *p, panelRest_, kOffscreenDrop, [self] {
        if (auto* w = self.get()) w->finishClosing();
    });
}

void MessageUI::finishClosing() {
    closing_ = false;
    // A message that came in while the panel was leaving is shown rather than lost.
    if (!userdataQuene.empty()) {
        slideIn();
        CloseOption();
        return;
    }
    UIBase::Close();
}

void MessageUI::slideIn() {
    auto& tweens = engine().tweens();
    tweens.Kill(slide_);
    closing_ = false;
    auto* p = panel.get();
    if (!p) return;
    slide_ = SlideWindowPanelIn(tweens, *p, panelRest_, kOffscreenDrop);
}

void MessageUI::UpdateUI(const mesInfo& _data) {
    mShowType = _data.t;
    if (auto* label = mLabel.get()) label->text = _data.str;
    ensureEvent = _data.ensure;
    cancelEvent = _data.cancel;
    const bool withCancel = mShowType == MessageShowType::EnsureAndCancel;
    if (auto* cancel = mCancelBtn.get()) cancel->gameObject().SetActive(withCancel);
    if (auto* ok = mEnsureBtn.get())
        if (auto* rt = ok->gameObject().GetComponent<eng::RectTransform>())
            rt->anchoredPosition.x = withCancel ? kPairedButtonX : 0.0f;
}

void MessageUI::CloseOption() {
    if (userdataQuene.empty()) {
        Close();
        return;
    }
    mesInfo next = std::move(userdataQuene.front());
    userdataQuene.erase(userdataQuene.begin());
    UpdateUI(next);
}

void MessageUI::clickEnsure() {
    if (closing_) return;  // the panel is already on its way out
    if (ensureEvent) {
        auto callback = std::move(ensureEvent);
        ensureEvent = nullptr;
        callback();
    }
    CloseOption();
}

void MessageUI::clickCancel() {
    if (closing_) return;
    if (cancelEvent) {
        auto callback = std::move(cancelEvent);
        cancelEvent = nullptr;
        callback();
    }
    CloseOption();
}
