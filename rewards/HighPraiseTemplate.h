#pragma once
// The rating window's template.
namespace eng {
class Resources;
}

// Registers the rating window's template under "Prefabs/UI/highPraiseAlert".
void RegisterHighPraiseTemplate(eng::Resources& resources);
