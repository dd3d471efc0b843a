#pragma once
// The command line.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace app {

// The program's version, from the build (the project's version in CMakeLists.txt).
inline constexpr const char* kVersion = WW_VERSION;
// Bounds of the numbers the command line and scripts take: far past any real run, and small enough that a
// run always ends.
inline constexpr int64_t kMaxFrames = 100'000'000;  // about 19 days of game time at 60 frames a second
inline constexpr int kMaxFastForward = 16;          // fixed steps a frame (the engine's own bound)

struct Options {
    bool headless = false;
    std::optional<int64_t> frames;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;
    std::string screenshot;
    std::string script;
    std::string now;  // "YYYY-MM-DDTHH:MM:SS", local time
    std::string ads = "always";
    std::string assets;
    bool fps = false;
    // Headless only: fixed steps of game time a frame for tools that play long games (0: frame-exact).
    int fastForward = 0;
    // Print what the start-up cost at the main scene's first frame on screen, then quit.
    bool startupProbe = false;
    // Window (or headless drawing surface) size in points; 0 x 0: fitted to the screen (headless 540 x 960).
    int windowWidth = 0;
    int windowHeight = 0;
};

// Parses argv. On --help prints the usage and returns exitCode 0; on a bad flag or value prints one
// line and returns exitCode 2; otherwise returns no exit code.
struct ParseResult {
    Options options;
    std::optional<int> exitCode;
};
ParseResult ParseOptions(int argc, char** argv);

// "WIDTHxHEIGHT" with each side 100 to 8192; nothing otherwise.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text);

// Checks a "YYYY-MM-DDTHH:MM:SS" text for a real calendar moment.
bool ValidLocalTime(const std::string& text);

// A whole number written with decimal digits only (no sign, space, exponent or other base) from lo to hi.
std::optional<uint64_t> ParseBoundedWhole(const std::string& text, uint64_t lo, uint64_t hi);

}  // namespace app
