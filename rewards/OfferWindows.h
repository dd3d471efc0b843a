#pragma once
// The three advert offers' shared look, and the registration of their templates ("Prefabs/UI/<kind>" for
// AdditionAlert, LuckyBagAlert and FreeDiaAlert).
//
// Their watch buttons share one construction: an orange pill (the ready look) under the button, whose own
// image is a grey pill laid over it. Ready, the grey pill is see-through and the orange one shows; waiting,
// the grey one covers it.
#include "engine/Math.h"

namespace eng {
class Button;
class Resources;
}  // namespace eng

inline const eng::Color kOfferButtonGrey{0.78f, 0.78f, 0.8f, 1};

// The double-buff and lucky-bag watch buttons: ready, the grey pill is see-through and the button takes
// presses; waiting, the pill greys the button and it takes none. Nothing without a button.
void ShowWatchButtonReady(eng::Button* button, bool ready);

void RegisterOfferWindowTemplates(eng::Resources& resources);
