#pragma once
// One day marker of the sign-in window: the diamond shows on a day not yet reached; the marker's own image
// is the claimed or the unclaimed tile.
#include "engine/Object.h"

namespace eng {
class Image;
}

class SLSiginViewScript : public eng::Component {
  public:
    static constexpr const char* kClaimedSprite = "Images/images/30";
    static constexpr const char* kUnclaimedSprite = "Images/images/29";

    eng::Ref<eng::Image> DiamondImage;

    void SetViewIsSinged(bool isSign);
    bool isSigned() const { return signed_; }

  private:
    bool signed_ = false;
};
