#pragma once
// The message window: one text with OK, or OK and Cancel. Its panel slides in when it opens and out when it
// closes; a message that arrives while it slides out is shown instead of closing.
#include <any>
#include <functional>
#include <vector>

#include "engine/Object.h"
#include "engine/Tween.h"
#include "ui/MessageMgr.h"
#include "ui/UIBase.h"

namespace eng {
class Button;
class GameObject;
class RectTransform;
class Resources;
class Text;
}  // namespace eng

class Notice;

class MessageUI : public UIBase {
  public:
    eng::Ref<eng::Text> mLabel;
    eng::Ref<eng::Button> mEnsureBtn;
    eng::Ref<eng::Button> mCancelBtn;
    std::function<void()> ensureEvent;
    std::function<void()> cancelEvent;
    MessageShowType mShowType = MessageShowType::Ensure;
    std::vector<mesInfo> userdataQuene;  // waiting behind the message on screen, oldest first
    // Messages that came while the window was still loading; one list for the whole program.
    static inline std::vector<mesInfo> loadingCache;

    // The sliding panel and the seconds of its slides (set by the template).
    eng::Ref<eng::RectTransform> panel;
    static constexpr float kSlideSeconds = 0.5f;

    void OnOpen(UIType _type, std::any userData) override;
    void OnClose() override;
    // Slides the panel out, then closes through the window manager.
    void Close() override;

    void AddShowQueue(mesInfo userData) { userdataQuene.push_back(std::move(userData)); }
    static void AddShowQueueWhenLoading(mesInfo info) { loadingCache.push_back(std::move(info)); }
    void UpdateUI(const mesInfo& _data);
    // The next message, or close when none is waiting.
    void CloseOption();
    void clickEnsure();
    void clickCancel();

    bool isClosing() const { return closing_; }

  protected:
    void Awake() override;

  private:
    void slideIn();
    void finishClosing();

    bool closing_ = false;
    eng::TweenHandle slide_;
    eng::Vec2 panelRest_;
};

// The resource path of one notice's template.
inline constexpr const char* kNoticeItemPath = "Prefabs/UI/NoticeItem";

// Registers the message window ("Prefabs/UI/MessageUI") and the notice ("Prefabs/UI/NoticeItem").
void RegisterMessageTemplates(eng::Resources& resources);

// The layer notices appear on: an object under `parent` (the interface root) drawn above every window, with
// the registered notice template as its item. The scene hands it to UIManager::noticeSrc.
Notice* CreateNoticeLayer(eng::GameObject& parent);
