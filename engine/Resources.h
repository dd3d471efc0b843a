#pragma once
// The catalog of packaged resources, addressed by path without extension ("Json/main_table",
// "Images/images/70", "CarPathPrefeb/SLCar_type_3"). Files come from the asset folders; object
// templates are registered by the game's builders. Asynchronous loads complete on a later frame.
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace eng {

enum class AssetKind { Text, Template, Sprite, Audio };

struct Asset {
    AssetKind kind = AssetKind::Text;
    std::string path;  // the resource path it was loaded by
    std::string file;  // the file behind it (empty for templates)
    std::string text;  // for texts
    std::shared_ptr<const Template> objectTemplate;
};

class LoadRequest {
  public:
    bool isDone() const { return done_; }
    // The loaded asset, or nullptr when nothing exists at that path.
    std::shared_ptr<const Asset> asset() const { return asset_; }

  private:
    friend class Resources;
    bool done_ = false;
    std::shared_ptr<const Asset> asset_;
    int64_t requestFrame_ = 0;
    std::future<std::shared_ptr<const Asset>> pending_;
};

class Resources {
  public:
    Resources(std::vector<std::string> roots, bool deterministic);

    void RegisterTemplate(const std::string& path, Template t);
    bool HasTemplate(const std::string& path) const { return templates_.count(path) > 0; }

    // The file behind a resource path, trying the extensions of every kind; nullopt when absent.
    std::optional<std::string> FindFile(const std::string& path) const;
    // The same, trying only the extensions of one kind: a sprite is looked for as .svg and .png, without
    // asking the disk for texts of that name first.
    std::optional<std::string> FindFile(const std::string& path, AssetKind kind) const;
    const std::vector<std::string>& roots() const { return roots_; }

    // Starts a load; the request is done on a later frame, never within this call.
    std::shared_ptr<LoadRequest> LoadAsync(const std::string& path, int64_t currentFrame);
    // Loads at once (tools and tests).
    std::shared_ptr<const Asset> LoadNow(const std::string& path) const;

    // Completes the requests that are due; the frame loop calls it once per frame.
    void Advance(int64_t frame);
    size_t pendingCount() const { return inFlight_.size(); }

  private:
    std::shared_ptr<const Asset> loadFile(const std::string& path) const;
    std::optional<std::string> findFile(const std::string& path, const AssetKind* kind) const;

    std::vector<std::string> roots_;
    bool deterministic_;  // headless: a load always completes exactly one frame later
    std::map<std::string, std::shared_ptr<const Template>> templates_;
    std::vector<std::shared_ptr<LoadRequest>> inFlight_;
};

}  // namespace eng
