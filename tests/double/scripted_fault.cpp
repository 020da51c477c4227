// Scripted failures: how the double answers a request instead of (or after) its route.
#include "platform_double.hpp"

namespace tavrena::testing {

// A null body becomes empty text, not the word "null"; the content type stays JSON either way.
Fault Fault::respond(int status, const Json& body, HeaderList headers) {
  return raw(status, body.is_null() ? std::string() : body.dump(), "application/json", std::move(headers));
}

Fault Fault::raw(int status, std::string body, std::string content_type, HeaderList headers) {
  Fault fault;
  fault.kind = Kind::Respond;
  fault.status = status;
  fault.body = std::move(body);
  fault.content_type = std::move(content_type);
  fault.headers = std::move(headers);
  return fault;
}

Fault Fault::malformed(std::string body) { return raw(200, std::move(body)); }

Fault Fault::delayed(std::chrono::milliseconds delay) {
  Fault fault;
  fault.kind = Kind::Pass;
  fault.delay = delay;
  return fault;
}

Fault Fault::drop() {
  Fault fault;
  fault.kind = Kind::Drop;
  return fault;
}

// Differs from a plain drop only in the apply flag, which describe() shows as "apply+drop".
Fault Fault::apply_then_drop() {
  Fault fault = drop();
  fault.apply = true;
  return fault;
}

Fault Fault::held() {
  Fault fault;
  fault.kind = Kind::Pass;
  fault.hold = true;
  return fault;
}

// Leaves apply unset and records the wait in made_after, which is separate from the delay that
// after() sets.
Fault Fault::lost_then_made(std::chrono::milliseconds later) {
  Fault fault = drop();
  fault.made_after = later;
  return fault;
}

// Here hold is combined with Drop, whereas held() combines it with Pass; describe() tells the two
// apart by kind.
Fault Fault::lost_then_made_at_release() {
  Fault fault = drop();
  fault.hold = true;
  return fault;
}

// Sets apply and leaves status and body at their defaults; the overload below does the reverse,
// taking a response and leaving apply alone.
Fault Fault::truncated() {
  Fault fault;
  fault.kind = Kind::Truncate;
  fault.apply = true;
  return fault;
}

Fault Fault::truncated(int status, std::string body, std::string content_type) {
  Fault fault;
  fault.kind = Kind::Truncate;
  fault.status = status;
  fault.body = std::move(body);
  fault.content_type = std::move(content_type);
  return fault;
}

// Borrows raw() to fill in the response, then replaces the Respond kind it set.
Fault Fault::stalled(int status, std::string body, std::string content_type) {
  Fault fault = raw(status, std::move(body), std::move(content_type));
  fault.kind = Kind::Stall;
  return fault;
}

// Replaces any earlier delay rather than adding to it. Like the other chained setters it returns a
// reference to this object, so a chain begun on a temporary must be copied within the same
// expression.
Fault& Fault::after(std::chrono::milliseconds wait) {
  delay = wait;
  return *this;
}

Fault& Fault::applied(bool on) {
  apply = on;
  return *this;
}

// Appends without looking for the name, so giving it twice keeps both entries.
Fault& Fault::with_header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

Fault& Fault::if_body_has(std::string text) {
  body_has = std::move(text);
  return *this;
}

std::string Fault::describe() const {
  std::string text;
  switch (kind) {
    case Kind::Pass: text = hold ? "hold" : "pass"; break;
    case Kind::Respond: text = "respond " + std::to_string(status); break;
    case Kind::Drop: text = "drop"; break;
    case Kind::Truncate: text = "truncate"; break;
    case Kind::Stall: text = "stall " + std::to_string(status); break;
  }
  // The prefix goes on before the suffixes: apply_then_drop().after(50ms) reads "apply+drop after
  // 50ms", and lost_then_made(200ms) reads "drop, made after 200ms".
  if (apply && kind != Kind::Pass) text = "apply+" + text;
  if (hold && kind == Kind::Drop) text += ", made at release";
  if (kind == Kind::Drop && made_after.count() > 0) text += ", made after " + std::to_string(made_after.count()) + "ms";
  if (delay.count() > 0) text += " after " + std::to_string(delay.count()) + "ms";
  return text;
}

}  // namespace tavrena::testing
