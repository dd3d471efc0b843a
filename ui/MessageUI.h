#pragma once
// The message window: one text with OK, or OK and Cancel. Its panel slides in when it opens and out when it
// closes; a message that arrives while it slides out is shown instead of closing.
#include <any>
#include <functional>
#include <vector>

#include "engine/Object.h"
#include "ui/MessageMgr.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Button;
class RectTransform;
class Text;
}  // namespace eng

class MessageUI : public SlidingWindow {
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

    void OnOpen(UIType _type, std::any userData) override;

    void AddShowQueue(mesInfo userData) { userdataQuene.push_back(std::move(userData)); }
    static void AddShowQueueWhenLoading(mesInfo info) { loadingCache.push_back(std::move(info)); }
    void UpdateUI(const mesInfo& _data);
    // The next message, or close when none is waiting.
    void CloseOption();
    void clickEnsure();
    void clickCancel();
    // Escape answers as Cancel when the message offers it, else as OK.
    void OnEscape() override;

  protected:
    // A message that came in while the panel was leaving is shown rather than lost.
    void FinishClosing() override;
};
