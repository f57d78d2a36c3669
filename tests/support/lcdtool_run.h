// Test support: runs the built lcdtool (LCDTOOL_PATH, set by the test target) as a process in a
// scratch folder, with standard input from a file, and collects its status and output.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace test_support {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

#ifdef LCDTOOL_PATH
// Runs "lcdtool ARGS" in dir. Standard input is a file holding input, never a terminal, so
// nothing can stop to ask.
inline ToolRun Lcdtool(const TempDir& dir, const std::string& args, const std::string& input = "") {
  dir.Write("stdin", input);
  const std::string command = "cd '" + dir.path().string() + "' && '" LCDTOOL_PATH "' " + args +
                              " <stdin >stdout 2>stderr";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadTextFile(dir.path() / "stdout"),
          ReadTextFile(dir.path() / "stderr")};
}
#endif

}  // namespace test_support
