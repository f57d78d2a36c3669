// lcdtool's checked output and its escaping of stored names.
#include "cli/terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "library/codepage.h"
#include "library/error_text.h"

namespace cli {

OutputError::OutputError(int error)
    : CommandError(std::string("cannot write to standard output: ") + std::strerror(error)) {}

MissingArchive::MissingArchive(const std::exception& notFound, const std::string& archiveName, std::string_view how)
    : CommandError([&] {
        std::error_code ec;
        std::string full = std::filesystem::absolute(archiveName, ec).lexically_normal().string();
        if (ec) full = archiveName;
        return library::Cp1251ToUtf8(library::ErrorText(notFound)) + "\nlcdtool: looked for " + full + "; " +
               std::string(how);
      }()) {}

std::string NameAnotherArchive(std::string_view command) {
  return "name another archive after the command: lcdtool " + std::string(command) + " ARCHIVE";
}

// The archive's and the script player's messages quote stored names and script bytes: their
// control characters are shown, not sent to the terminal.
void PrintError(std::string_view cp1251Message) {
  std::fflush(stdout);
  std::fprintf(stderr, "lcdtool: %s\n", ShowName(cp1251Message).c_str());
}

void ReportError(const std::exception& error) {
  if (dynamic_cast<const CommandError*>(&error) != nullptr) {
    std::fflush(stdout);
    std::fprintf(stderr, "lcdtool: %s\n", error.what());
    return;
  }
  PrintError(library::ErrorText(error));
}

void WriteOut(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) throw OutputError(errno);
}

void FinishOutput() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) throw OutputError(errno);
}

int StatusAfterOutput(int status) {
  // Also after a failure or a finding: a status that is delivered without its output (check's
  // list of problems, show's glass) would send the user looking for something that is not there.
  try {
    FinishOutput();
  } catch (const OutputError& error) {
    ReportError(error);
    return 1;
  }
  return status;
}

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Control characters in caret notation; every other byte as it is, so UTF-8 and Windows-1251 alike.
std::string CaretControls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    if (IsControl(c)) {
      shown += '^';
      shown += static_cast<char>(static_cast<unsigned char>(c) ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

std::string ShowName(std::string_view cp1251) {
  // Most names hold no control character: they go to the conversion as they are (listing speed).
  if (std::none_of(cp1251.begin(), cp1251.end(), IsControl)) return library::Cp1251ToUtf8(cp1251);
  return library::Cp1251ToUtf8(CaretControls(cp1251));
}

void PrintSystemError(std::string_view utf8Message) {
  std::fflush(stdout);
  std::fprintf(stderr, "lcdtool: %s\n", CaretControls(utf8Message).c_str());
}

std::string NameArgument(std::string_view utf8) {
  std::optional<std::string> name = library::Utf8ToCp1251Exact(utf8);
  if (!name) {
    throw CommandError("'" + std::string(utf8) +
                       "' has a character that Windows-1251 lacks: no name in the archive can hold it, since names "
                       "are matched in Windows-1251; put '?' where it stands ('lcdtool list ARCHIVE' shows the "
                       "names as they are matched)");
  }
  return *name;
}

bool TakeOperands(const Args& args, Args& operands, std::string& unknown) {
  bool optionsEnd = false;
  for (const std::string& arg : args) {
    if (!optionsEnd && arg == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      unknown = arg;
      return false;
    } else {
      operands.push_back(arg);
    }
  }
  return true;
}

std::optional<int> CommandOperands(const Args& args, size_t least, size_t most, const char* command,
                                   const char* usage, Args& operands) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(usage, stdout);
    return 0;
  }
  std::string unknown;
  if (!TakeOperands(args, operands, unknown)) return UsageError(command, "unknown option '" + unknown + "'");
  if (operands.size() < least) return UsageError(command, "missing operand");
  if (operands.size() > most) return UsageError(command, "extra operand '" + operands[most] + "'");
  return std::nullopt;
}

}  // namespace cli
