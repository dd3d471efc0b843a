#pragma once
// The crash reporter: once initialised, a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE) or an uncaught
// exception writes a small report file into the data directory and then ends the program as the signal
// would have. The handler uses only async-signal-safe calls (open, write, close, signal, raise) on buffers
// prepared at initialisation; it runs on its own stack, so a stack overflow is reported too.
//
// The service's application id is taken and kept in memory; it is never written to the report or the log.
#include <string>

namespace svc {

class CrashReporter {
  public:
    static constexpr const char* kReportFile = "crash_report.txt";

    // Debug mode logs what the reporter does; off in the game.
    static void SetDebugMode(bool on);
    // Installs the signal handlers; the report goes to dataDir/kReportFile. A second call only moves the
    // report. False when the path does not fit or a handler could not be installed.
    static bool Init(const std::string& appId, const std::string& dataDir);
    // Reports an uncaught exception before the program aborts.
    static void EnableUncaughtExceptionHandler();
    static bool installed();
    // Where the report goes (empty before Init).
    static std::string reportPath();
};

}  // namespace svc
