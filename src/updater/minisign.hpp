// Verification of minisign signatures (Ed25519 through libsodium): the public key and
// signature texts, the legacy form (signed over the file itself) and the prehashed form
// (signed over the file's BLAKE2b-512 digest), and the global signature over the trusted
// comment. Every base64 text is the standard alphabet with padding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <sodium.h>

namespace tavrena::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class Algorithm : std::uint8_t {
  Legacy,     // "Ed": Ed25519 over the file's bytes
  Prehashed,  // "ED": Ed25519 over the file's BLAKE2b-512 digest
};

struct Signature {
  Algorithm algorithm = Algorithm::Prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// The key file's text: "untrusted comment: …" and the base64 of "Ed", the key id and the key.
std::optional<PublicKey> parse_public_key(std::string_view text);
// The configured form: the base64 of the key file's text (which must be UTF-8).
std::optional<PublicKey> parse_public_key_base64(std::string_view base64);

// The signature file's text: the untrusted comment, the signature line, the trusted comment
// and the global signature line (line ends LF or CR LF, empty lines after the fourth allowed).
std::optional<Signature> parse_signature(std::string_view text);
// The form the update endpoint sends: the base64 of the signature file's text (which must be
// UTF-8, its untrusted comment included).
std::optional<Signature> parse_signature_base64(std::string_view base64);

// BLAKE2b-512 of a file fed piece by piece.
class FileDigest {
 public:
  FileDigest();
  void update(std::span<const std::uint8_t> piece);
  std::array<std::uint8_t, 64> finish();

 private:
  crypto_generichash_blake2b_state state_{};
};

// Why a signature did not verify (for the log); none when it did.
using Failure = std::optional<std::string>;

// A prehashed signature against the file's digest; a legacy signature fails here.
Failure verify_digest(const PublicKey& key, const Signature& sig, const std::array<std::uint8_t, 64>& digest);
// Either form against the whole file.
Failure verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> file);

}  // namespace tavrena::minisign
