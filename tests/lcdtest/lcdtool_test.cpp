// lcdtool trace, play and port, run as a user runs them: the built program, its output and status.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/lcdtool_run.h"
#include "tests/support/temp_dir.h"

namespace lcdtest {
namespace {

using test_support::TempDir;

using test_support::Lcdtool;
using test_support::ReadTextFile;
using test_support::ToolRun;


// Delay 2, pair 1 = 0B / 0A, one letter A.
constexpr const char* kStrobeScript = "2\r\n0B\r\n0A\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\nTA\r\n";
// Trace of kStrobeScript at base 378h. The pair's 0B goes to the control register at base+2 before
// the letter's byte 41h goes to the data register, and 0A follows it. Each control write is
// followed by three reads of 0220, matching the script's delay of 2.
constexpr const char* kStrobeTrace =
    "out 037A 0B\n"
    "out 0378 41\n"
    "in 0220\n"
    "in 0220\n"
    "in 0220\n"
    "out 037A 0A\n"
    "in 0220\n"
    "in 0220\n"
    "in 0220\n";

TEST(LcdtoolTrace, PrintsTheAccessesOfAStrobedWriteLineForLine) {
  TempDir dir;
  dir.Write("Data.ini", kStrobeScript);
  // The script is named relative to dir, which is where Lcdtool runs the tool.
  const ToolRun run = Lcdtool(dir, "trace Data.ini");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kStrobeTrace);
  EXPECT_EQ(run.err, "");
}

TEST(LcdtoolTrace, ReadsStandardInputAndTakesAnotherBase) {
  TempDir dir;
  // '-' reads the script from the text passed as standard input. Base 3BC moves the control writes
  // to 03BE, which is base+2. With delay FFFFFFFF, no 0220 reads appear between the writes.
  const ToolRun run = Lcdtool(dir, "trace --base 3BC -", "FFFFFFFF\n1\n2\n0\n0\n0\n0\n0\n0\nD37\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "out 03BE 01\nout 03BC 37\nout 03BE 02\n");
}

TEST(LcdtoolTrace, OnAnErrorPrintsTheAccessesSoFarThenTheMessage) {
  TempDir dir;
  // 'zz' fails only after the byte 38h and the second control write have gone out. The trace keeps
  // those three lines, and the message names the value as '$ZZ'.
  const ToolRun run = Lcdtool(dir, "trace -", "FFFFFFFF\n1\n2\n0\n0\n0\n0\n0\n0\nD38,zz,0C\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "out 037A 01\nout 0378 38\nout 037A 02\n");
  EXPECT_EQ(run.err, "lcdtool: '$ZZ' is not a valid integer value\n");
}

TEST(LcdtoolTrace, RefusesBaseZeroWithTheRussianMessageInUtf8) {
  TempDir dir;
  // Base 0 is refused before any access, so not one trace line is printed.
  const ToolRun run = Lcdtool(dir, "trace --base 0 -", kStrobeScript);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "lcdtool: Не удалось обнаружить LPT порт: тест не запущен, так как порты 0 и 2 принадлежат "
            "другому устройству (контроллеру DMA).\n");
}

TEST(LcdtoolTrace, RejectsBadArgumentsWithOneErrorAndAPointerToTheHelp) {
  TempDir dir;
  // Each bad command line gives status 2, nothing on standard output, and one error line followed
  // by a pointer to the help of that command.
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {"trace", "give either FILE or --module"},
      {"trace --base", "--base needs a hexadecimal address"},
      {"trace --base 10000 -", "'10000' is not a port address (hexadecimal, 0 to FFFF)"},
      {"trace --base xyz -", "'xyz' is not a port address (hexadecimal, 0 to FFFF)"},
      {"trace a b", "only one script can be given"},
      {"trace --clear -", "--clear goes with --module"},
      {"trace --module A\\\\B -", "give either FILE or --module"},
      {"trace --bogus -", "unknown option '--bogus'"},
      {"play --bogus -", "unknown option '--bogus'"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Lcdtool(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    // The first five characters of the arguments pick the command named in the help pointer.
    // Anything other than trace counts as play, which holds for the one play case.
    const std::string command = std::string(c.args).substr(0, 5) == "trace" ? "trace" : "play";
    EXPECT_EQ(run.err, "lcdtool: " + std::string(c.error) + "\nTry 'lcdtool " + command + " --help'.\n") << c.args;
    EXPECT_EQ(run.out, "") << c.args;
  }
  // A file that cannot be opened is a failed run, status 1, not a usage error. Only part of that
  // message is fixed.
  const ToolRun missing = Lcdtool(dir, "trace missing.ini");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open 'missing.ini'"), std::string::npos) << missing.err;
}

TEST(LcdtoolHelp, EachCommandExplainsItself) {
  TempDir dir;
  for (const char* command : {"trace", "play", "port"}) {
    const ToolRun run = Lcdtool(dir, std::string(command) + " --help");
    EXPECT_EQ(run.status, 0) << command;
    // rfind at position 0 succeeds only when the output starts with the usage line of that
    // command.
    EXPECT_EQ(run.out.rfind(std::string("usage: lcdtool ") + command, 0), 0u) << run.out;
  }
}

// A fake system: the kernel's parport0 at 378h, and /dev/port as a plain file standing in for the
// I/O space, so the accesses of the probe and of a run can be read back from it.
struct FakeSystem {
  TempDir proc;
  TempDir dev;
  std::filesystem::path ioSpace;
  FakeSystem() {
    proc.Write("sys/dev/parport/parport0/base-addr", "888\t1912\n");
    // 0x400 zero bytes cover every offset up to 3FFh, so the data register at 378h is one byte of
    // this file. Write returns the file's path, which is kept to read the bytes back.
    ioSpace = dev.Write("port", std::string(0x400, '\0'));
  }
  // Each path is single-quoted so it stays one argument in the command line built for Lcdtool.
  std::string Options() const { return "--proc '" + proc.path().string() + "' --dev '" + dev.path().string() + "'"; }
};

TEST(LcdtoolPort, FindsAndProbesThePort) {
  FakeSystem system;
  TempDir dir;
  const ToolRun run = Lcdtool(dir, "port " + system.Options());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "address: 378h\nbackend: raw (" + system.dev.path().string() + "/port)\nprobe: passed\n");
  // The probe's test byte 37h is left at offset 378h of the I/O file, the port's data register.
  EXPECT_EQ(ReadTextFile(system.ioSpace)[0x378], '\x37');
}

TEST(LcdtoolPort, FailsWithoutAPortOrWithoutAccess) {
  TempDir dir;
  TempDir emptyProc;
  FakeSystem system;
  // An empty proc tree gives base 0, printed as 000h, and the run stops before any backend line.
  const ToolRun noPort = Lcdtool(dir, "port --proc '" + emptyProc.path().string() + "' --dev '" +
                                      system.dev.path().string() + "'");
  EXPECT_EQ(noPort.status, 1);
  EXPECT_EQ(noPort.out, "address: 000h\n");
  EXPECT_EQ(noPort.err, "lcdtool: no parallel port found\n");

  // With the I/O file removed there is no backend, so the port is found but reports no access.
  std::filesystem::remove(system.ioSpace);
  const ToolRun noAccess = Lcdtool(dir, "port " + system.Options());
  EXPECT_EQ(noAccess.status, 1);
  EXPECT_EQ(noAccess.out, "address: 378h\nbackend: none\nprobe: failed\n");
  EXPECT_NE(noAccess.err.find("no access to the parallel port at 378h"), std::string::npos) << noAccess.err;
}

TEST(LcdtoolPort, ShowsADevicePathAsTheUserWroteIt) {
  FakeSystem system;
  TempDir dir;
  // A non-ASCII directory name checks that the advice prints the device path exactly as it was
  // given.
  const std::filesystem::path devices = system.dev.path() / "устройства";
  std::filesystem::create_directory(devices);
  // This devDir holds neither a port file nor parport0, so the advice says that parport0 under it
  // does not exist.
  const ToolRun run = Lcdtool(dir, "port --proc '" + system.proc.path().string() + "' --dev '" + devices.string() + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(devices.string() + "/parport0 does not exist"), std::string::npos) << run.err;
}

TEST(LcdtoolPlay, PlaysOnTheFoundPortAndRefusesWithoutOne) {
  FakeSystem system;
  TempDir dir;
  // The script has delay 0 and pair 1 = 0B / 0A, then D41 writes the byte 41h.
  dir.Write("Data.ini", "0\n0B\n0A\n0\n0\n0\n0\n0\n0\nD41\n");
  const ToolRun run = Lcdtool(dir, "play " + system.Options() + " Data.ini");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string io = ReadTextFile(system.ioSpace);
  // After the run, the data register holds the written byte and the control register holds the
  // pair's second value, 0A.
  EXPECT_EQ(io[0x378], '\x41');
  EXPECT_EQ(io[0x37A], '\x0A');

  TempDir emptyProc;
  // Without a port in the proc tree, play refuses with status 1, even though no --dev is given.
  const ToolRun refused = Lcdtool(dir, "play --proc '" + emptyProc.path().string() + "' Data.ini");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "lcdtool: no parallel port found\n");
}

}  // namespace
}  // namespace lcdtest
