// lcdtool list and extract: walk or read an archive through the reader exactly as the window does.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "archive/pkware_crypt.h"
#include "cli/commands.h"
#include "library/codepage.h"

namespace cli {
namespace {

constexpr const char* kListUsage =
    "usage: lcdtool list ARCHIVE [MASK]\n"
    "Prints every entry that matches MASK (default *), in directory order, one line each:\n"
    "path and name (\"\\\" separated), uncompressed size, compressed size, CRC-32 in hex, tab-separated.\n"
    "MASK takes * and ?, ignores case and matches names in every folder.\n";

constexpr const char* kExtractUsage =
    "usage: lcdtool extract ARCHIVE NAME\n"
    "Writes the content of the first entry that NAME matches to standard output. NAME is a path\n"
    "inside the archive (\"\\\" or \"/\" separated, case ignored; * and ? allowed in the last part).\n"
    "An encrypted entry's password is asked for on the terminal; an empty answer, or input that\n"
    "is not a terminal, extracts nothing and ends with status 1.\n";

bool WantsHelp(const Args& args) { return !args.empty() && (args[0] == "--help" || args[0] == "-h"); }

// The reader as the window sets it up: named "Archiver", OEM names, opened with mode 0.
void OpenLikeTheProgram(archive::ArchiveReader& reader, const std::string& fileName) {
  reader.Name = "Archiver";
  reader.FileName = fileName;
  reader.Options.OEMFileNames = true;
  reader.Open(0);
}

// Asks on the terminal without echo; false (skip the entry) when stdin is no terminal or the
// answer is empty.
bool AskPasswordOnTerminal(const std::string& storedName, std::string& password) {
  if (isatty(STDIN_FILENO) == 0) return false;
  std::cerr << library::Cp1251ToUtf8(archive::PasswordCaption(storedName)) << '\n'
            << archive::kPasswordPrompt << std::flush;
  termios saved{};
  const bool restore = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (restore) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string answer;
  const bool got = static_cast<bool>(std::getline(std::cin, answer));
  if (restore) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::cerr << '\n';
  if (!got || answer.empty()) return false;
  password = library::Utf8ToCp1251(answer);
  return true;
}

// Standard output as the caller-owned stream.
class StdoutSink final : public archive::ByteSink {
 public:
  size_t Write(std::span<const uint8_t> bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
};

}  // namespace

int RunList(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kListUsage;
    return 0;
  }
  if (args.empty() || args.size() > 2) {
    std::cerr << kListUsage;
    return 2;
  }
  archive::ArchiveReader reader;
  OpenLikeTheProgram(reader, args[0]);
  const std::string mask = args.size() > 1 ? library::Utf8ToCp1251(args[1]) : "*";
  archive::ArchiveItem item;
  for (bool more = reader.FindFirstEntry(mask, item, archive::kAnyAttributes); more; more = reader.FindNextEntry(item)) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", item.CRC);
    // Zip64 sizes are 64-bit unsigned values; the item holds them signed.
    std::cout << library::Cp1251ToUtf8(item.StoredPath + item.FileName) << '\t'
              << static_cast<uint64_t>(item.UncompressedSize) << '\t' << static_cast<uint64_t>(item.CompressedSize)
              << '\t' << crc << '\n';
  }
  reader.Close();
  return 0;
}

int RunExtract(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kExtractUsage;
    return 0;
  }
  if (args.size() != 2) {
    std::cerr << kExtractUsage;
    return 2;
  }
  archive::ArchiveReader reader;
  // The reader skips an entry whose password request was cancelled without an error; for a
  // command that is no success.
  bool passwordCancelled = false;
  reader.OnPassword = [&passwordCancelled](const std::string& storedName, std::string& password) {
    const bool given = AskPasswordOnTerminal(storedName, password);
    passwordCancelled = passwordCancelled || !given;
    return given;
  };
  OpenLikeTheProgram(reader, args[0]);
  StdoutSink out;
  reader.ExtractByName(library::Utf8ToCp1251(args[1]), out);
  reader.Close();
  if (passwordCancelled) {
    PrintError("no password given: nothing was extracted");
    return 1;
  }
  if (std::fflush(stdout) != 0) {
    PrintError("cannot write to standard output");
    return 1;
  }
  return 0;
}

}  // namespace cli
