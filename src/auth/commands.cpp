/*
 * Maps the session command names to their handlers, all of them asynchronous; only login takes
 * named arguments, the login text and the password.
 */
#include "auth/commands.hpp"

#include "auth/session.hpp"
#include "http/api_client.hpp"

namespace tavrena::commands {

namespace {
constexpr auto A = Mode::Async;
}  // namespace

Rows auth_rows() {
  return {
      row("login", A, {"login", "password"}, login),
      row("restore_session", A, {}, restore_session),
      row("get_current_user", A, {}, get_current_user),
      row("logout", A, {}, logout),
  };
}

}  // namespace tavrena::commands
