// What lcdtool writes to the terminal and takes from its command line, checked and escaped.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "archive/archive_error.h"
#include "cli/commands.h"

namespace cli {

// A failure whose message is UTF-8 already, because it quotes the command line or the system
// (other errors carry Windows-1251 texts of the archive layer).
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A wrong command line found only once the command is under way (a malformed --module value):
// reported as UsageError reports it, with exit status 2.
class UsageProblem : public CommandError {
 public:
  using CommandError::CommandError;
};

// A result that could not be delivered: "cannot write to standard output: <system error text>".
// It ends the command with exit status 1, so that no lost output passes for success.
class OutputError : public CommandError {
 public:
  explicit OutputError(int error);
};

// The archive's own "File "NAME" not found" and, on a line of its own, where lcdtool looked for it
// (the full path) and how to name another archive.
class MissingArchive : public CommandError {
 public:
  MissingArchive(const std::exception& notFound, const std::string& archiveName, std::string_view how);
};

// The sentences MissingArchive ends with: for a command that takes ARCHIVE, and for --module.
[[nodiscard]] std::string NameAnotherArchive(std::string_view command);
inline constexpr std::string_view kModuleArchiveHint =
    "--module reads data.zip in the current directory: run lcdtool in the folder of the library";

// Runs action; the archive's "not found" for archiveName comes out as MissingArchive.
template <class Action>
decltype(auto) ExplainingMissingArchive(const std::string& archiveName, std::string_view how, Action&& action) {
  try {
    return action();
  } catch (const archive::ArchiveError& error) {
    if (error.NativeError() != archive::kNativeFileNotFound) throw;
    throw MissingArchive(error, archiveName, how);
  }
}

// Prints "lcdtool: MESSAGE" on standard error for an error that ends a command, in UTF-8
// whatever the error's code page, control characters of the archive's and the script player's
// messages as ^X, and "not enough memory" rather than the runtime's text.
void ReportError(const std::exception& error);

// Writes text to standard output; raises OutputError when it cannot.
void WriteOut(std::string_view text);
// Delivers what is buffered; raises OutputError when it cannot (a full disk shows only here).
void FinishOutput();

// A command's exit status once standard output is delivered: a command whose output was lost
// fails (1, with the message) instead, whatever its own status.
int StatusAfterOutput(int status);

// A stored name or caption (Windows-1251) as the terminal shows it: UTF-8, with control
// characters in caret notation (ESC as ^[, line feed as ^J, DEL as ^?), so that no name can
// clear the screen, retitle the terminal or forge rows and columns of a listing.
std::string ShowName(std::string_view cp1251);

// A name from the command line (UTF-8) in Windows-1251, the code page of the archive's names.
// Raises when a character has no Windows-1251 form: as "?" it would be a wildcard and match
// other entries.
std::string NameArgument(std::string_view utf8);

// Splits the arguments of a command without options of its own into operands. "--" ends the
// options; before it, anything that starts with "-" (but "-" itself) is an unknown option,
// returned in unknown; a file or mask that starts with "-" goes after "--".
[[nodiscard]] bool TakeOperands(const Args& args, Args& operands, std::string& unknown);

// A wrong command line: prints "lcdtool: MESSAGE" and "Try 'lcdtool COMMAND --help'." on standard
// error, as the GNU tools do, and gives the usage error's exit status, 2.
int UsageError(std::string_view command, std::string_view message);

// The whole command line of such a command: an exit status when the command ends at once (0 after
// printing usage for --help or -h as the first argument; 2 with the usage error for an unknown
// option or fewer than least or more than most operands), else nothing and the operands.
[[nodiscard]] std::optional<int> CommandOperands(const Args& args, size_t least, size_t most, const char* command,
                                                 const char* usage, Args& operands);

}  // namespace cli
