/*
 * Loads a JSON object of typed values into a map at construction, then serves every lookup from
 * that map under one mutex. A change bumps a version counter and wakes the writer thread, which
 * turns the whole map into text and hands it to the atomic file writer with the mutex released.
 * Comparing the change counter with the last written one tells the writer whether work is left and
 * tells a flush when it may return. Loading finishes before the thread starts, so it takes no
 * lock. A file that cannot be read, or is damaged and cannot be moved aside, turns writing off for
 * the life of the store.
 */
#include "engine/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Decodes each sequence by hand and checks the code point it yields. The setters depend on it: the
// JSON library throws when it dumps a string that is not UTF-8, and that would happen on the
// writer thread, where nothing catches it.
bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // The last byte of the sequence sits at i + n, so a text cut off inside a character is
        // refused before the loop below reads past its end.
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: for C3 A9 the lead gives 3, then 3 << 6 | 0x29
            // makes 0xE9.
            cp = cp << 6 | (cc & 0x3Fu);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string wallStamp() {
    // Only names the set-aside file; nothing in the game's time depends on it.
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

Preferences::Preferences(std::string file) : Preferences(std::move(file), FileOps::posix()) {}

Preferences::Preferences(std::string file, FileOps ops) : file_(std::move(file)), ops_(std::move(ops)) {
    load();
    writer_ = std::thread([this] { writerLoop(); });
}

// The flag is set under the mutex so the writer cannot miss it between testing its condition and
// going to sleep. The join lasts until pending changes have been written or have failed.
Preferences::~Preferences() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

void Preferences::load() {
    const fs::path path(file_);
    std::error_code ec;
    // Temporary files of an earlier run that stopped mid-write are of no use to anyone.
    const std::string tempPrefix = path.filename().string() + kTemporaryInfix;
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // A match at position 0 means the name starts with the prefix; other files in the
        // directory are left alone.
        if (it->path().filename().string().rfind(tempPrefix, 0) != 0) continue;
        std::error_code rec;
        fs::remove(it->path(), rec);
        if (!rec) log::infof("preferences: removed the stale {}", it->path().string());
    }

    // The link itself is examined, not its target, so a dangling link still counts as present and
    // is moved aside below. With nothing there the store starts empty and stays writable, and the
    // first change creates the file.
    if (!fs::exists(fs::symlink_status(path, ec))) return;

    std::string text;
    bool readable = false;
    if (fs::is_regular_file(path, ec)) {
        // Unreadable is not damaged: a failed open or read is tried again, then the file is left alone and
        // never written over.
        int err = 0;
        for (int attempt = 0; attempt < 3 && !readable; ++attempt) {
            // The first attempt runs at once, the second after 20 ms and the third after another
            // 40 ms.
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
            // Plain reads, so a failing read is told apart from the end of the file.
            const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                err = errno;
                continue;
            }
            // Drops what an earlier attempt read before it failed, or the text would hold that
            // part twice.
            text.clear();
            char buf[8192];
            ssize_t n = 0;
            while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0) text.append(buf, size_t(n));
            err = errno;
            // Only a read that returned 0 reached the end of the file; a negative result leaves
            // the loop with the error kept for the log.
            readable = n == 0;
            ::close(fd);
        }
        if (!readable) {
            writable_ = false;
            log::errorf("preferences: cannot read {} ({}); preferences will not be saved", file_,
                        std::strerror(err));
            return;
        }
    }

    // Values gather here first, so one bad entry rejects the whole file and never leaves half of
    // it in the store.
    std::map<std::string, Value> parsed;
    bool ok = false;
    if (readable) {
        auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        ok = !j.is_discarded() && j.is_object();
        for (auto it = j.begin(); ok && it != j.end(); ++it) {
            const auto& v = it.value();
            // The parser gives non-negative whole numbers as unsigned and negative ones as signed,
            // so each has its own range check. 2147483647 is accepted, while 2147483648 marks the
            // file as damaged.
            if (v.is_number_unsigned()) {
                auto u = v.get<uint64_t>();
                ok = u <= uint64_t(std::numeric_limits<int>::max());
                if (ok) parsed[it.key()] = int(u);
            } else if (v.is_number_integer()) {
                auto i = v.get<int64_t>();
                ok = i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
                if (ok) parsed[it.key()] = int(i);
            } else if (v.is_number_float()) {
                double d = v.get<double>();
                // The range is checked before narrowing, because converting a double beyond the
                // float range is undefined.
                ok = std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max());
                if (ok) parsed[it.key()] = float(d);
            } else if (v.is_string()) {
                parsed[it.key()] = v.get<std::string>();
            } else {
                ok = false;
            }
        }
    }
    if (ok) {
        values_ = std::move(parsed);
        return;
    }

    // Keep the damaged file for whoever wants to look at it; the store starts empty.
    std::string aside = file_ + ".damaged-" + wallStamp();
    // The stamp counts whole seconds, so a second damaged file within the same second needs a
    // suffix (-1, -2 and so on); a rename onto an existing name would replace the earlier copy.
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = file_ + ".damaged-" + wallStamp() + "-" + std::to_string(n);
    if (ops_.rename(file_.c_str(), aside.c_str()) == 0) {
        log::errorf("preferences: {} is damaged; kept as {}, starting with no preferences", file_, aside);
    } else {
        writable_ = false;
        log::errorf(
            "preferences: {} is damaged and cannot be moved aside ({}); preferences will not be saved", file_,
            std::strerror(errno));
    }
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

