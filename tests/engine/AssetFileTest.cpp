/*
 * Tests how asset paths are joined, read and looked up, using a temporary folder tree that each
 * test fills itself. The free functions take full paths, while Resources takes names without an
 * extension and picks the file by kind and extension order. Both must refuse folders and pipes,
 * even when their names look like asset files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AssetFile.h"
#include "engine/Resources.h"

namespace {

namespace fs = std::filesystem;

// Owns a folder named after the process id, emptied on construction in case an earlier run left
// files, and removed on destruction.
struct AssetDir {
    fs::path root = fs::temp_directory_path() / ("ww-assetfile-" + std::to_string(::getpid()));
    AssetDir() {
        fs::remove_all(root);
        fs::create_directories(root / "Json" / "folder.json");  // a folder that looks like a file
    }
    ~AssetDir() { fs::remove_all(root); }
    void put(const std::string& rel, const std::string& bytes) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << bytes;
    }
};

TEST(AssetFile, OpensFilesUnderTheRootAndNothingElse) {
    AssetDir d;
    // The explicit length of 5 keeps the bytes after the embedded NUL; without it the string would
    // be just "a".
    const std::string binary("a\0b\r\n", 5);
    d.put("Json/table.json", binary);
    d.put("Json/empty.json", "");
    const std::string root = d.root.string();

    EXPECT_EQ(eng::AssetPath(root, "Json/table.json"), root + "/Json/table.json");
    EXPECT_EQ(eng::AssetPath(root + "/", "x"), root + "/x");
    EXPECT_EQ(eng::AssetPath("", "Json/table.json"), "Json/table.json");  // inside a package

    EXPECT_EQ(eng::ReadAsset(root + "/Json/table.json"), binary);  // byte for byte, no text mode
    // An empty file gives an empty string, unlike a missing one, which gives no value.
    EXPECT_EQ(eng::ReadAsset(root + "/Json/empty.json"), "");
    EXPECT_TRUE(eng::AssetExists(root + "/Json/empty.json"));
    for (const char* missing : {"/Json/none.json", "/Json/folder.json", "/Json", ""}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(eng::AssetExists(root + missing));
        EXPECT_FALSE(eng::ReadAsset(root + missing));
    }
    EXPECT_FALSE(eng::AssetExists(""));
    // A pipe is no asset, and asking whether it is one does not wait for a writer (the catalog then never
    // reads it).
    ASSERT_EQ(::mkfifo((d.root / "Json/pipe.json").c_str(), 0600), 0);
    EXPECT_FALSE(eng::AssetExists(root + "/Json/pipe.json"));

    eng::Resources res({root}, true);
    EXPECT_EQ(res.FindFile("Json/table"), root + "/Json/table.json");
    EXPECT_FALSE(res.FindFile("Json/folder"));
    EXPECT_FALSE(res.FindFile("Json/pipe"));
    // Refused for its "..", although the path would resolve to the existing table.json.
    EXPECT_FALSE(res.FindFile("Json/../Json/table"));
    ASSERT_TRUE(res.LoadNow("Json/table"));
    EXPECT_EQ(res.LoadNow("Json/table")->text, binary);

    // Asked for one kind, only that kind's files answer, in the catalog's order.
    d.put("Images/both.json", "{}");
    d.put("Images/both.svg", "<svg/>");
    d.put("Images/both.png", "png");
    d.put("Images/plain.png", "png");
    EXPECT_EQ(res.FindFile("Images/both"), root + "/Images/both.json");
    // The .json that won above is skipped for a sprite, and .svg comes before .png.
    EXPECT_EQ(res.FindFile("Images/both", eng::AssetKind::Sprite), root + "/Images/both.svg");
    EXPECT_EQ(res.FindFile("Images/plain", eng::AssetKind::Sprite), root + "/Images/plain.png");
    EXPECT_FALSE(res.FindFile("Json/table", eng::AssetKind::Sprite));
    EXPECT_FALSE(res.FindFile("../Images/both", eng::AssetKind::Sprite));
}

TEST(AssetFile, ExtensionsComeFromTheLastPartOnly) {
    EXPECT_EQ(eng::FileExtension("a/b/70.svg"), ".svg");
    // The only dot belongs to the folder name, so the file has no extension.
    EXPECT_EQ(eng::FileExtension("a.dir/file"), "");
    EXPECT_EQ(eng::FileExtension("file"), "");
    EXPECT_EQ(eng::FileExtension("x.tar.gz"), ".gz");
}

}  // namespace
