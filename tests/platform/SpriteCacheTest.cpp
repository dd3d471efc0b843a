#include "platform/sdl/SpriteCache.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/SvgRaster.h"

namespace {

namespace fs = std::filesystem;

// A small picture whose colour and shape are easy to tell apart.
std::string svg(const char* fill, int w = 40, int h = 20) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"><rect x=\"2\" y=\"2\" width=\"" + std::to_string(w - 4) + "\" height=\"" +
           std::to_string(h - 4) + "\" fill=\"" + fill + "\"/></svg>";
}

struct Surface {
    SDL_Surface* s = nullptr;
    eng::Vec2 logical;
    ~Surface() {
        if (s) SDL_FreeSurface(s);
    }
    std::string pixels() const {
        std::string out;
        for (int y = 0; y < s->h; ++y)
            out.append(static_cast<const char*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
        return out;
    }
};

// Rasterises through a cache made afresh on the folder, as a new start would, and waits for its writes;
// `inPlace`: a kept picture is read where it lies, as the renderer reads one for a texture.
struct Start {
    plat::KeptPixels kept;  // outlives the picture
    Surface picture;
    int hits = 0, damaged = 0;
    Start(const std::string& folder, const std::string& text, int w = 0, int h = 0, float scale = 1.0f,
          bool inPlace = false) {
        plat::SpriteCache cache(folder);
        picture.s =
            plat::RasteriseSvg(text, w, h, scale, &picture.logical, &cache, inPlace ? &kept : nullptr);
        cache.WaitIdle();
        hits = cache.hits();
        damaged = cache.damaged();
    }
};

std::string flip(std::string bytes, size_t at) {
    bytes.at(at) = char(bytes.at(at) ^ 0x40);
    return bytes;
}

struct CacheDir {
    fs::path root = fs::temp_directory_path() / ("ww-spritecache-" + std::to_string(::getpid()));
    std::string folder = (root / "sprite-cache").string();
    CacheDir() { fs::remove_all(root); }
    ~CacheDir() { fs::remove_all(root); }
    size_t entries() const {
        size_t n = 0;
        for (auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".px";
        return n;
    }
};

TEST(SpriteCache, ALaterStartReadsThePictureBackExactly) {
    CacheDir d;
    const std::string text = svg("#3366cc", 40, 20);
    Start first(d.folder, text, 0, 0, 2.0f);
    ASSERT_NE(first.picture.s, nullptr);
    EXPECT_EQ(first.hits, 0);
    EXPECT_EQ(d.entries(), 1u);

    Start second(d.folder, text, 0, 0, 2.0f);
    ASSERT_NE(second.picture.s, nullptr);
    EXPECT_EQ(second.hits, 1);
    EXPECT_EQ(second.picture.s->w, 80);  // rasterised for a dense screen, drawn at its own size
    EXPECT_EQ(second.picture.logical.x, 40.0f);
    EXPECT_EQ(second.picture.logical.y, 20.0f);
    EXPECT_EQ(second.picture.s->format->format, first.picture.s->format->format);
    EXPECT_EQ(second.picture.pixels(), first.picture.pixels());
    Start mapped(d.folder, text, 0, 0, 2.0f, true);
    ASSERT_NE(mapped.picture.s, nullptr);
    EXPECT_EQ(mapped.hits, 1);
    EXPECT_EQ(mapped.picture.logical.x, 40.0f);
    EXPECT_EQ(mapped.picture.s->format->format, first.picture.s->format->format);
    EXPECT_EQ(mapped.picture.pixels(), first.picture.pixels());

    // Without a cache the same picture comes out: the cache changes nothing on screen.
    Surface plain;
    plain.s = plat::RasteriseSvg(text, 0, 0, 2.0f, &plain.logical);
    ASSERT_NE(plain.s, nullptr);
    EXPECT_EQ(plain.pixels(), second.picture.pixels());
}

TEST(SpriteCache, AnEntryIsNeverServedForAnotherPictureSizeScaleOrRasteriser) {
    CacheDir d;
    const std::string text = svg("#3366cc");
    Start(d.folder, text, 30, 0);

    // The picture changed (a new version of the game): drawn again from the new text.
    Start changed(d.folder, svg("#cc3333"), 30, 0);
    EXPECT_EQ(changed.hits, 0);
    const uint8_t* p =
        static_cast<const uint8_t*>(changed.picture.s->pixels) + changed.picture.s->pitch * 7 + 4 * 15;
    EXPECT_EQ(p[0], 0xcc);  // red, not the old blue (the surface is RGBA)
    EXPECT_EQ(p[2], 0x33);

    Start resized(d.folder, text, 60, 0);
    EXPECT_EQ(resized.hits, 0);
    EXPECT_EQ(resized.picture.s->w, 60);

    // The key is checked field by field against what the entry says, not only through its file name.
    plat::SpriteCache cache(d.folder);
    const auto key = cache.KeyOf(text, 30, 0, 1.0f);
    SDL_Surface* first = cache.Find(key, nullptr);
    ASSERT_NE(first, nullptr) << "the first start's entry is there";
    SDL_FreeSurface(first);
    struct Case {
        const char* what;
        std::function<void(plat::SpriteCache::Key&)> change;
    } cases[] = {
        {"source", [](auto& k) { k.source ^= 1; }},         {"width", [](auto& k) { k.width = 31; }},
        {"height", [](auto& k) { k.height = 15; }},         {"scale", [](auto& k) { k.scale = 1.5f; }},
        {"rasteriser", [](auto& k) { k.rasteriser ^= 1; }},
    };
    for (const auto& c : cases) {
        auto other = key;
        c.change(other);
        // Put the first entry where the changed key would look, so only its contents can tell.
        fs::copy_file(cache.EntryPath(key), cache.EntryPath(other), fs::copy_options::overwrite_existing);
        EXPECT_EQ(cache.Find(other, nullptr), nullptr) << c.what;
    }
}

TEST(SpriteCache, ADamagedEntryIsIgnoredAndWrittenAnew) {
    CacheDir d;
    const std::string text = svg("#22aa44");
    Start good(d.folder, text);
    plat::SpriteCache probe(d.folder);
    const std::string path = probe.EntryPath(probe.KeyOf(text, 0, 0, 1.0f));
    std::string kept;
    {
        std::ifstream in(path, std::ios::binary);
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(kept.size(), 80u);

    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"a pixel changed", [](std::string b) { return flip(b, b.size() - 5); }},
        {"cut short", [](std::string b) { return b.substr(0, b.size() - 7); }},
        {"header only", [](std::string b) { return b.substr(0, 80); }},
        {"half a header", [](std::string b) { return b.substr(0, 30); }},
        {"empty", [](std::string) { return std::string(); }},
        {"a byte more", [](std::string b) { return b + "x"; }},
        {"width in the header", [](std::string b) { return flip(b, 44); }},
        {"not an entry", [](std::string b) { return flip(b, 0); }},
    };
    for (const bool inPlace : {false, true})
        for (const auto& c : cases) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.damage(kept);
            Start again(d.folder, text, 0, 0, 1.0f, inPlace);
            ASSERT_NE(again.picture.s, nullptr) << c.what;
            EXPECT_EQ(again.hits, 0) << c.what;
            EXPECT_EQ(again.damaged, 1) << c.what;
            EXPECT_EQ(again.picture.pixels(), good.picture.pixels()) << c.what;
            Start after(d.folder, text, 0, 0, 1.0f, inPlace);  // the entry was written anew
            EXPECT_EQ(after.hits, 1) << c.what;
            EXPECT_EQ(after.picture.pixels(), good.picture.pixels()) << c.what;
        }
}

