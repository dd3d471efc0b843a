/*
 * Sizes, colours and places the three tabs of the strip and tells the listener which one is
 * chosen. Start measures the strip once and has ComputeSegementWidths divide it, then selects
 * manager, so a listener set by then hears of a tab before the first tap. Tab taps go through
 * select, which resizes the tabs before layout reads their widths back. The close button passes
 * its type on and leaves the selection as it was.
 */
#include "screens/SegementViewSC.h"

#include <utility>

#include "engine/ui/RectTransform.h"
#include "screens/PanelControls.h"

using panelcontrols::firstLabel;
using panelcontrols::ownImage;

void SegementViewSC::Start() {
    const float width = eng::RectTransform::Of(gameObject()).rect().w;
    SegementWidths w = ComputeSegementWidths(width, closeBtnWidth, space, btnCount);
    defaultWidth = w.defaultWidth;
    SelectedWidth = w.SelectedWidth;
    otherWidth = w.otherWidth;
    ManagerButtonEvent();
}

void SegementViewSC::ManagerButtonEvent() {
    select(SegementViewButtonType::manager);
}
void SegementViewSC::CarsButtonEvent() {
    select(SegementViewButtonType::cars);
}
void SegementViewSC::OilButtonEvent() {
    select(SegementViewButtonType::oil);
}

void SegementViewSC::CloseButtonEvent() {
    if (segementButtonTapped) segementButtonTapped(SegementViewButtonType::close);
}

void SegementViewSC::select(SegementViewButtonType type) {
    selected_ = type;
    const std::pair<eng::Button*, SegementViewButtonType> tabs[] = {
        {ManagerBtn.get(), SegementViewButtonType::manager},
        {CarsBtn.get(), SegementViewButtonType::cars},
        {OilBtn.get(), SegementViewButtonType::oil},
    };
    for (auto [button, kind] : tabs) {
        if (!button) continue;
        const bool chosen = kind == type;
        eng::RectTransform::Of(button->gameObject())
            .SetSize({chosen ? SelectedWidth : otherWidth, defaultHeight});
        if (eng::Image* img = ownImage(button)) img->sprite = chosen ? kSelectedTabSprite : kOtherTabSprite;
        if (eng::Text* label = firstLabel(button)) label->color = chosen ? kSelectedTabLabel : kOtherTabLabel;
    }
    // Must follow the loop: the positions are summed from the widths just set.
    layout();
    if (segementButtonTapped) segementButtonTapped(type);
}

// The tabs stand side by side from the strip's left edge, `space` apart.
void SegementViewSC::layout() {
    float x = 0;
    for (eng::Button* button : {ManagerBtn.get(), CarsBtn.get(), OilBtn.get()}) {
        if (!button) continue;
        auto& rt = eng::RectTransform::Of(button->gameObject());
        // Anchors and pivot at the left middle make x the tab's left edge.
        rt.anchorMin = rt.anchorMax = {0, 0.5f};
        rt.pivot = {0, 0.5f};
        rt.anchoredPosition = {x, 0};
        // Widths 200, 100, 100 with space 10 start at 0, 210 and 320; a missing tab leaves no gap.
        x += rt.rect().w + space;
    }
}
