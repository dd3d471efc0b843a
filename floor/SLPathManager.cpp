/*
 * Draws a car kind, requests that kind's template from the resource loader, and passes the answer
 * to the one stored handler. The loader's callback first checks that this manager still exists.
 */
#include "floor/SLPathManager.h"

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Log.h"

std::string SLPathManager::CarTemplatePath(int kind) {
    return kCarTemplatePath + std::to_string(kind);
}

void SLPathManager::CreatEmitter(readResourceCallBack callBack) {
    ResourceManager* loader = ResourceManager::Instance();
    if (!loader) {
        eng::log::error("no resource loader for a new car");
        return;
    }
    // Without a game manager the kind falls back to 0; kind 2 would load under key 167.
    const int kind = GameManager::_instance ? GameManager::_instance->randomCarTypeNumber() : 0;
    loader->Load(CarTemplatePath(kind), ResType::sceneObject, kind + kCarKeyOffset, {},
                 [self = eng::Ref<SLPathManager>(this)](int key, eng::GameObject* obj, std::any userData) {
                     if (SLPathManager* manager = self.get())
                         manager->LoadObjectOfCube(key, obj, std::move(userData));
                     else if (obj)
                         eng::Destroy(obj);  // nobody is left to place it
                 });
    // Storing after the request is early enough because the copy arrives on a later frame.
    readCall = std::move(callBack);
}

void SLPathManager::LoadObjectOfCube(int inx, eng::GameObject* obj, std::any) {
    if (readCall) {
        readCall(obj, inx, std::any{});
        return;
    }
    // A copy nobody takes would drive the floor without a listener.
    if (obj) eng::Destroy(obj);
}
