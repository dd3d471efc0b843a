/*
 * Shows queued messages one at a time: OnOpen collects them, CloseOption takes the front one and
 * UpdateUI puts it on screen. Each answer runs its callback and calls CloseOption again, which
 * starts the slide out once the queue is empty. FinishClosing checks the queue a last time and
 * slides the panel back in if a message came meanwhile.
 */
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {
// OK sits in the middle alone, to the right of Cancel when both show.
constexpr float kPairedButtonX = 130.0f;
}  // namespace

void MessageUI::OnOpen(UIType _type, std::any userData) {
    SlidingWindow::OnOpen(_type, userData);
    if (auto* info = std::any_cast<mesInfo>(&userData)) userdataQuene.push_back(*info);
    // These go behind the message that opened the window, in arrival order; clearing the shared
    // list keeps them from showing again at the next opening.
    if (!loadingCache.empty()) {
        for (auto& waiting : loadingCache) userdataQuene.push_back(std::move(waiting));
        loadingCache.clear();
    }
    CloseOption();
}

void MessageUI::FinishClosing() {
    if (!userdataQuene.empty()) {
        SlideIn();
        CloseOption();
        return;
    }
    SlidingWindow::FinishClosing();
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
    if (isClosing()) return;  // the panel is already on its way out
    if (ensureEvent) {
        // The callback is taken out before it runs, so it fires at most once per message. A
        // message it sends to this open window is queued in time for CloseOption below to show it
        // instead of closing.
        auto callback = std::move(ensureEvent);
        ensureEvent = nullptr;
        callback();
    }
    CloseOption();
}

void MessageUI::clickCancel() {
    if (isClosing()) return;
    if (cancelEvent) {
        auto callback = std::move(cancelEvent);
        cancelEvent = nullptr;
        callback();
    }
    CloseOption();
}

void MessageUI::OnEscape() {
    if (mShowType == MessageShowType::EnsureAndCancel)
        clickCancel();
    else
        clickEnsure();
}
