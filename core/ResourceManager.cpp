/*
 * Answers requests for templates and texts through coroutines, one list of waiting requests per
 * key. The first request for a key opens its list, and the list's presence marks the load as
 * running, so later requests only append to it. The opening routine takes the resource from the
 * cache or loads it frame by frame, waits one more frame, answers the list in order and erases it.
 * A failed load erases the list and throws, so its waiting callbacks are not run.
 */
#include "core/ResourceManager.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {
const char* const kLoadFailed = "加载资源失败，请检查路径";
const char* const kCallbacksMissing = "加载资源找不到回调方法！！！";
}  // namespace

// The routine takes the path by value: its copy lives in the coroutine frame, while the caller's
// string may be gone by the next frame.
void ResourceManager::Load(const std::string& path, ResType rtype, int childEnumType, std::any userdata,
                           ResObjCallback callBack) {
    StartCoroutine(
        LoadTemplateAsnyromRes(path, rtype, childEnumType, std::move(userdata), std::move(callBack)),
        "LoadTemplateAsnyromRes");
}

void ResourceManager::LoadFiel(const std::string& path, ResType rtype, int childEnumType, std::any userdata,
                               ResTextCallback callBack) {
    StartCoroutine(
        ReadJsonFieldAsnyromRes(path, rtype, childEnumType, std::move(userdata), std::move(callBack)),
        "ReadJsonFieldAsnyromRes");
}

eng::Routine ResourceManager::LoadTemplateAsnyromRes(std::string path, ResType rtype, int childEnumType,
                                                     std::any userdata, ResObjCallback callBack) {
    // UI with child number 5 gives 2005, and so would jsonText with 1005, so child numbers have to
    // stay within 0 to 999. The path is not part of the key: a joining or cached request gets what
    // the key's first load brought.
    const int key = Key(rtype, childEnumType);
    ResLoadAsyn request{key, std::move(userdata), std::move(callBack)};
    if (auto it = ResLoadGroupCall.find(key); it != ResLoadGroupCall.end()) {
        it->second.push_back(std::move(request));  // the load already running answers it
        co_return;
    }
    ResLoadGroupCall[key].push_back(std::move(request));

    std::shared_ptr<const eng::Template> tmpl;
    if (auto cached = ResResObjs.find(key); cached != ResResObjs.end()) {
        tmpl = cached->second;
    } else {
        auto load = engine().resources().LoadAsync(path, engine().time().frameCount);
        while (!load->isDone()) co_await eng::NextFrame{};
        auto asset = load->asset();
        // An asset of another kind leaves tmpl null and counts as a failed load.
        if (asset && asset->kind == eng::AssetKind::Template) tmpl = asset->objectTemplate;
        // A failed load is not remembered, so a later request for the key tries again.
        if (tmpl) ResResObjs[key] = tmpl;
    }
    if (!tmpl) {
        // Nobody waiting on this key is answered; dropping the list lets a later request load anew.
        ResLoadGroupCall.erase(key);
        throw std::runtime_error(kLoadFailed + path);
    }

    // A cached template waits here too, so the opening request's callback does not run inside the
    // call that made it.
    co_await eng::NextFrame{};

    auto pending = ResLoadGroupCall.find(key);
    if (pending == ResLoadGroupCall.end()) {
        eng::log::error(kCallbacksMissing);
        co_return;
    }
    // Callbacks may add requests for the same key; they are answered in this pass too.
    for (size_t i = 0; i < pending->second.size(); ++i) {
        eng::GameObject* copy = scene().Instantiate(*tmpl);
        // Copied out because the callback may append to this vector, and a reallocation would
        // leave a reference dangling.
        ResLoadAsyn req = pending->second[i];
        req.Invoke(copy);
        // Looked up afresh after foreign code has run, as the loop condition reads through it.
        pending = ResLoadGroupCall.find(key);
        if (pending == ResLoadGroupCall.end()) co_return;
    }
    ResLoadGroupCall.erase(key);
}

eng::Routine ResourceManager::ReadJsonFieldAsnyromRes(std::string path, ResType rtype, int childEnumType,
                                                      std::any userdata, ResTextCallback callBack) {
    const int key = Key(rtype, childEnumType);
    ResFieldLoadAsyn request{key, std::move(userdata), std::move(callBack)};
    if (auto it = ResLoadFielGroupCall.find(key); it != ResLoadFielGroupCall.end()) {
        it->second.push_back(std::move(request));
        co_return;
    }
    ResLoadFielGroupCall[key].push_back(std::move(request));

    // A separate flag rather than a test for empty text, so an empty text file counts as loaded.
    bool found = ResResJsonText.count(key) > 0;
    if (!found) {
        auto load = engine().resources().LoadAsync(path, engine().time().frameCount);
        while (!load->isDone()) co_await eng::NextFrame{};
        auto asset = load->asset();
        if (asset && asset->kind == eng::AssetKind::Text) {
            ResResJsonText[key] = asset->text;
            found = true;
        }
    }
    if (!found) {
        ResLoadFielGroupCall.erase(key);
        throw std::runtime_error(kLoadFailed + path);
    }

    co_await eng::NextFrame{};

    auto pending = ResLoadFielGroupCall.find(key);
    if (pending == ResLoadFielGroupCall.end()) {
        eng::log::error(kCallbacksMissing);
        co_return;
    }
    // The reference holds across the callbacks because std::map does not move its elements when
    // other keys are inserted.
    const std::string& text = ResResJsonText[key];  // every request gets the cached text itself
    for (size_t i = 0; i < pending->second.size(); ++i) {
        ResFieldLoadAsyn req = pending->second[i];
        req.Invoke(text);
        pending = ResLoadFielGroupCall.find(key);
        if (pending == ResLoadFielGroupCall.end()) co_return;
    }
    ResLoadFielGroupCall.erase(key);
}
