/*
 * Runs an HTTP server on the loopback address that stands in for the platform's order and summary
 * endpoints. Each request enters through handle(), which journals it, takes the first matching
 * script, runs the hook, and then follows the script or lets serve() answer from the stored
 * orders. Server threads and the test share the orders, versions, scripts and journal under one
 * mutex, but the hook runs outside it. Version counters rise with each stored change and form the
 * ETags, so a conditional read gets 304 until something is written.
 */
#include "local_platform.hpp"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>

#include <httplib.h>

namespace tavrena::testing {

namespace {

using Out = nlohmann::ordered_json;

std::string error_body(const std::string& text, const std::string& code) {
  Out out;
  out["error"] = text;
  out["code"] = code;
  return out.dump();
}

// Closes the server side of the request's connection at once, so the client receives no
// answer at all (httplib's own answer afterwards goes nowhere).
void close_connection_of(const httplib::Request& req, int server_port) {
  // Descriptors 0 to 2 are the standard streams. Numbers that are closed or not sockets fail
  // getsockname and are passed over.
  for (int fd = 3; fd < 4096; ++fd) {
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_len = sizeof local;
    socklen_t peer_len = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) continue;
    if (local.ss_family != AF_INET) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) continue;
    const auto* l = reinterpret_cast<const sockaddr_in*>(&local);
    const auto* p = reinterpret_cast<const sockaddr_in*>(&peer);
    // Both ports must match. A client in this same process holds the other end with the two ports
    // swapped, so its socket is not mistaken for the server's. The socket is shut down but not
    // closed, which leaves the descriptor to httplib.
    if (ntohs(l->sin_port) == server_port && ntohs(p->sin_port) == req.remote_port) {
      ::shutdown(fd, SHUT_RDWR);
      return;
    }
  }
  throw std::runtime_error("connection of the request not found");
}

// "/api/orders/<id>" → id; "/api/orders/<id>/dispatch" → id with `dispatch` set.
std::optional<std::string> order_id_of(const std::string& target, bool& dispatch) {
  const std::string prefix = "/api/orders/";
  if (target.rfind(prefix, 0) != 0) return std::nullopt;
  std::string rest = target.substr(prefix.size());
  dispatch = false;
  const std::string suffix = "/dispatch";
  // Strictly longer, so that an id remains after the cut: "o1/dispatch" gives "o1", while a bare
  // "/dispatch" is not cut and is refused below for its slash.
  if (rest.size() > suffix.size() && rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) == 0) {
    rest.resize(rest.size() - suffix.size());
    dispatch = true;
  }
  // A query is not stripped: "/api/orders/o1?x=1" gives no id, and serve() answers it with 404.
  if (rest.empty() || rest.find_first_of("/?") != std::string::npos) return std::nullopt;
  return rest;
}

}  // namespace

