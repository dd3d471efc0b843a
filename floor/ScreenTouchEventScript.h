#pragma once
// The screen-covering interface object below every other interface element. A tap on it (a tap that no
// other element took) is passed on to everyone subscribed to GameManager::TouchScreenEvent: the cars hurry.
// It is also the parent of the floating income labels, and it holds their template.
#include "core/SingleBehaviour.h"
#include "engine/Scene.h"

class ScreenTouchEventScript : public SingleBehaviour<ScreenTouchEventScript> {
  public:
    // The template of the floating income label (an SLShowCoineView with its `money` text).
    eng::Template conieView;

    // Calls every subscriber of GameManager::TouchScreenEvent, synchronously; nothing without subscribers.
    void ScreenDidTouch();
};
