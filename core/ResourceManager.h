#pragma once
// Loads object templates and texts by resource path, asynchronously, with one load per key.
//
// A key is ResType × 1000 + the caller's child number; requests for a key that is already loading
// join that load. Callbacks always run on a later frame than the request.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/SingleBehaviour.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

enum class ResType : int32_t { sceneObject = 0, jsonText = 1, UI = 2, path = 3 };

using ResObjCallback = std::function<void(int key, eng::GameObject* obj, std::any userdata)>;
using ResTextCallback = std::function<void(int key, const std::string& text, std::any userdata)>;

// A pending template request.
struct ResLoadAsyn {
    int id = 0;
    std::any userdata;
    ResObjCallback callBack;
    void Invoke(eng::GameObject* go) {
        if (callBack) callBack(id, go, userdata);
    }
};

// A pending text request.
struct ResFieldLoadAsyn {
    int id = 0;
    std::any userdata;
    ResTextCallback callBack;
    void Invoke(const std::string& text) {
        if (callBack) callBack(id, text, userdata);
    }
};

class ResourceManager : public SingleBehaviour<ResourceManager> {
  public:
    static int Key(ResType rtype, int childEnumType) { return int(rtype) * 1000 + childEnumType; }

    // Start the loading routine on this component's object and return at once.
    void Load(const std::string& path, ResType rtype, int childEnumType, std::any userdata,
              ResObjCallback callBack);
    void LoadFiel(const std::string& path, ResType rtype, int childEnumType, std::any userdata,
                  ResTextCallback callBack);

    // The routines themselves, for callers that start them on this object.
    eng::Routine LoadTemplateAsnyromRes(std::string path, ResType rtype, int childEnumType, std::any userdata,
                                        ResObjCallback callBack);
    eng::Routine ReadJsonFieldAsnyromRes(std::string path, ResType rtype, int childEnumType,
                                         std::any userdata, ResTextCallback callBack);

    // What the loader holds, for tests and the state snapshot.
    bool isPending(int key) const { return ResLoadGroupCall.count(key) || ResLoadFielGroupCall.count(key); }
    bool hasCachedTemplate(int key) const { return ResResObjs.count(key) > 0; }
    bool hasCachedText(int key) const { return ResResJsonText.count(key) > 0; }

  private:
    std::map<int, std::shared_ptr<const eng::Template>> ResResObjs;
    std::map<int, std::string> ResResJsonText;
    std::map<int, std::vector<ResLoadAsyn>> ResLoadGroupCall;
    std::map<int, std::vector<ResFieldLoadAsyn>> ResLoadFielGroupCall;
};
