/*
 * Replaces whole files by way of a temporary and a rename, and runs whole-text writes on a
 * background thread. WriteFileAtomically calls ReplaceFileAtomically, which goes through
 * WriteTemporaryFile, the optional beforeReplace hook, the rename and then SyncDirectory, with
 * FileWriteFailure carrying the failed step back up. BackgroundWriter does not depend on that
 * path: it keeps one waiting text and a ticket counter under a mutex, and its thread hands the
 * text to the write function it was given.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#ifdef __linux__
#include <pthread.h>
#endif
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>

#include "engine/Log.h"

namespace eng {

namespace {

// O_EXCL turns a name already in use into EEXIST, which WriteTemporaryFile answers by trying the
// next name.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFileMode = 0600;
// A temporary name taken already (left by a crash of a process with our id) is passed over this often.
constexpr int kCreateAttempts = 8;

// Returns false so that a caller can record the failure and return in one expression.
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
    // Shared by all threads, so two writers in one process never get the same name: for "save" in
    // process 42 the names are save.tmp-42-1, then save.tmp-42-2.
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
        // Only a taken name is worth another attempt; any other error leaves the loop with errno
        // intact for the report below.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        failWith(failure, "create", temp, errno);
        return std::nullopt;
    }
    const char* failed = nullptr;
    int err = 0;
    size_t done = 0;
    // A write may accept less than it was offered: if 4 of 10 bytes go out, the next call starts
    // at offset 4 with 6 left. Empty contents skip the loop and give an empty file.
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
    // The descriptor is closed after a failure too, but a close error is recorded only when
    // nothing failed earlier, so the first cause is the one reported.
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
    // Copied before close, which may overwrite errno.
    const int err = errno;
    ops.close(fd);
    return ok || failWith(failure, "flush directory", dir, err);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view contents, const FileOps& ops,
                           const AtomicWriteOptions& options, FileWriteFailure* failure) {
    auto temp = WriteTemporaryFile(path, contents, ops, options.flushToDisk, failure);
    if (!temp) return false;
    // The target has not been touched yet, so abandoning the write only means removing the
    // temporary.
    if (options.beforeReplace && !options.beforeReplace()) {
        ops.unlink(temp->c_str());
        return failWith(failure, "prepare", *temp, 0);
    }
    if (ops.rename(temp->c_str(), path.c_str()) != 0) {
        // Saved first because the unlink may change errno.
        const int err = errno;
        ops.unlink(temp->c_str());
        return failWith(failure, "rename", path, err);
    }
    if (!options.flushToDisk) return true;
    std::string dir =
        options.directory.empty() ? std::filesystem::path(path).parent_path().string() : options.directory;
    // A bare file name has an empty parent path, which stands for the current directory.
    if (dir.empty()) dir = ".";
    FileWriteFailure why;
    if (SyncDirectory(dir, ops, &why)) return true;
    // The rename has already happened, so a false result from here leaves the new contents at
    // path.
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

BackgroundWriter::BackgroundWriter(WriteFn write) : write_(std::move(write)) {
    // Started in the body, once the mutex, the conditions and the state that run() uses have been
    // constructed.
    thread_ = std::thread([this] { run(); });
}

BackgroundWriter::~BackgroundWriter() {
    {
        // Setting the flag under the lock keeps run() from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

uint64_t BackgroundWriter::Submit(std::string text, bool flushToDisk) {
    uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        // A write that was still waiting is replaced whole; its flush is not given up with it.
        pendingFlush_ = (pending_ && pendingFlush_) || flushToDisk;
        // If ticket 3 is waiting while 2 is being written, this call becomes ticket 4 and
        // overwrites the text of 3; run() then reports 4 alone, which covers both.
        pending_ = std::move(text);
        ticket = ++submitted_;
    }
    wake_.notify_one();
    return ticket;
}

bool BackgroundWriter::Wait(uint64_t ticket) {
    std::unique_lock lock(mutex_);
    if (ticket > submitted_) return false;  // never handed over
    finished_.wait(lock, [&] { return done_ >= ticket; });
    // Outcomes are stored oldest first, so the first one at or above the ticket is the write that
    // covered it: with outcomes 2 and 4, ticket 3 gets the result of 4.
    for (const Outcome& o : outcomes_)
        if (o.ticket >= ticket) return o.ok;
    return lastOk_;  // taken already; nothing newer has finished since (the caller asked just now)
}

void BackgroundWriter::WaitIdle() {
    std::unique_lock lock(mutex_);
    // submitted_ is read again at each wakeup, so writes handed over in the meantime are waited
    // for as well.
    finished_.wait(lock, [&] { return done_ >= submitted_; });
}

std::vector<BackgroundWriter::Outcome> BackgroundWriter::TakeOutcomes() {
    std::lock_guard lock(mutex_);
    std::vector<Outcome> out;
    out.swap(outcomes_);
    return out;
}

bool BackgroundWriter::busy() const {
    std::lock_guard lock(mutex_);
    return done_ < submitted_;
}

void BackgroundWriter::run() {
#ifdef __linux__
    pthread_setname_np(pthread_self(), "ww-writer");
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || pending_.has_value(); });
        if (!pending_) return;  // stopping, and everything handed over is written
        std::string text = std::move(*pending_);
        pending_.reset();
        // The flush flag and the ticket are taken under the same lock as the text, because Submit
        // may change both once it is released.
        const bool flush = pendingFlush_;
        const uint64_t ticket = submitted_;
        // Released during the write so that Submit and TakeOutcomes do not have to wait for the
        // disk.
        lock.unlock();
        bool ok = false;
        // A standard exception counts as a failed write and the thread carries on; if it escaped
        // the thread, the whole program would be terminated.
        try {
            ok = write_(text, flush);
        } catch (const std::exception& e) {
            log::errorf("background write failed: {}", e.what());
        }
        lock.lock();
        // The result is stored under the same lock as done_, so a waiter that sees its ticket
        // reached also finds the outcome.
        done_ = ticket;
        lastOk_ = ok;
        outcomes_.push_back({ticket, ok});
        finished_.notify_all();
    }
}

}  // namespace eng
