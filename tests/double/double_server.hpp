// The server of the platform double: plain HTTP on the loopback interface. It records every
// request in the journal, answers it through the route table (or as a scripted failure says),
// and keeps the open streams going.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "double_core.hpp"
#include "platform_double.hpp"

namespace tavrena::testing {

class DoubleServer {
 public:
  explicit DoubleServer(const PlatformDoubleOptions& options);
  ~DoubleServer();  // stops
  DoubleServer(const DoubleServer&) = delete;
  DoubleServer& operator=(const DoubleServer&) = delete;

  RouteTable& routes();
  StreamHub& streams();

  int start();
  void stop();
  bool running() const;
  int port() const;
  std::string origin() const;

  void script(std::string method, std::string path_prefix, Fault fault, int count);
  void clear_script();
  std::size_t clear_script(const std::string& method, const std::string& path_prefix);
  std::size_t scripted_left() const;
  std::size_t stalled_bodies_sent() const;
  void release_stalled();
  std::size_t release_held();

  std::vector<RecordedRequest> journal() const;
  void clear_journal();
  std::optional<RecordedRequest> wait_for_request(const std::function<bool(const RecordedRequest&)>& predicate,
                                                  std::chrono::milliseconds timeout) const;
  void on_request(std::function<void(const RecordedRequest&)> hook);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrena::testing
