#pragma once
// Notices: short texts over the interface that go away by themselves. Each has its own object and countdown;
// they do not queue, and a later one draws over earlier ones until they expire (those are hidden meanwhile,
// so their texts do not show through it).
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace eng {
class RectTransform;
}

class Notice : public eng::Component {
  public:
    // One notice; its child at index 1 carries the text label. Set in the scene.
    std::shared_ptr<const eng::Template> item;

    struct NoticeItem {
        float duration = 0;
        std::function<void()> callBack;
        eng::Ref<eng::GameObject> go;
    };

    // Shows str for `duration` seconds of game time, then calls callBack (if set) and removes the notice.
    // Over `over` (centred on it) instead of the usual place: for a window whose news would otherwise hide
    // what it is about (the wheel's prize notice over its winning segment).
    void Show(const std::string& str, float duration, std::function<void()> callBack,
              const eng::RectTransform* over = nullptr);

    // Notices on screen now.
    size_t count() const;

  private:
    eng::Routine CountDown(NoticeItem noticeItem);
    void placeOver(eng::RectTransform& noticeRect, const eng::RectTransform& over) const;
    void showNewestOnly();
};
