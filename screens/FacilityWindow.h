#pragma once
// The facility panel's template: a navy panel with the tab strip on top and a cream card below holding the
// three sub-panels (manager, car list, facility list).
namespace eng {
class Resources;
}

// Registers the facility panel's template under "Prefabs/UI/MineAlertbackView".
void RegisterFacilityWindowTemplates(eng::Resources& resources);
