/*
 * Relays a screen tap to the game manager's event, tolerating a missing manager.
 */
#include "floor/ScreenTouchEventScript.h"

#include "core/GameManager.h"

void ScreenTouchEventScript::ScreenDidTouch() {
    GameManager* gm = GameManager::_instance;
    if (!gm || gm->TouchScreenEvent.empty()) return;
    gm->TouchScreenEvent();
}
