#pragma once
// Whole-file replacement that survives a crash, a power loss or a full disk: the one way the save and the
// preferences put a file on disk.
//
// The content goes into a fresh temporary beside the file (its name + ".tmp-<process>-<n>", created
// exclusively, mode 0600, never through a symbolic link), is flushed to the disk and renamed over the file;
// the directory is flushed last, so the rename itself is durable. When a step fails the temporary is
// removed and the old file stays as it was. Temporaries a crash leaves behind start with the file's name
// and ".tmp-"; nobody reads them.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace eng {

// The system calls a crash-safe write goes through; tests put failures in here.
struct FileOps {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path)> unlink;
    static FileOps posix();
};

// What a failed step was: "create", "write", "flush", "close" or "rename" of `file` (the temporary, or
// the directory for "open directory" / "flush directory"), with errno's value.
struct FileWriteFailure {
    const char* step = "";
    std::string file;
    int error = 0;
    // "<step>: <reason>".
    std::string text() const;
};

// The infix of temporary names, and a fresh temporary name beside target.
inline constexpr const char* kTemporaryInfix = ".tmp-";
std::string TemporaryPathBeside(const std::string& target);

// Writes contents into a fresh temporary beside target and closes it, flushed to the disk unless
// flushToDisk is false. The temporary's path; nothing when a step failed (the temporary is then removed).
std::optional<std::string> WriteTemporaryFile(const std::string& target, std::string_view contents,
                                              const FileOps& ops, bool flushToDisk = true,
                                              FileWriteFailure* failure = nullptr);

// Flushes a directory so that renames in it are durable. A file system that cannot flush a directory
// (EINVAL) counts as flushed.
bool SyncDirectory(const std::string& dir, const FileOps& ops, FileWriteFailure* failure = nullptr);

struct AtomicWriteOptions {
    // false leaves out both flushes: the replacement is still whole or nothing for the program, but a
    // power loss may bring back the older file.
    bool flushToDisk = true;
    // true: a directory that cannot be flushed fails the write (it is not a replacement one can vouch
    // for); false: it is only logged as a warning.
    bool requireDirectorySync = false;
    // The directory to flush; empty: the file's own.
    std::string directory;
    // Runs once the temporary is complete, just before the rename (the save keeps its backup here);
    // false abandons the write.
    std::function<bool()> beforeReplace;
};

// The whole replacement (see the top of this file). On failure, false with the failed step in *failure.
bool ReplaceFileAtomically(const std::string& path, std::string_view contents, const FileOps& ops,
                           const AtomicWriteOptions& options, FileWriteFailure* failure = nullptr);

// The same with the default options; the reason of a failure as text in *error.
bool WriteFileAtomically(const std::string& path, std::string_view contents,
                         const FileOps& ops = FileOps::posix(), std::string* error = nullptr);

// Whole-file writes on a thread of their own, so the thread that asks never waits on the disk.
//
// Writes run one at a time in the order they were asked for. Each one replaces the whole of what the one
// before it wrote, so a write still waiting when a newer one is asked for is dropped and the newer one
// goes in its place (the newest waiting write wins; a flush either of them asked for is kept). The
// outcome of that write stands for both. Destroying the writer finishes what is waiting first.
class BackgroundWriter {
  public:
    // Runs on the writer's thread: puts text where it belongs; true when it is there.
    using WriteFn = std::function<bool(const std::string& text, bool flushToDisk)>;

    explicit BackgroundWriter(WriteFn write);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands a write over and returns at once; the write's ticket, counting from 1.
    uint64_t Submit(std::string text, bool flushToDisk);
    // Waits until the write of ticket, or the newer one that took its place, has finished; whether it
    // reached its file.
    bool Wait(uint64_t ticket);
    // Waits until every write handed over so far has finished.
    void WaitIdle();

    struct Outcome {
        uint64_t ticket = 0;  // the newest ticket the finished write stood for
        bool ok = false;
    };
    // The writes finished since the last call, oldest first. Never waits on the disk.
    std::vector<Outcome> TakeOutcomes();
    // Something handed over has not finished yet.
    bool busy() const;

  private:
    void run();

    WriteFn write_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::optional<std::string> pending_;  // the newest write not yet started
    bool pendingFlush_ = false;
    uint64_t submitted_ = 0;  // ticket of the newest write handed over
    uint64_t done_ = 0;       // newest ticket whose write has finished
    bool lastOk_ = true;
    std::vector<Outcome> outcomes_;  // finished and not yet taken
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace eng
