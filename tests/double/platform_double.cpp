// The platform double put together: the core and one area per routes file. A new area (the menu,
// printing, administration, …) is a routes file whose class keeps the area's data, adds its
// routes to the table when it is made and carries the methods a test steers it with (listed in
// CMakeLists.txt), one member line below with its accessor, and its sample data as a function
// that demo::seed calls.
#include "platform_double.hpp"

#include "admin_routes.hpp"
#include "double_server.hpp"
#include "event_routes.hpp"
#include "finance_routes.hpp"
#include "menu_routes.hpp"
#include "order_routes.hpp"
#include "restaurant_routes.hpp"
#include "session_routes.hpp"
#include "summary_routes.hpp"

namespace tavrena::testing {

struct PlatformDouble::Impl {
  explicit Impl(PlatformDoubleOptions o) : options(std::move(o)) {}

  PlatformDoubleOptions options;
  DoubleServer server{options};
  // The areas, each with its routes.
  RestaurantRoutes restaurant{server.routes()};
  SessionRoutes sessions{server.routes(), options, restaurant};
  EventRoutes events{server.routes(), server.streams(), options};
  OrderRoutes orders{server.routes(), events, options};
  SummaryRoutes summary{server.routes(), orders};
  MenuRoutes menu{server.routes()};
  AdminRoutes admin{server.routes(), sessions, restaurant};
  FinanceRoutes finance{server.routes(), orders};
};

PlatformDouble::PlatformDouble(PlatformDoubleOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

PlatformDouble::~PlatformDouble() { stop(); }

int PlatformDouble::start() { return impl_->server.start(); }
void PlatformDouble::stop() { impl_->server.stop(); }
bool PlatformDouble::running() const { return impl_->server.running(); }
int PlatformDouble::port() const { return impl_->server.port(); }
std::string PlatformDouble::origin() const { return impl_->server.origin(); }

SessionRoutes& PlatformDouble::sessions() { return impl_->sessions; }
RestaurantRoutes& PlatformDouble::restaurant() { return impl_->restaurant; }
OrderRoutes& PlatformDouble::orders() { return impl_->orders; }
SummaryRoutes& PlatformDouble::summary() { return impl_->summary; }
EventRoutes& PlatformDouble::events() { return impl_->events; }
MenuRoutes& PlatformDouble::menu() { return impl_->menu; }
AdminRoutes& PlatformDouble::administration() { return impl_->admin; }
FinanceRoutes& PlatformDouble::finance() { return impl_->finance; }

void PlatformDouble::script(std::string method, std::string path_prefix, Fault fault, int count) {
  impl_->server.script(std::move(method), std::move(path_prefix), std::move(fault), count);
}
void PlatformDouble::clear_script() { impl_->server.clear_script(); }
std::size_t PlatformDouble::clear_script(const std::string& method, const std::string& path_prefix) {
  return impl_->server.clear_script(method, path_prefix);
}
std::size_t PlatformDouble::scripted_left() const { return impl_->server.scripted_left(); }
std::size_t PlatformDouble::stalled_bodies_sent() const { return impl_->server.stalled_bodies_sent(); }
void PlatformDouble::release_stalled() { impl_->server.release_stalled(); }
std::size_t PlatformDouble::release_held() { return impl_->server.release_held(); }

std::vector<RecordedRequest> PlatformDouble::journal() const { return impl_->server.journal(); }
std::vector<std::string> PlatformDouble::journal_lines() const {
  std::vector<std::string> lines;
  for (const auto& r : journal()) lines.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
  return lines;
}
void PlatformDouble::clear_journal() { impl_->server.clear_journal(); }
void PlatformDouble::on_request(std::function<void(const RecordedRequest&)> hook) {
  impl_->server.on_request(std::move(hook));
}
std::optional<RecordedRequest> PlatformDouble::wait_for_request(
    const std::function<bool(const RecordedRequest&)>& predicate, std::chrono::milliseconds timeout) const {
  return impl_->server.wait_for_request(predicate, timeout);
}

}  // namespace tavrena::testing
