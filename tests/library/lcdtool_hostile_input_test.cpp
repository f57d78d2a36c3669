// lcdtool against hostile archives, names, inputs and outputs, run as a user runs it: the
// status, the message, and bounded memory under an address-space limit.
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/archive/support/zip_builder.h"
#include "tests/support/sanitizer.h"
#include "tests/support/temp_dir.h"

namespace {

using archive::test::Bytes;
using archive::test::ZipBuilder;
using test_support::ReadTextFile;
using test_support::TempDir;

// Enough for lcdtool and a few megabytes of buffers, far below the sizes the bombs declare. Under
// a sanitizer the cases still check status and message, without the limit.
constexpr const char* kMemoryLimit = test_support::kUnderSanitizer ? "" : "ulimit -v 65536; ";

void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One block of the component's block format holding `mebibytes` MiB of zero bytes as a single
// zlib stream: a few hundred kilobytes that decode to hundreds of megabytes. Compressing that
// much would be slow, so one mebibyte is compressed with a full flush, which makes its deflate
// blocks independent of what came before, and those blocks are repeated.
Bytes ZeroBlockEntry(uint32_t mebibytes, uint32_t& crc) {
  const std::vector<uint8_t> zeros(1 << 20, 0);
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
  std::vector<uint8_t> out(1 << 16);
  auto flushed = [&] {
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    Bytes piece;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
      piece.insert(piece.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0);
    return piece;
  };
  Bytes packed = flushed();        // the zlib header, then the first mebibyte
  const Bytes repeated = flushed();  // any later mebibyte
  deflateEnd(&z);
  uLong adler = adler32(0, nullptr, 0);
  crc = crc32(0, nullptr, 0);
  for (uint32_t i = 0; i < mebibytes; ++i) {
    if (i > 0) packed.insert(packed.end(), repeated.begin(), repeated.end());
    adler = adler32(adler, zeros.data(), static_cast<uInt>(zeros.size()));
    crc = crc32(crc, zeros.data(), static_cast<uInt>(zeros.size()));
  }
  for (uint8_t b : {0x01, 0x00, 0x00, 0xFF, 0xFF}) packed.push_back(b);  // an empty final stored block
  for (int shift = 24; shift >= 0; shift -= 8) packed.push_back(static_cast<uint8_t>(adler >> shift));
  const uint32_t size = mebibytes << 20;
  Bytes entry;
  Put32(entry, size);  // block size
  Put32(entry, 0);
  Put32(entry, size);  // total
  Put32(entry, 0);
  Put32(entry, 1);  // one block
  entry.push_back(0);  // zlib
  entry.push_back(1);  // compressed
  entry.push_back(0xFF);  // no encryption
  entry.push_back(0xFF);
  entry.resize(50, 0);
  Put32(entry, static_cast<uint32_t>(packed.size()));
  entry.insert(entry.end(), packed.begin(), packed.end());
  return entry;
}

// The fixtures every case may use, written once into the case's folder.
void WriteFixtures(const TempDir& dir) {
  ZipBuilder names;
  names.Add("a.txt", "A");
  names.Add("\x1B]0;owned\x07.txt", "title");      // would retitle the terminal
  names.Add("x\ny\t1\t1\t00000000.txt", "forged");  // would forge a listing row
  dir.Write("names.zip", names.Build());

  ZipBuilder library;
  library.Add("A\x1B[2J/M/M.bmp", "BM" + std::string(20, 'p'));  // would clear the screen
  library.Add("Big/Lie/Lie.bmp", "BM" + std::string(20, 'p'));
  library.Add("Big/Lie/Data.ini", "1\r\n").uncompressedSize = 0xFFFFFFF0;
  dir.Write("data.zip", library.Build());

  ZipBuilder big;
  big.Add("big.bin", std::string(300000, 'b'), 8);
  dir.Write("big.zip", big.Build());

  std::string script = "1\r\n1\r\n2\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
  for (int i = 0; i < 20000; ++i) script += "TABCDEFGHIJ\r\n";
  dir.Write("long.ini", script);

  std::filesystem::create_directories(dir.path() / "Рабочий стол" / "folder.zip");
  ::mkfifo((dir.path() / "pipe.zip").c_str(), 0600);
}

struct ToolCase {
  const char* what;
  // Shell text run in the case's folder; LCDTOOL stands for the program. Unless the text sends
  // them elsewhere, standard output goes to the file "stdout", standard error to "stderr".
  std::string command;
  int status;
  std::string err;                        // standard error, exactly
  std::optional<std::string> out = {};    // standard output, exactly, when given
  bool outIsPrefix = false;               // out is only how standard output begins
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.what; }

const std::string kListUsage = "usage: lcdtool list [--] ARCHIVE [MASK]";
const std::string kMatchedIn1251 = "no name in the archive can hold it, since names are matched in Windows-1251; put '?' where it stands ('lcdtool list ARCHIVE' shows the names as they are matched)\n";

const ToolCase kCases[] = {
    // Names as the terminal shows them.
    {"list shows control characters of names escaped", "LCDTOOL list names.zip", 0, "",
     "a.txt\t1\t1\td3d99e8b\n"
     "^[]0;owned^G.txt\t5\t5\t" "2b36786b\n"
     "x^Jy^I1^I1^I00000000.txt\t6\t6\t" "aaf62269\n"},
    {"catalogue shows control characters of captions escaped", "LCDTOOL catalogue", 0, "",
     "A^[[2J\n  M\nBig\n  Lie\nfirst: A^[[2J\\M\\\n"},
    // Names that Windows-1251 cannot hold.
    {"a name without a Windows-1251 form is refused, not taken as a wildcard", "LCDTOOL extract names.zip 'é.txt'",
     1, "lcdtool: 'é.txt' has a character that Windows-1251 lacks: " + kMatchedIn1251, ""},
    {"a mask without a Windows-1251 form is refused", "LCDTOOL list names.zip '中*'", 1,
     "lcdtool: '中*' has a character that Windows-1251 lacks: " + kMatchedIn1251, ""},
    // Usage errors: status 2, whatever the command.
    {"an unknown option of list is a usage error", "LCDTOOL list --mask x.zip", 2,
     "lcdtool: unknown option '--mask'\nTry 'lcdtool list --help'.\n", ""},
    {"an unknown option of catalogue is a usage error", "LCDTOOL catalogue -x", 2,
     "lcdtool: unknown option '-x'\nTry 'lcdtool catalogue --help'.\n"},
    {"extract without a name is a usage error", "LCDTOOL extract names.zip", 2,
     "lcdtool: missing operand\nTry 'lcdtool extract --help'.\n"},
    {"a second archive for check is a usage error", "LCDTOOL check a.zip b.zip", 2,
     "lcdtool: extra operand 'b.zip'\nTry 'lcdtool check --help'.\n"},
    {"check on no threads is a usage error", "LCDTOOL check --jobs 0", 2,
     "lcdtool: '0' is not a number of threads (1 to 256)\nTry 'lcdtool check --help'.\n"},
    {"an unknown option of show is a usage error", "LCDTOOL show --sise 16x2 x.ini", 2,
     "lcdtool: unknown option '--sise'\nTry 'lcdtool show --help'.\n", ""},
    {"an empty --module is a usage error", "LCDTOOL show --module ''", 2,
     "lcdtool: --module expects CATEGORY\\MODULE, got ''\nTry 'lcdtool show --help'.\n", ""},
    {"a --module without a category is a usage error", "LCDTOOL trace --module NoSeparator", 2,
     "lcdtool: --module expects CATEGORY\\MODULE, got 'NoSeparator'\nTry 'lcdtool trace --help'.\n", ""},
    {"a module without its category gets the full name", "LCDTOOL show --module Lie", 2,
     "lcdtool: --module expects CATEGORY\\MODULE, got 'Lie'; did you mean 'Big\\Lie'?\n"
     "Try 'lcdtool show --help'.\n", ""},
    {"a misspelt module gets the nearest name", "LCDTOOL trace --module Big/Lei", 1,
     "lcdtool: Archiver: File \"Big\\Lei\\Data.ini\" not found - Native error: 00015; did you mean 'Big\\Lie'?\n",
     ""},
    {"a size past the limits names them", "LCDTOOL show --size 80x4 long.ini", 2,
     "lcdtool: '80x4' is no size a display can have: 1 to 80 columns, 1 to 4 rows, at most 160 characters in "
     "all\nTry 'lcdtool show --help'.\n", ""},
    {"a bad number of a script shows its control characters", "printf 'D4\\033]0;x\\007' | LCDTOOL trace -", 1,
     "lcdtool: '$D4^[]0;x^G' is not a valid integer value\n"},
    {"diagnose shows the control characters of a bad number too", "printf 'D4\\033]0;x\\007' | LCDTOOL diagnose -", 1,
     "lcdtool: '$D4^[]0;x^G' is not a valid integer value\n"},
    {"an unknown command is a usage error", "LCDTOOL frobnicate", 2,
     "lcdtool: unknown command 'frobnicate'\nTry 'lcdtool --help'.\n"},
    {"no command is a usage error", "LCDTOOL", 2, "lcdtool: missing command\nTry 'lcdtool --help'.\n"},
    {"help goes to standard output", "LCDTOOL list --help", 0, "", kListUsage, true},
    {"a file after -- may start with a dash", "LCDTOOL list -- -x.zip", 1,
     "lcdtool: Archiver: File \"-x.zip\" not found - Native error: 00012\n"
     "lcdtool: looked for DIR/-x.zip; name another archive after the command: lcdtool list ARCHIVE\n"},
    {"a missing data.zip says where it was looked for", "mkdir elsewhere && cd elsewhere && LCDTOOL check", 1,
     "lcdtool: Archiver: File \"data.zip\" not found - Native error: 00012\n"
     "lcdtool: looked for DIR/elsewhere/data.zip; name another archive after the command: lcdtool check ARCHIVE\n", ""},
    {"a missing data.zip for --module says where it was looked for", "mkdir elsewhere && cd elsewhere && LCDTOOL show --module A/B", 1,
     "lcdtool: Archiver: File \"data.zip\" not found - Native error: 00012\n"
     "lcdtool: looked for DIR/elsewhere/data.zip; --module reads data.zip in the current directory: run lcdtool in the "
     "folder of the library\n", ""},
    // What is named as the archive.
    {"a folder named as the archive is said to be one, its path as written",
     "LCDTOOL catalogue 'Рабочий стол/folder.zip'", 1,
     "lcdtool: Cannot open file \"DIR/Рабочий стол/folder.zip\". It is a folder, not an archive file\n"},
    {"a FIFO named as the archive neither blocks nor is 'not found'", "timeout 20 LCDTOOL list pipe.zip", 1,
     "lcdtool: Cannot open file \"DIR/pipe.zip\". It is a pipe (FIFO), not an archive file\n"},
    {"a missing archive under a Cyrillic folder is named as written", "LCDTOOL list 'Рабочий стол/none.zip'", 1,
     "lcdtool: Archiver: File \"Рабочий стол/none.zip\" not found - Native error: 00012\n"
     "lcdtool: looked for DIR/Рабочий стол/none.zip; name another archive after the command: lcdtool list ARCHIVE\n"},
    // Output that cannot be delivered.
    {"list to a full disk fails", "LCDTOOL list names.zip >/dev/full", 1,
     "lcdtool: cannot write to standard output: No space left on device\n"},
    {"list to a closed standard output fails", "LCDTOOL list names.zip >&-", 1,
     "lcdtool: cannot write to standard output: Bad file descriptor\n"},
    {"help to a full disk fails", "LCDTOOL --help >/dev/full", 1,
     "lcdtool: cannot write to standard output: No space left on device\n"},
    {"version to a full disk fails", "LCDTOOL --version >/dev/full", 1,
     "lcdtool: cannot write to standard output: No space left on device\n"},
    {"catalogue to a full disk fails", "LCDTOOL catalogue >/dev/full", 1,
     "lcdtool: cannot write to standard output: No space left on device\n"},
    {"extract to a full disk blames the output, not the archive", "LCDTOOL extract big.zip big.bin >/dev/full", 1,
     "lcdtool: cannot write to standard output: No space left on device\n"},
    {"trace to a full disk fails", "LCDTOOL trace long.ini >/dev/full", 1,
     "lcdtool: cannot write to standard output: No space left on device\n"},
    {"trace stops at a closed pipe when SIGPIPE is ignored",
     "trap '' PIPE; LCDTOOL trace long.ini 2>stderr | head -1 >stdout; exit ${PIPESTATUS[0]}", 1,
     "lcdtool: cannot write to standard output: Broken pipe\n", "out 037A 01\n"},
    // Script input without bounds.
    {"trace of /dev/zero is the empty script it starts with",
     std::string(kMemoryLimit) + "timeout 20 LCDTOOL trace /dev/zero", 1, "lcdtool: List index out of bounds (0)\n",
     ""},
    {"trace of an endless script stops at the size limit",
     std::string(kMemoryLimit) + "yes 0 | timeout 20 LCDTOOL trace -", 1,
     "lcdtool: standard input is too large for a script: more than 1 MiB before its end\n", ""},
    {"trace of a folder says so", "LCDTOOL trace .", 1, "lcdtool: cannot read '.': it is a folder, not a script\n",
     ""},
    // Sizes the archive declares.
    {"trace --module of a script declaring 4 GiB is refused at once",
     std::string(kMemoryLimit) + "LCDTOOL trace --module Big/Lie", 1,
     "lcdtool: The script \"Big\\Lie\\Data.ini\" is too large: more than 1 MiB\n", ""},
};

class LcdtoolHostileInput : public testing::TestWithParam<ToolCase> {};

TEST_P(LcdtoolHostileInput, EndsWithAnHonestStatusAndAReadableMessage) {
  const ToolCase& c = GetParam();
  TempDir dir;
  WriteFixtures(dir);
  std::string command = c.command;
  command.replace(command.find("LCDTOOL"), 7, "'" LCDTOOL_PATH "'");
  const std::string script = "cd '" + dir.path().string() + "' && { " + command + "; } >stdout 2>stderr </dev/null";
  dir.Write("run.sh", script);
  const int raw = std::system(("bash " + (dir.path() / "run.sh").string()).c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::string err = ReadTextFile(dir.path() / "stderr");
  std::string expectedErr = c.err;
  for (size_t at = expectedErr.find("DIR"); at != std::string::npos;
       at = expectedErr.find("DIR", at + dir.path().string().size())) {
    expectedErr.replace(at, 3, dir.path().string());
  }
  EXPECT_EQ(status, c.status) << err;
  EXPECT_EQ(err, expectedErr);
  if (c.out) {
    const std::string out = ReadTextFile(dir.path() / "stdout");
    if (c.outIsPrefix) {
      EXPECT_EQ(out.rfind(*c.out, 0), 0u) << out;
    } else {
      EXPECT_EQ(out, *c.out);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lcdtool, LcdtoolHostileInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ToolCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// A block-format entry of 128 MiB in one block is written to standard output in pieces: under
// an address-space limit of half its size, extraction completes.
TEST(LcdtoolMemory, ExtractsAHugeBlockUnderAnAddressSpaceLimitBelowItsSize) {
  if (test_support::kUnderSanitizer) GTEST_SKIP() << "sanitizers reserve far more address space than the limit";
  TempDir dir;
  uint32_t crc = 0;
  constexpr uint32_t kMebibytes = 128;
  ZipBuilder zip;
  auto& entry = zip.Add("zeros.bin", "", 12);  // neither stored nor deflated: the block format
  entry.rawData = ZeroBlockEntry(kMebibytes, crc);
  entry.crc = crc;
  entry.uncompressedSize = kMebibytes << 20;
  dir.Write("bomb.zip", zip.Build());
  const std::string command = "cd '" + dir.path().string() + "' && bash -c 'set -o pipefail; " + kMemoryLimit +
                              "\"" LCDTOOL_PATH "\" extract bomb.zip zeros.bin | wc -c >count' 2>stderr";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
  EXPECT_EQ(ReadTextFile(dir.path() / "stderr"), "");
  EXPECT_EQ(std::stoul(ReadTextFile(dir.path() / "count")), kMebibytes << 20);
}

}  // namespace
