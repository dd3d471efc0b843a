#pragma once
// The device's local clock as the game sees it. The real clock is read once, when the clock is made
// (or the start comes from the command line); from then on it runs with the time the frame loop
// hands in, so a run is reproducible and nothing reads the wall clock per frame. The time zone is the
// process's (TZ).
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace svc {

class LocalClock {
  public:
    // startAt: a local time "YYYY-MM-DDTHH:MM:SS" to start at, or nullopt for the real time now.
    // When startAt cannot be used, ok() is false, error() says why, and the clock runs from the
    // real time.
    explicit LocalClock(std::optional<std::string> startAt = std::nullopt);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Moves the clock on by the frame's seconds. Pass the measured frame time (not the capped game
    // delta), so a long stall does not leave the clock behind.
    void Advance(double seconds);
    // Reads the real clock again (after the program was suspended); a fixed start stays fixed.
    void Resync();

    // Seconds since 1970-01-01 00:00 UTC.
    double nowUtcSeconds() const { return startUtc_ + elapsed_; }
    int64_t nowUtc() const;
    // The local calendar fields of now (tm_year from 1900, tm_mon from 0, as localtime gives them).
    std::tm nowLocal() const;
    // Whole seconds from 1970-01-01 00:00 local to now local: UTC seconds plus the zone's offset at
    // this moment, as the game's 32-bit stamp (held at the largest value past early 2038).
    int32_t localEpochSeconds() const;
    int64_t localEpochSeconds64() const;

    // UTC seconds of a local time text "YYYY-MM-DDTHH:MM:SS" in the current zone; nullopt with the
    // reason in *error when it is malformed, out of range, or does not exist on that day (a clock
    // change skipped it).
    static std::optional<int64_t> ParseLocalTime(const std::string& text, std::string* error = nullptr);
    // Sets the zone the process uses (the TZ variable) and reloads it.
    static void SetTimeZone(const std::string& tz);

  private:
    double startUtc_ = 0;
    double elapsed_ = 0;
    bool fixedStart_ = false;
    std::string error_;
};

}  // namespace svc
