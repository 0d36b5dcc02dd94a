#pragma once

// The C++20 coroutine library under one name. Emscripten's libc++ still ships
// it only as <experimental/coroutine> (its compiler accepts either with
// -std=c++20); everything else uses <coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace orchard::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace orchard::coro
#else
#include <experimental/coroutine>
namespace orchard::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace orchard::coro
#endif
