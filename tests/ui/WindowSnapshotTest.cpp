/*
 * Checks the JSON list that DescribeWindows makes of a scene. Each test builds objects by hand on
 * the canvas of a uitest::Scene, takes the list, then changes what is open or shown and takes it
 * again. The first test covers a bar beside one of the manager's windows, the second an overlay.
 */
#include <gtest/gtest.h>

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/MessageMgr.h"
#include "ui/MessageTemplates.h"
#include "ui/MessageUI.h"
#include "ui/UIBase.h"
#include "ui/WindowSnapshot.h"

namespace {

TEST(WindowSnapshot, ListsOpenWindowsAndBarsWithTextsAndButtons) {
    uitest::Scene f;
    // The cache is static and outlives a scene, so entries from an earlier test are dropped before
    // this one opens a message.
    MessageUI::loadingCache.clear();
    RegisterMessageTemplates(f.engine.resources());

    eng::GameObject* bar = f.scene().CreateObject("TopBar", f.canvas);
    bar->AddComponent<SnapshotPanel>();
    eng::GameObject* money = f.scene().CreateObject("moneyText", bar);
    money->AddComponent<eng::Text>()->text = "1.2k";
    eng::GameObject* hidden = f.scene().CreateObject("hiddenText", bar);
    hidden->AddComponent<eng::Text>()->text = "secret";
    hidden->SetActive(false);
    eng::GameObject* shop = f.scene().CreateObject("shopBtn", bar);
    shop->AddComponent<eng::Image>();
    shop->AddComponent<eng::Button>()->interactable = false;

    auto panels = DescribeWindows(f.scene());
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]["panel"], "bar");
    EXPECT_EQ(panels[0]["name"], "TopBar");
    // Compared as a whole, so an entry for hiddenText would fail it too.
    EXPECT_EQ(panels[0]["texts"], (nlohmann::json{{"moneyText", "1.2k"}}));
    ASSERT_EQ(panels[0]["buttons"].size(), 1u);
    EXPECT_EQ(panels[0]["buttons"][0]["path"], "UICanvas/TopBar/shopBtn");
    EXPECT_EQ(panels[0]["buttons"][0]["active"], true);
    EXPECT_EQ(panels[0]["buttons"][0]["interactable"], false);

    MessageMgr::instance()->ShowMessage("Out of coins", MessageShowType::Ensure, nullptr, nullptr);
    // Loading may take some frames: up to 120 are run before the test gives up.
    ASSERT_TRUE(f.until([&] { return f.manager->GetUI(UIType::MessageUI)->isLoaded(); }));
    panels = DescribeWindows(f.scene());
    ASSERT_EQ(panels.size(), 2u);
    // The window now comes before the bar, which was entry 0 above. w refers into panels, so
    // panels must not be assigned again while w is in use.
    const auto& w = panels[0];
    EXPECT_EQ(w["panel"], "window");
    EXPECT_EQ(w["kind"], "MessageUI");
    // value() turns a missing key into a failed comparison, while operator[] on a const json needs
    // the key to exist.
    EXPECT_EQ(w["texts"].value("mLabel", ""), "Out of coins");
    // The first "Text" is keyed by its name; a hidden one is left out.
    EXPECT_EQ(w["texts"].value("Text", ""), "OK");
    EXPECT_EQ(w["texts"].size(), 2u);
    ASSERT_EQ(w["buttons"].size(), 2u);
    EXPECT_EQ(w["buttons"][0]["name"], "mEnsureBtn");
    EXPECT_EQ(w["buttons"][0]["active"], true);
    // Unlike a hidden text, a hidden button stays in the list, marked inactive.
    EXPECT_EQ(w["buttons"][1]["name"], "mCancelBtn");
    EXPECT_EQ(w["buttons"][1]["active"], false);

    f.manager->CloseUI(UIType::MessageUI);
    EXPECT_EQ(DescribeWindows(f.scene()).size(), 1u);
}

// Something on the window base that is not one of the manager's windows (the first-run guide) is listed
// while a part of it shows, and not once all its parts are hidden (the guide over, or waiting).
TEST(WindowSnapshot, AnOverlayIsListedOnlyWhileAPartOfItShows) {
    uitest::Scene f;
    eng::GameObject* guide = f.scene().CreateObject("GuildUI", f.canvas);
    guide->AddComponent<UIBase>();
    eng::GameObject* notice = f.scene().CreateObject("notice", guide);
    notice->AddComponent<eng::Text>()->text = "Tap here";
    auto panels = DescribeWindows(f.scene());
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]["panel"], "overlay");
    EXPECT_EQ(panels[0]["texts"], (nlohmann::json{{"notice", "Tap here"}}));
    // Only the child is hidden; the guide object itself stays active.
    notice->SetActive(false);
    EXPECT_TRUE(DescribeWindows(f.scene()).empty());
}

}  // namespace
