#include "auth/commands.hpp"

#include "auth/session.hpp"
#include "http/api_client.hpp"

namespace tavrena::commands {

namespace {
using enum ArgType;
using enum Obj;
constexpr auto A = Mode::Async;
}  // namespace

Rows auth_rows() {
  return {
      {"login",
       A,
       {req("login", Text), req("password", Text)},
       {State},
       [](Call& c) -> Outcome {
         return answer_with(login(c.get<ApiClient>(), c.get<SessionLife>(), c.text("login"), c.text("password")));
       }},
      {"restore_session",
       A,
       {},
       {State},
       [](Call& c) -> Outcome {
         auto r = restore_session(c.get<ApiClient>(), c.get<SessionLife>());
         if (!r) return r.error();
         if (!*r) return nlohmann::ordered_json(nullptr);
         return to_json(**r);
       }},
      {"get_current_user",
       A,
       {},
       {State},
       [](Call& c) -> Outcome { return answer_with(get_current_user(c.get<ApiClient>())); }},
      {"logout",
       A,
       {},
       {State},
       [](Call& c) -> Outcome {
         logout(c.get<ApiClient>(), c.get<SessionLife>());
         return nlohmann::ordered_json(nullptr);
       }},
  };
}

}  // namespace tavrena::commands
