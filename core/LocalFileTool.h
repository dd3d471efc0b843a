#pragma once
// The file work of the save: whole-file replacement that survives a crash or a full disk, reading, and
// setting a damaged file aside.
//
// Paths are built as directory + "//" + name everywhere.
//
// CoverWriteCache (through the engine's ReplaceFileAtomically) never leaves a half-written file under the
// name: it writes a fresh temporary beside it
// (name + ".tmp-..."), flushes it to the disk, keeps the current file as name + ".bak", then renames the
// temporary over the name and flushes the directory. When any step fails the old file stays as it was, the
// temporary is removed, the error is logged and the call answers false. Temporaries left by a crash are
// removed by RemoveStaleTemporaries and are never read.
//
// All low-level calls go through FileOps, so tests can make any one of them fail.
//
// The game state calls CoverWriteCache on its writer thread while the main thread may read or set files
// aside: the tool keeps no state of its own but the FileOps, which is only swapped while no save is under
// way.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Singleton.h"
#include "engine/AtomicFile.h"

// The POSIX calls the file work uses. Each returns what the POSIX call returns and sets errno on failure.
class FileOps {
  public:
    virtual ~FileOps() = default;
    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, void* buf, std::size_t n) = 0;
    virtual ssize_t write(int fd, const void* buf, std::size_t n) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int link(const char* from, const char* to) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;
    // 0 when something (file, link, directory) has that name, -1 with errno otherwise.
    virtual int exists(const char* path) = 0;
    // The names in a directory; empty when it cannot be read.
    virtual std::vector<std::string> list(const char* dir) = 0;
};

// The real calls.
FileOps& PosixFileOps();

class LocalFileTool : public Singleton<LocalFileTool> {
  public:
    static std::string FilePath(const std::string& path, const std::string& name) {
        return path + "//" + name;
    }

    // Replaces the file with exactly info and one line break (see the top of this file). True only when the
    // new content is in place and flushed.
    // flushToDisk false leaves out the two flushes (the file's and the directory's): the replacement is still
    // whole or nothing for the program, but a power loss may bring back the older file. For saves that a
    // later one supersedes anyway, such as a headless run's periodic save.
    bool CoverWriteCache(const std::string& path, const std::string& name, const std::string& info,
                         bool flushToDisk = true);
    // Appends info and a line break, creating the file if needed.
    bool CreateFile(const std::string& path, const std::string& name, const std::string& info);
    bool DeleteFile(const std::string& path, const std::string& name);
    // The file's lines without their line breaks; nothing when it cannot be opened.
    std::optional<std::vector<std::string>> LoadFile(const std::string& path, const std::string& name);
    // The lines joined without a separator and read as JSON; nothing when the file cannot be opened or is not
    // JSON. The directory argument is the one read (the game passes its data directory).
    std::optional<nlohmann::json> LoadFileToHash(const std::string& path, const std::string& name);

    // The whole file, at most maxBytes of it.
    struct ReadResult {
        enum class Status { ok, missing, unreadable, tooLarge };
        Status status = Status::missing;
        std::string text;
        int error = 0;  // errno when unreadable
    };
    ReadResult ReadText(const std::string& path, const std::string& name, std::size_t maxBytes);

    // Removes the temporaries that an interrupted CoverWriteCache of name left in path; returns how many.
    int RemoveStaleTemporaries(const std::string& path, const std::string& name);

    // Moves the file out of the way under name + "." + tag, or name + "." + tag + "-N" when that is taken,
    // keeping its bytes as they are. The new name, or nothing when the file could not be moved.
    std::optional<std::string> KeepAside(const std::string& path, const std::string& name,
                                         const std::string& tag);

    // Writes bytes under copyName unless something already has that name (then the copy is taken as kept),
    // without ever replacing a file. True when the copy is there.
    bool KeepCopy(const std::string& path, const std::string& copyName, const std::string& bytes);

    // nullptr: the real calls again.
    void setFileOps(FileOps* ops) { ops_ = ops ? ops : &PosixFileOps(); }
    FileOps& fileOps() const { return *ops_; }

  private:
    friend class Singleton<LocalFileTool>;
    LocalFileTool() = default;

    std::optional<std::string> writeTemporary(const std::string& path, const std::string& name,
                                              const std::string& content, bool flushToDisk = true);
    bool keepBackup(const std::string& path, const std::string& name);
    bool copyToBackup(const std::string& path, const std::string& name);
    bool syncDirectory(const std::string& path);
    std::string temporaryPath(const std::string& path, const std::string& name);
    bool writeAll(int fd, const std::string& content);
    // The engine's crash-safe write going through ops_.
    eng::FileOps engineOps() const;

    FileOps* ops_ = &PosixFileOps();
};
