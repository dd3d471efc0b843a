/*
 * Reads, replaces, backs up and sets aside named text files in a directory. CoverWriteCache is the
 * main saving path: it has the engine replace the target in one step, and keepBackup runs just
 * before that so the previous text survives under the name ending in ".bak". ReadText lies beneath
 * both loaders and the copying backup, and tells missing, unreadable and oversized files apart.
 * KeepAside and KeepCopy preserve bytes under further names without replacing a file already
 * there. System calls go through the FileOps object in ops_, and its callers depend on errno still
 * holding the failed call's reason.
 */
#include "core/LocalFileTool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace {

// Each override must call the global function with a leading "::"; without it the name would find
// the member itself and recurse. Nothing may disturb errno between the system call and the return,
// since the callers read it.
class Posix final : public FileOps {
  public:
    int open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
    ssize_t read(int fd, void* buf, std::size_t n) override { return ::read(fd, buf, n); }
    ssize_t write(int fd, const void* buf, std::size_t n) override { return ::write(fd, buf, n); }
    int fsync(int fd) override { return ::fsync(fd); }
    int close(int fd) override { return ::close(fd); }
    int link(const char* from, const char* to) override { return ::link(from, to); }
    int rename(const char* from, const char* to) override { return ::rename(from, to); }
    int unlink(const char* path) override { return ::unlink(path); }
    // Follows the system convention: 0 means the name is taken, -1 that the lookup failed. lstat
    // looks at the name itself, so a symbolic link whose target is gone still counts as taken.
    int exists(const char* path) override {
        struct stat st;
        return ::lstat(path, &st);
    }
    std::vector<std::string> list(const char* dir) override {
        std::vector<std::string> names;
        DIR* d = ::opendir(dir);
        // A directory that cannot be opened looks the same as an empty one to the caller.
        if (!d) return names;
        while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
        ::closedir(d);
        return names;
    }
};

std::string describe(int err) {
    return std::strerror(err);
}

// Hard links are missing on some file systems (FAT-like storage); the backup then falls back to a copy.
bool linksUnsupported(int err) {
    // EMLINK means this one file has too many links and EXDEV that the names lie on different file
    // systems, but the answer is the same: fall back to another method. Errors outside this list,
    // such as ENOENT or EACCES, are real failures for the callers.
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EXDEV || err == EMLINK ||
           err == ENOSYS;
}

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
// Read and write for the owner alone; the process umask can only take bits away.
constexpr mode_t kFileMode = 0600;

}  // namespace

FileOps& PosixFileOps() {
    // Built on the first call and kept until the program ends, so the reference may be stored.
    static Posix ops;
    return ops;
}

eng::FileOps LocalFileTool::engineOps() const {
    // The lambdas capture this plain pointer and not the tool, so the result may outlive the tool
    // but not the FileOps object.
    FileOps* o = ops_;
    eng::FileOps e;
    e.open = [o](const char* p, int flags, mode_t mode) { return o->open(p, flags, mode); };
    e.write = [o](int fd, const void* d, size_t n) { return o->write(fd, d, n); };
    e.fsync = [o](int fd) { return o->fsync(fd); };
    e.close = [o](int fd) { return o->close(fd); };
    e.rename = [o](const char* from, const char* to) { return o->rename(from, to); };
    e.unlink = [o](const char* p) { return o->unlink(p); };
    return e;
}

std::string LocalFileTool::temporaryPath(const std::string& path, const std::string& name) {
    return eng::TemporaryPathBeside(FilePath(path, name));
}