TEST(SpriteCache, AFolderThatCannotBeUsedMeansNoCache) {
    CacheDir d;
    fs::create_directories(d.root);
    std::ofstream(d.root / "file") << "in the way";
    const std::string text = svg("#884400");

    // The folder cannot be made (a file stands where its parent should be).
    Start noFolder((d.root / "file" / "sprites").string(), text);
    ASSERT_NE(noFolder.picture.s, nullptr);
    EXPECT_FALSE(plat::SpriteCache((d.root / "file" / "sprites").string()).usable());
    EXPECT_FALSE(plat::SpriteCache("").usable());

    // The entry cannot be written (a folder stands in its place): pictures still come, drawn each time.
    plat::SpriteCache cache(d.folder);
    fs::create_directories(cache.EntryPath(cache.KeyOf(text, 0, 0, 1.0f)));
    for (int i = 0; i < 2; ++i) {
        Start blocked(d.folder, text);
        ASSERT_NE(blocked.picture.s, nullptr);
        EXPECT_EQ(blocked.hits, 0);
        EXPECT_EQ(blocked.picture.pixels(), noFolder.picture.pixels());
    }
}

TEST(SpriteCache, PastItsLimitTheOldestEntriesAndLeftoverTemporariesGo) {
    CacheDir d;
    fs::create_directories(d.folder);
    auto put = [&](const std::string& name, size_t bytes, int ageSeconds) {
        const fs::path p = fs::path(d.folder) / name;
        std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    };
    put("old.px", 4000, 300);
    put("newer.px", 4000, 200);
    put("newest.px", 1000, 100);
    put("x.px.tmp-1-1", 10, 100);  // left by a crash
    put("notes.txt", 10, 400);     // not the cache's
    {
        plat::SpriteCache cache(d.folder, 6000);
        Surface s;
        s.s = plat::RasteriseSvg(svg("#000000"), 0, 0, 1.0f, nullptr, &cache);
        cache.WaitIdle();
    }
    EXPECT_FALSE(fs::exists(fs::path(d.folder) / "old.px"));
    EXPECT_TRUE(fs::exists(fs::path(d.folder) / "newer.px"));
    EXPECT_TRUE(fs::exists(fs::path(d.folder) / "newest.px"));
    EXPECT_FALSE(fs::exists(fs::path(d.folder) / "x.px.tmp-1-1"));
    EXPECT_TRUE(fs::exists(fs::path(d.folder) / "notes.txt"));
    EXPECT_EQ(d.entries(), 3u);  // the two kept and the new one
}

