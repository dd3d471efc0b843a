#pragma once
// The window manager: opens and closes pop-up windows by kind. It sits on the root of the interface canvas;
// every kind exists at most once. The first opening loads the kind's template through the resource loader
// and places the copy under the manager with a drawing layer of its own; later openings only show and hide
// that same object.
//
// A kind's cache goes: never opened -> loading (ShowUI) -> open (the copy arrived) <-> closed.
// While loading, further ShowUI calls only replace the user data; the window opens once, with the latest.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/SingleBehaviour.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/Formatting.h"
#include "ui/UIBase.h"
#include "ui/UIType.h"

namespace eng {
class Graphic;
class RectTransform;
class UISystem;
}  // namespace eng

class Notice;
class UIManager;

// An interface material. The only one the interface uses is the grey look of unavailable items.
struct UIMaterial {
    std::string path;
    bool grey = false;
};

// One kind of window: whether it is open or on its way, and its window once it exists.
class UICache {
  public:
    UICache(UIManager& manager, UIType type) : mType(type), manager_(manager) {}

    std::string mUIPath = std::string(kUIPathPrefix);
    UIType mType;
    eng::Ref<UIBase> mUI;    // empty until the window object exists
    bool isActive = false;   // open, or asked to open and still loading
    std::any mUSerdata;      // user data of the latest open request
    bool loaded = false;     // the template has been requested
    double requestedAt = 0;  // game time of the latest ShowUI

    UIBase* UI() const { return mUI.get(); }
    bool isLoaded() const { return mUI.get() != nullptr; }
    bool IsActive() const { return isActive; }

    void ShowUI(std::any userdata);
    void CloseUI();

  private:
    friend class UIManager;
    void loadObj();
    void loadUIObjCall(int key, eng::GameObject* go, std::any userdata);

    UIManager& manager_;
};

class UIManager : public SingleBehaviour<UIManager> {
  public:
    // The resource path of the grey material.
    static constexpr const char* kGreyMaterialPath = "GreyMat/Grey";
    // Seconds a notice from ShowNotice stays.
    static constexpr float kNoticeSeconds = 2.0f;
    // How long a window still loading counts as on its way (a load takes a few frames).
    static constexpr double kLoadingCountsSeconds = 1.0;

    eng::RectTransform* uiroot = nullptr;
    // Our interface camera: the reference-canvas <-> screen mapping of the interface. Set in the scene; the
    // engine's own is taken when the scene leaves it empty.
    eng::UISystem* mUICamera = nullptr;
    std::shared_ptr<const UIMaterial> UIDefaultGrey;
    eng::Ref<Notice> noticeSrc;  // set in the scene
    std::map<UIType, std::unique_ptr<UICache>> mUIDic;

    // The HUD's coin counter, where spent coins fly from (set by the HUD; empty: no coins fly).
    eng::Ref<eng::GameObject> coinCounter;
    // A window has paid a reward of coins into the game state (the counter counts up to it).
    eng::Event<const BigInt&> rewardCollected;

    // Plays the button click sound; the app wires it to the sound manager. Empty: silent.
    static inline std::function<void()> playClickSound;

    void ShowUI(UIType type, std::any userData = {});
    void CloseUI(UIType type);
    // The open window drawn on top that still takes input: the highest kind among those open with their
    // window in place and not on their way out (windows of a higher kind draw above those of a lower one).
    UIBase* TopWindow() const;
    // Some window is open or on its way: shown (sliding in or out included), or asked for less than
    // kLoadingCountsSeconds ago and still loading. A template that never arrives (its load failed: the kind
    // stays loading for good) stops counting then.
    bool AnyWindowActive() const;
    // Escape / Back: the top window's OnEscape (its close button). False when no window took it.
    bool EscapeTopWindow();
    // The cache of a kind; nullptr for a kind that is not registered.
    UICache* GetUI(UIType type) const;
    // Prepares a fresh window object: placed and stretched under the manager, on a canvas of its own sorted
    // by _type x 100 (the cache passes the resource key, 2000 + kind). Returns its window component.
    UIBase* ShowUI(int _type, eng::GameObject* go);
    // Puts a transform under the manager, filling it exactly.
    void NormalizeUI(eng::Transform& tran);
    // True when an interface element that takes pointer input lies under the screen point.
    bool IsPointerOverUI(eng::Vec2 screenPosition);
    // A notice for two seconds, without a callback; centred on `over` when given, else in the usual place.
    void ShowNotice(const std::string& text, const eng::RectTransform* over = nullptr);

    // Number, clock and date texts (see ui/Formatting.h).
    static std::string GetItemNumShowStr(const BigInt& amount) {
        return Formatting::GetItemNumShowStr(amount);
    }
    static std::string DateTimeToStr(const LocalDateTime& dt) { return Formatting::DateTimeToStr(dt); }
    static std::optional<LocalDateTime> StrToDateTime(std::string_view str) {
        return Formatting::StrToDateTime(str);
    }
    // Against the game's local clock (GameManager::LocalEpochSeconds).
    static bool IsToday(const LocalDateTime& argu);
    static bool IsToday(std::string_view dateValue);
    // The current local calendar time of the game's local clock.
    static LocalDateTime LocalNow();

    // The grey look, and back to the normal look; neither touches colour or sprite.
    void FadeImage(eng::Graphic* image);
    void ColourImage(eng::Graphic* image);

  protected:
    void Awake() override;
};