// A write may take fewer bytes than asked, so the loop resumes at the offset reached: if 6 of 10
// bytes go out, the next call starts at byte 6 with 4 left. On false, errno holds the reason and
// part of the content may already be in the file.
bool LocalFileTool::writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ops_->write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {  // no progress and no error: treat as a failed device
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// On success the caller owns the file at the returned path and has to rename or unlink it, or it
// stays behind.
std::optional<std::string> LocalFileTool::writeTemporary(const std::string& path, const std::string& name,
                                                         const std::string& content, bool flushToDisk) {
    eng::FileWriteFailure why;
    auto tmp = eng::WriteTemporaryFile(FilePath(path, name), content, engineOps(), flushToDisk, &why);
    if (!tmp) eng::log::errorf("save: cannot {} {}: {}", why.step, why.file, describe(why.error));
    return tmp;
}

// Renames, links and unlinks change the directory, so flushing the file's own data does not make
// the new name last through a power loss.
bool LocalFileTool::syncDirectory(const std::string& path) {
    eng::FileWriteFailure why;
    if (eng::SyncDirectory(path, engineOps(), &why)) return true;
    eng::log::errorf("save: cannot {} {}: {}",
                     why.step == std::string("open directory") ? "open the directory" : "flush the directory",
                     path, describe(why.error));
    return false;
}

bool LocalFileTool::copyToBackup(const std::string& path, const std::string& name) {
    // Half the largest size_t is in effect no limit, and leaves room for ReadText to add a chunk
    // length without wrapping.
    ReadResult current = ReadText(path, name, static_cast<std::size_t>(-1) / 2);
    if (current.status == ReadResult::Status::missing) return true;
    if (current.status != ReadResult::Status::ok) {
        eng::log::errorf("save: cannot read {} to back it up: {}", FilePath(path, name),
                         describe(current.error));
        return false;
    }
    // The copy is completed under a temporary name first, so a failure midway leaves the old
    // backup as it was.
    auto tmp = writeTemporary(path, name, current.text);
    if (!tmp) return false;
    const std::string bak = FilePath(path, name + ".bak");
    if (ops_->rename(tmp->c_str(), bak.c_str()) != 0) {
        eng::log::errorf("save: cannot keep the backup {}: {}", bak, describe(errno));
        ops_->unlink(tmp->c_str());
        return false;
    }
    return true;
}

// Links rather than copies, so no bytes are rewritten. This holds only because a save replaces the
// target instead of writing into it; a write in place would change the backup too. After saves A,
// B and C the target holds C and the backup B.
bool LocalFileTool::keepBackup(const std::string& path, const std::string& name) {
    const std::string target = FilePath(path, name);
    const std::string bak = FilePath(path, name + ".bak");
    // A second name for the current file, then renamed over the backup: the backup is never missing.
    std::string linkTmp;
    int rc = -1;
    // A name already taken gives EEXIST and a fresh one is tried, eight at most. Any other error
    // ends the loop with errno intact for the checks below.
    for (int attempt = 0; attempt < 8; ++attempt) {
        linkTmp = temporaryPath(path, name);
        rc = ops_->link(target.c_str(), linkTmp.c_str());
        if (rc == 0 || errno != EEXIST) break;
    }
    if (rc != 0) {
        // Must count as success, or the very first save would be refused for want of a file to
        // back up.
        if (errno == ENOENT) return true;  // nothing saved yet
        if (linksUnsupported(errno)) return copyToBackup(path, name);
        eng::log::errorf("save: cannot keep the backup {}: {}", bak, describe(errno));
        return false;
    }
    if (ops_->rename(linkTmp.c_str(), bak.c_str()) != 0) {
        eng::log::errorf("save: cannot keep the backup {}: {}", bak, describe(errno));
        ops_->unlink(linkTmp.c_str());
        return false;
    }
    // Renaming a link over another link of the same file does nothing and leaves the temporary name.
    if (ops_->exists(linkTmp.c_str()) == 0) ops_->unlink(linkTmp.c_str());
    return true;
}

// False does not prove that the old text is still in place, because a failed directory flush is
// reported as a failure too.
bool LocalFileTool::CoverWriteCache(const std::string& path, const std::string& name, const std::string& info,
                                    bool flushToDisk) {
    eng::AtomicWriteOptions options;
    options.flushToDisk = flushToDisk;
    // Until the directory is flushed a power loss may bring back the old file: not a save we can vouch for.
    options.requireDirectorySync = true;
    options.directory = path;
    // Returning false here stops the replacement: without a backup the current file is not given
    // up.
    options.beforeReplace = [&] { return keepBackup(path, name); };
    const std::string target = FilePath(path, name);
    eng::FileWriteFailure why;
    if (eng::ReplaceFileAtomically(target, info + "\n", engineOps(), options, &why)) return true;
    const std::string step = why.step;
    if (step == "prepare") return false;  // keepBackup has said why
    if (step == "rename")
        eng::log::errorf("save: cannot replace {}: {}", target, describe(why.error));
    else if (step == "open directory" || step == "flush directory")
        eng::log::errorf("save: cannot {} {}: {}",
                         step == "open directory" ? "open the directory" : "flush the directory", path,
                         describe(why.error));
    else
        eng::log::errorf("save: cannot {} {}: {}", step, why.file, describe(why.error));
    return false;
}

// Appends, unlike CoverWriteCache: calls with "a" and then "b" leave "a" and "b" on two lines. It
// makes no backup and does not flush to disk.
bool LocalFileTool::CreateFile(const std::string& path, const std::string& name, const std::string& info) {
    const std::string file = FilePath(path, name);
    int fd = ops_->open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        eng::log::errorf("cannot open {}: {}", file, describe(errno));
        return false;
    }
    bool ok = writeAll(fd, info + "\n");
    // Taken before close, which may overwrite errno. A close that fails after good writes also
    // counts as a failure, as some file systems report write errors only then.
    int err = errno;
    if (ops_->close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) eng::log::errorf("cannot write {}: {}", file, describe(err));
    return ok;
}

