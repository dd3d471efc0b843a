#pragma once
// The message window's and the notice's templates, and the layer notices appear on.
namespace eng {
class GameObject;
class Resources;
}  // namespace eng

class Notice;

// The resource path of one notice's template.
inline constexpr const char* kNoticeItemPath = "Prefabs/UI/NoticeItem";

// Registers the message window ("Prefabs/UI/MessageUI") and the notice ("Prefabs/UI/NoticeItem").
void RegisterMessageTemplates(eng::Resources& resources);

// The layer notices appear on: an object under `parent` (the interface root) drawn above every window, with
// the registered notice template as its item. The scene hands it to UIManager::noticeSrc.
Notice* CreateNoticeLayer(eng::GameObject& parent);
