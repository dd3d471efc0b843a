/*
 * Keeps rasterised pictures and text images as files, each a fixed header and raw 32-bit pixels,
 * named by a hash of its key. A lookup runs on the calling thread and checks header, length and
 * checksum before it hands out a surface. Storing only copies the pixels into a queued job; one
 * thread, started with the first job, adds checksums and writes files in order. The mutex guards
 * the queue and that thread's flags alone, so counters, font hashes and library versions belong to
 * the calling side. Those versions are part of each key and come from a record file while it
 * holds, otherwise from the libraries.
 */
#include "platform/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "engine/AssetFile.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "platform/sdl/LateLibraries.h"

namespace plat {

namespace {

// Bumped whenever what an entry holds, or how a picture is rasterised here, changes.
constexpr uint32_t kLayoutVersion = 1;
constexpr char kMagic[8] = {'W', 'W', 'S', 'P', 'R', 'I', 'T', 'E'};
constexpr const char* kEntrySuffix = ".px";
constexpr int kLargestSide = 16384;
constexpr const char* kLibraryRecord = "libraries";
constexpr const char* kRecordFirstLine = "wrenchworks library record 1";
constexpr const char* kRecordKinds[2] = {"pictures", "texts"};

// What an entry starts with; the pixels follow, rows without padding.
struct Header {
    char magic[8];
    uint32_t layout;
    uint32_t format;  // SDL_PixelFormatEnum of the pixels
    uint64_t source;
    uint64_t rasteriser;
    int32_t askedWidth, askedHeight;
    float scale;
    int32_t width, height;  // of the pixels
    float logicalWidth, logicalHeight;
    // Fills bytes 60 to 63, so pixelBytes starts at 64, a multiple of 8, and no hidden padding
    // with stray contents reaches the file.
    uint32_t reserved;
    uint64_t pixelBytes;
    uint64_t pixelSum;  // HashBytes of the pixels
};
static_assert(sizeof(Header) == 80, "the header is stored as it lies in memory");

uint64_t rotl(uint64_t v, int r) {
    return (v << r) | (v >> (64 - r));
}

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

uint64_t scaleBits(float scale) {
    uint32_t bits;
    std::memcpy(&bits, &scale, 4);
    return bits;
}

bool readAll(int fd, void* into, size_t size) {
    auto* p = static_cast<char*>(into);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// What tells a file's contents apart on disk without reading them: replacing or writing the file changes
// its inode or its change time, which nothing but the system's clock can set back. "-" for no file.
std::string identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "-";
    // No spaces inside: version() splits a record line at its first space to part the identity
    // from the path.
    return fmt::format("{}:{}:{}:{}.{}:{}.{}", uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                       int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec), int64_t(st.st_ctim.tv_sec),
                       int64_t(st.st_ctim.tv_nsec));
}

// What decides which library files a load by name finds: the program (its own search paths), the
// system's library cache and preloads, the environment's search path, and whether the libraries are loaded
// late at all.
std::string librarySetting() {
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::string("=") + v : std::string("-");
    };
#ifdef WW_LATE_LIBRARIES
    const char* loading = "late";
#else
    const char* loading = "linked";
#endif
    // The program's own identity is part of this, so a newly built program, perhaps with another
    // kLayoutVersion, does not accept the old record.
    const std::string text = fmt::format("{} {} {} {} {} {}", loading, identityOf("/proc/self/exe"),
                                         identityOf("/etc/ld.so.cache"), identityOf("/etc/ld.so.preload"),
                                         env("LD_LIBRARY_PATH"), env("LD_PRELOAD"));
    return text;
}

}  // namespace

// Takes 32-byte blocks, then 8-byte words, then single bytes: 45 bytes make one block, one word
// and five bytes. memcpy lets data lie at any alignment. Entry names, checksums and the record all
// rest on this function, so changing its result turns every kept file into a miss.
uint64_t HashBytes(const void* data, size_t size, uint64_t seed) {
    constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    const auto* p = static_cast<const unsigned char*>(data);
    // Four lanes of 8 bytes, so the multiplies of one step do not wait on each other.
    uint64_t lane[4] = {seed ^ k1, seed ^ k2, seed + k1, seed - k2};
    size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int l = 0; l < 4; ++l) {
            uint64_t w;
            std::memcpy(&w, p + i + size_t(l) * 8, 8);
            lane[l] = rotl(lane[l] + w * k2, 31) * k1;
        }
    uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18);
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = rotl(h ^ (w * k2), 27) * k1;
    }
    for (; i < size; ++i) h = rotl(h ^ (uint64_t(p[i]) * k1), 11) * k2;
    return mix(h ^ uint64_t(size));
}

