// lcdtool list and extract: walk or read an archive through the reader exactly as the window does.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "archive/archive_error.h"
#include "archive/archive_reader.h"
#include "cli/commands.h"
#include "cli/terminal.h"
#include "library/codepage.h"

namespace cli {
namespace {

constexpr const char* kListUsage =
    "usage: lcdtool list [--] ARCHIVE [MASK]\n"
    "Prints every entry that matches MASK (default *), in directory order, one line each:\n"
    "path and name (\"\\\" separated), uncompressed size, compressed size, CRC-32 in hex, tab-separated.\n"
    "MASK takes * and ?, ignores case and matches names in every folder.\n"
    "Control characters in names are shown as ^X (ESC as ^[, line feed as ^J, tab as ^I).\n"
    "An ARCHIVE or MASK that starts with '-' goes after '--'.\n";

constexpr const char* kExtractUsage =
    "usage: lcdtool extract [--] ARCHIVE NAME\n"
    "Writes the content of the first entry that NAME matches to standard output. NAME is a path\n"
    "inside the archive (\"\\\" or \"/\" separated, case ignored; * and ? allowed in the last part).\n"
    "An encrypted entry's password is asked for on the terminal; an empty answer, or input that\n"
    "is not a terminal, extracts nothing and ends with status 1.\n";

// The reader as the window sets it up: named "Archiver", OEM names, opened with mode 0.
void OpenLikeTheProgram(archive::ArchiveReader& reader, const std::string& fileName) {
  reader.Name = "Archiver";
  reader.FileName = fileName;
  reader.Options.OEMFileNames = true;
  reader.Open(archive::kOpenExisting);
}

// Asks on the terminal without echo; false (skip the entry) when stdin is no terminal or the
// answer is empty.
bool AskPasswordOnTerminal(const std::string& storedName, std::string& password) {
  if (isatty(STDIN_FILENO) == 0) return false;
  // The caption quotes the stored name: shown escaped, like every name on the terminal.
  std::cerr << "Password for \"" << ShowName(storedName) << "\"\n"
            << "Enter password: " << std::flush;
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

// Standard output as the caller-owned stream. A refused write ends extraction; the error is
// kept, so that the output is blamed and not the archive.
class StdoutSink final : public archive::ByteSink {
 public:
  size_t Write(std::span<const uint8_t> bytes) override {
    if (error_ != 0) return 0;
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (written != bytes.size()) error_ = errno != 0 ? errno : EIO;
    return written;
  }
  int Error() const { return error_; }

 private:
  int error_ = 0;
};

}  // namespace

int RunList(const Args& args) {
  Args operands;
  if (const std::optional<int> status = CommandOperands(args, 1, 2, "list", kListUsage, operands)) return *status;
  const std::string mask = operands.size() > 1 ? NameArgument(operands[1]) : "*";
  archive::ArchiveReader reader;
  ExplainingMissingArchive(operands[0], NameAnotherArchive("list"), [&] { OpenLikeTheProgram(reader, operands[0]); });
  archive::ArchiveItem item;
  std::string path;  // reused from line to line
  std::string line;
  for (bool more = reader.FindFirstEntry(mask, item, archive::kAnyAttributes); more; more = reader.FindNextEntry(item)) {
    path.assign(item.StoredPath).append(item.FileName);
    line = ShowName(path);
    // Zip64 sizes are 64-bit unsigned values; the item holds them signed. The CRC is eight hex digits.
    char fields[64];
    char* p = fields;
    *p++ = '\t';
    p = std::to_chars(p, p + 20, static_cast<uint64_t>(item.UncompressedSize)).ptr;  // 20 digits at most
    *p++ = '\t';
    p = std::to_chars(p, p + 20, static_cast<uint64_t>(item.CompressedSize)).ptr;
    *p++ = '\t';
    for (int shift = 28; shift >= 0; shift -= 4) *p++ = "0123456789abcdef"[(item.CRC >> shift) & 0xF];
    *p++ = '\n';
    line.append(fields, p);
    WriteOut(line);
  }
  reader.Close();
  FinishOutput();
  return 0;
}

int RunExtract(const Args& args) {
  Args operands;
  if (const std::optional<int> status = CommandOperands(args, 2, 2, "extract", kExtractUsage, operands)) return *status;
  const std::string name = NameArgument(operands[1]);
  archive::ArchiveReader reader;
  // The reader skips an entry whose password request was cancelled without an error; for a
  // command that is no success.
  bool passwordCancelled = false;
  reader.OnPassword = [&passwordCancelled](const std::string& storedName, std::string& password) {
    const bool given = AskPasswordOnTerminal(storedName, password);
    passwordCancelled = passwordCancelled || !given;
    return given;
  };
  ExplainingMissingArchive(operands[0], NameAnotherArchive("extract"), [&] { OpenLikeTheProgram(reader, operands[0]); });
  StdoutSink out;
  try {
    reader.ExtractByName(name, out);
  } catch (const archive::ArchiveError&) {
    if (out.Error() != 0) throw OutputError(out.Error());
    throw;
  }
  if (out.Error() != 0) throw OutputError(out.Error());
  reader.Close();
  if (passwordCancelled) {
    PrintError("no password given: nothing was extracted");
    return 1;
  }
  FinishOutput();
  return 0;
}

}  // namespace cli
