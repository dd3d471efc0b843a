#pragma once
// Routines: steps of game logic that resume on later frames, written as C++20 coroutines.
//
//   eng::Routine Blink(Light* light) {            // a member or free function, parameters by value
//       for (;;) {
//           light->toggle();
//           co_await eng::WaitSeconds{0.5};       // seconds of game time
//           co_await eng::NextFrame{};            // or just the next frame
//       }
//   }
//   component->StartCoroutine(Blink(light), "Blink");
//
// Awaitables are plain values that the promise turns into a wait; there is no awaiter object
// with a lifetime of its own (this toolchain mishandles awaiter temporaries that own state).
#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace eng {

// Frames of finished routines are kept by size and handed to the next routine of that size, so a routine
// that restarts itself every frame costs no heap allocation. Routines run on the main thread only.
namespace routine_frames {
void* allocate(std::size_t bytes);
void release(void* frame, std::size_t bytes) noexcept;
}  // namespace routine_frames

struct NextFrame {};
struct WaitSeconds {
    double seconds = 0;
};

class Routine {
  public:
    struct promise_type {
        enum class Wait { Frame, Seconds };
        Wait wait = Wait::Frame;
        double seconds = 0;
        std::exception_ptr error;

        static void* operator new(std::size_t bytes) { return routine_frames::allocate(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept {
            routine_frames::release(frame, bytes);
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always await_transform(NextFrame) noexcept {
            wait = Wait::Frame;
            return {};
        }
        std::suspend_always await_transform(WaitSeconds w) noexcept {
            wait = Wait::Seconds;
            seconds = w.seconds;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return bool(h_); }
    Handle release() { return std::exchange(h_, {}); }

  private:
    explicit Routine(Handle h) : h_(h) {}
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

}  // namespace eng
