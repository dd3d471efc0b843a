#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"

namespace eng {

namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFileMode = 0600;
// A temporary name taken already (left by a crash of a process with our id) is passed over this often.
constexpr int kCreateAttempts = 8;

bool failWith(FileWriteFailure* failure, const char* step, const std::string& file, int error) {
    if (failure) *failure = FileWriteFailure{step, file, error};
    return false;
}

}  // namespace

std::string FileWriteFailure::text() const {
    return std::string(step) + ": " + std::strerror(error);
}

FileOps FileOps::posix() {
    FileOps ops;
    ops.open = [](const char* p, int flags, mode_t mode) { return ::open(p, flags, mode); };
    ops.write = [](int fd, const void* d, size_t n) { return ::write(fd, d, n); };
    ops.fsync = [](int fd) { return ::fsync(fd); };
    ops.close = [](int fd) { return ::close(fd); };
    ops.rename = [](const char* a, const char* b) { return ::rename(a, b); };
    ops.unlink = [](const char* p) { return ::unlink(p); };
    return ops;
}

std::string TemporaryPathBeside(const std::string& target) {
    static std::atomic<uint64_t> counter{0};
    return target + kTemporaryInfix + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1) + 1);
}

std::optional<std::string> WriteTemporaryFile(const std::string& target, std::string_view contents,
                                              const FileOps& ops, bool flushToDisk,
                                              FileWriteFailure* failure) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
        temp = TemporaryPathBeside(target);
        fd = ops.open(temp.c_str(), kCreateFlags, kFileMode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        failWith(failure, "create", temp, errno);
        return std::nullopt;
    }
    const char* failed = nullptr;
    int err = 0;
    size_t done = 0;
    while (!failed && done < contents.size()) {
        ssize_t n = ops.write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {  // no progress and no error: a failed device
            failed = "write";
            err = n < 0 ? errno : EIO;
        } else {
            done += size_t(n);
        }
    }
    if (!failed && flushToDisk && ops.fsync(fd) != 0) {
        failed = "flush";
        err = errno;
    }
    if (ops.close(fd) != 0 && !failed) {
        failed = "close";
        err = errno;
    }
    if (failed) {
        ops.unlink(temp.c_str());
        failWith(failure, failed, temp, err);
        return std::nullopt;
    }
    return temp;
}

bool SyncDirectory(const std::string& dir, const FileOps& ops, FileWriteFailure* failure) {
    int fd = ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return failWith(failure, "open directory", dir, errno);
    const bool ok = ops.fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ops.close(fd);
    return ok || failWith(failure, "flush directory", dir, err);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view contents, const FileOps& ops,
                           const AtomicWriteOptions& options, FileWriteFailure* failure) {
    auto temp = WriteTemporaryFile(path, contents, ops, options.flushToDisk, failure);
    if (!temp) return false;
    if (options.beforeReplace && !options.beforeReplace()) {
        ops.unlink(temp->c_str());
        return failWith(failure, "prepare", *temp, 0);
    }
    if (ops.rename(temp->c_str(), path.c_str()) != 0) {
        const int err = errno;
        ops.unlink(temp->c_str());
        return failWith(failure, "rename", path, err);
    }
    if (!options.flushToDisk) return true;
    std::string dir =
        options.directory.empty() ? std::filesystem::path(path).parent_path().string() : options.directory;
    if (dir.empty()) dir = ".";
    FileWriteFailure why;
    if (SyncDirectory(dir, ops, &why)) return true;
    if (options.requireDirectorySync) {
        if (failure) *failure = why;
        return false;
    }
    if (why.step == std::string("flush directory"))
        log::warnf("cannot sync the directory {}: {}", dir, std::strerror(why.error));
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view contents, const FileOps& ops,
                         std::string* error) {
    FileWriteFailure failure;
    if (ReplaceFileAtomically(path, contents, ops, AtomicWriteOptions{}, &failure)) return true;
    if (error) *error = failure.text();
    return false;
}

}  // namespace eng
