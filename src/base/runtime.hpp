// The asynchronous runtime: a pool of worker threads for command tasks and blocking work.
#pragma once

#include <functional>

namespace tavrena::runtime {

// Runs `fn` on a worker thread. The pool grows while every worker is busy and shrinks
// when workers stay idle, so slow network calls never hold up other tasks.
void spawn(std::function<void()> fn);
// The blocking pool (printer queries, dialogs, test sounds): the same workers.
inline void spawn_blocking(std::function<void()> fn) { spawn(std::move(fn)); }

}  // namespace tavrena::runtime
