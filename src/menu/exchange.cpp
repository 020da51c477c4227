/*
 * Sends one request and sorts its outcome. The steps sit in a lambda so that every early return
 * passes through the single `record_outcome` call below it.
 */
#include "menu/exchange.hpp"

#include "base/strict_json.hpp"

namespace tavrena::menu {

Result<bool> exchange_checked(ApiClient& api, std::string_view method, std::string_view path, const RequestBody& body,
                              bool no_content_ok, const std::function<bool(const nlohmann::json&)>& accept) {
  auto run = [&]() -> Result<bool> {
    auto sent = api.send_request(method, path, "application/json", body);
    if (!sent) return sent.error();
    const auto& resp = sent->http;
    if (resp.status < 200 || resp.status > 299) return api.error_from_response(*sent);
    // Comes before the body is read, since an empty body would not parse as JSON.
    if (resp.status == 204 && no_content_ok) return true;
    if (resp.body_error) return error_from_transport(*resp.body_error);
    auto doc = strict_json::parse(resp.body);
    if (!doc || !accept(*doc)) return ApiError(ApiErrorKind::Malformed);
    return false;
  };
  auto result = run();
  api.record_outcome(result ? std::nullopt : std::optional<ApiError>(result.error()));
  return result;
}

}  // namespace tavrena::menu