LocalPlatform::LocalPlatform() : server_(std::make_unique<httplib::Server>()) {
  // A write to a connection the test closed must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  // One request per connection: a dropped answer is then never retried by the client on a
  // connection it believes reusable.
  server_->set_keep_alive_max_count(1);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
  server_->Get(".*", handler);
  server_->Patch(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  // Binding here, before the thread starts, makes the port known to origin() as soon as the
  // constructor returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("no port for the local platform");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

LocalPlatform::~LocalPlatform() {
  // stop() makes listen_after_bind() return, which lets the join finish. Destroying a thread that
  // is still joinable would end the process.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string LocalPlatform::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LocalPlatform::put_order(const nlohmann::ordered_json& order) {
  std::lock_guard lock(mu_);
  const auto id = order.at("id").get<std::string>();
  orders_[id] = order;
  // Counts up even if the order is stored unchanged, so an ETag given out earlier no longer
  // matches.
  ++versions_[id];
}

std::optional<nlohmann::ordered_json> LocalPlatform::order(const std::string& id) const {
  std::lock_guard lock(mu_);
  auto it = orders_.find(id);
  if (it == orders_.end()) return std::nullopt;
  return it->second;
}

void LocalPlatform::set_summary_body(std::string body) {
  std::lock_guard lock(mu_);
  summary_body_ = std::move(body);
  ++summary_version_;
}

// Scripts are tried in the order they were added and each serves one request. An empty body_part
// matches every body.
void LocalPlatform::script(std::string method, std::string target, Scripted how, std::string body_part) {
  std::lock_guard lock(mu_);
  scripts_.push_back({std::move(method), std::move(target), std::move(body_part), std::move(how)});
}

void LocalPlatform::on_request(std::function<void(const Recorded&)> hook) {
  std::lock_guard lock(mu_);
  hook_ = std::move(hook);
}

std::vector<Recorded> LocalPlatform::journal() const {
  std::lock_guard lock(mu_);
  return journal_;
}

std::vector<std::string> LocalPlatform::journal_lines() const {
  std::vector<std::string> out;
  for (const auto& r : journal()) out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
  return out;
}

void LocalPlatform::clear_journal() {
  std::lock_guard lock(mu_);
  journal_.clear();
}

LocalPlatform::Answer LocalPlatform::serve(const std::string& method, const std::string& target,
                                           const std::string& body, const std::optional<std::string>& if_none_match) {
  std::lock_guard lock(mu_);
  if (method == "GET" && target == "/api/restaurant/summary") {
    const std::string etag = "\"s-" + std::to_string(summary_version_) + "\"";
    // A request without the header holds an empty optional, which equals no ETag, so it gets the
    // full body.
    if (if_none_match == etag) return {304, "", etag};
    return {200, summary_body_, etag};
  }
  bool dispatch = false;
  const auto id = order_id_of(target, dispatch);
  if (!id) return {404, error_body("Topilmadi.", "NOT_FOUND"), std::nullopt};
  auto it = orders_.find(*id);
  if (it == orders_.end()) return {404, error_body("Buyurtma topilmadi.", "ORDER_NOT_FOUND"), std::nullopt};
  auto& order = it->second;

  // Dispatch reports an offer but changes neither the order nor its version.
  if (dispatch) {
    if (method != "POST") return {405, "", std::nullopt};
    Out out;
    out["outcome"] = "OFFERED";
    out["reason"] = nullptr;
    out["order"] = order;
    return {200, out.dump(), std::nullopt};
  }
  if (method == "GET") {
    const std::string etag = "\"o-" + *id + "-" + std::to_string(versions_[*id]) + "\"";
    if (if_none_match == etag) return {304, "", etag};
    Out out;
    out["order"] = order;
    return {200, out.dump(), etag};
  }
  if (method == "PATCH") {
    // The body must be JSON with a status, or parse() or at() throws. The status is stored as
    // given, with no check of the move from the old one.
    const auto change = nlohmann::json::parse(body);
    order["status"] = change.at("status");
    if (change.contains("reason")) order["statusReason"] = change.at("reason");
    ++versions_[*id];
    Out out;
    out["order"] = order;
    return {200, out.dump(), std::nullopt};
  }
  return {405, "", std::nullopt};
}

void LocalPlatform::handle(const httplib::Request& req, httplib::Response& res) {
  // The target keeps the query string, so a script must name it exactly as sent, query included.
  const std::string target = req.target.empty() ? req.path : req.target;
  std::optional<std::string> if_none_match;
  if (req.has_header("If-None-Match")) if_none_match = req.get_header_value("If-None-Match");
  std::optional<std::string> content_type;
  if (req.has_header("Content-Type")) content_type = req.get_header_value("Content-Type");

  const Recorded recorded{req.method, target, req.body, if_none_match, content_type};
  std::function<void(const Recorded&)> hook;
  std::optional<Scripted> scripted;
  {
    // Journalled before a script is applied, so dropped requests are recorded too. The hook is
    // copied out and the lock released at the end of this block, since serve() takes it again.
    std::lock_guard lock(mu_);
    journal_.push_back(recorded);
    hook = hook_;
    for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
      if (it->method == req.method && it->target == target && req.body.find(it->body_part) != std::string::npos) {
        // Copied before the erase, which destroys the entry; the loop must then stop, as the
        // iterator is no longer valid.
        scripted = it->how;
        scripts_.erase(it);
        break;
      }
    }
  }

  // Runs before serve(), so an order the hook stores is already in this answer. A script it adds
  // can apply only to a later request, as this one's has been chosen.
  if (hook) hook(recorded);

  if (scripted && (scripted->kind == Scripted::Kind::Drop || scripted->kind == Scripted::Kind::ApplyDrop)) {
    // ApplyDrop makes the change and then cuts the connection: the client sees a failure though
    // the order has moved. Drop leaves the order as it was.
    if (scripted->kind == Scripted::Kind::ApplyDrop) (void)serve(req.method, target, req.body, if_none_match);
    close_connection_of(req, port_);
    return;
  }
  if (scripted) {
    // The change is made, but serve()'s own answer is discarded for the scripted status and body.
    if (scripted->kind == Scripted::Kind::ApplyRespond) (void)serve(req.method, target, req.body, if_none_match);
    res.status = scripted->status;
    res.set_content(scripted->body, "application/json");
    return;
  }
  const Answer answer = serve(req.method, target, req.body, if_none_match);
  res.status = answer.status;
  if (answer.etag) res.set_header("ETag", *answer.etag);
  if (!answer.body.empty()) res.set_content(answer.body, "application/json");
}

}  // namespace tavrena::testing
