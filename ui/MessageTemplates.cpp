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
using uikit::label;
using uikit::place;
using uikit::slicedImage;

constexpr const char* kPanelSprite = "Images/images/901";
constexpr const char* kOkSprite = "Images/images/902";
constexpr const char* kCancelSprite = "Images/images/903";
constexpr const char* kNoticeSprite = "Images/images/904";

// Notices draw above every window (windows sort at 200000 + 100 per kind).
constexpr int kNoticeSortingOrder = 300000;

eng::Button* messageButton(GameObject& panel, const char* name, const char* sprite, const char* caption,
                           float x) {
    eng::Scene& s = panel.scene();
    GameObject* obj = s.CreateObject(name, &panel);
    place(*obj, {0.5f, 0}, {x, 80}, {220, 88});
    slicedImage(*obj, sprite, 32);
    auto* button = obj->AddComponent<eng::Button>();
    GameObject* text = s.CreateObject("Text", obj);
    RectTransform::Of(*text).FillParent();
    auto& t = label(*text, caption, 36, {1, 1, 1, 1});
    t.shadow = eng::Color{0, 0, 0, 0.3f};
    return button;
}

void buildMessageWindow(GameObject& root) {
    eng::Scene& s = root.scene();
    RectTransform::Of(root).FillParent();
    auto* window = root.AddComponent<MessageUI>();

    // The shade keeps the pointer off everything below while a message is up.
    GameObject* shade = s.CreateObject("Shade", &root);
    RectTransform::Of(*shade).FillParent();
    shade->AddComponent<eng::Image>()->color = {0.05f, 0.07f, 0.12f, 0.55f};

    GameObject* panel = s.CreateObject("Panel", &root);
    window->panel = &place(*panel, {0.5f, 0.5f}, {0, 0}, {600, 400});
    slicedImage(*panel, kPanelSprite, 32);

    GameObject* text = s.CreateObject("mLabel", panel);
    auto& textRect = RectTransform::Of(*text);
    textRect.anchorMin = {0, 0};
    textRect.anchorMax = {1, 1};
    textRect.setOffsetMin({44, 150});
    textRect.setOffsetMax({-44, -40});
    window->mLabel = &label(*text, "", 34, {0.24f, 0.2f, 0.16f, 1});

    window->mEnsureBtn = messageButton(*panel, "mEnsureBtn", kOkSprite, "OK", 0);
    window->mCancelBtn = messageButton(*panel, "mCancelBtn", kCancelSprite, "Cancel", -130);

    eng::Ref<MessageUI> w(window);
    window->mEnsureBtn->AddListener([w] {
        if (w) w->clickEnsure();
    });
    window->mCancelBtn->AddListener([w] {
        if (w) w->clickCancel();
    });
}

// One notice: child 0 the background, child 1 the text.
void buildNoticeItem(GameObject& root) {
    eng::Scene& s = root.scene();
    place(root, {0.5f, 0.5f}, {0, 0}, {560, 96});
    root.AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;

    GameObject* bg = s.CreateObject("Background", &root);
    RectTransform::Of(*bg).FillParent();
    auto& img = slicedImage(*bg, kNoticeSprite, 40);
    img.raycastTarget = false;

    GameObject* text = s.CreateObject("Text", &root);
    auto& rt = RectTransform::Of(*text);
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.setOffsetMin({28, 8});
    rt.setOffsetMax({-28, -8});
    auto& t = label(*text, "", 32, {1, 1, 1, 1});
    t.wrap = false;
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
    if (!resources.HasTemplate(kNoticeItemPath)) RegisterMessageTemplates(resources);
    GameObject* layer = s.CreateObject("Notice", &parent);
    auto& rt = RectTransform::Of(*layer);
    rt.anchorMin = {0, 0.72f};
    rt.anchorMax = {1, 0.72f};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {};
    rt.sizeDelta = {0, 120};
    auto* canvas = layer->AddComponent<eng::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kNoticeSortingOrder;
    auto* notice = layer->AddComponent<Notice>();
    if (auto asset = resources.LoadNow(kNoticeItemPath)) notice->item = asset->objectTemplate;
    return notice;
}
