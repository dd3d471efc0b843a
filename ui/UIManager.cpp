#include "ui/UIManager.h"

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "ui/Notice.h"

namespace {

// A material file is a small JSON object; {"look": "grey"} is the grey look.
std::shared_ptr<const UIMaterial> readMaterial(const eng::Asset* asset) {
    if (!asset || asset->kind != eng::AssetKind::Text) return nullptr;
    auto json = nlohmann::json::parse(asset->text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return nullptr;
    auto look = json.find("look");
    if (look == json.end() || !look->is_string()) return nullptr;
    auto m = std::make_shared<UIMaterial>();
    m->path = asset->path;
    m->grey = look->get<std::string>() == "grey";
    return m;
}

// Calendar fields of a count of days since 1970-01-01 (proleptic Gregorian).
void civilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
    month = int(m);
    day = int(d);
}

}  // namespace

// ---- UICache

void UICache::ShowUI(std::any userdata) {
    mUSerdata = std::move(userdata);
    // Counted as open before the window hears of it, so a window that closes itself at once stays closed.
    isActive = true;
    requestedAt = manager_.engine().time().time;
    if (UIBase* ui = mUI.get()) {
        ui->gameObject().SetActive(true);
        ui->OnOpen(mType, mUSerdata);
    } else {
        loadObj();
    }
}

void UICache::CloseUI() {
    UIBase* ui = mUI.get();
    if (!ui) {
        eng::log::error("uibase data missing !!!");
        return;
    }
    ui->OnClose();
    ui->EndClosing();
    ui->gameObject().SetActive(false);
    isActive = false;
}

void UICache::loadObj() {
    if (loaded) return;  // the request under way answers with the latest user data
    ResourceManager* loader = ResourceManager::Instance();
    if (!loader) {
        // Without a loader nothing can arrive; leave the request to a later opening.
        eng::log::error("ui load: no resource loader");
        return;
    }
    // The callback finds this cache again through its manager, so a manager that is gone by then is noticed.
    eng::Ref<UIManager> owner(&manager_);
    const UIType type = mType;
    loader->Load(mUIPath + UITypeName(mType), ResType::UI, int(mType), {},
                 [owner, type](int key, eng::GameObject* go, std::any ud) {
                     UIManager* m = owner.get();
                     UICache* cache = m ? m->GetUI(type) : nullptr;
                     if (!cache) {
                         if (go) eng::Destroy(go);
                         return;
                     }
                     cache->loadUIObjCall(key, go, std::move(ud));
                 });
    loaded = true;
}

void UICache::loadUIObjCall(int key, eng::GameObject* go, std::any) {
    if (!go) return;
    UIBase* ui = manager_.ShowUI(key, go);
    mUI = ui;
    if (!ui) {
        // A copy that is not a window would sit over the interface doing nothing: drop it. The cache stays
        // loading, so later openings of this kind show nothing.
        eng::Destroy(go);
        return;
    }
    go->SetActive(true);
    // The cache's own kind and the latest user data, whatever the loader hands back.
    ui->OnOpen(mType, mUSerdata);
}

// ---- UIManager

void UIManager::Awake() {
    SingleBehaviour<UIManager>::Awake();
    uiroot = &eng::RectTransform::Of(gameObject());
    if (!mUICamera) mUICamera = &engine().ui();
    mUIDic.clear();
    for (int i = 0; i < kUITypeCount; ++i) {
        auto type = static_cast<UIType>(i);
        mUIDic.emplace(type, std::make_unique<UICache>(*this, type));
    }
    auto asset = engine().resources().LoadNow(kGreyMaterialPath);
    UIDefaultGrey = readMaterial(asset.get());
}

void UIManager::ShowUI(UIType type, std::any userData) {
    UICache* cache = GetUI(type);
    if (!cache) {
        eng::log::error("ui show exception!!!");
        return;
    }
    cache->ShowUI(std::move(userData));
}

void UIManager::CloseUI(UIType type) {
    UICache* cache = GetUI(type);
    if (!cache) {
        eng::log::error("close ui:" + UITypeName(type) + "false !!!");
        return;
    }
    cache->CloseUI();
}

UIBase* UIManager::TopWindow() const {
    for (int i = kUITypeCount - 1; i >= 0; --i) {
        const UICache* cache = GetUI(static_cast<UIType>(i));
        if (!cache || !cache->IsActive()) continue;
        UIBase* ui = cache->UI();
        if (ui && ui->gameObject().activeInHierarchy() && !ui->isClosing()) return ui;
    }
    return nullptr;
}

bool UIManager::AnyWindowActive() const {
    for (const auto& [type, cache] : mUIDic)
        if (cache && cache->IsActive() &&
            (cache->isLoaded() || engine().time().time - cache->requestedAt < kLoadingCountsSeconds))
            return true;
    return false;
}

bool UIManager::EscapeTopWindow() {
    UIBase* top = TopWindow();
    if (!top) return false;
    top->OnEscape();
    return true;
}

UICache* UIManager::GetUI(UIType type) const {
    auto it = mUIDic.find(type);
    return it == mUIDic.end() ? nullptr : it->second.get();
}

UIBase* UIManager::ShowUI(int _type, eng::GameObject* go) {
    if (!go) return nullptr;
    NormalizeUI(go->transform());
    auto* canvas = go->GetComponent<eng::Canvas>();
    if (!canvas) canvas = go->AddComponent<eng::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = _type * 100;
    // Every graphic under a canvas takes the pointer here; there is no separate raycaster to add.
    UIBase* ui = go->GetComponent<UIBase>();
    if (!ui) eng::log::error("ui:" + go->name() + "did not find uibase script!");
    return ui;
}

void UIManager::NormalizeUI(eng::Transform& tran) {
    eng::GameObject& obj = tran.gameObject();
    obj.SetParent(&gameObject());
    auto& rt = eng::RectTransform::Of(obj);
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 0.5f};
    rt.setOffsetMin({0, 0});
    rt.setOffsetMax({0, 0});
    tran.setLocalPosition({0, 0, 0});
    tran.setLocalEulerAngles({0, 0, 0});
    tran.setLocalScale({1, 1, 1});
}

bool UIManager::IsPointerOverUI(eng::Vec2 screenPosition) {
    return engine().ui().IsPointerOverUI(screenPosition);
}

void UIManager::ShowNotice(const std::string& text, const eng::RectTransform* over) {
    Notice* n = noticeSrc.get();
    if (!n) {
        eng::log::error("notice missing: " + text);
        return;
    }
    n->Show(text, kNoticeSeconds, nullptr, over);
}

LocalDateTime UIManager::LocalNow() {
    // Calendar seconds count local time as if it were UTC, so plain calendar arithmetic gives the fields.
    const int64_t s = GameManager::LocalCalendarSeconds();
    int64_t days = s / 86400;
    int64_t rest = s % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    LocalDateTime dt;
    civilFromDays(days, dt.year, dt.month, dt.day);
    dt.hour = int(rest / 3600);
    dt.minute = int(rest / 60 % 60);
    dt.second = int(rest % 60);
    return dt;
}

bool UIManager::IsToday(const LocalDateTime& argu) {
    return Formatting::IsToday(argu, LocalNow());
}

bool UIManager::IsToday(std::string_view dateValue) {
    return Formatting::IsToday(dateValue, LocalNow());
}

void UIManager::FadeImage(eng::Graphic* image) {
    // A missing grey material leaves the normal look, as assigning no material does.
    if (image) image->grey = UIDefaultGrey && UIDefaultGrey->grey;
}

void UIManager::ColourImage(eng::Graphic* image) {
    if (image) image->grey = false;
}
