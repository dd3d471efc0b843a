// Installs the game the way a packager would and plays the installed copy, moved elsewhere, from a folder
// that has nothing of the game in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/Binary.h"

namespace {

using namespace e2e;

// std::system returns a wait status, not an exit code. A command that didn't exit normally gives
// -1, which no real exit code can equal.
int shell(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks the shell whether it can find the program, so that checks needing optional tools can be
// left out where they aren't installed.
bool have(const char* program) {
    return shell(std::string("command -v ") + program + " >/dev/null 2>&1") == 0;
}

TEST(Install, ACopiedInstallPlaysFromAnotherFolderWithItsOwnAssets) {
    TempDir d;
    const fs::path prefix = d.path / "prefix";
    // The single quotes keep paths with spaces in one piece. The output goes to a log that is
    // printed only if the install fails.
    ASSERT_EQ(shell("'" WW_CMAKE_COMMAND "' --install '" WW_BINARY_DIR "' --prefix '" + prefix.string() +
                    "' >" + d / "install.log" + " 2>&1"),
              0)
        << slurp(d / "install.log");

    const fs::path share = prefix / "share";
    const std::string id = "org.wrenchworks.game";
    for (const fs::path& f :
         {prefix / "bin/wrenchworks", share / "wrenchworks/Json/main_table.json",
          share / "wrenchworks/fonts/Comfortaa-Bold.ttf", share / "wrenchworks/fonts/OFL.txt",
          share / "wrenchworks/Icon/wrenchworks.svg", share / ("applications/" + id + ".desktop"),
          share / ("metainfo/" + id + ".metainfo.xml"),
          share / ("icons/hicolor/scalable/apps/" + id + ".svg"),
          share / ("icons/hicolor/48x48/apps/" + id + ".png"),
          share / ("icons/hicolor/256x256/apps/" + id + ".png")})
        EXPECT_TRUE(fs::is_regular_file(f)) << f;
    // A PNG file has these letters in its second to fourth bytes, so a file of another format
    // under this name fails.
    EXPECT_EQ(slurp(share / ("icons/hicolor/256x256/apps/" + id + ".png")).substr(1, 3), "PNG");

    if (have("desktop-file-validate")) {
        const fs::path entry = share / ("applications/" + id + ".desktop");
        EXPECT_EQ(shell("desktop-file-validate '" + entry.string() + "'"), 0);
    }
    if (have("appstreamcli")) {
        const fs::path meta = share / ("metainfo/" + id + ".metainfo.xml");
        EXPECT_EQ(shell("appstreamcli validate --no-net --pedantic '" + meta.string() + "' >/dev/null"), 0);
    }

    // Copied elsewhere as a whole (and the original gone), the install still finds its assets beside the
    // program, whatever folder it is started from.
    const fs::path copied = d.path / "elsewhere";
    fs::copy(prefix, copied, fs::copy_options::recursive);
    // With the first location gone, a lookup that still pointed there would find nothing.
    fs::remove_all(prefix);
    fs::create_directories(d.path / "cwd");
    // The dummy drivers let it run without a display or sound device. The screenshot path is
    // relative, so the picture must land in cwd, and 2>&1 brings the error stream into the checked
    // output.
    const std::string cmd = "cd '" + d / "cwd" + "' && TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                            (copied / "bin/wrenchworks").string() + "' --headless --frames 120 --data-dir '" +
                            d / "data" + "' --screenshot shot.png 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string output;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    // The pipe has been read to its end by now, so the program can't be stuck writing to it.
    // pclose gives a wait status, decoded as in shell().
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // The path is expected unresolved, as the program's folder followed by
    // "/../share/wrenchworks", which ties the assets to the copy.
    EXPECT_NE(output.find("assets: " + (copied / "bin").string() + "/../share/wrenchworks"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("no interface font"), std::string::npos) << output;
    EXPECT_EQ(slurp(d / "cwd/shot.png").substr(1, 3), "PNG");
}

}  // namespace
