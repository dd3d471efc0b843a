#include "engine/Resources.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

namespace fs = std::filesystem;

namespace {
struct KindExt {
    const char* ext;
    AssetKind kind;
};
constexpr KindExt kExtensions[] = {
    {".json", AssetKind::Text},  {".txt", AssetKind::Text},  {".svg", AssetKind::Sprite},
    {".png", AssetKind::Sprite}, {".ogg", AssetKind::Audio}, {".wav", AssetKind::Audio},
};

bool safeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    for (auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}
}  // namespace

Resources::Resources(std::vector<std::string> roots, bool deterministic)
    : roots_(std::move(roots)), deterministic_(deterministic) {}

void Resources::RegisterTemplate(const std::string& path, Template t) {
    templates_[path] = std::make_shared<const Template>(std::move(t));
}

std::optional<std::string> Resources::FindFile(const std::string& path) const {
    if (!safeRelative(path)) return std::nullopt;
    for (auto& root : roots_)
        for (auto& ke : kExtensions) {
            fs::path p = fs::path(root) / (path + ke.ext);
            std::error_code ec;
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    return std::nullopt;
}

std::shared_ptr<const Asset> Resources::loadFile(const std::string& path) const {
    auto file = FindFile(path);
    if (!file) return nullptr;
    auto asset = std::make_shared<Asset>();
    asset->path = path;
    asset->file = *file;
    std::string ext = fs::path(*file).extension().string();
    for (auto& ke : kExtensions)
        if (ext == ke.ext) asset->kind = ke.kind;
    if (asset->kind == AssetKind::Text) {
        std::ifstream in(*file, std::ios::binary);
        if (!in) return nullptr;
        std::ostringstream ss;
        ss << in.rdbuf();
        asset->text = ss.str();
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
