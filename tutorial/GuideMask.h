#pragma once
// The guide's dimming overlay with a window cut in it: four dark pieces around the highlight frame, so the
// framed control stays bright while the rest of the screen is dimmed (and takes no taps). Without a shown
// highlight the first piece covers the whole canvas; beside the canvas of a wide window two strips that
// never move go on to the window's edges.
#include <array>

#include "engine/Object.h"

namespace eng {
class RectTransform;
}

class GuideMask : public eng::Component {
  public:
    eng::Ref<eng::RectTransform> hole;  // the highlight frame, a sibling of the mask
    std::array<eng::Ref<eng::RectTransform>, 4> pieces;

    // Lays the pieces out around the hole as it stands now.
    void Refresh();
    void LateUpdate() override { Refresh(); }
};

// Builds the mask object with its four pieces under parent (which the mask fills).
GuideMask* BuildGuideMask(eng::GameObject& parent, const char* name);
