#pragma once
// Typed key/value preferences kept as one JSON object file in the data directory.
//
// Reads come from memory. Every change is written to disk by a writer thread of the store's own, so
// a frame never waits on the disk; changes made while a write is under way go out together in the
// next one. Flush() waits until everything set so far is on disk (the destructor flushes too), so
// nothing is lost when the program ends normally. Each write replaces the file whole and
// crash-safely (see engine/AtomicFile.h): after a crash or power loss the file holds either the old
// or the new settings, never a mix.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "engine/AtomicFile.h"

namespace eng {

class Preferences {
  public:
    explicit Preferences(std::string file);
    Preferences(std::string file, FileOps ops);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // A key stored with another type reads as absent.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    bool HasKey(const std::string& key) const;

    // A write replaces the key's value and type. Keys and texts must be valid UTF-8 and floats
    // finite (the file could not hold anything else); other values are refused with a log line.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Waits until every change made so far has been written (or has failed). For quitting, and tests.
    void Flush();
    // Whether the latest write reached the disk.
    bool lastWriteSucceeded() const;
    // False when the file could not be read or moved aside: the store then never writes, so the
    // file is not lost under an empty store.
    bool writable() const { return writable_; }
    const std::string& file() const { return file_; }

  private:
    using Value = std::variant<int, float, std::string>;

    void load();
    void set(const std::string& key, Value v);
    void changed();  // with mutex_ held
    std::string serialise() const;
    void writerLoop();

    std::string file_;
    FileOps ops_;
    bool writable_ = true;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::map<std::string, Value> values_;
    uint64_t version_ = 0;         // bumped by every change
    uint64_t writtenVersion_ = 0;  // the version the latest finished write held
    bool lastWriteOk_ = true;
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace eng
