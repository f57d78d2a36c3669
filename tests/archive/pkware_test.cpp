// Traditionally encrypted entries: the header test, the password request and cancelling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/pkware_crypt.h"
#include "tests/archive/support/zip_builder.h"

namespace archive {
namespace {

using test::Bytes;
using test::ZipBuilder;

// Expected plaintext of the encrypted entry, compared byte for byte after extraction. It holds
// non-ASCII bytes and CRLF line ends.
const std::string kContent = "T\xCF\xF0\xE8\xE2\xE5\xF2 LCD\r\nP 100\r\n";

// An encrypted entry as a ZIP writer makes it: 12 header bytes ending in the check byte, then the data.
Bytes BuildEncrypted(const std::string& password, bool descriptor) {
  // An unencrypted entry comes first, so the encrypted one is not entry 0. Flag 0x0001 marks entry
  // 1 as encrypted, and its data is raw deflate.
  ZipBuilder zip;
  zip.Add("Cat/Mod/Data.ini", "before");
  auto& e = zip.Add("Cat/Mod/Data.ini.enc", kContent, 8);
  e.flags = 0x0001;
  e.dataDescriptor = descriptor;
  const Bytes plain = test::RawDeflate(e.content);
  const uint32_t crc = test::Crc32(e.content);
  // Eleven filler bytes are followed by the check byte. That byte is the high byte of modTime when
  // a data descriptor follows, and the high byte of the CRC otherwise, so both layouts are
  // exercised.
  Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                descriptor ? static_cast<uint8_t>(e.modTime >> 8) : static_cast<uint8_t>(crc >> 24)};
  data.insert(data.end(), plain.begin(), plain.end());
  // A single keys object encrypts header and data in one pass, so the key state carries on from
  // the header into byte 12 onwards.
  PkwareKeys keys(password);
  keys.Encrypt(data);
  e.rawData = data;
  return zip.Build();
}

struct Attempt {
  Bytes written;
  std::vector<std::string> asked;  // stored names the callback was asked about
  std::optional<int32_t> native;
};

// Reads from memory with a preset password. The callback answers from the list in turn and returns
// false once the list runs out. The entry is asked for with backslashes, while the name recorded
// by the callback is the stored forward-slash form. Any ArchiveError is kept as its native number.
Attempt Extract(const Bytes& archive, const std::string& preset, std::vector<std::string> answers, bool install = true) {
  ArchiveReader reader;
  reader.Password = preset;
  Attempt run;
  if (install) {
    reader.OnPassword = [&run, answers](const std::string& name, std::string& password) {
      const size_t n = run.asked.size();
      run.asked.push_back(name);
      if (n >= answers.size()) return false;  // the user gives up
      password = answers[n];
      return true;
    };
  }
  reader.OpenSource(std::make_unique<MemorySource>(archive));
  MemorySink sink;
  try {
    reader.ExtractByName("Cat\\Mod\\Data.ini.enc", sink);
  } catch (const ArchiveError& e) {
    run.native = e.NativeError();
  }
  run.written = sink.Data();
  return run;
}

struct PasswordCase {
  const char* what;
  bool descriptor;
  std::string preset;
  std::vector<std::string> answers;
  bool install;
  bool decrypted;   // the content arrives; otherwise nothing is written and nothing raised
  size_t asked;
};

class EncryptedEntry : public ::testing::TestWithParam<PasswordCase> {};

// No case may raise an error. A cancelled or missing callback leaves the sink empty, and each
// question passes the entry's stored name.
TEST_P(EncryptedEntry, DecryptsWithTheRightPasswordOrSkipsWithoutError) {
  const PasswordCase& c = GetParam();
  const Attempt run = Extract(BuildEncrypted("s3cret", c.descriptor), c.preset, c.answers, c.install);
  EXPECT_FALSE(run.native) << c.what;
  EXPECT_EQ(run.written, c.decrypted ? test::ToBytes(kContent) : Bytes{}) << c.what;
  EXPECT_EQ(run.asked.size(), c.asked) << c.what;
  for (const auto& name : run.asked) EXPECT_EQ(name, "Cat/Mod/Data.ini.enc") << c.what;
}

// In "asked again", the preset "wrong" fails, then "nope" fails, and "s3cret" succeeds on the
// second question. In "cancelled", one question is answered false. Without a callback there are no
// questions at all.
INSTANTIATE_TEST_SUITE_P(
    Passwords, EncryptedEntry,
    ::testing::Values(PasswordCase{"preset password", false, "s3cret", {}, true, true, 0},
                      PasswordCase{"preset password, data descriptor", true, "s3cret", {}, true, true, 0},
                      PasswordCase{"asked once", false, "", {"s3cret"}, true, true, 1},
                      PasswordCase{"asked again after a wrong answer", true, "wrong", {"nope", "s3cret"}, true,
                                   true, 2},
                      PasswordCase{"cancelled", false, "wrong", {}, true, false, 1},
                      PasswordCase{"no callback counts as cancelled", false, "wrong", {}, false, false, 0}));

// Fresh keys from the same password are built for each direction because the key state advances
// with every byte processed.
TEST(PkwareCrypt, DecryptUndoesEncrypt) {
  Bytes data = test::ToBytes(kContent);
  PkwareKeys(std::string("pw")).Encrypt(data);
  EXPECT_NE(data, test::ToBytes(kContent));
  PkwareKeys(std::string("pw")).Decrypt(data);
  EXPECT_EQ(data, test::ToBytes(kContent));
}

}  // namespace
}  // namespace archive
