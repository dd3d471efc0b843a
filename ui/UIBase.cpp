#include "ui/UIBase.h"

#include <vector>

#include "engine/ui/Controls.h"
#include "ui/UIManager.h"

void UIBase::OnOpen(UIType _type, std::any) {
    mType = _type;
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

void UIBase::buttonOnClickToPlayMusic(eng::Button*) {
    if (UIManager::playClickSound) UIManager::playClickSound();
}
