#pragma once
// Base of the plain (non-component) singletons, reached through T::instance().
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

template <class T>
class Singleton {
  public:
    // The single object, created on first use; created once even when first used from two threads.
    static T* instance() {
        T* p = _instance.load(std::memory_order_acquire);
        if (p) return p;
        std::lock_guard<std::mutex> lock(_objLock);
        p = _instance.load(std::memory_order_relaxed);
        if (!p) {
            auto fresh = std::unique_ptr<T>(new T());  // a throwing constructor leaves it empty
            p = fresh.get();
            owned().push_back(std::move(fresh));
            _instance.store(p, std::memory_order_release);
        }
        return p;
    }

    // Forgets the object; the next instance() makes a fresh one. The old object stays alive until the
    // program ends, because callers may still hold it.
    static void Depose() { _instance.store(nullptr, std::memory_order_release); }

  protected:
    Singleton() = default;
    static inline std::atomic<T*> _instance{nullptr};

  private:
    static std::vector<std::unique_ptr<T>>& owned() {
        static std::vector<std::unique_ptr<T>> objects;
        return objects;
    }
    static inline std::mutex _objLock;
};
