/*
 * Switches one day marker between its claimed and unclaimed look, skipping a diamond or image that
 * is missing.
 */
#include "rewards/SLSiginViewScript.h"

#include "engine/ui/Graphic.h"

void SLSiginViewScript::SetViewIsSinged(bool isSign) {
    signed_ = isSign;
    if (eng::Image* d = DiamondImage.get()) d->gameObject().SetActive(!isSign);
    if (auto* own = gameObject().GetComponent<eng::Image>())
        own->sprite = isSign ? kClaimedSprite : kUnclaimedSprite;
}
