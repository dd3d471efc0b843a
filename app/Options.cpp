/*
 * Turns the command line into Options, or into an exit code when the program should stop at once.
 * Numbers and the window size are first taken as text, checked by validators while CLI11 parses,
 * and converted afterwards by the same functions that checked them. Rules that join two flags are
 * tested after the parse, so the order of flags on the command line does not matter.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace app {

bool ValidLocalTime(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    // The length is tested first, so the fixed positions read here and below all exist.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return false;
    // sscanf's %d would also take a sign or leading spaces, so each place between the separators
    // must be a digit before the fields are read.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (text[i] < '0' || text[i] > '9') return false;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    // The month is checked before it indexes the table of days. The day has only its lower bound
    // here; its upper bound depends on month and year.
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || y < 1970 || y > 2037) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024 divides by 4 and not by 100, so February gets 28 + 1 = 29 days and 2024-02-29 passes,
    // while 2023-02-29 fails. 2000 is a leap year through the 400 rule.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int maxDay = days[mo - 1] + (mo == 2 && leap ? 1 : 0);
    return d <= maxDay;
}

std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    int w = 0, h = 0;
    char tail;
    // Eleven characters are two sides of five digits and the "x". Five digits at most for each
    // side also keep both numbers well inside an int.
    if (text.empty() || text.size() > 11 || text[0] < '0' || text[0] > '9') return std::nullopt;
    // Exactly two fields means that both sides were read and nothing followed: "1280" gives 1 and
    // "1280x720p" gives 3, and both are refused.
    if (std::sscanf(text.c_str(), "%5dx%5d%c", &w, &h, &tail) != 2) return std::nullopt;
    if (w < 100 || h < 100 || w > 8192 || h > 8192) return std::nullopt;
    return std::pair{w, h};
}

std::optional<uint64_t> ParseBoundedWhole(const std::string& text, uint64_t lo, uint64_t hi) {
    // The largest uint64_t has 20 digits. Leading zeros count towards that length too.
    if (text.empty() || text.size() > 20) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        const uint64_t digit = uint64_t(c - '0');
        // Tested before multiplying, because unsigned overflow would wrap silently. With v at
        // 1844674407370955161, a next digit of 5 just reaches UINT64_MAX and is taken; for 6 the
        // limit drops to 1844674407370955160 and the text is refused.
        if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
        v = v * 10 + digit;
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

namespace {

// A check that names the flag and its range in one short line.
CLI::Validator wholeNumber(uint64_t lo, uint64_t hi) {
    return CLI::Validator(
        [lo, hi](std::string& v) {
            // CLI11 reads an empty string as a pass and any other text as the error message.
            return ParseBoundedWhole(v, lo, hi)
                       ? std::string{}
                       : "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        },
        "");
}

}  // namespace

ParseResult ParseOptions(int argc, char** argv) {
    ParseResult r;
    Options& o = r.options;
    CLI::App cli{"Wrenchworks: run a car-service station."};
    cli.add_flag("--headless", o.headless, "No window and no sound; a virtual clock of 1/60 s per frame");
    // Held as text so that the digits-only rule of ParseBoundedWhole is applied to what was typed.
    std::string frames, seed;
    cli.add_option(
           "--frames", frames,
           "Run N frames (1 to " + std::to_string(kMaxFrames) + "), then quit as the application would")
        ->check(wholeNumber(1, uint64_t(kMaxFrames)));
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator (0 to 2^64-1)")
                        ->check(wholeNumber(0, UINT64_MAX));
    cli.add_option("--data-dir", o.dataDir,
                   "Folder for the save file and preferences (default: the player's data folder; with "
                   "--headless a fresh temporary folder, removed afterwards)");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame")
        ->check([](const std::string& v) { return v.empty() ? "expected a file name" : std::string{}; });
    cli.add_option("--script", o.script, "Run an automation script")->check(CLI::ExistingFile);
    cli.add_option("--now", o.now, "Start the local clock at YYYY-MM-DDTHH:MM:SS (zone from TZ)")
        ->check([](const std::string& v) {
            return ValidLocalTime(v) ? std::string{} : "expected YYYY-MM-DDTHH:MM:SS";
        });
    cli.add_option("--ads", o.ads, "Advert simulator: always, never or flaky")
        ->check(CLI::IsMember({"always", "never", "flaky"}));
    cli.add_option("--assets", o.assets, "Folder of the game's assets")->check(CLI::ExistingDirectory);
    cli.add_flag("--fps", o.fps, "Show the frame-rate counter");
    std::string fastForward;
    auto* fastForwardOpt =
        cli.add_option("--fast-forward", fastForward,
                       "Headless: every frame plays N fixed steps (N x 0.02 s) of game time, with one "
                       "Update and no pointer pass without input (1 to " +
                           std::to_string(kMaxFastForward) +
                           "); not frame for frame the same as a default run")
            ->check(wholeNumber(1, kMaxFastForward));
    cli.add_flag(
        "--startup-probe", o.startupProbe,
        "Print the CPU seconds, clock and memory at the main scene's first frame on screen, then quit");
    cli.set_version_flag("--version", std::string("wrenchworks ") + kVersion, "Print the version and exit");
    std::string window;
    cli.add_option("--window", window, "Window size WIDTHxHEIGHT in points (e.g. 1280x720)")
        ->check([](const std::string& v) {
            return ParseWindowSize(v) ? std::string{} : "expected WIDTHxHEIGHT, each 100 to 8192";
        });
    try {
        // Both the version and help calls derive from ParseError, so they must be caught before
        // it; otherwise they would be reported as errors with exit code 2.
        cli.parse(argc, argv);
    } catch (const CLI::CallForVersion& e) {
        r.exitCode = cli.exit(e);
        return r;
    } catch (const CLI::CallForHelp& e) {
        r.exitCode = cli.exit(e);
        return r;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        // Cut at the first line break to keep the promise of a one-line message.
        if (auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
        std::cerr << "wrenchworks: " << what << " (see --help)\n";
        r.exitCode = 2;
        return r;
    }
    // An empty text means the flag was not given. Otherwise the validator has already passed the
    // same bounds, so the result can be dereferenced; keep the two sets of bounds equal.
    if (!frames.empty()) o.frames = int64_t(*ParseBoundedWhole(frames, 1, uint64_t(kMaxFrames)));
    // Without --window the text is empty, nothing is parsed and the size stays 0 x 0.
    if (auto size = ParseWindowSize(window)) {
        o.windowWidth = size->first;
        o.windowHeight = size->second;
    }
    if (!fastForward.empty()) o.fastForward = int(*ParseBoundedWhole(fastForward, 1, kMaxFastForward));
    if (fastForwardOpt->count() > 0 && !o.headless) {
        std::cerr << "wrenchworks: --fast-forward needs --headless (see --help)\n";
        r.exitCode = 2;
        return r;
    }
    // Zero is a valid seed, so the value alone could not tell whether one was given.
    o.seedGiven = seedOpt->count() > 0;
    if (o.seedGiven) o.seed = *ParseBoundedWhole(seed, 0, UINT64_MAX);
    return r;
}

}  // namespace app
