// The asynchronous runtime: a pool of worker threads for command tasks and blocking work.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

#include "base/one_shot.hpp"

namespace tavrena::runtime {

// A thread running `body`, named `name` (none when null) from both sides: on the handle, so the
// name is there as soon as this returns, and inside, so it is there before the body's first
// step. A system that cannot start one more thread leaves the program no sound way on: the
// process says so on standard error and aborts.
std::thread start_thread(const char* name, std::function<void()> body);

// Runs `fn` on a worker thread. The pool grows while every worker is busy and shrinks
// when workers stay idle, so slow network calls never hold up other tasks.
void spawn(std::function<void()> fn);
// The blocking pool (printer queries, dialogs, test sounds): the same workers.
inline void spawn_blocking(std::function<void()> fn) { spawn(std::move(fn)); }

// Runs `fn` on the blocking pool and waits for its value at most `limit`. None when the
// time runs out first or `fn` throws: the caller goes on, and a value that comes later is
// dropped. A call into a service that can hang (a print server that stopped answering)
// therefore never holds its caller longer than the limit.
template <class Fn, class T = std::invoke_result_t<Fn&>>
std::optional<T> blocking_within(std::chrono::steady_clock::duration limit, Fn fn) {
  auto [tx, rx] = OneShot<T>::make();
  spawn_blocking([tx = std::move(tx), fn = std::move(fn)]() mutable {
    try {
      tx.send(fn());
    } catch (...) {
      // The channel closes without a value.
    }
  });
  return rx.wait_for(limit);
}

}  // namespace tavrena::runtime