bool LocalFileTool::DeleteFile(const std::string& path, const std::string& name) {
    const std::string file = FilePath(path, name);
    // A file that is not there is logged and returns false like any other failure.
    if (ops_->unlink(file.c_str()) != 0) {
        eng::log::errorf("cannot delete {}: {}", file, describe(errno));
        return false;
    }
    return true;
}

LocalFileTool::ReadResult LocalFileTool::ReadText(const std::string& path, const std::string& name,
                                                  std::size_t maxBytes) {
    ReadResult r;
    const std::string file = FilePath(path, name);
    int fd = ops_->open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        r.error = errno;
        // Only ENOENT means missing. Other errors, including the refusal of a symbolic link by
        // O_NOFOLLOW, mean a file may exist and must not be taken for a first start.
        r.status = r.error == ENOENT ? ReadResult::Status::missing : ReadResult::Status::unreadable;
        return r;
    }
    r.status = ReadResult::Status::ok;
    char buf[8192];
    for (;;) {
        ssize_t n = ops_->read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = errno;
            r.status = ReadResult::Status::unreadable;
            break;
        }
        if (n == 0) break;
        // Checked before appending, so the text never exceeds maxBytes. A file of exactly that
        // size passes: with a limit of 10000, chunks of 8192 and 1808 bytes are accepted, and one
        // byte more is tooLarge.
        if (r.text.size() + static_cast<std::size_t>(n) > maxBytes) {
            r.status = ReadResult::Status::tooLarge;
            break;
        }
        r.text.append(buf, static_cast<std::size_t>(n));
    }
    ops_->close(fd);
    // Drops a partly read text so that it cannot be mistaken for the whole file.
    if (r.status != ReadResult::Status::ok) r.text.clear();
    return r;
}

