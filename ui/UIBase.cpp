#include "ui/UIBase.h"

#include <vector>

#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIManager.h"

void UIBase::OnOpen(UIType _type, std::any) {
    mType = _type;
    ++openings_;
    EndClosing();
    if (isAddOnClick) return;
    // Only the buttons active now get the sound; ones shown later or added later stay silent.
    std::vector<eng::Button*> buttons;
    gameObject().GetComponentsInChildren<eng::Button>(buttons, false);
    eng::Ref<UIBase> self(this);
    for (eng::Button* b : buttons) {
        eng::Ref<eng::Button> button(b);
        b->AddListener([self, button] {
            if (UIBase* w = self.get()) w->buttonOnClickToPlayMusic(button.get());
        });
    }
    isAddOnClick = true;
}

void UIBase::Close() {
    if (UIManager* m = UIManager::Instance()) m->CloseUI(mType);
}

void UIBase::BeginClosing() {
    closing_ = true;
    // A group of our own on the window's root: its controls stop answering, while its pictures still catch
    // the taps, so nothing underneath is pressed through a window that is sliding away.
    eng::CanvasGroup* gate = inputGate_.get();
    if (!gate) {
        gate = gameObject().AddComponent<eng::CanvasGroup>();
        inputGate_ = gate;
    }
    gate->interactable = false;
}

void UIBase::EndClosing() {
    closing_ = false;
    if (eng::CanvasGroup* gate = inputGate_.get()) gate->interactable = true;
}

void UIBase::buttonOnClickToPlayMusic(eng::Button*) {
    if (UIManager::playClickSound) UIManager::playClickSound();
}
