#pragma once
// What the process has cost so far, read from the system: CPU seconds of all its threads, the monotonic
// clock (the one a launcher reads before it starts us, so the two give the time since launch) and the
// resident memory. Header-only, so a measuring program can use it without linking the game.
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

struct ProcessClock {
    double cpuSeconds = 0;        // user + system, every thread
    double monotonicSeconds = 0;  // CLOCK_MONOTONIC
    long residentKiB = -1;        // VmRSS, -1 where the system does not say
    long peakResidentKiB = -1;    // VmHWM

    static ProcessClock Now() {
        ProcessClock c;
        rusage use{};
        if (getrusage(RUSAGE_SELF, &use) == 0)
            c.cpuSeconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
        timespec ts{};
        if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0)
            c.monotonicSeconds = double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
        if (FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                if (std::strncmp(line, "VmRSS:", 6) == 0) c.residentKiB = std::atol(line + 6);
                if (std::strncmp(line, "VmHWM:", 6) == 0) c.peakResidentKiB = std::atol(line + 6);
            }
            std::fclose(f);
        }
        return c;
    }

    // One line for a measuring script: "<what> cpu_s=… monotonic_s=… rss_kib=… peak_rss_kib=…".
    void Print(const char* what) const {
        std::printf("%s cpu_s=%.6f monotonic_s=%.6f rss_kib=%ld peak_rss_kib=%ld\n", what, cpuSeconds,
                    monotonicSeconds, residentKiB, peakResidentKiB);
        std::fflush(stdout);
    }
};

}  // namespace eng
