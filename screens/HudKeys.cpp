#include "screens/HudKeys.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/UISystem.h"
#include "screens/RightSetting.h"
#include "ui/UIManager.h"

std::optional<UIType> TopOpenWindow(const UIManager& manager) {
    for (int i = kUITypeCount - 1; i >= 0; --i) {
        const UICache* cache = manager.GetUI(static_cast<UIType>(i));
        if (!cache || !cache->IsActive() || !cache->isLoaded()) continue;
        const UIBase* ui = cache->UI();
        if (ui && ui->gameObject().activeInHierarchy()) return static_cast<UIType>(i);
    }
    return std::nullopt;
}

void HudKeys::Update() {
    eng::Input& input = engine().input();
    if (engine().ui().focusedInputField()) return;
    if (input.GetKeyDown("escape")) {
        UIManager* manager = UIManager::Instance();
        std::optional<UIType> top = manager ? TopOpenWindow(*manager) : std::nullopt;
        if (top) {
            manager->CloseUI(*top);
        } else if (RightSetting* d = drawer.get(); d && d->setOpen) {
            d->SettingButtonEvent();
        }
    }
    if (input.GetKeyDown("space")) {
        GameManager* game = GameManager::_instance;
        if (game && !game->TouchScreenEvent.empty()) game->TouchScreenEvent();
    }
}
