/*
 * Maps extensionless resource paths to registered object templates or to files under a list of
 * root folders. A template lookup comes first; otherwise the roots are searched with a table of
 * extensions, and only text files have their contents read. An asynchronous load wraps either
 * result in a future and queues the request, which the per-frame advance later marks as done. The
 * template map and the queue have no lock, so calls that change them must not overlap with other
 * uses.
 */
#include "engine/Resources.h"

#include <chrono>

#include "engine/AssetFile.h"

namespace eng {

namespace {
struct KindExt {
    const char* ext;
    AssetKind kind;
};
// The order matters within a root: where both exist, .json is found before .txt and .svg before
// .png.
constexpr KindExt kExtensions[] = {
    {".json", AssetKind::Text},  {".txt", AssetKind::Text},  {".svg", AssetKind::Sprite},
    {".png", AssetKind::Sprite}, {".ogg", AssetKind::Audio}, {".wav", AssetKind::Audio},
};

// A resource path stays inside the asset root: relative, and no part of it climbs out.
bool safeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

Resources::Resources(std::vector<std::string> roots, bool deterministic)
    : roots_(std::move(roots)), deterministic_(deterministic) {}

void Resources::RegisterTemplate(const std::string& path, Template t) {
    // Registering a path again replaces its template; assets already handed out keep the old one
    // alive through their shared pointer.
    templates_[path] = std::make_shared<const Template>(std::move(t));
}

std::optional<std::string> Resources::FindFile(const std::string& path) const {
    return findFile(path, nullptr);
}

std::optional<std::string> Resources::FindFile(const std::string& path, AssetKind kind) const {
    return findFile(path, &kind);
}

std::optional<std::string> Resources::findFile(const std::string& path, const AssetKind* kind) const {
    if (!safeRelative(path)) return std::nullopt;
    // Roots are the outer loop, so an earlier root wins whatever the extension: x.png in the first
    // root is chosen over x.json in the second.
    for (auto& root : roots_)
        for (auto& ke : kExtensions) {
            if (kind && ke.kind != *kind) continue;
            std::string file = AssetPath(root, path + ke.ext);
            if (AssetExists(file)) return file;
        }
    return std::nullopt;
}

std::shared_ptr<const Asset> Resources::loadFile(const std::string& path) const {
    auto file = FindFile(path);
    if (!file) return nullptr;
    auto asset = std::make_shared<Asset>();
    asset->path = path;
    asset->file = *file;
    std::string ext = FileExtension(*file);
    for (auto& ke : kExtensions)
        if (ext == ke.ext) asset->kind = ke.kind;
    if (asset->kind == AssetKind::Text) {
        auto text = ReadAsset(*file);
        // A text that was found but could not be read gives the same null result as a missing one.
        if (!text) return nullptr;
        asset->text = std::move(*text);
    }
    return asset;
}

std::shared_ptr<const Asset> Resources::LoadNow(const std::string& path) const {
    if (auto it = templates_.find(path); it != templates_.end()) {
        auto asset = std::make_shared<Asset>();
        asset->kind = AssetKind::Template;
        asset->path = path;
        asset->objectTemplate = it->second;
        return asset;
    }
    return loadFile(path);
}

std::shared_ptr<LoadRequest> Resources::LoadAsync(const std::string& path, int64_t currentFrame) {
    auto req = std::make_shared<LoadRequest>();
    req->requestFrame_ = currentFrame;
    if (templates_.count(path)) {
        req->asset_ = LoadNow(path);
        // An already fulfilled promise lets Advance treat templates and files alike, so a template
        // is also reported done only on a later frame.
        std::promise<std::shared_ptr<const Asset>> ready;
        ready.set_value(req->asset_);
        req->pending_ = ready.get_future();
    } else {
        // Files are read off the main thread so a frame never waits on the disk.
        req->pending_ = std::async(std::launch::async, [this, path] { return loadFile(path); });
    }
    inFlight_.push_back(req);
    return req;
}

void Resources::Advance(int64_t frame) {
    std::vector<std::shared_ptr<LoadRequest>> still;
    for (auto& req : inFlight_) {
        bool due = frame > req->requestFrame_;
        bool ready = req->pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        // A request made on frame 10 stays queued through Advance(10) and can complete from
        // Advance(11). In deterministic mode get() blocks until the read ends, so disk speed
        // cannot shift the frame; otherwise an unfinished load is polled again at the next call.
        if (due && (ready || deterministic_)) {
            req->asset_ = req->pending_.get();
            req->done_ = true;
        } else {
            still.push_back(req);
        }
    }
    inFlight_ = std::move(still);
}

}  // namespace eng