TEST(SpriteCache, PastItsLimitOfEntriesTheOldestGo) {
    CacheDir d;
    fs::create_directories(d.folder);
    for (int i = 0; i < 5; ++i) {
        const fs::path p = fs::path(d.folder) / ("e" + std::to_string(i) + ".px");
        std::ofstream(p, std::ios::binary) << "x";
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(100 - i));
    }
    {
        plat::SpriteCache cache(d.folder, plat::SpriteCache::kFolderLimitBytes, 4);
        Surface s;
        s.s = plat::RasteriseSvg(svg("#000000"), 0, 0, 1.0f, nullptr, &cache);
        cache.WaitIdle();
    }
    // Brought to the limit before the run's first write: the oldest went, the new one came.
    EXPECT_FALSE(fs::exists(fs::path(d.folder) / "e0.px"));
    EXPECT_TRUE(fs::exists(fs::path(d.folder) / "e1.px"));
    EXPECT_EQ(d.entries(), 5u);
}

// Text images are kept only while the cache is told to (the start-up's labels), keyed by the font's bytes,
// the pixel size and the text.
TEST(SpriteCache, TextsAreKeptByFontContentsSizeAndText) {
    CacheDir d;
    fs::create_directories(d.root);
    const std::string font = (d.root / "font.ttf").string(), other = (d.root / "other.ttf").string();
    std::ofstream(font, std::ios::binary) << "a font's bytes";
    std::ofstream(other, std::ios::binary) << "another font's bytes";
    Surface label;
    label.s = SDL_CreateRGBSurfaceWithFormat(0, 6, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int i = 0; i < 18; ++i) static_cast<uint32_t*>(label.s->pixels)[i] = 0x01020304u * uint32_t(i);

    {
        plat::SpriteCache cache(d.folder);
        cache.StoreText(font, 28, "Level 1", label.s);  // texts not kept: nothing written
        cache.WaitIdle();
        EXPECT_EQ(d.entries(), 0u);
        cache.setTextsKept(true);
        cache.StoreText(font, 28, "Level 1", label.s);
        cache.WaitIdle();
    }
    plat::SpriteCache cache(d.folder);
    cache.setTextsKept(true);
    Surface hit;
    hit.s = cache.FindText(font, 28, "Level 1");
    ASSERT_NE(hit.s, nullptr);
    EXPECT_EQ(hit.s->format->format, label.s->format->format);
    EXPECT_EQ(hit.pixels(), label.pixels());
    {
        plat::KeptPixels kept;
        Surface inPlace;
        inPlace.s = cache.FindText(font, 28, "Level 1", &kept);
        ASSERT_NE(inPlace.s, nullptr);
        EXPECT_EQ(inPlace.pixels(), label.pixels());
    }
    EXPECT_EQ(cache.FindText(font, 30, "Level 1"), nullptr);
    EXPECT_EQ(cache.FindText(font, 28, "Level 2"), nullptr);
    EXPECT_EQ(cache.FindText(other, 28, "Level 1"), nullptr);
    EXPECT_EQ(cache.FindText((d.root / "missing.ttf").string(), 28, "Level 1"), nullptr);
    // The font changed (a new version of the game): its old images are not served.
    std::ofstream(font, std::ios::binary | std::ios::trunc) << "the font's new bytes";
    plat::SpriteCache later(d.folder);
    later.setTextsKept(true);
    EXPECT_EQ(later.FindText(font, 28, "Level 1"), nullptr);
    // An SVG asked at width 28 alone is not a text.
    EXPECT_EQ(later.hits(), 0);
}

