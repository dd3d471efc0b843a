#pragma once
// A stand-alone test button: shows an advert on a click and colours its label by availability (green when
// one is ready, red when not). It fills none of the outcome slots, so an advert started here ends in the
// handlers the last window left there.
#include <cstdint>

#include "engine/Object.h"

class AdvertManager;

class PlayRewardedVedio : public eng::Component {
  public:
    void Start() override;
    void OnDestroy() override;

    // The availability listener.
    void RefreshLabel();

  private:
    AdvertManager* manager_ = nullptr;  // the manager holding the listener
    uint64_t loadedToken_ = 0;
};
