#pragma once
// The command line.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The program's version, from the build (the project's version in CMakeLists.txt).
inline constexpr const char* kVersion = WW_VERSION;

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
};

// Parses argv. On --help prints the usage and returns exitCode 0; on a bad flag or value prints one
// line and returns exitCode 2; otherwise returns no exit code.
struct ParseResult {
    Options options;
    std::optional<int> exitCode;
};
ParseResult ParseOptions(int argc, char** argv);

// Checks a "YYYY-MM-DDTHH:MM:SS" text for a real calendar moment.
bool ValidLocalTime(const std::string& text);

}  // namespace app
