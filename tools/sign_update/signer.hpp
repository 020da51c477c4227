// Making update signing keys and signing update packages in the minisign format that the
// program verifies. For releasing and for tests; the program itself never signs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "updater/minisign.hpp"

namespace tavrena::signing {

struct SigningKey {
  minisign::KeyId key_id{};
  std::array<std::uint8_t, 64> secret{};  // libsodium's Ed25519 secret key (seed and public key)
  std::array<std::uint8_t, 32> public_key{};
};

SigningKey make_key();

std::string base64(std::span<const std::uint8_t> bytes);
inline std::string base64(std::string_view text) {
  return base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The public key file's text: "untrusted comment: minisign public key <ID>" and the key line.
std::string public_key_text(const SigningKey& key);
// The form of the build setting TAVRENA_UPDATER_PUBKEY: the base64 of the text above.
std::string public_key_setting(const SigningKey& key);

// The secret key file of this tool (unencrypted: keep it out of every repository).
std::string secret_key_text(const SigningKey& key);
std::optional<SigningKey> read_secret_key_text(std::string_view text);

// The signature file's text over `file`, made in the given form with the trusted comment.
std::string signature_text(const SigningKey& key, std::span<const std::uint8_t> file, minisign::Algorithm algorithm,
                           std::string_view trusted_comment);
// The same over a file on disk, read piece by piece for the prehashed form.
std::optional<std::string> signature_text_of_file(const SigningKey& key, const std::filesystem::path& file,
                                                  minisign::Algorithm algorithm, std::string_view trusted_comment);

}  // namespace tavrena::signing
