// Signature verification against real signatures made at test time with throw-away keys:
// both forms, every tampered part, and texts that do not read. Where Debian's minisign tool is
// installed, its signatures verify here and ours verify there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "base/build_config.hpp"
#include "signer.hpp"
#include "temp_dir.hpp"
#include "updater/minisign.hpp"

namespace tavrena {
namespace {

using minisign::Algorithm;
using signing::SigningKey;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Flips one character of the base64 payload on line `line` (0-based) of a text, keeping it
// valid base64, so that the decoded bytes change.
std::string flip_in_line(std::string text, int line, std::size_t at) {
  std::size_t start = 0;
  // Each step moves just past the next newline. Without one, find gives npos and npos + 1 wraps to
  // 0, so a line number past the end starts over at the first line instead of failing; callers
  // must name a line the text has.
  for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
  char& c = text[start + at];
  // 'A' turns into 'B' and everything else into 'A', so the character is sure to differ and to
  // stay in the base64 alphabet.
  c = c == 'A' ? 'B' : 'A';
  return text;
}

std::string replace_line(std::string text, int line, std::string_view with) {
  std::size_t start = 0;
  for (int i = 0; i < line; ++i) start = text.find('\n', start) + 1;
  const auto end = text.find('\n', start);
  return text.replace(start, end - start, with);
}

bool verifies(const SigningKey& key, std::string_view sig_text, std::string_view file) {
  const auto pk = minisign::parse_public_key(signing::public_key_text(key));
  const auto sig = minisign::parse_signature(sig_text);
  if (!pk || !sig) return false;
  const auto data = bytes_of(file);
  // verify hands back a value when it refuses and an empty one when the signature holds, hence the
  // negation here and EXPECT_FALSE for success in the tests that call it directly.
  return !minisign::verify(*pk, *sig, data);
}

// googletest builds a new fixture for each test and form, so the key and the signature are fresh
// each time. Members are initialised in the order they are declared, and sig_ needs key_ and file_
// ready, so it must come after them.
class Verification : public ::testing::TestWithParam<Algorithm> {
 protected:
  SigningKey key_ = signing::make_key();
  // The literal is split after \x7f because a hex escape takes every hex digit that follows:
  // joined, the E would become part of the escape.
  std::string file_ =
      "\x7f"
      "ELF a program of some length, with bytes \x01\x02\x03 in it";
  std::string sig_ = signing::signature_text(key_, bytes_of(file_), GetParam(), "timestamp:1700000000\tfile:pkg");
};

TEST_P(Verification, ValidSignatureVerifies) {
  EXPECT_TRUE(verifies(key_, sig_, file_));
  // Through the configured forms (base64 of the texts) as well.
  const auto pk = minisign::parse_public_key_base64(signing::public_key_setting(key_));
  const auto sig = minisign::parse_signature_base64(signing::base64(sig_));
  ASSERT_TRUE(pk && sig);
  EXPECT_FALSE(minisign::verify(*pk, *sig, bytes_of(file_)));
}

TEST_P(Verification, TamperedPartsFail) {
  std::string flipped_file = file_;
  flipped_file[10] ^= 0x01;
  struct Case {
    const char* what;
    std::string sig;
    std::string file;
  };
  const Case cases[] = {
      {"a flipped byte in the file", sig_, flipped_file},
      {"a byte more in the file", sig_, file_ + "x"},
      {"a flipped byte in the signature", flip_in_line(sig_, 1, 40), file_},
      {"a flipped byte in the key id", flip_in_line(sig_, 1, 4), file_},
      {"a changed trusted comment", replace_line(sig_, 2, "trusted comment: timestamp:1700000001\tfile:pkg"), file_},
      {"a flipped byte in the global signature", flip_in_line(sig_, 3, 20), file_},
  };
  for (const auto& c : cases) EXPECT_FALSE(verifies(key_, c.sig, c.file)) << c.what;
}

TEST_P(Verification, AnotherKeyFails) {
  const auto other = signing::make_key();
  EXPECT_FALSE(verifies(other, sig_, file_)) << "another key with another id";
  // The same id but another key: only the signature itself tells.
  auto same_id = other;
  same_id.key_id = key_.key_id;
  EXPECT_FALSE(verifies(same_id, sig_, file_));
}

TEST_P(Verification, CrLfLinesAndTrailingEmptyLinesRead) {
  std::string crlf;
  for (char c : sig_) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(verifies(key_, crlf, file_));
  EXPECT_TRUE(verifies(key_, sig_ + "\n\n", file_));
  // pop_back relies on the text ending in a newline: otherwise it would cut the last character off
  // the global signature, and the check would fail for another reason.
  std::string no_final_newline = sig_;
  no_final_newline.pop_back();
  EXPECT_TRUE(verifies(key_, no_final_newline, file_));
}

// Each TEST_P runs once per form. The BothForms prefix keeps these suites apart from the plain
// TEST(Verification, ...) cases below, which do not use the fixture.
INSTANTIATE_TEST_SUITE_P(BothForms, Verification, ::testing::Values(Algorithm::Prehashed, Algorithm::Legacy),
                         [](const ::testing::TestParamInfo<Algorithm>& p) {
                           return p.param == Algorithm::Prehashed ? "Prehashed" : "Legacy";
                         });

TEST(Verification, PrehashedDigestNeedsThePrehashedForm) {
  const auto key = signing::make_key();
  const auto file = bytes_of("package");
  const auto pk = *minisign::parse_public_key(signing::public_key_text(key));
  minisign::FileDigest digest;
  digest.update(file);
  const auto hash = digest.finish();
  const auto pre = *minisign::parse_signature(signing::signature_text(key, file, Algorithm::Prehashed, "c"));
  const auto legacy = *minisign::parse_signature(signing::signature_text(key, file, Algorithm::Legacy, "c"));
  // A prehashed signature covers the hash of the file, so the digest alone is enough. The legacy
  // form signs the file's bytes themselves, which cannot be got back from a hash, so verify_digest
  // has to report an error even for a genuine signature.
  EXPECT_FALSE(minisign::verify_digest(pk, pre, hash));
  EXPECT_TRUE(minisign::verify_digest(pk, legacy, hash));
}

TEST(Verification, DigestFedInPiecesEqualsTheWhole) {
  std::string file(100000, '\0');
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7);
  minisign::FileDigest whole;
  whole.update(bytes_of(file));
  minisign::FileDigest pieces;
  // 977 does not divide 100000: after 102 full pieces, 99654 bytes, a last one of 346 follows,
  // where substr shortens the count by itself. An uneven size also puts the borders at changing
  // places within the hash's blocks.
  for (std::size_t at = 0; at < file.size(); at += 977) pieces.update(bytes_of(std::string_view(file).substr(at, 977)));
  EXPECT_EQ(whole.finish(), pieces.finish());
}

TEST(MalformedTexts, PublicKeysThatDoNotRead) {
  const auto key = signing::make_key();
  const std::string good = signing::public_key_text(key);
  ASSERT_TRUE(minisign::parse_public_key(good));
  const std::string line = good.substr(good.find('\n') + 1, 56);
  // A good line is 56 characters for 42 bytes. 52 characters decode to 39 bytes and 60 to 45; both
  // are good base64, so the length has to refuse them. The last row has the right 42 bytes, so
  // there the two algorithm bytes must be looked at.
  const std::string cases[] = {
      "",
      line,                                                                              // the key line alone
      "untrusted comment: x\n",                                                          // no key line
      "comment: x\n" + line + "\n",                                                      // a wrong first line
      "untrusted comment: x\n" + line.substr(0, 52) + "\n",                              // too short
      "untrusted comment: x\n" + line + "AAAA\n",                                        // too long
      "untrusted comment: x\n" + line + "\nextra\n",                                     // a third line
      "untrusted comment: x\n" + line.substr(0, 55) + "*\n",                             // not base64
      "untrusted comment: x\n " + line + "\n",                                           // white space inside the line
      replace_line(good, 1, signing::base64(std::string("Xx") + std::string(40, 'k'))),  // another algorithm
  };
  for (const auto& text : cases) EXPECT_FALSE(minisign::parse_public_key(text)) << text;
  for (const char* b64 : {"", "not base64!", "dW50cnVzdGVk", "////"}) {
    EXPECT_FALSE(minisign::parse_public_key_base64(b64)) << b64;
  }
  EXPECT_FALSE(minisign::parse_public_key_base64(signing::public_key_setting(key) + "=")) << "bad padding";
}

TEST(MalformedTexts, SignaturesThatDoNotRead) {
  const auto key = signing::make_key();
  const std::string good = signing::signature_text(key, bytes_of("x"), Algorithm::Prehashed, "c");
  ASSERT_TRUE(minisign::parse_signature(good));
  // 74 bytes is the right length, so the refusal has to come from the second algorithm letter:
  // minisign knows Ed and ED.
  std::string raw_sig(74, 'z');
  raw_sig[0] = 'E';
  raw_sig[1] = 'x';
  // The rfind starts one character before the final newline and so finds the end of the third
  // line; the cut leaves three whole lines. A fifth line with content is refused, although
  // trailing empty lines are accepted.
  const std::string cases[] = {
      "",
      replace_line(good, 0, "comment: x"),
      replace_line(good, 2, "comment: c"),
      replace_line(good, 1, signing::base64(raw_sig)),               // an unknown algorithm
      replace_line(good, 1, signing::base64(std::string(73, 'E'))),  // 73 bytes
      replace_line(good, 3, signing::base64(std::string(63, 'g'))),  // a short global signature
      replace_line(good, 1, "not base64"),
      good.substr(0, good.rfind('\n', good.size() - 2) + 1),  // no global signature line
      good + "a fifth line\n",
  };
  for (const auto& text : cases) EXPECT_FALSE(minisign::parse_signature(text)) << text;
  EXPECT_FALSE(minisign::parse_signature_base64("bm90IGEgc2lnbmF0dXJl"));
  EXPECT_FALSE(minisign::parse_signature_base64("###"));
}

// The files are text: bytes that are not UTF-8 refuse them even where the lines that are checked
// cryptographically are genuine.
TEST(MalformedTexts, KeysAndSignaturesThatDoNotDecodeToText) {
  const auto key = signing::make_key();
  const std::string good = signing::signature_text(key, bytes_of("x"), Algorithm::Prehashed, "c");
  ASSERT_TRUE(minisign::parse_signature_base64(signing::base64(good)));
  EXPECT_FALSE(minisign::parse_signature_base64(signing::base64(replace_line(good, 0, "untrusted comment: \xFF\xFE"))))
      << "an untrusted comment of bytes FF FE";
  // 0xC3 opens a two-byte UTF-8 sequence and ( cannot continue it. The change also breaks the
  // global signature, but parsing has no key to check it with, so the refusal comes from the text
  // itself.
  EXPECT_FALSE(minisign::parse_signature_base64(signing::base64(replace_line(good, 2, "trusted comment: \xC3("))));
  EXPECT_TRUE(
      minisign::parse_signature_base64(signing::base64(replace_line(good, 0, "untrusted comment: o\xCA\xBBzbek"))))
      << "UTF-8 beyond ASCII is text";

  const std::string pk = signing::public_key_text(key);
  ASSERT_TRUE(minisign::parse_public_key_base64(signing::base64(pk)));
  EXPECT_FALSE(minisign::parse_public_key_base64(signing::base64(replace_line(pk, 0, "untrusted comment: \xFF\xFE"))));
}

TEST(ConfiguredKey, TheBuildsKeyReads) {
  EXPECT_TRUE(minisign::parse_public_key_base64(build::updater_pubkey())) << build::updater_pubkey();
}

// ---- against Debian's minisign tool ----------------------------------------------------

class MinisignTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
    file_ = dir_ / "package";
    testing::write_file(file_, "the package's bytes\n" + std::string(5000, 'p'));
  }
  // Standard input comes from /dev/null so that a prompt meets end of file instead of waiting for
  // someone. A shell that did not exit normally gives -1, which is no exit status. The shell
  // splits the command, so paths in it must hold no spaces.
  static int run(const std::string& command) {
    const int rc = std::system((command + " >/dev/null 2>&1 </dev/null").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  testing::TempDir dir_;
  std::filesystem::path file_;
};

TEST_F(MinisignTool, ItsSignaturesVerifyHere) {
  const auto pub = dir_ / "key.pub";
  const auto sec = dir_ / "key.sec";
  // -W makes a key without a password, so neither this step nor the signing below has to ask for
  // one.
  ASSERT_EQ(run("minisign -G -W -p " + pub.string() + " -s " + sec.string()), 0);
  ASSERT_EQ(run("minisign -S -s " + sec.string() + " -m " + file_.string() + " -x " + (dir_ / "pre.sig").string() +
                " -t 'tool trusted'"),
            0);
  ASSERT_EQ(
      run("minisign -S -l -s " + sec.string() + " -m " + file_.string() + " -x " + (dir_ / "legacy.sig").string()), 0);
  const auto key = minisign::parse_public_key(*testing::read_file(pub));
  ASSERT_TRUE(key);
  const auto content = *testing::read_file(file_);
  for (const char* name : {"pre.sig", "legacy.sig"}) {
    const auto sig = minisign::parse_signature(*testing::read_file(dir_ / name));
    ASSERT_TRUE(sig) << name;
    EXPECT_FALSE(minisign::verify(*key, *sig, bytes_of(content))) << name;
    EXPECT_TRUE(minisign::verify(*key, *sig, bytes_of(content + "!"))) << name;
  }
  EXPECT_EQ(minisign::parse_signature(*testing::read_file(dir_ / "pre.sig"))->trusted_comment, "tool trusted");
}

TEST_F(MinisignTool, OurSignaturesVerifyThere) {
  const auto key = signing::make_key();
  testing::write_file(dir_ / "key.pub", signing::public_key_text(key));
  const auto content = *testing::read_file(file_);
  for (auto algorithm : {Algorithm::Prehashed, Algorithm::Legacy}) {
    // Without -x the tool looks for the signature beside the file, under the file's name plus
    // .minisig, so this name has to follow file_.
    testing::write_file(dir_ / "package.minisig", signing::signature_text(key, bytes_of(content), algorithm, "ours"));
    EXPECT_EQ(run("minisign -V -p " + (dir_ / "key.pub").string() + " -m " + file_.string()), 0);
    // The file is changed in place because the tool finds the signature by its path; the content
    // is put back below for the next algorithm.
    testing::write_file(file_, content + "!");
    EXPECT_NE(run("minisign -V -p " + (dir_ / "key.pub").string() + " -m " + file_.string()), 0);
    testing::write_file(file_, content);
  }
}

}  // namespace
}  // namespace tavrena