uint64_t SpriteCache::RasteriserVersion() {
    const ImageLibrary* images = Image();
    if (!images) return 0;  // nothing is rasterised then
    const SDL_version* v = images->Linked_Version();
    const std::string text =
        fmt::format("SDL_image {}.{}.{} / layout {}", v->major, v->minor, v->patch, kLayoutVersion);
    return HashBytes(text.data(), text.size());
}

uint64_t SpriteCache::TextRasteriserVersion() {
    const TextLibrary* ttf = Text();
    if (!ttf) return 0;  // no text is drawn then
    const SDL_version* v = ttf->Linked_Version();
    int ft[3] = {0, 0, 0}, hb[3] = {0, 0, 0};
    ttf->GetFreeTypeVersion(&ft[0], &ft[1], &ft[2]);
    ttf->GetHarfBuzzVersion(&hb[0], &hb[1], &hb[2]);
    const std::string text =
        fmt::format("SDL_ttf {}.{}.{} / FreeType {}.{}.{} / HarfBuzz {}.{}.{} / text layout {}", v->major,
                    v->minor, v->patch, ft[0], ft[1], ft[2], hb[0], hb[1], hb[2], kLayoutVersion);
    return HashBytes(text.data(), text.size());
}

std::optional<SpriteCache::Key> SpriteCache::textKey(const std::string& fontFile, int pixelSize,
                                                     const std::string& utf8) {
    if (!usable_ || !textsKept_) return std::nullopt;
    // A font is read and hashed once per path; a failed read is remembered as well, so a missing
    // font is not tried again for each label.
    auto it = fontHashes_.find(fontFile);
    if (it == fontHashes_.end()) {
        std::optional<uint64_t> hash;
        if (auto bytes = eng::ReadAsset(fontFile)) hash = HashBytes(bytes->data(), bytes->size());
        it = fontHashes_.emplace(fontFile, hash).first;
    }
    // The font's hash is the seed for the text's hash below, so the same label in two fonts gives
    // two entries.
    if (!it->second) return std::nullopt;
    // Height -1 sets text entries apart from pictures asked at a width alone.
    return Key{HashBytes(utf8.data(), utf8.size(), *it->second), pixelSize, -1, 1.0f, textVersion()};
}

SDL_Surface* SpriteCache::FindText(const std::string& fontFile, int pixelSize, const std::string& utf8,
                                   KeptPixels* inPlace) {
    auto key = textKey(fontFile, pixelSize, utf8);
    return key ? Find(*key, nullptr, inPlace) : nullptr;
}

void SpriteCache::StoreText(const std::string& fontFile, int pixelSize, const std::string& utf8,
                            const SDL_Surface* s) {
    if (!s) return;
    if (auto key = textKey(fontFile, pixelSize, utf8)) Store(*key, s, {float(s->w), float(s->h)});
}

SpriteCache::Key SpriteCache::KeyOf(std::string_view svg, int width, int height, float scale) {
    return Key{HashBytes(svg.data(), svg.size()), width, height, scale, pictureVersion()};
}

// Drops the settled versions so the next key asks again. A record already read stays, and while
// its files match it still answers before the new readers do.
void SpriteCache::setLibraryReaders(LibraryReader pictures, LibraryReader texts) {
    readers_[0] = std::move(pictures);
    readers_[1] = std::move(texts);
    versions_[0].reset();
    versions_[1].reset();
}

uint64_t SpriteCache::pictureVersion() {
    return version(0);
}

uint64_t SpriteCache::textVersion() {
    return version(1);
}

std::string SpriteCache::LibraryRecordPath() const {
    return folder_ + "/" + kLibraryRecord;
}