bool Preferences::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) > 0;
}

void Preferences::set(const std::string& key, Value v) {
    if (!validUtf8(key)) {
        log::error("preferences: refused a key that is not UTF-8 text");
        return;
    }
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // Storing an equal value causes no disk write. The comparison covers the type too: int 1 and
    // float 1.0 differ, so the key changes type and is saved.
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    changed();
}

void Preferences::SetInt(const std::string& key, int value) {
    set(key, value);
}

void Preferences::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        log::errorf("preferences: refused a value for \"{}\" that is not a finite number", key);
        return;
    }
    set(key, value);
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    if (!validUtf8(value)) {
        log::errorf("preferences: refused a value for \"{}\" that is not UTF-8 text", key);
        return;
    }
    set(key, value);
}

void Preferences::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Deleting an absent key leaves the version alone, so nothing is written.
    if (values_.erase(key)) changed();
}

void Preferences::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (values_.empty()) return;
    values_.clear();
    changed();
}

void Preferences::changed() {
    ++version_;
    wake_.notify_one();
}

void Preferences::Flush() {
    std::unique_lock lock(mutex_);
    // Changes made by other threads after this point do not prolong the wait. The test is >=
    // because one write may cover several versions and jump past the target.
    const uint64_t target = version_;
    written_.wait(lock, [&] { return writtenVersion_ >= target; });
}

bool Preferences::lastWriteSucceeded() const {
    std::lock_guard lock(mutex_);
    return lastWriteOk_;
}

// Reads the map without locking, so the caller must hold the mutex.
std::string Preferences::serialise() const {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [key, v] : values_) {
        auto& slot = j[key];
        // Assigning the held type keeps the JSON number kind: 1 is dumped as 1 and 1.0f as 1.0, so
        // each loads again with the type it was set with.
        std::visit([&slot](const auto& x) { slot = x; }, v);
    }
    return j.dump(2) + "\n";
}

void Preferences::writerLoop() {
    std::unique_lock lock(mutex_);
    bool retried = false;
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || version_ != writtenVersion_; });
        // A write that failed gets one more try when the store closes, so a passing fault (a full
        // disk freed meanwhile) does not cost the last change.
        bool retry = stop_ && !lastWriteOk_ && !retried && writable_;
        if (version_ == writtenVersion_ && !retry) return;
        if (retry) retried = true;
        // Version and text are taken under the same lock, so they describe the same state. If
        // version 5 is being written while two changes arrive, 5 is recorded afterwards, the
        // counter stands at 7, and the loop writes once more.
        const uint64_t version = version_;
        std::string text = serialise();
        // A store that may not write still marks the version as handled, with a failed result;
        // otherwise Flush() would wait forever.
        bool ok = writable_;
        std::string why;
        if (writable_) {
            // Getters and setters can go on during the slow disk write, since it works on the
            // copied text.
            lock.unlock();
            ok = WriteFileAtomically(file_, text, ops_, &why);
            if (!ok) log::errorf("preferences: cannot write {} ({}); the previous file is kept", file_, why);
            lock.lock();
        }
        writtenVersion_ = version;
        lastWriteOk_ = ok;
        written_.notify_all();
    }
}

}  // namespace eng
