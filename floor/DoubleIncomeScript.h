#pragma once
// The floor's bonus timer: when the floating drink bottle flies, when the double-buff offer icon shows and
// goes, and when a bought buff ends. It counts game time in fixed steps and does nothing while the first-run
// guide runs.
//
// Every fixed step, in this order:
//   1. the guide is running: nothing;
//   2. no flight and more than 5 s since the last one ended: the bottle flies (and its appearance is timed);
//   3. a buff runs: 90 s after it was bought it ends (kind back to none, subscribers told); nothing else;
//   4. after a declined or missed offer: the icon shows 30 s into the period (timed) and counts as missed
//      after 60 s;
//   5. otherwise: the icon shows 60 s into the period (not timed) and counts as missed after 90 s.
// So an ignored icon shows from 60 s to 90 s after the start, then hides 30 s and shows 30 s over and over.
//
// However a buff ends (here or by the main scene's own 90 s limit), the next step starts a fresh period:
// the first offer after a buff comes 60 s later, as after the start of the game, and is never counted as
// missed before it has shown.
#include "engine/Object.h"

class DoubleIncomeScript : public eng::Component {
  public:
    static constexpr float kFlightGapSeconds = 5;
    static constexpr float kOfferAfterSeconds = 60;
    static constexpr float kOfferUntilSeconds = 90;
    static constexpr float kOfferAfterDeclineSeconds = 30;
    static constexpr float kOfferUntilAfterDeclineSeconds = 60;
    static constexpr float kBuffSeconds = 90;

    eng::Ref<eng::GameObject> addtion;  // the offer icon (AddtionsScript)
    float starTime = 0;                 // start of the current offer or buff period
    bool isRand = false;                // the icon of this period has shown
    float drinksTiime = 0;              // when the last flight ended
    bool isFlying = false;              // from the bottle's appearance until its flight's end is reported
    eng::Ref<eng::GameObject> Flying;   // the bottle (FlyingDringksScript)

    // The offer window's dismissal: true when declined, skipped or missed, false when a buff was bought.
    void addtionButtonDidDissMiss(bool isCancel);
    // The bottle's end of flight (the argument is not used).
    void FlyingButtonEvent(bool isCancel);

    // Seconds left of the running buff as this timer counts it, 0 when none runs.
    float buffSecondsLeft() const;

    void Start() override;
    void FixedUpdate() override;

  private:
    float now() const;
    void offerIcon(bool timed);

    bool buffSeen_ = false;  // a buff was running at the last step
};