// Settles a version once: the remembered value, then the record if each of its files still has the
// same identity, then the reader or the library itself. Keeping it fixed lets a lookup and the
// store that follows name the same entry.
uint64_t SpriteCache::version(int which) {
    if (versions_[which]) return *versions_[which];
    if (usable_ && !recordRead_) {
        recordRead_ = true;
        // The record: its first line, the setting it holds for, a section per rasteriser (its version,
        // then a line per file: identity and path), and a checksum of everything before that line.
        std::ifstream file(LibraryRecordPath(), std::ios::binary);
        std::stringstream whole;
        if (file && whole << file.rdbuf()) {
            const std::string text = whole.str();
            const size_t sumAt = text.rfind("end ");
            std::istringstream in(sumAt == std::string::npos ? std::string() : text.substr(0, sumAt));
            std::string line;
            // The checksum is tested first, so nothing is parsed from a torn record; then the
            // format line and the setting must match exactly. Otherwise recorded_ stays empty and
            // the libraries are asked.
            const bool sound =
                sumAt != std::string::npos &&
                text.compare(sumAt, std::string::npos,
                             fmt::format("end {:016x}\n", HashBytes(text.data(), sumAt))) == 0 &&
                std::getline(in, line) && line == kRecordFirstLine && std::getline(in, line) &&
                line == "setting " + librarySetting();
            while (sound && std::getline(in, line)) {
                std::istringstream head(line);
                std::string kind;
                uint64_t v = 0;
                size_t count = 0;
                // A section starts like "pictures 00000000000000ff 2": version 255, with two file
                // lines to follow. A count outside 1 to 16 ends the reading, but sections taken
                // before it stay.
                if (!(head >> kind >> std::hex >> v >> std::dec >> count) || count == 0 || count > 16) break;
                const int k = kind == kRecordKinds[0] ? 0 : kind == kRecordKinds[1] ? 1 : -1;
                Recorded r{v, {}, true};
                for (size_t i = 0; i < count && std::getline(in, line); ++i) r.files.push_back(line);
                if (k < 0 || r.files.size() != count) break;
                recorded_[k] = std::move(r);
            }
        }
    }
    // Only the first space splits a line, so a path may hold spaces. A file that has gone yields
    // "-", which is never recorded, so it fails the match.
    if (const Recorded& r = recorded_[which]; r.present) {
        bool same = true;
        for (const std::string& f : r.files) {
            const size_t space = f.find(' ');
            same = same && space != std::string::npos &&
                   f.compare(0, space, identityOf(f.substr(space + 1))) == 0;
        }
        if (same) return *(versions_[which] = r.version);
    }
    LibraryReading reading;
    if (readers_[which]) {
        reading = readers_[which]();
    } else if (which == 0) {
        reading = {RasteriserVersion(), ImageFiles()};
    } else {
        reading = {TextRasteriserVersion(), TextFiles()};
    }
    // Remembered even when it is 0, so a library that cannot be loaded is not tried again for each
    // key.
    versions_[which] = reading.version;
    Recorded fresh{reading.version, {}, false};
    // One file without an identity, or with a line break in its path that would split its record
    // line, drops the whole list: a partial list could not vouch for the version.
    for (const std::string& f : reading.files) {
        const std::string id = identityOf(f);
        if (id == "-" || f.find('\n') != std::string::npos) {
            fresh.files.clear();
            break;
        }
        fresh.files.push_back(id + " " + f);
    }
    // A reading that stands on no files cannot be checked later: it is not recorded.
    fresh.present = reading.version != 0 && !fresh.files.empty();
    // Also written when the new reading cannot be recorded but an old section stood, which takes
    // the stale section out of the file.
    if (fresh.present || recorded_[which].present) {
        recorded_[which] = std::move(fresh);
        writeLibraryRecord();
    }
    return reading.version;
}

// Writes both sections, so the one not asked about now is carried over with its old identities,
// still to be checked when used. The job shares the entries' queue, so a later record is written
// after an earlier one.
void SpriteCache::writeLibraryRecord() {
    if (!usable_) return;
    std::string text = std::string(kRecordFirstLine) + "\nsetting " + librarySetting() + "\n";
    for (int k = 0; k < 2; ++k) {
        const Recorded& r = recorded_[k];
        if (!r.present) continue;
        text += fmt::format("{} {:016x} {}\n", kRecordKinds[k], r.version, r.files.size());
        for (const std::string& f : r.files) text += f + "\n";
    }
    // The hash is worked out before the append, so it covers the text up to "end ", just as
    // version() checks it.
    text += fmt::format("end {:016x}\n", HashBytes(text.data(), text.size()));
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{LibraryRecordPath(), std::move(text), false});
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

SpriteCache::SpriteCache(std::string folder, uint64_t folderLimitBytes, size_t folderLimitEntries)
    : folder_(std::move(folder)), limit_(folderLimitBytes), limitEntries_(folderLimitEntries) {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    usable_ = !ec && std::filesystem::is_directory(folder_, ec) && !ec;
    if (!usable_)
        eng::log::infof("no picture cache: cannot make {}: {}", folder_, ec ? ec.message() : "not a folder");
    else
        ::chmod(folder_.c_str(), 0700);
}

// The flag is set under the lock, so run() cannot miss it between testing and sleeping. The join
// lets the queue drain, and must be over before the members run() uses are destroyed.
SpriteCache::~SpriteCache() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (usable_ && (hits_ || stored_ || damaged_))
        eng::log::infof("picture cache: {} read back, {} drawn and kept, {} damaged", hits_, stored_,
                        damaged_);
}