std::optional<std::vector<std::string>> LocalFileTool::LoadFile(const std::string& path,
                                                                const std::string& name) {
    ReadResult r = ReadText(path, name, static_cast<std::size_t>(-1) / 2);
    if (r.status != ReadResult::Status::ok) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < r.text.size(); ++i) {
        char c = r.text[i];
        if (c == '\r' || c == '\n') {
            // Counts "\r\n" as one line end, while a lone "\r" or "\n" also ends a line.
            // "a\r\n\nb" gives "a", an empty line and "b".
            if (c == '\r' && i + 1 < r.text.size() && r.text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is emptied before reuse.
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // A closing line end adds no extra empty line, and an empty file gives an empty list rather
    // than nullopt.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::optional<nlohmann::json> LocalFileTool::LoadFileToHash(const std::string& path,
                                                            const std::string& name) {
    auto lines = LoadFile(path, name);
    if (!lines) return std::nullopt;
    std::string joined;
    for (auto& l : *lines) joined += l;
    nlohmann::json j = nlohmann::json::parse(joined, nullptr, /*allow_exceptions=*/false);
    // Invalid JSON, an empty file included, gives the same nullopt as a file that cannot be read.
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// Matches by prefix alone: for "info" it removes "info.tmp-1" but leaves "info" and "info.bak". It
// cannot tell a leftover from a temporary in use, so no save of this name may be running.
int LocalFileTool::RemoveStaleTemporaries(const std::string& path, const std::string& name) {
    const std::string prefix = name + ".tmp-";
    int removed = 0;
    for (const std::string& entry : ops_->list(path.c_str())) {
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string file = FilePath(path, entry);
        if (ops_->unlink(file.c_str()) == 0) {
            ++removed;
            eng::log::infof("removed the unfinished save {}", file);
        } else {
            eng::log::warnf("cannot remove the unfinished save {}: {}", file, describe(errno));
        }
    }
    return removed;
}

// Returns the bare new name, not the path. With the tag "bad", "info" becomes "info.bad", then
// "info.bad-1" and so on up to "info.bad-999".
std::optional<std::string> LocalFileTool::KeepAside(const std::string& path, const std::string& name,
                                                    const std::string& tag) {
    const std::string source = FilePath(path, name);
    for (int n = 0; n < 1000; ++n) {
        std::string asideName = name + "." + tag + (n == 0 ? std::string() : "-" + std::to_string(n));
        const std::string aside = FilePath(path, asideName);
        // link refuses a taken name instead of replacing it, and the old name goes only after the
        // new one exists, so the file has a name at each moment.
        if (ops_->link(source.c_str(), aside.c_str()) == 0) {
            if (ops_->unlink(source.c_str()) != 0) {
                // The bytes are safe under the new name; the old name is simply replaced by the next save.
                eng::log::warnf("kept {} as {} but cannot remove it: {}", source, aside, describe(errno));
            }
            syncDirectory(path);
            return asideName;
        }
        if (errno == EEXIST) continue;
        if (!linksUnsupported(errno)) {
            eng::log::errorf("cannot keep {} aside: {}", source, describe(errno));
            return std::nullopt;
        }
        // No hard links here: a rename onto a name that is checked free (we are the only writer).
        if (ops_->exists(aside.c_str()) == 0) continue;
        if (ops_->rename(source.c_str(), aside.c_str()) == 0) {
            syncDirectory(path);
            return asideName;
        }
        eng::log::errorf("cannot keep {} aside: {}", source, describe(errno));
        return std::nullopt;
    }
    eng::log::errorf("cannot keep {} aside: no free name", source);
    return std::nullopt;
}

bool LocalFileTool::KeepCopy(const std::string& path, const std::string& copyName, const std::string& bytes) {
    const std::string copy = FilePath(path, copyName);
    // The first copy wins: an existing one is kept without comparing its bytes.
    if (ops_->exists(copy.c_str()) == 0) return true;
    // The temporary carries the first part of the name ("info"), so an interrupted copy is cleaned up with
    // the save's own temporaries.
    auto tmp = writeTemporary(path, copyName.substr(0, copyName.find('.')), bytes);
    if (!tmp) return false;
    // A link fails rather than replace a file that appeared meanwhile; without links, a rename onto the name
    // just checked free.
    int rc = ops_->link(tmp->c_str(), copy.c_str());
    if (rc != 0 && linksUnsupported(errno)) rc = ops_->rename(tmp->c_str(), copy.c_str());
    // Saved before the cleanup below can change errno. It means something only when rc is not 0.
    const int err = errno;
    // After a link the temporary is a spare second name, and after a failure a leftover; a rename
    // has already used it up.
    if (ops_->exists(tmp->c_str()) == 0) ops_->unlink(tmp->c_str());
    // EEXIST means another file took the name since the check above, which counts as a copy being
    // there.
    if (rc != 0 && err != EEXIST) {
        eng::log::errorf("cannot keep a copy as {}: {}", copy, describe(err));
        return false;
    }
    syncDirectory(path);
    return true;
}
