#pragma once
// When the game offers the rating window: after the level-up reward of player levels 5, 15 and 30, while the
// player has not rated, never while the first-run guide runs, and at most once per run of the game.
#include <cstdint>

#include "engine/Object.h"

class GameManager;

// Player levels after whose level-up reward the prompt is offered.
bool IsPraiseLevel(int32_t level);
// Whether the prompt should come up now, the player having just reached `level`.
bool ShouldOfferPraise(const GameManager& game, int32_t level, bool offeredThisRun);

// Watches the player's level: once a praise level has been reached and the level-up window is closed again,
// it offers the rating window (at most once per run).
class PraiseOffer : public eng::Component {
  public:
    bool offered = false;

    void Start() override;
    void Update() override;

  private:
    int32_t lastLevel_ = 0;
    int32_t reached_ = 0;  // a praise level reached and not yet answered
};
