/*
 * Runs queued tasks on detached threads that share one queue, its counters and a mutex. Spawning
 * queues a task, adds a worker if too few are idle, and wakes one; workers take tasks oldest first
 * and exit after 30 seconds without work.
 */
#include "base/runtime.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>

namespace tavrena::runtime {

namespace {

constexpr std::size_t kMaxWorkers = 128;
constexpr auto kIdleExit = std::chrono::seconds(30);

struct Pool {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::function<void()>> queue;
  std::size_t workers = 0;
  std::size_t idle = 0;

  void worker() {
    std::unique_lock lock(mu);
    for (;;) {
      ++idle;
      const bool got = cv.wait_for(lock, kIdleExit, [this] { return !queue.empty(); });
      --idle;
      // The timeout is judged under the lock with the queue empty, so leaving strands no task.
      if (!got) {
        --workers;
        return;
      }
      auto fn = std::move(queue.front());
      queue.pop_front();
      // Unlocked so the task itself may call spawn.
      lock.unlock();
      fn();
      lock.lock();
    }
  }
};

Pool& pool() {
  // Never destroyed: detached workers may still run while the process ends.
  static Pool* p = new Pool();
  return *p;
}

}  // namespace

std::thread start_thread(const char* name, std::function<void()> body) {
  try {
    std::thread t([name, body = std::move(body)] {
      if (name != nullptr) pthread_setname_np(pthread_self(), name);
      body();
    });
    if (name != nullptr) pthread_setname_np(t.native_handle(), name);
    return t;
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "failed to spawn thread %s: %s\n", name != nullptr ? name : "(worker)", e.what());
    std::abort();
  }
}

void spawn(std::function<void()> fn) {
  Pool& p = pool();
  std::unique_lock lock(p.mu);
  p.queue.push_back(std::move(fn));
  // A notified worker counts as idle until it retakes the lock, hence the comparison with the
  // queue length: 1 idle and 2 queued adds a worker, 2 idle does not. At kMaxWorkers the task
  // waits its turn.
  if (p.idle < p.queue.size() && p.workers < kMaxWorkers) {
    ++p.workers;
    start_thread(nullptr, [&p] { p.worker(); }).detach();
  }
  lock.unlock();
  p.cv.notify_one();
}

}  // namespace tavrena::runtime