std::string SpriteCache::EntryPath(const Key& key) const {
    uint64_t h = mix(key.source ^ mix(key.rasteriser));
    // Width takes the upper half and height the lower. Going through uint32_t keeps a height of -1
    // from spilling over the width: 64 by -1 gives 00000040ffffffff.
    h = mix(h ^ (uint64_t(uint32_t(key.width)) << 32 | uint32_t(key.height)));
    h = mix(h ^ scaleBits(key.scale));
    return fmt::format("{}/{:016x}{}", folder_, h, kEntrySuffix);
}

// Does nothing when nothing is mapped. A surface made on the mapping must no longer be read after
// this, as its pixels go with it.
void KeptPixels::reset() {
    if (base_) ::munmap(base_, length_);
    base_ = nullptr;
    length_ = 0;
}

// A file that does not open is an ordinary miss; anything wrong with one that did counts as
// damaged. A new mapping replaces what *inPlace held, so a surface from an earlier call with it
// must be finished with.
SDL_Surface* SpriteCache::Find(const Key& key, eng::Vec2* logicalSize, KeptPixels* inPlace) const {
    if (!usable_) return nullptr;
    const std::string path = EntryPath(key);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;  // not kept yet
    SDL_Surface* s = nullptr;
    bool sound = false;
    Header h{};
    struct stat st {};
    // Tested left to right, so the sides are bounded before their product is used. The file's
    // length must agree exactly: a 64 by 32 picture has 8192 bytes of pixels and a file of 8272.
    const bool headerSound =
        ::fstat(fd, &st) == 0 && readAll(fd, &h, sizeof h) && std::memcmp(h.magic, kMagic, 8) == 0 &&
        h.layout == kLayoutVersion && h.source == key.source && h.rasteriser == key.rasteriser &&
        h.askedWidth == key.width && h.askedHeight == key.height &&
        scaleBits(h.scale) == scaleBits(key.scale) && h.width > 0 && h.height > 0 &&
        h.width <= kLargestSide && h.height <= kLargestSide &&
        h.pixelBytes == uint64_t(h.width) * uint64_t(h.height) * 4 &&
        uint64_t(st.st_size) == sizeof h + h.pixelBytes && SDL_BYTESPERPIXEL(h.format) == 4 &&
        std::isfinite(h.logicalWidth) && std::isfinite(h.logicalHeight);
    if (headerSound && inPlace) {
        // The entry's own pages from the file cache. An entry is only ever replaced whole (renamed over),
        // never cut short where it lies, so the mapping keeps the pixels checked here.
        inPlace->reset();
        const size_t length = size_t(st.st_size);
        // The mapping outlives the descriptor closed below. MAP_POPULATE brings the pages in now,
        // as the checksum touches all the pixels anyway. The pages are read-only: writing to the
        // surface's pixels would crash.
        void* base = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (base != MAP_FAILED) {
            inPlace->base_ = base;
            inPlace->length_ = length;
            void* pixels = static_cast<char*>(base) + sizeof h;
            if (HashBytes(pixels, size_t(h.pixelBytes)) == h.pixelSum)
                s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, h.width, h.height, 32, h.width * 4, h.format);
            sound = s != nullptr;
        }
    } else if (headerSound) {
        s = SDL_CreateRGBSurfaceWithFormat(0, h.width, h.height, 32, h.format);
        // A 32-bit surface's rows are never padded: the pixels go straight in, as stored.
        sound = s && size_t(s->pitch) == size_t(h.width) * 4 &&
                readAll(fd, s->pixels, size_t(h.pixelBytes)) &&
                HashBytes(s->pixels, size_t(h.pixelBytes)) == h.pixelSum;
    }
    ::close(fd);
    // The one way out for each failure, from a foreign key to a failed mmap. The null sends the
    // caller to draw again, and a Store() with the same key then replaces this file.
    if (!sound) {
        if (s) SDL_FreeSurface(s);
        if (inPlace) inPlace->reset();
        ++damaged_;
        eng::log::infof("picture cache: {} is damaged; drawing the picture again", path);
        return nullptr;
    }
    ++hits_;
    if (logicalSize) *logicalSize = {h.logicalWidth, h.logicalHeight};
    return s;
}

