#include "screens/HudKeys.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/UISystem.h"
#include "rewards/AdvertManager.h"
#include "screens/RightSetting.h"
#include "services/RewardedVideo.h"
#include "ui/UIManager.h"

std::optional<UIType> TopOpenWindow(const UIManager& manager) {
    const UIBase* top = manager.TopWindow();
    return top ? std::optional<UIType>(top->mType) : std::nullopt;
}

void HudKeys::Update() {
    eng::Input& input = engine().input();
    if (engine().ui().focusedInputField()) return;
    if (input.GetKeyDown("escape")) {
        // Above everything: a playing advert. Escape is its close button (a skip, as its hint warns).
        svc::RewardedVideo& adverts = AdvertManager::Instance()->service();
        UIManager* manager = UIManager::Instance();
        bool taken = false;
        if (adverts.isShowing()) {
            adverts.CloseAdvert();
            taken = true;
        } else {
            taken = manager && manager->EscapeTopWindow();
        }
        if (RightSetting* d = drawer.get(); !taken && d && d->setOpen) d->SettingButtonEvent();
    }
    if (input.GetKeyDown("space")) {
        // A tap on the floor, so only where a tap would reach it: not through a window's shade, the guide's
        // mask or a playing advert over the middle of the screen.
        const eng::Rect canvas = engine().ui().rootFrame().bounds();
        const bool covered = engine().ui().IsPointerOverUI(canvas.center());
        GameManager* game = GameManager::_instance;
        if (!covered && game && !game->TouchScreenEvent.empty()) game->TouchScreenEvent();
    }
}
