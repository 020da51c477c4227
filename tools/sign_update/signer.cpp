/*
 * Makes Ed25519 keys with libsodium, turns them into two-line key texts and back, and signs
 * packages as four-line signature texts. Both signing entry points end in finish_signature,
 * reached through sign_digest when the package is hashed first. make_key and read_secret_key_text
 * initialise libsodium; the signing functions do not, so obtain a key from one of those two before
 * signing.
 */
#include "signer.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include <sodium.h>

namespace tavrena::signing {

namespace {

// Decoded bytes never outnumber the base64 characters, so a buffer of the text's size is enough.
// Line breaks are skipped; with no end pointer passed, libsodium fails on anything left over after
// the base64.
std::optional<std::vector<std::uint8_t>> unbase64(std::string_view text) {
  std::vector<std::uint8_t> out(text.size());
  std::size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), "\r\n", &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

// Bytes 01 02 03 04 05 06 07 08 give "0807060504030201".
std::string key_id_hex(const minisign::KeyId& id) {
  std::string out;
  char buf[3];
  // The id read as a little-endian number, as the key file's comment writes it.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    std::snprintf(buf, sizeof buf, "%02X", *it);
    out += buf;
  }
  return out;
}

// Builds the signature line from 2 algorithm bytes, the 8-byte key id and the 64-byte signature,
// 74 in all. A second signature covers the first one followed by the trusted comment, which ties
// that comment to this package's signature; the untrusted comment is covered by neither.
std::string finish_signature(const SigningKey& key, minisign::Algorithm algorithm,
                             const std::array<std::uint8_t, 64>& sig, std::string_view trusted_comment) {
  std::vector<std::uint8_t> line;
  line.push_back('E');
  line.push_back(algorithm == minisign::Algorithm::Prehashed ? 'D' : 'd');
  line.insert(line.end(), key.key_id.begin(), key.key_id.end());
  line.insert(line.end(), sig.begin(), sig.end());
  std::vector<std::uint8_t> global_input(sig.begin(), sig.end());
  global_input.insert(global_input.end(), trusted_comment.begin(), trusted_comment.end());
  std::array<std::uint8_t, 64> global{};
  crypto_sign_detached(global.data(), nullptr, global_input.data(), global_input.size(), key.secret.data());
  return "untrusted comment: signature from tavrena update signing key\n" + base64(line) +
         "\ntrusted comment: " + std::string(trusted_comment) + "\n" + base64(global) + "\n";
}

std::string sign_digest(const SigningKey& key, const std::array<std::uint8_t, 64>& hash,
                        std::string_view trusted_comment) {
  std::array<std::uint8_t, 64> sig{};
  crypto_sign_detached(sig.data(), nullptr, hash.data(), hash.size(), key.secret.data());
  return finish_signature(key, minisign::Algorithm::Prehashed, sig, trusted_comment);
}

}  // namespace

SigningKey make_key() {
  // A repeated call returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) std::abort();
  SigningKey key;
  crypto_sign_keypair(key.public_key.data(), key.secret.data());
  randombytes_buf(key.key_id.data(), key.key_id.size());
  return key;
}

std::string base64(std::span<const std::uint8_t> bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminator
  return out;
}

// The key line holds 2 + 8 + 32 = 42 bytes, which is 56 base64 characters. It says 'Ed' whichever
// algorithm the key later signs with.
std::string public_key_text(const SigningKey& key) {
  std::vector<std::uint8_t> line{'E', 'd'};
  line.insert(line.end(), key.key_id.begin(), key.key_id.end());
  line.insert(line.end(), key.public_key.begin(), key.public_key.end());
  return "untrusted comment: minisign public key " + key_id_hex(key.key_id) + "\n" + base64(line) + "\n";
}

std::string public_key_setting(const SigningKey& key) { return base64(public_key_text(key)); }

std::string secret_key_text(const SigningKey& key) {
  std::vector<std::uint8_t> line{'E', 'd'};
  line.insert(line.end(), key.key_id.begin(), key.key_id.end());
  line.insert(line.end(), key.secret.begin(), key.secret.end());
  return "untrusted comment: tavrena update signing key " + key_id_hex(key.key_id) + " (secret, unencrypted)\n" +
         base64(line) + "\n";
}

// Takes the form secret_key_text writes. The first line is skipped without a check, but the
// newline ending it must be there. The rest must decode to exactly 74 bytes: 'Ed', the id at
// offset 2 and the secret at offset 10. Anything else gives nullopt.
std::optional<SigningKey> read_secret_key_text(std::string_view text) {
  if (sodium_init() < 0) return std::nullopt;
  const auto nl = text.find('\n');
  if (nl == std::string_view::npos) return std::nullopt;
  auto line = text.substr(nl + 1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  auto bytes = unbase64(line);
  if (!bytes || bytes->size() != 74 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return std::nullopt;
  SigningKey key;
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 64, key.secret.begin());
  // The key line has no public key field of its own; it is taken out of the secret key.
  crypto_sign_ed25519_sk_to_pk(key.public_key.data(), key.secret.data());
  return key;
}

std::string signature_text(const SigningKey& key, std::span<const std::uint8_t> file, minisign::Algorithm algorithm,
                           std::string_view trusted_comment) {
  // The prehashed form signs the 64-byte digest, the legacy form the file's bytes themselves.
  if (algorithm == minisign::Algorithm::Prehashed) {
    minisign::FileDigest digest;
    digest.update(file);
    return sign_digest(key, digest.finish(), trusted_comment);
  }
  std::array<std::uint8_t, 64> sig{};
  crypto_sign_detached(sig.data(), nullptr, file.data(), file.size(), key.secret.data());
  return finish_signature(key, algorithm, sig, trusted_comment);
}

std::optional<std::string> signature_text_of_file(const SigningKey& key, const std::filesystem::path& file,
                                                  minisign::Algorithm algorithm, std::string_view trusted_comment) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // The legacy signature needs the whole message in one call, so the file is held in memory.
  if (algorithm == minisign::Algorithm::Legacy) {
    std::vector<std::uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return signature_text(key, all, algorithm, trusted_comment);
  }
  minisign::FileDigest digest;
  std::vector<char> buf(1 << 20);
  // The last, short read fails the stream yet still delivers bytes, hence the gcount test. A file
  // of 1,500,000 bytes is digested as 1,048,576 and then 451,424; the next read gets 0 and ends
  // the loop.
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    digest.update(std::span(reinterpret_cast<const std::uint8_t*>(buf.data()), static_cast<std::size_t>(in.gcount())));
  }
  // A read error also ends the loop, and must not yield a signature over part of the file.
  if (in.bad()) return std::nullopt;
  return sign_digest(key, digest.finish(), trusted_comment);
}

}  // namespace tavrena::signing