void SpriteCache::Store(const Key& key, const SDL_Surface* surface, eng::Vec2 logicalSize) {
    if (!usable_ || !surface || !surface->format || surface->format->BytesPerPixel != 4 || surface->w <= 0 ||
        surface->h <= 0 || surface->w > kLargestSide || surface->h > kLargestSide)
        return;
    Header h{};
    std::memcpy(h.magic, kMagic, 8);
    h.layout = kLayoutVersion;
    h.format = surface->format->format;
    h.source = key.source;
    h.rasteriser = key.rasteriser;
    h.askedWidth = key.width;
    h.askedHeight = key.height;
    h.scale = key.scale;
    h.width = surface->w;
    h.height = surface->h;
    h.logicalWidth = logicalSize.x;
    h.logicalHeight = logicalSize.y;
    // Rows are stored packed even where the surface's pitch is wider: 10 pixels take 40 bytes. The
    // copy is complete on return, so the caller may free or change the surface.
    const size_t row = size_t(surface->w) * 4;
    h.pixelBytes = uint64_t(row) * uint64_t(surface->h);
    std::string bytes(sizeof h + size_t(h.pixelBytes), '\0');
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(bytes.data() + sizeof h + size_t(y) * row,
                    static_cast<const char*>(surface->pixels) + size_t(y) * size_t(surface->pitch), row);
    // The checksum is the writer's work; the header goes in with it.
    Job job{EntryPath(key), std::move(bytes), true};
    std::memcpy(job.bytes.data(), &h, sizeof h);
    ++stored_;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void SpriteCache::WaitIdle() {
    std::unique_lock lock(mutex_);
    // The job being written has already left the queue, so an empty queue alone would let a waiter
    // go too early.
    idle_.wait(lock, [this] { return jobs_.empty() && !writing_; });
}

// Takes jobs one at a time in the order queued. The lock is dropped for trimming, hashing and
// writing, so Store() does not wait on the disk.
void SpriteCache::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) break;  // stopping, and nothing left to write
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        writing_ = true;
        // Trimming comes before the first write, so what this run adds is not held against the
        // limits until a later run.
        const bool trimNow = !trimmed_;
        trimmed_ = true;
        lock.unlock();

        if (trimNow) trim();
        if (job.entry) {
            // Copied out and back, as the string's bytes are not a Header object to write through.
            // The checksum must be in place before the file is written, or Find() would take the
            // entry for damaged.
            Header h;
            std::memcpy(&h, job.bytes.data(), sizeof h);
            h.pixelSum = HashBytes(job.bytes.data() + sizeof h, job.bytes.size() - sizeof h);
            std::memcpy(job.bytes.data(), &h, sizeof h);
        }
        eng::AtomicWriteOptions options;
        options.flushToDisk = false;
        eng::FileWriteFailure failure;
        const bool ok =
            eng::ReplaceFileAtomically(job.path, job.bytes, eng::FileOps::posix(), options, &failure);

        lock.lock();
        writing_ = false;
        if (!ok && !warned_) {
            warned_ = true;
            eng::log::infof("picture cache: cannot keep pictures in {} ({}); they are drawn at each start",
                            folder_, failure.text());
        }
        if (jobs_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

// Works without the lock on the writer's thread: folder_ and the limits do not change after
// construction.
void SpriteCache::trim() {
    // Entries of pictures or sizes no longer asked for would pile up over the game's updates: past the
    // limit, the oldest go. Temporaries a crash left behind go at once.
    namespace fs = std::filesystem;
    struct Entry {
        fs::path path;
        fs::file_time_type time;
        uint64_t size;
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    std::error_code ec;
    // The closing dash keeps process 123 from taking a temporary of process 1234 for its own.
    const std::string ownTemporaries = std::string(eng::kTemporaryInfix) + std::to_string(::getpid()) + "-";
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileEc;
        if (name.find(eng::kTemporaryInfix) != std::string::npos) {
            if (name.find(ownTemporaries) == std::string::npos) fs::remove(it->path(), fileEc);
            continue;
        }
        // Other files, the library record among them, are neither counted nor removed.
        if (name.size() < 3 || name.compare(name.size() - 3, 3, kEntrySuffix) != 0) continue;
        if (!it->is_regular_file(fileEc)) continue;
        const uint64_t size = it->file_size(fileEc);
        if (fileEc) continue;
        const auto time = it->last_write_time(fileEc);
        if (fileEc) continue;
        entries.push_back({it->path(), time, size});
        total += size;
    }
    size_t count = entries.size();
    if (total <= limit_ && count <= limitEntries_) return;
    // Age is the time of writing; a lookup does not refresh it. With a limit of 4000 and 4003
    // entries the three oldest go, and more if the bytes are still over.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (const Entry& e : entries) {
        if (total <= limit_ && count <= limitEntries_) break;
        std::error_code fileEc;
        // A file that could not be removed still counts, so the loop goes on to the next oldest.
        if (fs::remove(e.path, fileEc)) total -= e.size, count -= 1;
    }
}

}  // namespace plat
