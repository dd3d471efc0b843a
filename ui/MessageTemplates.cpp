// The message window and notice templates.
#include "ui/MessageTemplates.h"

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/MessageUI.h"
#include "ui/Notice.h"
#include "ui/TemplateKit.h"

namespace {

using eng::GameObject;
using eng::RectTransform;
using eng::Vec2;
using uikit::child;
using uikit::filling;
using uikit::inset;
using uikit::label;
using uikit::place;
using uikit::slicedImage;

constexpr const char* kPanelSprite = "Images/images/901";
constexpr const char* kOkSprite = "Images/images/902";
constexpr const char* kCancelSprite = "Images/images/903";
constexpr const char* kNoticeSprite = "Images/images/904";

// Notices draw above every window (windows sort at 200000 + 100 per kind).
constexpr int kNoticeSortingOrder = 300000;

// A button along the panel's bottom edge; a press tints its own face.
eng::Button* messageButton(GameObject& panel, const char* name, const char* sprite, const char* caption,
                           float x) {
    // Anchored to the panel's bottom edge with its own middle 80 above it, so the 88 high button
    // spans 36 to 124.
    GameObject* obj = child(panel, name, {0.5f, 0}, {x, 80}, {220, 88});
    slicedImage(*obj, sprite, 32);
    auto* button = obj->AddComponent<eng::Button>();
    auto& t = label(*filling(*obj, "Text"), caption, 36, {1, 1, 1, 1});
    t.shadow = eng::Color{0, 0, 0, 0.3f};
    return button;
}

void buildMessageWindow(GameObject& root) {
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<MessageUI>();
    uikit::shade(root, 0.55f);

    GameObject* panel = child(root, "Panel", {0, 0}, {600, 400});
    // SlidingWindow moves this panel; with none set the window would open and close without a
    // slide.
    window->panel = &RectTransform::Of(*panel);
    slicedImage(*panel, kPanelSprite, 32);

    // The text box starts 150 above the panel's bottom, 26 clear of the buttons' top at 124, and
    // measures 512 by 210 on the 600 by 400 panel.
    window->mLabel = &label(*inset(*panel, "mLabel", {44, 150}, {-44, -40}), "", 34, {0.24f, 0.2f, 0.16f, 1});

    window->mEnsureBtn = messageButton(*panel, "mEnsureBtn", kOkSprite, "OK", 0);
    // At -130 and 220 wide, Cancel covers -240 to -20. MessageUI::UpdateUI moves OK to 130 when
    // both show, so OK covers 20 to 240 and a gap of 40 stays between them.
    window->mCancelBtn = messageButton(*panel, "mCancelBtn", kCancelSprite, "Cancel", -130);
    uikit::onClick(window->mEnsureBtn.get(), window, &MessageUI::clickEnsure);
    uikit::onClick(window->mCancelBtn.get(), window, &MessageUI::clickCancel);
}

// One notice: child 0 the background, child 1 the text. It keeps between the buttons down the screen's sides
// (they reach 144 reference pixels in from each edge), and a longer text takes two lines.
void buildNoticeItem(GameObject& root) {
    place(root, {0.5f, 0.5f}, {0, 0}, {420, 96});
    // The group lets taps through to what lies below, and Notice::Show fades its alpha at the end;
    // without it the notice would rise but not fade.
    root.AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
    uikit::slicedPicture(*filling(root, "Background"), kNoticeSprite, 40);
    auto& t = label(*inset(root, "Text", {24, 8}, {-24, -8}), "", 32, {1, 1, 1, 1});
    t.outline = eng::Color{0, 0, 0, 0.35f};
}

}  // namespace

void RegisterMessageTemplates(eng::Resources& resources) {
    resources.RegisterTemplate("Prefabs/UI/MessageUI", eng::Template{"MessageUI", buildMessageWindow});
    resources.RegisterTemplate(kNoticeItemPath, eng::Template{"NoticeItem", buildNoticeItem});
}

Notice* CreateNoticeLayer(GameObject& parent) {
    eng::Scene& s = parent.scene();
    auto& resources = s.engine().resources();
    // Registers both templates when the notice's is absent, so LoadNow below does not depend on an
    // earlier registration.
    if (!resources.HasTemplate(kNoticeItemPath)) RegisterMessageTemplates(resources);
    GameObject* layer = s.CreateObject("Notice", &parent);
    auto& rt = RectTransform::Of(*layer);
    // Equal y anchors and a zero width delta make a strip as wide as the parent, 120 high, centred
    // at 72% of its height.
    rt.anchorMin = {0, 0.72f};
    rt.anchorMax = {1, 0.72f};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {};
    rt.sizeDelta = {0, 120};
    auto* canvas = layer->AddComponent<eng::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kNoticeSortingOrder;
    auto* notice = layer->AddComponent<Notice>();
    // If nothing loads, item stays empty and Notice::Show logs an error instead of showing a
    // notice.
    if (auto asset = resources.LoadNow(kNoticeItemPath)) notice->item = asset->objectTemplate;
    return notice;
}
