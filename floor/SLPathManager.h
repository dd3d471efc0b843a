#pragma once
// Loads a random car template for a new car and hands the copy on.
#include <any>
#include <functional>
#include <string>

#include "core/SingleBehaviour.h"

// Where created cars are handed: (the copy, its resource key, user data).
using readResourceCallBack = std::function<void(eng::GameObject* obj, int sourceTag, std::any userData)>;

class SLPathManager : public SingleBehaviour<SLPathManager> {
  public:
    readResourceCallBack readCall;  // the last handler given wins

    // Requests a car of a kind drawn among the unlocked kinds; the copy reaches callBack on a later frame.
    void CreatEmitter(readResourceCallBack callBack);
    // The loader's answer: passes the copy on as readCall(obj, inx, none).
    void LoadObjectOfCube(int inx, eng::GameObject* obj, std::any userData);

    // Car templates live at this path followed by the kind; their resource key is the kind + 165.
    static constexpr const char* kCarTemplatePath = "CarPathPrefeb/SLCar_type_";
    static constexpr int kCarKeyOffset = 165;
    static std::string CarTemplatePath(int kind);
};
