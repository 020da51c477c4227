// The accepts this desk sent whose first step (to CONFIRMED) got no answer and was not found
// made when the order was read back: the platform may still carry it out, late. When a later
// read finds the order confirmed, the accept's second step is sent then, once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace tavrena {

class UnconfirmedAccepts {
 public:
  // Beyond this many the oldest is forgotten: a platform that keeps that many moves in the
  // air has long stopped carrying them out.
  static constexpr std::size_t kHeld = 256;

  // An accept of the order, sent in the session epoch `epoch`, whose first step may still land.
  void add(std::string_view order_id, std::uint64_t epoch);
  // Takes the order out; true when it held an accept of it sent in `epoch`. One of an older
  // session is taken out all the same, and answers false.
  bool take(std::string_view order_id, std::uint64_t epoch);
  bool holds(std::string_view order_id) const;
  std::size_t size() const;

 private:
  struct Entry {
    std::string order_id;
    std::uint64_t epoch = 0;
  };
  mutable std::mutex mu_;
  std::deque<Entry> held_;  // oldest first
};

}  // namespace tavrena
