/*
 * Drives the settings drawer, its toggles, the settings window and the Escape and Space keys,
 * running frames between steps so that slides and window loads can advance. Drawer tests read two
 * things together: the logical state, which flips at the press, and the panel's x, which follows
 * over later frames. Toggle tests follow one tap through to the stored preference, the button's
 * icon and the list of reported statistics. Window tests register a template before they ask for
 * the window, then wait until it has loaded before they touch its script.
 */
#include <gtest/gtest.h>

#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/ui/RectTransform.h"
#include "screens/HudKeys.h"
#include "screens/RightSetting.h"
#include "screens/SettingAlertScript.h"
#include "tests/screens/HudTestSupport.h"
#include "tests/support/LogGuard.h"
#include "ui/MessageMgr.h"
#include "ui/MessageTemplates.h"
#include "ui/MessageUI.h"

namespace {

using hudtest::Hud;

// A point of the reference canvas with no interface on it (the floor shows there).
constexpr eng::Vec2 kFloor{360, 640};
// A point on the top bar's background.
constexpr eng::Vec2 kTopBar{360, 1250};

// The HUD plus the two objects the drawer tests watch: the script that holds the open state and
// the transform that moves. ready() runs first, so both lookups happen on a HUD that has already
// drawn itself.
struct Drawer : Hud {
    RightSetting* panel = nullptr;
    eng::RectTransform* pop = nullptr;
    Drawer() {
        ready();
        panel = get<RightSetting>(hudnames::kSidePanel);
        pop = get<eng::RectTransform>("settingPop");
    }
    float x() const { return pop->anchoredPosition.x; }
    // Takes a point, where tap() takes an object's name, so it can press where there is no object
    // to name, such as the floor.
    void click(eng::Vec2 at) {
        mouseDown(at);
        mouseUp(at);
    }
};

TEST(SettingDrawer, TheGearSlidesItOutInAFifthOfASecondAndATapOnTheFloorSlidesItBack) {
    Drawer d;
    EXPECT_FALSE(d.panel->setOpen);
    EXPECT_FLOAT_EQ(d.x(), kSettingDrawerClosedX);
    d.tap(hudnames::kGearButton);
    EXPECT_TRUE(d.panel->setOpen);
    // tap() runs two frames, so the slide has begun but not ended: x must lie strictly between the
    // two rest positions.
    EXPECT_GT(d.x(), kSettingDrawerClosedX);  // on its way
    EXPECT_LT(d.x(), kSettingDrawerOpenX);
    d.seconds(0.2);
    EXPECT_FLOAT_EQ(d.x(), kSettingDrawerOpenX);

    // Presses on the interface leave it open: the top bar, and a toggle inside the drawer itself.
    d.click(kTopBar);
    // This also flips the vibration setting; here only the drawer staying open matters.
    d.tap("shakeBtn");
    EXPECT_TRUE(d.panel->setOpen);

    d.mouseDown(kFloor);  // the press alone closes it
    EXPECT_FALSE(d.panel->setOpen);
    d.mouseUp(kFloor);
    d.seconds(0.25);
    EXPECT_FLOAT_EQ(d.x(), kSettingDrawerClosedX);

    // Closed, floor taps do nothing here.
    d.click(kFloor);
    EXPECT_FALSE(d.panel->setOpen);
    EXPECT_FLOAT_EQ(d.x(), kSettingDrawerClosedX);
}

TEST(SettingDrawer, AFirstTouchOnTheFloorClosesItOnAPhone) {
    Drawer d;
    // Opened through the script, not by a tap, so the touch below is the first pointer input this
    // test sends.
    d.panel->SettingButtonEvent();
    d.seconds(0.3);
    eng::Vec2 at = d.at(kFloor);
    d.frame([at](eng::Input& in) {
        // The platform switch and the touch go into the same frame, so the drawer has to react to
        // the very first touch. No end of the touch is fed: its start alone must close the drawer.
        in.setMobilePlatform(true);
        in.FeedTouch(0, at, eng::TouchPhase::Began);
    });
    EXPECT_FALSE(d.panel->setOpen);
}

TEST(SettingDrawer, TwoQuickPressesSendItOutAndBackIn) {
    Drawer d;
    d.tap(hudnames::kGearButton);
    // The second tap comes two frames after the first, while the drawer is still sliding out. The
    // check after 0.3 s shows that the outward slide does not carry on and win.
    d.tap(hudnames::kGearButton);
    EXPECT_FALSE(d.panel->setOpen);
    d.seconds(0.3);
    EXPECT_FLOAT_EQ(d.x(), kSettingDrawerClosedX);
}

TEST(SettingDrawer, SignInAndLuckyWheelReportAndOpenTheirWindowsOneAtATime) {
    // The HUD here has no window templates: a window asked for stays loading for good.
    testlog::ExpectError("加载资源失败，请检查路径Prefabs/UI/SignInAlert");
    // This error belongs to the second wheel tap, after the wait; the first one is refused.
    testlog::ExpectError("加载资源失败，请检查路径Prefabs/UI/RollingAlert");
    Drawer d;
    d.tap(hudnames::kSignInButton);
    // While the first window is on its way (before its shade is up) a second button opens nothing.
    d.tap(hudnames::kLuckyWheelButton);
    d.tap(hudnames::kManagerButton);
    d.tap("diamondBtn");
    EXPECT_TRUE(d.manager->GetUI(UIType::SignInAlert)->IsActive());
    for (UIType other : {UIType::RollingAlert, UIType::MineAlertbackView, UIType::FreeDiaAlert})
        EXPECT_FALSE(d.manager->GetUI(other)->IsActive()) << UITypeName(other);
    // A window that never arrives stops counting after a second: the buttons work again.
    d.seconds(1.0);
    d.tap(hudnames::kLuckyWheelButton);
    EXPECT_TRUE(d.manager->GetUI(UIType::RollingAlert)->IsActive());
    // The wheel was tapped twice but is reported once, and the facility and diamond taps are
    // absent: a refused tap leaves no report.
    EXPECT_EQ(d.reports, (std::vector<StatisticalType>{StatisticalType::click_SignIn_icon,
                                                       StatisticalType::click_TurnTable_icon}));
}

TEST(SettingDrawer, TwoFingersOnTwoWindowButtonsOpenOneWindow) {
    testlog::ExpectError("加载资源失败，请检查路径Prefabs/UI/SignInAlert");
    Drawer d;
    const eng::Vec2 signIn = *d.engine.ui().ScreenCenter(d.object(hudnames::kSignInButton));
    const eng::Vec2 wheel = *d.engine.ui().ScreenCenter(d.object(hudnames::kLuckyWheelButton));
    // Both touches begin in one frame and end in one frame, so neither button gets a head start
    // that would let an earlier window block the later one.
    d.frame([&](eng::Input& in) {
        in.setMobilePlatform(true);
        in.FeedTouch(1, signIn, eng::TouchPhase::Began);
        in.FeedTouch(2, wheel, eng::TouchPhase::Began);
    });
    d.frame([&](eng::Input& in) {
        in.FeedTouch(1, signIn, eng::TouchPhase::Ended);
        in.FeedTouch(2, wheel, eng::TouchPhase::Ended);
    });
    d.frame();
    const bool signInOpen = d.manager->GetUI(UIType::SignInAlert)->IsActive();
    const bool wheelOpen = d.manager->GetUI(UIType::RollingAlert)->IsActive();
    // Unequal flags mean exactly one window is open; both open or both closed would fail. Which
    // finger wins is left free.
    EXPECT_TRUE(signInOpen != wheelOpen) << "sign-in " << signInOpen << ", wheel " << wheelOpen;
}

TEST(SettingToggles, EachTogglesItsSettingStoresItAndShowsItsIcon) {
    Drawer d;
    eng::Preferences& prefs = d.engine.prefs();
    // Reads the sprite anew at each call, so every check sees the icon as the latest tap left it.
    auto icon = [&d](const char* name) { return d.get<eng::Image>(name)->sprite; };
    d.tap(hudnames::kGearButton);  // the toggles live in the drawer
    d.seconds(0.25);

    // Music (voiceBtn): 0.005 counts as off.
    d.sounds->setMusicVolum(0.005f);
    // Starting from 0.005, the tap must store 1. Had 0.005 counted as on, the same tap would have
    // stored 0.
    d.tap("voiceBtn");
    // The fallback of -1 is neither on nor off, so a preference that was never written fails the
    // check too.
    EXPECT_FLOAT_EQ(prefs.GetFloat("Music", -1), 1.0f);
    EXPECT_EQ(icon("voiceBtn"), kMusicOnIcon);
    d.tap("voiceBtn");
    EXPECT_FLOAT_EQ(prefs.GetFloat("Music", -1), 0.0f);
    EXPECT_EQ(icon("voiceBtn"), kMusicOffIcon);

    // Sound effects (musicBtn): on by default.
    d.tap("musicBtn");
    EXPECT_FLOAT_EQ(prefs.GetFloat("Sound", -1), 0.0f);
    EXPECT_EQ(icon("musicBtn"), kSoundOffIcon);
    d.tap("musicBtn");
    EXPECT_FLOAT_EQ(prefs.GetFloat("Sound", -1), 1.0f);
    EXPECT_EQ(icon("musicBtn"), kSoundOnIcon);

    // Vibration: on by default.
    ASSERT_TRUE(d.sounds->shake());
    d.tap("shakeBtn");
    EXPECT_FALSE(d.sounds->shake());
    EXPECT_EQ(prefs.GetInt("Shake", -1), 0);
    EXPECT_EQ(icon("shakeBtn"), kShakeOffIcon);
    d.tap("shakeBtn");
    EXPECT_EQ(prefs.GetInt("Shake", -1), 1);
    EXPECT_EQ(icon("shakeBtn"), kShakeOnIcon);

    // Music reports open first because it started as off, vibration reports close first because it
    // started as on. The two sound effect taps add nothing to the list.
    EXPECT_EQ(d.reports, (std::vector<StatisticalType>{
                             StatisticalType::open_music, StatisticalType::close_music,
                             StatisticalType::close_vibrator, StatisticalType::open_vibrator}));
}

TEST(SettingToggles, WithoutASoundManagerTheyDoNothing) {
    // Passing false leaves the sound manager out of the scene, so a tap has nothing to switch and
    // must write no key and send no report.
    Hud h(false);
    h.ready();
    h.tap("voiceBtn");
    h.tap("shakeBtn");
    EXPECT_FALSE(h.engine.prefs().HasKey("Music"));
    EXPECT_FALSE(h.engine.prefs().HasKey("Shake"));
    EXPECT_TRUE(h.reports.empty());
}

// The settings window on a template of the test's own.
void buildSettingWindow(eng::GameObject& root) {
    // The root carries only the script, with no buttons or graphics, so the test below calls the
    // handlers directly.
    root.AddComponent<SettingAlertScript>();
}

// The same with a shade over the whole screen, as the game's windows have.
void buildShadedWindow(eng::GameObject& root) {
    buildSettingWindow(root);
    eng::GameObject* shade = root.scene().CreateObject("shade", &root);
    eng::RectTransform::Of(*shade).FillParent();
    // The image is what covers the floor: stretched over the parent, it lies above the point where
    // Space would tap.
    shade->AddComponent<eng::Image>()->color = {0, 0, 0, 0.5f};
}

TEST(SettingAlert, TheWindowsTogglesWriteThePreferencesAndItsCloseButtonClosesIt) {
    Hud h;
    h.engine.resources().RegisterTemplate("Prefabs/UI/SettingAlert",
                                          eng::Template{"SettingAlert", buildSettingWindow});
    h.ready();
    h.manager->ShowUI(UIType::SettingAlert);
    ASSERT_TRUE(h.until([&h] { return h.manager->GetUI(UIType::SettingAlert)->isLoaded(); }));
    // The cast is unchecked, so it relies on the wait above and on the registered template
    // carrying this script.
    auto* window = static_cast<SettingAlertScript*>(h.manager->GetUI(UIType::SettingAlert)->UI());

    window->VoiceButtonEvent();  // music on by default
    EXPECT_FLOAT_EQ(h.engine.prefs().GetFloat("Music", -1), 0.0f);
    window->VoiceButtonEvent();
    EXPECT_FLOAT_EQ(h.engine.prefs().GetFloat("Music", -1), 1.0f);
    window->ShakeButtonEvent();
    EXPECT_EQ(h.engine.prefs().GetInt("Shake", -1), 0);
    EXPECT_EQ(h.reports,
              (std::vector<StatisticalType>{StatisticalType::close_music, StatisticalType::open_music,
                                            StatisticalType::close_vibrator}));

    window->closeButtonEvent();
    EXPECT_FALSE(h.manager->GetUI(UIType::SettingAlert)->IsActive());
    // The script is still used after the close: closing hides the window's object and does not
    // destroy it at once.
    EXPECT_FALSE(window->gameObject().activeSelf());
}

TEST(HudKeys, EscapeClosesTheTopWindowThenTheDrawerAndSpaceTapsTheFloor) {
    Hud h;
    h.engine.resources().RegisterTemplate("Prefabs/UI/SettingAlert",
                                          eng::Template{"SettingAlert", buildSettingWindow});
    h.engine.resources().RegisterTemplate("Prefabs/UI/SignInAlert",
                                          eng::Template{"SignInAlert", buildShadedWindow});
    h.ready();
    h.manager->ShowUI(UIType::SettingAlert);
    // Shown second, so it is the top window and the first that Escape closes.
    h.manager->ShowUI(UIType::SignInAlert);
    ASSERT_TRUE(h.until([&h] {
        return h.manager->GetUI(UIType::SettingAlert)->isLoaded() &&
               h.manager->GetUI(UIType::SignInAlert)->isLoaded();
    }));
    auto* panel = h.get<RightSetting>(hudnames::kSidePanel);
    panel->SettingButtonEvent();

    EXPECT_EQ(TopOpenWindow(*h.manager), UIType::SignInAlert);
    // Space is a tap on the floor: not through an open window's shade.
    h.seconds(0.6);
    // Counts floor taps while the shade is up. The listener is removed before the windows close,
    // so the later count starts from its own zero.
    int covered = 0;
    auto token = h.game->TouchScreenEvent.add([&covered] { ++covered; });
    h.press("space");
    EXPECT_EQ(covered, 0);
    h.game->TouchScreenEvent.remove(token);
    h.press("escape");
    EXPECT_FALSE(h.manager->GetUI(UIType::SignInAlert)->IsActive());
    EXPECT_TRUE(h.manager->GetUI(UIType::SettingAlert)->IsActive());
    // Each Escape takes away one layer only: sign-in, then settings, then the drawer, which must
    // still be open after this press.
    h.press("escape");
    EXPECT_FALSE(h.manager->GetUI(UIType::SettingAlert)->IsActive());
    EXPECT_TRUE(panel->setOpen);
    h.press("escape");
    EXPECT_FALSE(panel->setOpen);
    EXPECT_EQ(TopOpenWindow(*h.manager), std::nullopt);

    int taps = 0;
    h.game->TouchScreenEvent.add([&taps] { ++taps; });
    h.press("space");
    EXPECT_EQ(taps, 1);
}

TEST(HudKeys, EscapeAnswersAMessageAsCancelOrOkAndPassesOverAWindowOnItsWayOut) {
    Hud h;
    // The cache is static and outlives a test, so it is emptied here and again at the end to keep
    // messages from passing between tests.
    MessageUI::loadingCache.clear();
    RegisterMessageTemplates(h.engine.resources());
    h.engine.resources().RegisterTemplate("Prefabs/UI/SettingAlert",
                                          eng::Template{"SettingAlert", buildSettingWindow});
    h.ready();
    std::vector<std::string> said;
    // Each callback keeps its own copy of the text and appends it to the shared list, which
    // therefore shows both which answers ran and in what order.
    auto note = [&said](std::string s) { return [&said, s] { said.push_back(s); }; };
    MessageMgr::instance()->ShowMessage("sure?", MessageShowType::EnsureAndCancel, note("ok 1"),
                                        note("cancel 1"));
    // A message with only an OK button is given a cancel callback as well, to show that Escape
    // runs "ok 2" and not "cancel 2".
    MessageMgr::instance()->ShowMessage("done", MessageShowType::Ensure, note("ok 2"), note("cancel 2"));
    // Asked for after both messages, yet Escape reaches them first: the drawing order decides, not
    // the order of the calls.
    h.manager->ShowUI(UIType::SettingAlert);
    UICache* message = h.manager->GetUI(UIType::MessageUI);
    ASSERT_TRUE(
        h.until([&] { return message->isLoaded() && h.manager->GetUI(UIType::SettingAlert)->isLoaded(); }));
    h.seconds(0.6);

    h.press("escape");  // the message draws above the settings window
    h.press("escape");
    EXPECT_EQ(said, (std::vector<std::string>{"cancel 1", "ok 2"}));
    // The message box is sliding out: it takes no tap and the next Escape goes to the window below.
    auto* box = dynamic_cast<MessageUI*>(message->UI());
    ASSERT_TRUE(box->isClosing());
    EXPECT_EQ(TopOpenWindow(*h.manager), UIType::SettingAlert);
    h.press("escape");
    EXPECT_FALSE(h.manager->GetUI(UIType::SettingAlert)->IsActive());
    // The message still counts as active while it slides out, so being active is not enough to
    // make a window the top one. It turns inactive within the next 0.6 s.
    EXPECT_TRUE(message->IsActive());
    h.seconds(0.6);
    EXPECT_FALSE(message->IsActive());
    MessageUI::loadingCache.clear();
}

}  // namespace
