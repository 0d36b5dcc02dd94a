#pragma once

#include <exception>
#include <utility>

#include "platform/time/coroutine.h"

namespace orchard {

struct Time;

// A timed routine: a C++20 coroutine that waits game seconds between steps.
//   Routine MoneyAdder(int _amount) { ...; co_await Wait(0.05f); ... }
// Started with Behaviour::StartRoutine, it runs at once up to its first wait.
class Routine {
public:
    struct promise_type {
        const Time* clock = nullptr;
        double wakeTime = 0.0;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle _handle) : handle(_handle) {}
    Routine(Routine&& _o) noexcept : handle(std::exchange(_o.handle, {})) {}
    Routine& operator=(Routine&& _o) noexcept {
        if (this != &_o) {
            Reset();
            handle = std::exchange(_o.handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle, {}); }

private:
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// Suspends the routine for _seconds of game time (at least until the next frame).
struct Wait {
    // Spelled out: clang before 16 has no C++20 aggregate initialisation with parentheses.
    explicit Wait(float _seconds) noexcept : seconds(_seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle _h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace orchard
