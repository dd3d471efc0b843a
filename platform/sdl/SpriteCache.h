#pragma once
// Rasterised pictures kept on disk between runs, so only the first start pays for turning the SVGs into
// pixels and every later one reads them back (a few milliseconds instead of tens).
//
// An entry is found by what went into it: the SVG's own bytes (a hash of them), the size it was asked at,
// the scale for dense screens and the rasteriser's version. Where the rasterising libraries are loaded
// when first used, a start that finds everything kept need not load them at all: the versions are taken
// from the cache's record of the library files they were read from, and trusted only while every one of
// those files is the same on disk (device, inode, size, modification and change times) and the program and
// the system's library search are the same as when it was written; otherwise the libraries are loaded and
// asked, and the record is written anew. A changed picture, size or rasteriser is
// simply a different entry and is never served in place of the new one. Each entry repeats its key and
// carries the length and a checksum of its pixels; one that does not match in every point is damaged, is
// ignored (the picture is rasterised again and the entry written anew) and is never trusted.
//
// Entries are written on a thread of their own, never by the frame, each replaced whole (a temporary
// beside it renamed over it, so a crash leaves the old entry or the new one). They are not flushed to the
// disk: a cache may lose an entry in a power cut, and the checksum sees to it that a torn one is not read.
// A folder that is missing and cannot be made, or cannot be written, just means no cache (said once).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Math.h"

struct SDL_Surface;

namespace plat {

// A cache entry's file mapped into memory, read-only, until this goes (or is reset).
class KeptPixels {
  public:
    KeptPixels() = default;
    KeptPixels(const KeptPixels&) = delete;
    KeptPixels& operator=(const KeptPixels&) = delete;
    ~KeptPixels() { reset(); }
    void reset();

  private:
    friend class SpriteCache;
    void* base_ = nullptr;
    size_t length_ = 0;
};

// A 64-bit hash of bytes (not for secrets: for telling contents apart and catching damage).
uint64_t HashBytes(const void* data, size_t size, uint64_t seed = 0);

class SpriteCache {
  public:
    struct Key {
        uint64_t source = 0;  // HashBytes of the SVG's text
        int width = 0;        // the size asked for (0: the picture's own)
        int height = 0;
        float scale = 1.0f;       // the dense-screen scale the picture was rasterised with
        uint64_t rasteriser = 0;  // the rasteriser's version (RasteriserVersion)
        bool operator==(const Key&) const = default;
    };
    // The key of an SVG asked at width x height and scale, made by this build's rasteriser.
    Key KeyOf(std::string_view svg, int width, int height, float scale);
    // The rasteriser's version as a number: SDL_image's version and this cache's own layout (loads it).
    static uint64_t RasteriserVersion();

    // A rasteriser's version as read from its library, and the files that reading stands on (none: the
    // reading is not recorded, as where the libraries are linked into the program).
    struct LibraryReading {
        uint64_t version = 0;
        std::vector<std::string> files;
    };
    using LibraryReader = std::function<LibraryReading()>;
    // Where the versions come from when the record cannot answer (by default the libraries themselves).
    void setLibraryReaders(LibraryReader pictures, LibraryReader texts);
    // The versions entries are keyed with: from the record while it holds, else read (and recorded).
    uint64_t pictureVersion();
    uint64_t textVersion();
    // The record's file, beside the entries.
    std::string LibraryRecordPath() const;

    // What the cache's folder may hold; beyond either the oldest entries go (once a run, before its first
    // write).
    static constexpr uint64_t kFolderLimitBytes = 96ull << 20;
    static constexpr size_t kFolderLimitEntries = 4000;

    // Entries live in folder (made if missing); an empty folder means no cache.
    explicit SpriteCache(std::string folder, uint64_t folderLimitBytes = kFolderLimitBytes,
                         size_t folderLimitEntries = kFolderLimitEntries);
    // Writes what was handed over first (entries are small and not flushed: a few milliseconds).
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The pixels kept for key (a new surface, the caller's) and the picture's logical size; nullptr when
    // there is no entry or the entry is not sound. Given `inPlace`, the surface does not own its pixels:
    // they are read where they lie, the entry's file mapped and held by *inPlace, which must outlive the
    // surface (a texture made from it copies them once, with no read into a zeroed buffer first).
    SDL_Surface* Find(const Key& key, eng::Vec2* logicalSize, KeptPixels* inPlace = nullptr) const;
    // Hands a copy of the surface's pixels to the writer and returns at once. Only 32-bit surfaces keep.
    void Store(const Key& key, const SDL_Surface* surface, eng::Vec2 logicalSize);
    // Text images too, while texts are kept (the start-up's: a start finds the same labels again, while
    // the texts of play come and go). Keyed by the font file's contents, the pixel size and the text.
    void setTextsKept(bool on) { textsKept_ = on; }
    bool textsKept() const { return textsKept_; }
    SDL_Surface* FindText(const std::string& fontFile, int pixelSize, const std::string& utf8,
                          KeptPixels* inPlace = nullptr);
    void StoreText(const std::string& fontFile, int pixelSize, const std::string& utf8, const SDL_Surface* s);
    // The text rasteriser's version: SDL_ttf's, FreeType's and HarfBuzz's, and this cache's layout.
    static uint64_t TextRasteriserVersion();

    // Waits until everything handed over has been written (or given up).
    void WaitIdle();

    // The file an entry lives in.
    std::string EntryPath(const Key& key) const;
    const std::string& folder() const { return folder_; }
    bool usable() const { return usable_; }
    // Entries read back whole, and entries found damaged, since the cache was made.
    int hits() const { return hits_; }
    int damaged() const { return damaged_; }

  private:
    std::optional<Key> textKey(const std::string& fontFile, int pixelSize, const std::string& utf8);
    // One rasteriser's version: 0 pictures, 1 texts.
    uint64_t version(int which);
    void writeLibraryRecord();

    struct Job {
        std::string path;
        std::string bytes;
        bool entry = true;  // a picture entry, whose checksum the writer fills in
    };
    void run();
    void trim();

    std::string folder_;
    uint64_t limit_;
    size_t limitEntries_;
    bool usable_ = false;
    bool textsKept_ = false;
    std::map<std::string, std::optional<uint64_t>> fontHashes_;  // by file; nullopt: unreadable
    // What the record on disk says of each rasteriser, and what this run settled on.
    struct Recorded {
        uint64_t version = 0;
        std::vector<std::string> files;  // each as "identity path"
        bool present = false;
    };
    LibraryReader readers_[2];
    Recorded recorded_[2];
    std::optional<uint64_t> versions_[2];
    bool recordRead_ = false;
    mutable int hits_ = 0;
    mutable int damaged_ = 0;
    int stored_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool writing_ = false;
    bool stop_ = false;
    bool trimmed_ = false;
    bool warned_ = false;
    std::thread thread_;
};

}  // namespace plat
