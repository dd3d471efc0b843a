#pragma once
// The message box front: any part of the game queues a message with ShowMessage; messages are shown one
// after another in the order they were sent, in the window of kind MessageUI.
#include <functional>
#include <string>
#include <utility>

#include "core/Singleton.h"

enum class MessageShowType : int32_t {
    Ensure = 0,           // OK only
    EnsureAndCancel = 1,  // OK and Cancel
};

// One message.
struct mesInfo {
    std::string str;
    MessageShowType t = MessageShowType::Ensure;
    std::function<void()> ensure;  // may be empty
    std::function<void()> cancel;  // may be empty

    mesInfo() = default;
    mesInfo(std::string _str, MessageShowType _t, std::function<void()> _ensure,
            std::function<void()> _cancel)
        : str(std::move(_str)), t(_t), ensure(std::move(_ensure)), cancel(std::move(_cancel)) {}
};

class MessageMgr : public Singleton<MessageMgr> {
  public:
    // Queues a message and returns at once. A closed window opens with it; a window still loading takes it
    // once it is in; an open window shows it after those already waiting.
    void ShowMessage(std::string str, MessageShowType t, std::function<void()> ensure = nullptr,
                     std::function<void()> cancel = nullptr);

  private:
    friend class Singleton<MessageMgr>;
    MessageMgr() = default;
};
