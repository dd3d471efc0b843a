#pragma once
// All routes of the floor, one per service line, in the order of the machines: route i belongs to machine i.
#include <vector>

#include "core/SingleBehaviour.h"
#include "floor/SLPathCompoent.h"

class SLPathControl : public SingleBehaviour<SLPathControl> {
  public:
    std::vector<eng::Ref<SLPathCompoent>> AllPathArr;

    // Route i of the registered controller; nullptr when there is no controller or no such route.
    static SLPathCompoent* PathOfLine(int line);
};
