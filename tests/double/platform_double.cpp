// The platform double put together: the core and one area per routes file. A new area (the menu,
// printing, administration, …) is a routes file whose class keeps the area's data and adds its
// routes to the table when it is made (listed in CMakeLists.txt), one member line below, the
// methods a test steers it with, and its sample data as a function that demo::seed calls.
#include "platform_double.hpp"

#include "admin_routes.hpp"
#include "finance_routes.hpp"
#include "double_server.hpp"
#include "event_routes.hpp"
#include "http_text.hpp"
#include "order_routes.hpp"
#include "restaurant_routes.hpp"
#include "session_routes.hpp"
#include "summary_routes.hpp"
#include "menu_routes.hpp"

namespace tavrena::testing {

struct PlatformDouble::Impl {
  explicit Impl(PlatformDoubleOptions o) : options(std::move(o)) {
    server.routes().set_gate([this](Access access, const HeaderList& headers) -> std::variant<Account, Answer> {
      auto user = sessions.user_of(headers);
      if (!user) return unauthorized();
      if (access == Access::Staff && !restaurant.serves(*user)) return forbidden();
      return *user;
    });
  }

  PlatformDoubleOptions options;
  DoubleServer server{options};
  // The areas, each with its routes.
  Sessions sessions{server.routes(), options};
  Restaurant restaurant{server.routes()};
  EventStreams events{server.routes(), server.streams(), options};
  OrderBook orders{server.routes(), events, options};
  Summary summary{server.routes(), orders};
  MenuPlatform menu{server.routes()};
  Administration admin{server.routes(), sessions, restaurant};
  FinanceRoutes finance{server.routes(), orders};
};

PlatformDouble::PlatformDouble(PlatformDoubleOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
#include "menu_routes.hpp"

PlatformDouble::~PlatformDouble() { stop(); }

int PlatformDouble::start() { return impl_->server.start(); }
void PlatformDouble::stop() { impl_->server.stop(); }
bool PlatformDouble::running() const { return impl_->server.running(); }
int PlatformDouble::port() const { return impl_->server.port(); }
std::string PlatformDouble::origin() const { return impl_->server.origin(); }

Sessions& PlatformDouble::sessions() { return impl_->sessions; }

void PlatformDouble::set_restaurant_state(Json state) { impl_->restaurant.set_state(std::move(state)); }
void PlatformDouble::patch_restaurant_state(const Json& changes) { impl_->restaurant.patch_state(changes); }
Json PlatformDouble::restaurant_state() const { return impl_->restaurant.state(); }
std::string PlatformDouble::restaurant_state_etag() const { return impl_->restaurant.state_etag(); }

void PlatformDouble::add_order(Json order) { impl_->orders.add(std::move(order)); }
std::optional<Json> PlatformDouble::order(const std::string& id) const { return impl_->orders.get(id); }
bool PlatformDouble::update_order(const std::string& id, const std::function<void(Json&)>& change) {
  return impl_->orders.update(id, change);
}
std::vector<Json> PlatformDouble::orders() const { return impl_->orders.all(); }
void PlatformDouble::clear_orders() { impl_->orders.clear(); }

void PlatformDouble::set_summary_body(std::optional<std::string> body) { impl_->summary.set_body(std::move(body)); }
std::string PlatformDouble::summary_etag() const { return impl_->summary.etag(); }

MenuPlatform& PlatformDouble::menu() { return impl_->menu; }
Administration& PlatformDouble::administration() { return impl_->admin; }
FinanceRoutes& PlatformDouble::finance() { return impl_->finance; }

void PlatformDouble::push_event(const std::string& event, const Json& data) { impl_->events.push_event(event, data); }
void PlatformDouble::push_refresh(const std::string& reason, const std::optional<std::string>& offer) {
  impl_->events.push_refresh(reason, offer);
}
void PlatformDouble::push_raw(std::string bytes) { impl_->events.push_raw(std::move(bytes)); }
void PlatformDouble::set_stream_preamble(std::vector<std::string> chunks) {
  impl_->events.set_preamble(std::move(chunks));
}
void PlatformDouble::end_streams(bool cleanly) { impl_->events.end(cleanly); }
std::size_t PlatformDouble::open_streams() const { return impl_->events.open(); }
bool PlatformDouble::wait_for_streams(std::size_t count, std::chrono::milliseconds timeout) const {
  return impl_->events.wait_for(count, timeout);
}

void PlatformDouble::script(std::string method, std::string path_prefix, Fault fault, int count) {
  impl_->server.script(std::move(method), std::move(path_prefix), std::move(fault), count);
}
void PlatformDouble::clear_script() { impl_->server.clear_script(); }
std::size_t PlatformDouble::scripted_left() const { return impl_->server.scripted_left(); }
std::size_t PlatformDouble::stalled_bodies_sent() const { return impl_->server.stalled_bodies_sent(); }
void PlatformDouble::release_stalled() { impl_->server.release_stalled(); }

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
#include "menu_routes.hpp"
std::optional<RecordedRequest> PlatformDouble::wait_for_request(
    const std::function<bool(const RecordedRequest&)>& predicate, std::chrono::milliseconds timeout) const {
  return impl_->server.wait_for_request(predicate, timeout);
}

}  // namespace tavrena::testing
