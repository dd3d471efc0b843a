/*
 * Builds the snapshot in three passes over the scene: windows and overlays, then notices, then
 * bars. Each pass picks the objects that are showing, has describe turn the object's subtree into
 * texts and buttons, and tags the result with its panel type. The window manager is consulted only
 * to tell its own windows from overlays.
 */
#include "ui/WindowSnapshot.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "ui/Notice.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"

namespace {

// The path of obj below root ("Panel/mLabel").
std::string relativePath(const eng::GameObject& root, const eng::GameObject& obj) {
    std::string out = obj.name();
    for (const eng::GameObject* p = obj.parent(); p && p != &root; p = p->parent())
        out = p->name() + "/" + out;
    return out;
}

nlohmann::json describe(const eng::GameObject& root) {
    nlohmann::json texts = nlohmann::json::object();
    std::vector<eng::Text*> labels;
    root.GetComponentsInChildren<eng::Text>(labels, false);
    for (eng::Text* t : labels) {
        if (!t->enabled()) continue;
        const eng::GameObject& o = t->gameObject();
        std::string key = o.name();
        // The first label of a name keeps the short key. A second "mLabel", sitting under "Panel",
        // is stored as "Panel/mLabel", so it does not overwrite the first.
        if (texts.contains(key)) key = relativePath(root, o);
        texts[key] = t->text;
    }
    nlohmann::json buttons = nlohmann::json::array();
    std::vector<eng::Button*> all;
    root.GetComponentsInChildren<eng::Button>(all, true);
    for (eng::Button* b : all) {
        const eng::GameObject& o = b->gameObject();
        buttons.push_back({{"name", o.name()},
                           {"path", o.path()},
                           {"active", o.activeInHierarchy() && b->enabled()},
                           {"interactable", b->IsInteractable()}});
    }
    return {{"name", root.name()}, {"path", root.path()}, {"texts", texts}, {"buttons", buttons}};
}

}  // namespace

nlohmann::json DescribeWindows(eng::Scene& scene) {
    nlohmann::json panels = nlohmann::json::array();

    std::vector<UIBase*> windows;
    for (UIBase* w : scene.FindComponents<UIBase>())
        if (w->gameObject().activeInHierarchy()) windows.push_back(w);
    // Sorting by kind gives the drawing order, as the manager's canvases sort by kind too. Being
    // stable, it leaves windows of equal kind in the order the scene returned them.
    std::stable_sort(windows.begin(), windows.end(),
                     [](UIBase* a, UIBase* b) { return int(a->mType) < int(b->mType); });
    UIManager* manager = UIManager::Instance();
    for (UIBase* w : windows) {
        // A window of the window manager has a kind; anything else on the window base (the first-run guide)
        // is an overlay of its own, on screen only while some part of it shows.
        const UICache* cache = manager ? manager->GetUI(w->mType) : nullptr;
        // Having a cache for the kind is not enough: mType starts as MainUI, so an overlay that
        // never set it would find that kind's cache. Only the very object the cache holds counts.
        // With no manager to ask, everything is reported as a window.
        const bool window = !manager || (cache && cache->UI() == w);
        if (!window) {
            bool shows = false;
            // The child's own flag is enough here, because the parent was already found active in
            // the hierarchy.
            for (const auto& c : w->gameObject().children()) shows = shows || c->activeSelf();
            if (!shows) continue;
        }
        nlohmann::json p = describe(w->gameObject());
        if (window) {
            p["panel"] = "window";
            p["kind"] = UITypeName(w->mType);
        } else {
            p["panel"] = "overlay";
        }
        panels.push_back(std::move(p));
    }

    // Notices on screen, oldest first.
    for (Notice* n : scene.FindComponents<Notice>())
        for (size_t i = 0; i < n->gameObject().childCount(); ++i) {
            eng::GameObject* item = n->gameObject().child(i);
            if (!item->activeInHierarchy() || item->isDestroyed()) continue;
            nlohmann::json p = describe(*item);
            p["panel"] = "notice";
            panels.push_back(std::move(p));
        }

    for (SnapshotPanel* bar : scene.FindComponents<SnapshotPanel>()) {
        if (!bar->gameObject().activeInHierarchy()) continue;
        nlohmann::json p = describe(bar->gameObject());
        p["panel"] = "bar";
        panels.push_back(std::move(p));
    }
    return panels;
}
