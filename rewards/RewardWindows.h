#pragma once
// The reward windows' templates.
namespace eng {
class Resources;
}

// Registers the reward windows' templates under "Prefabs/UI/<kind>" (the income alert and the rating window).
void RegisterRewardWindowTemplates(eng::Resources& resources);
