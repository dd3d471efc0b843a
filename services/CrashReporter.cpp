#include "services/CrashReporter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <exception>

#include "engine/Log.h"

namespace svc {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

// Everything the handler touches is ready before any signal can arrive.
char gPath[4096];
std::atomic<bool> gInstalled{false};
std::atomic<bool> gReporting{false};
bool gDebug = false;
std::string gAppId;  // kept for the service; never written anywhere
alignas(16) char gAltStack[64 * 1024];

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV (invalid memory access)";
        case SIGABRT:
            return "SIGABRT (abort)";
        case SIGBUS:
            return "SIGBUS (bus error)";
        case SIGFPE:
            return "SIGFPE (arithmetic error)";
        default:
            return "unknown signal";
    }
}

void put(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

// Decimal text of a number without the C library's formatting (not async-signal-safe).
void putNumber(int fd, long value) {
    char buf[24];
    char* p = buf + sizeof buf;
    *--p = '\0';
    const bool negative = value < 0;
    unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) *--p = '-';
    put(fd, p);
}

void writeReport(const char* reason, int sig) {
    // Only the first fatal event writes: a crash inside the report must not loop.
    if (gReporting.exchange(true)) return;
    int fd = ::open(gPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    put(fd, "Wrenchworks crash report\nreason: ");
    put(fd, reason);
    put(fd, "\nsignal: ");
    putNumber(fd, sig);
    put(fd, "\npid: ");
    putNumber(fd, long(::getpid()));
    put(fd, "\n");
    ::close(fd);
}

void onSignal(int sig) {
    writeReport(signalName(sig), sig);
    // End as the signal would have: the default action, raised again.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onTerminate() {
    writeReport("uncaught exception", SIGABRT);
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

void CrashReporter::SetDebugMode(bool on) {
    gDebug = on;
}

bool CrashReporter::Init(const std::string& appId, const std::string& dataDir) {
    const std::string path = dataDir + "/" + kReportFile;
    if (path.size() + 1 > sizeof gPath) {
        eng::log::error("crash reporter: the data directory path is too long");
        return false;
    }
    gAppId = appId;
    // The handlers may already be installed: the new path is written before any later signal reads it.
    std::memcpy(gPath, path.c_str(), path.size() + 1);
    if (gInstalled.load()) return true;

    stack_t alt{};
    alt.ss_sp = gAltStack;
    alt.ss_size = sizeof gAltStack;
    ::sigaltstack(&alt, nullptr);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK;
    bool ok = true;
    for (int sig : kSignals) ok = ::sigaction(sig, &sa, nullptr) == 0 && ok;
    gInstalled = true;
    if (gDebug) eng::log::info("crash reporter: handlers installed");
    if (!ok) eng::log::error("crash reporter: a signal handler could not be installed");
    return ok;
}

void CrashReporter::EnableUncaughtExceptionHandler() {
    std::set_terminate(onTerminate);
}

bool CrashReporter::installed() {
    return gInstalled.load();
}

std::string CrashReporter::reportPath() {
    return gPath;
}

}  // namespace svc
