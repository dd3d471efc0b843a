#include "engine/Routine.h"

#include <array>
#include <new>
#include <vector>

namespace eng::routine_frames {

namespace {

constexpr std::size_t kGrain = 64;          // frame sizes are pooled in steps of this many bytes
constexpr std::size_t kPooledBytes = 4096;  // larger frames go straight to the heap
constexpr std::size_t kKeptPerSize = 4096;  // spare frames kept per size; more go back to the heap

struct Pool {
    std::array<std::vector<void*>, kPooledBytes / kGrain + 1> spare;
};

// Never destroyed: a routine may end while statics are torn down.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;  // the sanitizer sees a use of a finished routine's frame only unpooled
#else
constexpr bool kPooling = true;
#endif

std::size_t bucket(std::size_t bytes) {
    return (bytes + kGrain - 1) / kGrain;
}

}  // namespace

void* allocate(std::size_t bytes) {
    if (!kPooling || bytes > kPooledBytes) return ::operator new(bytes);
    auto& list = pool().spare[bucket(bytes)];
    if (list.empty()) return ::operator new(bucket(bytes) * kGrain);
    void* p = list.back();
    list.pop_back();
    return p;
}

void release(void* frame, std::size_t bytes) noexcept {
    if (!kPooling || bytes > kPooledBytes) {
        ::operator delete(frame);
        return;
    }
    auto& list = pool().spare[bucket(bytes)];
    if (list.size() >= kKeptPerSize) {
        ::operator delete(frame);
        return;
    }
    try {
        list.push_back(frame);
    } catch (...) {
        ::operator delete(frame);
    }
}

}  // namespace eng::routine_frames
