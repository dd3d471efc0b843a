/*
 * Finds a service line's route through the registered controller, checking the index before the
 * array is read.
 */
#include "floor/SLPathControl.h"

SLPathCompoent* SLPathControl::PathOfLine(int line) {
    SLPathControl* control = Instance();
    if (!control || line < 0 || static_cast<size_t>(line) >= control->AllPathArr.size()) return nullptr;
    return control->AllPathArr[static_cast<size_t>(line)].get();
}