// The rasterisers' versions are taken from the cache's record of the library files they were read from,
// without asking the libraries, only while each of those files is unchanged; a changed, replaced or
// missing file, or a damaged record, means the libraries are asked again and the record written anew.
TEST(SpriteCache, ARecordedLibraryVersionHoldsOnlyWhileItsFilesAreUnchanged) {
    CacheDir d;
    fs::create_directories(d.root);
    const std::string image = (d.root / "libimage.so").string(), text = (d.root / "libtext.so").string(),
                      fonts = (d.root / "libfonts.so").string();
    for (const auto& f : {image, text, fonts}) std::ofstream(f, std::ios::binary) << "a library";
    int asked[2] = {0, 0};
    uint64_t versions[2] = {11, 22};
    struct Versions {
        uint64_t picture = 0, text = 0;
    };
    auto start = [&] {
        plat::SpriteCache cache(d.folder);
        cache.setLibraryReaders(
            [&] {
                ++asked[0];
                return plat::SpriteCache::LibraryReading{versions[0], {image}};
            },
            [&] {
                ++asked[1];
                return plat::SpriteCache::LibraryReading{versions[1], {text, fonts}};
            });
        Versions s{cache.pictureVersion(), cache.textVersion()};
        EXPECT_EQ(cache.pictureVersion(), s.picture) << "asked once a run";
        cache.WaitIdle();
        return s;
    };
    auto expectAsked = [&](int pictures, int texts, const char* when) {
        EXPECT_EQ(asked[0], pictures) << when;
        EXPECT_EQ(asked[1], texts) << when;
    };

    Versions first = start();
    EXPECT_EQ(first.picture, 11u);
    EXPECT_EQ(first.text, 22u);
    expectAsked(1, 1, "no record yet");
    Versions second = start();
    EXPECT_EQ(second.picture, 11u);
    EXPECT_EQ(second.text, 22u);
    expectAsked(1, 1, "the record holds");

    // A library replaced (an update): its version is asked again, the other's record still holds.
    versions[1] = 23;
    fs::remove(fonts);
    std::ofstream(fonts, std::ios::binary) << "a newer library";
    EXPECT_EQ(start().text, 23u);
    expectAsked(1, 2, "a file replaced");
    EXPECT_EQ(start().text, 23u);
    expectAsked(1, 2, "recorded anew");

    // Written in place with the same size: the change time still tells.
    versions[0] = 12;
    ::usleep(20000);
    std::ofstream(image, std::ios::binary | std::ios::trunc) << "b library";
    EXPECT_EQ(start().picture, 12u);
    expectAsked(2, 2, "a file rewritten");

    fs::remove(image);
    versions[0] = 13;
    EXPECT_EQ(start().picture, 13u);
    expectAsked(3, 2, "a file gone");

    // The record damaged, or cut short: never trusted, asked again and written anew.
    std::ofstream(image, std::ios::binary) << "a library";
    start();
    const std::string record = plat::SpriteCache(d.folder).LibraryRecordPath();
    std::string bytes;
    {
        std::ifstream in(record, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(bytes.empty());
    const int before[2] = {asked[0], asked[1]};
    for (const std::string& bad : {flip(bytes, bytes.size() / 2), bytes.substr(0, bytes.size() - 3)}) {
        std::ofstream(record, std::ios::binary | std::ios::trunc) << bad;
        start();
    }
    expectAsked(before[0] + 2, before[1] + 2, "a damaged record");
    start();
    expectAsked(before[0] + 2, before[1] + 2, "the record written anew");

    // A reading that stands on no files is never recorded, and takes the place of the stale one.
    fs::remove(image);
    {
        plat::SpriteCache cache(d.folder);
        cache.setLibraryReaders(
            [] {
                return plat::SpriteCache::LibraryReading{14, {}};
            },
            [] {
                return plat::SpriteCache::LibraryReading{24, {}};
            });
        EXPECT_EQ(cache.pictureVersion(), 14u);
        cache.WaitIdle();
    }
    std::ofstream(image, std::ios::binary) << "a library";
    start();
    expectAsked(before[0] + 3, before[1] + 2, "a reading on no files");
}

TEST(SpriteCache, HashTellsContentsApart) {
    const std::string a(1000, 'a');
    std::string b = a;
    b[999] = 'b';
    EXPECT_NE(plat::HashBytes(a.data(), a.size()), plat::HashBytes(b.data(), b.size()));
    EXPECT_NE(plat::HashBytes(a.data(), 999), plat::HashBytes(a.data(), 1000));
    EXPECT_EQ(plat::HashBytes(a.data(), a.size()), plat::HashBytes(a.data(), a.size()));
}

}  // namespace
