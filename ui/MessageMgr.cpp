/*
 * Packs the message into a mesInfo and picks its route by the state of the window's cache: as
 * opening data through ShowUI, into the loaded window's own queue, or into the static list that
 * MessageUI::OnOpen empties.
 */
#include "ui/MessageMgr.h"

#include "engine/Log.h"
#include "ui/MessageUI.h"
#include "ui/UIManager.h"

void MessageMgr::ShowMessage(std::string str, MessageShowType t, std::function<void()> ensure,
                             std::function<void()> cancel) {
    mesInfo info(std::move(str), t, std::move(ensure), std::move(cancel));
    UIManager* manager = UIManager::Instance();
    UICache* cache = manager ? manager->GetUI(UIType::MessageUI) : nullptr;
    if (!cache) {
        eng::log::error("message dropped, no window manager: " + info.str);
        return;
    }
    if (!cache->IsActive()) {
        manager->ShowUI(UIType::MessageUI, std::move(info));
        return;
    }
    if (cache->isLoaded()) {
        // The info is moved only in the matching branch, so the error branch can still read its
        // text.
        if (auto* window = dynamic_cast<MessageUI*>(cache->UI()))
            window->AddShowQueue(std::move(info));
        else
            eng::log::error("message dropped, the message window is not a MessageUI: " + info.str);
        return;
    }
    MessageUI::AddShowQueueWhenLoading(std::move(info));
}
