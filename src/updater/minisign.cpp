/*
 * Turns key and signature texts into fixed-size records and checks a file against them with
 * libsodium. The base64 entry points unwrap the outer layer into UTF-8 text and hand it to the
 * plain parsers, which split it into lines and decode the base64 inside. Verification then goes in
 * a fixed order: key id, signature over the file or its digest, and last the signature over the
 * trusted comment. Until a verify function returns none, a parsed Signature is only well-formed,
 * its trusted comment included.
 */
#include "updater/minisign.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/text.hpp"

namespace tavrena::minisign {

namespace {

// Both prefixes end in a space, so parse_signature gets the bare comment by cutting off exactly
// kTrusted's length.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// Standard base64 with padding, nothing else tolerated (no white space, no other alphabet).
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  // Four characters give at most three bytes; padding makes the result up to two bytes shorter, so
  // the buffer is cut to len after decoding.
  std::vector<std::uint8_t> out(text.size() / 4 * 3);
  std::size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium reports where it stopped instead of failing on leftover
  // characters, so the comparison with the text's end is what refuses trailing data.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

// The base64 of a key or signature file, which is text: bytes that are not UTF-8 (in any of its
// lines, its comments too) refuse the whole file.
std::optional<std::string> decode_base64_text(std::string_view base64) {
  auto bytes = decode_base64(base64);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  if (!text::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// The lines of a key or signature file: LF or CR LF ends, trailing empty lines dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A last line without LF ends the loop here. Going on would add 1 to npos, which wraps to 0,
    // and the same line would be read forever.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The signed message is the 64 signature bytes followed directly by the trusted comment, so a
// comment cannot be moved to another file's signature. Both verify paths end with this check,
// after the file itself has matched.
Failure check_global(const PublicKey& key, const Signature& sig) {
  std::vector<std::uint8_t> signed_text(sig.signature.begin(), sig.signature.end());
  signed_text.insert(signed_text.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), signed_text.data(), signed_text.size(),
                                  key.key.data()) != 0) {
    return "the trusted comment does not match its signature";
  }
  return std::nullopt;
}

// The id only tells which key was used and proves nothing by itself; comparing it first gives a
// clearer cause than a failed signature would.
Failure check_key(const PublicKey& key, const Signature& sig) {
  if (key.key_id != sig.key_id) return "the signature was made with another key";
  return std::nullopt;
}

}  // namespace

std::optional<PublicKey> parse_public_key(std::string_view text) {
  // sodium_init returns 1 when the library is already set up, so only a negative value is a
  // failure and repeated calls do no harm.
  if (sodium_init() < 0) return std::nullopt;
  const auto lines = lines_of(text);
  if (lines.size() != 2 || !starts_with(lines[0], kUntrusted)) return std::nullopt;
  auto bytes = decode_base64(lines[1]);
  // 42 bytes are 2 for the algorithm mark, 8 for the key id and 32 for the key. The mark is "Ed"
  // for keys even when their signatures are prehashed.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return std::nullopt;
  PublicKey key;
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

std::optional<PublicKey> parse_public_key_base64(std::string_view base64) {
  auto text = decode_base64_text(base64);
  if (!text) return std::nullopt;
  return parse_public_key(*text);
}

std::optional<Signature> parse_signature(std::string_view text) {
  if (sodium_init() < 0) return std::nullopt;
  const auto lines = lines_of(text);
  if (lines.size() != 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted)) {
    return std::nullopt;
  }
  auto sig_bytes = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  // 74 bytes are 2 for the mark, 8 for the key id and 64 for the signature; the global signature
  // has no header and is 64 bytes alone. The fixed offsets below rely on these sizes.
  if (!sig_bytes || sig_bytes->size() != 74 || !global || global->size() != 64) return std::nullopt;
  Signature sig;
  if ((*sig_bytes)[0] == 'E' && (*sig_bytes)[1] == 'd') {
    sig.algorithm = Algorithm::Legacy;
  } else if ((*sig_bytes)[0] == 'E' && (*sig_bytes)[1] == 'D') {
    sig.algorithm = Algorithm::Prehashed;
  } else {
    return std::nullopt;
  }
  std::copy_n(sig_bytes->begin() + 2, 8, sig.key_id.begin());
  std::copy_n(sig_bytes->begin() + 10, 64, sig.signature.begin());
  // The lines are views into the caller's text, which parse_signature_base64 drops on return, so
  // the comment has to be copied.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy_n(global->begin(), 64, sig.global_signature.begin());
  return sig;
}

std::optional<Signature> parse_signature_base64(std::string_view base64) {
  auto text = decode_base64_text(base64);
  if (!text) return std::nullopt;
  return parse_signature(*text);
}

// No key and a 64-byte result; finish must ask for the same length to get BLAKE2b-512.
FileDigest::FileDigest() { crypto_generichash_blake2b_init(&state_, nullptr, 0, 64); }

void FileDigest::update(std::span<const std::uint8_t> piece) {
  crypto_generichash_blake2b_update(&state_, piece.data(), piece.size());
}

// Ends the hash: the state cannot take more pieces or be finished again, so each file needs its
// own FileDigest.
std::array<std::uint8_t, 64> FileDigest::finish() {
  std::array<std::uint8_t, 64> out{};
  crypto_generichash_blake2b_final(&state_, out.data(), out.size());
  return out;
}

Failure verify_digest(const PublicKey& key, const Signature& sig, const std::array<std::uint8_t, 64>& digest) {
  if (auto f = check_key(key, sig)) return f;
  // A legacy signature covers the file's bytes, which cannot be recovered from the digest; such a
  // signature has to go through verify.
  if (sig.algorithm != Algorithm::Prehashed) return "a legacy signature needs the whole file";
  if (crypto_sign_verify_detached(sig.signature.data(), digest.data(), digest.size(), key.key.data()) != 0) {
    return "the signature does not match the file";
  }
  return check_global(key, sig);
}

Failure verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> file) {
  // The parsed mark picks the path, and a prehashed file then goes through the same checks as one
  // that was hashed piece by piece.
  if (sig.algorithm == Algorithm::Prehashed) {
    FileDigest digest;
    digest.update(file);
    return verify_digest(key, sig, digest.finish());
  }
  if (auto f = check_key(key, sig)) return f;
  if (crypto_sign_verify_detached(sig.signature.data(), file.data(), file.size(), key.key.data()) != 0) {
    return "the signature does not match the file";
  }
  return check_global(key, sig);
}

}  // namespace tavrena::minisign
