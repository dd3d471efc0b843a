#pragma once
// Helpers of the save tests: a fresh directory per test, whole-file reads, and file calls that fail on
// demand.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/LocalFileTool.h"

namespace savetest {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("ww-state-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string str() const { return path.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
        return out;
    }
    bool anyStartingWith(const std::string& prefix) const {
        for (auto& n : names())
            if (n.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

inline std::optional<std::string> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The real calls, with a log of the calls that can fail with a full disk, and one of them failing on request.
class FaultyOps : public FileOps {
  public:
    struct Call {
        std::string op;
        std::string path;  // empty for calls on a descriptor
    };
    std::vector<Call> calls;
    int failAt = -1;         // index into calls of the one to fail
    std::string failOp;      // or every call of this kind
    int failErrno = ENOSPC;  // what it fails with
    bool linksUnsupported = false;

    int open(const char* path, int flags, mode_t mode) override {
        if (fail("open", path)) return -1;
        int fd = real().open(path, flags, mode);
        if (fd >= 0 && (flags & O_ACCMODE) == O_RDONLY) readOnly.insert(fd);
        return fd;
    }
    ssize_t read(int fd, void* buf, std::size_t n) override {
        if (fail("read", {})) return -1;
        return real().read(fd, buf, n);
    }
    ssize_t write(int fd, const void* buf, std::size_t n) override {
        if (fail("write", {})) return -1;
        return real().write(fd, buf, n);
    }
    int fsync(int fd) override {
        if (fail("fsync", {})) return -1;
        return real().fsync(fd);
    }
    int close(int fd) override {
        // Closing a descriptor that was only read from cannot lose data: not a step that can fail here.
        if (readOnly.erase(fd)) return real().close(fd);
        if (fail("close", {})) {
            real().close(fd);  // the descriptor is gone either way, as with a real failing close
            return -1;
        }
        return real().close(fd);
    }
    int link(const char* from, const char* to) override {
        if (linksUnsupported) {
            errno = EPERM;
            return -1;
        }
        if (fail("link", to)) return -1;
        return real().link(from, to);
    }
    int rename(const char* from, const char* to) override {
        if (fail("rename", to)) return -1;
        return real().rename(from, to);
    }
    // Clean-up and queries are not steps of a save; they never fail here.
    int unlink(const char* path) override { return real().unlink(path); }
    int exists(const char* path) override { return real().exists(path); }
    std::vector<std::string> list(const char* dir) override { return real().list(dir); }

  private:
    std::set<int> readOnly;
    static FileOps& real() { return PosixFileOps(); }
    bool fail(const char* op, const std::string& path) {
        const bool now = static_cast<int>(calls.size()) == failAt || failOp == op;
        calls.push_back({op, path});
        if (now) errno = failErrno;
        return now;
    }
};

// Puts file calls in place for one test and the real ones back afterwards.
struct OpsScope {
    explicit OpsScope(FileOps& ops) { LocalFileTool::instance()->setFileOps(&ops); }
    ~OpsScope() { LocalFileTool::instance()->setFileOps(nullptr); }
    OpsScope(const OpsScope&) = delete;
    OpsScope& operator=(const OpsScope&) = delete;
};

}  // namespace savetest
