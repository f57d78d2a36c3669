// The built sample library data.zip: its catalogue, pictures and scripts, checked against the
// sources in data/ and, for the scripts, decoded from a recorded port trace into HD44780 writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "cli/commands.h"
#include "data/tools/module_sources.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/recording_port.h"
#include "lcdtest/script_player.h"
#include "library/codepage.h"
#include "library/module_library.h"
#include "tests/library/support/hd44780_trace.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using library::test::DecodedTrace;
using library::test::Hd44780;

// Base port for playing and decoding: DecodeTrace treats writes to this port as the data register
// and writes to kBase + 2 as the control register.
constexpr uint16_t kBase = 0x378;

// Read once on first use (function-local static) and shared by every test, so each test compares
// against the same source list, in source order.
const std::vector<datagen::CategorySource>& Sources() {
  static const std::vector<datagen::CategorySource> sources =
      datagen::ReadLibrarySources(LCDTEST_SAMPLE_SOURCES_DIR);
  return sources;
}

Bytes ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 32-bit field: bytes 01 02 03 04 at at give 0x04030201. The top byte is widened
// first so that a byte of 0x80 or more shifted by 24 stays unsigned.
uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Records every port access the player makes at kBase, then turns the recording into bus writes
// and protocol faults.
DecodedTrace Play(const Bytes& script) {
  lcdtest::RecordingPort port;
  lcdtest::PortWriter writer(port);
  writer.BaseAddress = kBase;
  lcdtest::PlayTestScript(script, writer);
  return library::test::DecodeTrace(port.Events(), kBase);
}

// Pads each source line with spaces to the module's width, which is what Screen() shows after a
// clear: "Hello" on 16 columns gains 11 spaces. Lines must not be longer than Columns.
std::vector<std::string> Padded(const datagen::ModuleSource& module) {
  std::vector<std::string> rows;
  for (const std::string& line : module.Lines) rows.push_back(line + std::string(module.Columns - line.size(), ' '));
  return rows;
}

// Every problem found when Data.ini runs on a freshly powered controller of the module's size.
std::vector<std::string> DataScriptProblems(const Bytes& script, const datagen::ModuleSource& module,
                                            Hd44780& lcd) {
  // Bus-protocol faults from the decoder come first, then controller faults, then the checks
  // below, so the list reads in the order the layers are checked.
  const DecodedTrace trace = Play(script);
  std::vector<std::string> problems = trace.faults;
  // fromPowerUp makes the model demand the power-up wait before the first write and the longer
  // reset-sequence waits after the first function sets.
  lcd.Run(trace, /*fromPowerUp=*/true);
  problems.insert(problems.end(), lcd.faults.begin(), lcd.faults.end());
  // The first write must be an instruction whose high nibble is 3: 0x38 passes, while 0x28 or a
  // data write fails.
  if (trace.writes.empty() || trace.writes[0].data || (trace.writes[0].byte & 0xF0) != 0x30) {
    problems.push_back("the first write is not a function set for an 8-bit interface");
  }
  if (lcd.functionSets.empty()) {
    problems.push_back("no function set");
  } else {
    // Only the last function set decides the final mode; bit 0x08 must be set exactly when the
    // module has more than one row.
    const uint8_t last = lcd.functionSets.back();
    if (((last & 0x08) != 0) != (module.Rows > 1)) problems.push_back("function set with the wrong line count");
    if (last & 0x04) problems.push_back("function set with the 5x10 font");
  }
  if (!lcd.displayOn) problems.push_back("display left off");
  if (!lcd.entryModeSet || !lcd.increment || lcd.shiftDisplay) problems.push_back("entry mode not increment, no shift");
  if (!lcd.clearedBeforeText) problems.push_back("text written before the display was cleared");
  // On a mismatch the rows are bracketed so trailing spaces show, for example "[Hello     ][World
  // ]".
  if (lcd.Screen() != Padded(module)) {
    std::string shown;
    for (const std::string& row : lcd.Screen()) shown += "[" + row + "]";
    problems.push_back("display shows " + shown);
  }
  return problems;
}

// Each test gets its own working directory holding a copy of the built library as data.zip.
// archiver_ is declared before modules_ because modules_ is built with a reference to it, and
// members are constructed in declaration order.
class SampleLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, dir_.path() / "data.zip");
  }

  test_support::ScopedWorkDir dir_;
  archive::ArchiveReader archiver_;
  library::ModuleLibrary modules_{archiver_};
};

TEST_F(SampleLibraryTest, CatalogueListsEveryModuleOfTheSourcesInOrder) {
  library::ModuleCatalogue catalogue;
  modules_.BuildCatalogue(catalogue);
  // Asserted rather than expected, so the loops below never index past the shorter list.
  ASSERT_EQ(catalogue.size(), Sources().size());
  for (size_t c = 0; c < catalogue.size(); ++c) {
    EXPECT_EQ(catalogue[c].Caption, library::Utf8ToCp1251(Sources()[c].Name));
    ASSERT_EQ(catalogue[c].Buttons.size(), Sources()[c].Modules.size()) << Sources()[c].Name;
    for (size_t m = 0; m < catalogue[c].Buttons.size(); ++m) {
      EXPECT_EQ(catalogue[c].Buttons[m].Caption, library::Utf8ToCp1251(Sources()[c].Modules[m].Name));
    }
  }
  // The first module path is the first category and its first module, joined and ended by a
  // backslash.
  EXPECT_EQ(modules_.FirstModulePath(),
            library::Utf8ToCp1251(Sources()[0].Name + "\\" + Sources()[0].Modules[0].Name + "\\"));
}

// lcdtool prints the names in UTF-8, one category per line with its modules indented by two
// spaces, then the first module path.
TEST_F(SampleLibraryTest, LcdtoolCataloguePrintsEveryModuleAndTheFirstModulePath) {
  std::string expected;
  for (const datagen::CategorySource& category : Sources()) {
    expected += category.Name + "\n";
    for (const datagen::ModuleSource& module : category.Modules) expected += "  " + module.Name + "\n";
  }
  expected += "first: " + Sources()[0].Name + "\\" + Sources()[0].Modules[0].Name + "\\\n";

  struct Case {
    const char* arguments;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {"", 0, expected},  // data.zip of the current directory
      {" data.zip", 0, expected},
      {" missing.zip", 1, ""},  // the reader's error goes to standard error
  };
  for (const Case& c : cases) {
    // The shell inherits the fixture's working directory, so a bare "catalogue" finds the copied
    // data.zip. Standard error is discarded so only standard output is compared.
    FILE* pipe = popen((std::string(LCDTOOL_PATH) + " catalogue" + c.arguments + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // Reads until fread returns 0, so output longer than the buffer is collected in full.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    // A run ended by a signal maps to -1, which never equals an expected exit code.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode) << c.arguments;
    EXPECT_EQ(output, c.output) << c.arguments;
  }
}

// Checks the BMP header fields at their fixed offsets: file size at 2, pixel offset at 10, width
// at 18, height at 22, bits per pixel at 28 and compression at 30.
TEST_F(SampleLibraryTest, EveryModulePictureIsA24BitBitmapInTheModulesGlassColour) {
  for (const datagen::CategorySource& category : Sources()) {
    for (const datagen::ModuleSource& module : category.Modules) {
      SCOPED_TRACE(module.Id);
      const Bytes bmp =
          modules_.SelectModule(library::Utf8ToCp1251(category.Name), library::Utf8ToCp1251(module.Name));
      ASSERT_GE(bmp.size(), 54u);
      EXPECT_EQ(Le32(bmp, 2), bmp.size());  // file size field
      const uint32_t offset = Le32(bmp, 10), width = Le32(bmp, 18), height = Le32(bmp, 22);
      EXPECT_EQ(bmp[28] | (bmp[29] << 8), 24);
      EXPECT_EQ(Le32(bmp, 30), 0u);  // uncompressed
      // Each pixel row is padded to a multiple of 4 bytes: width 10 gives 30 bytes, stored as 32.
      // Asserting the exact size keeps every pixel read below in bounds.
      ASSERT_EQ(offset + ((width * 3 + 3) & ~3u) * height, bmp.size());
      // Between the dots the glass shows in its own colour.
      size_t glassPixels = 0;
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
          const size_t at = offset + y * ((width * 3 + 3) & ~3u) + x * 3;
          // Pixels are stored blue, green, red, so they are reassembled as 0xRRGGBB to compare
          // with Glass.
          const uint32_t rgb = (bmp[at + 2] << 16) | (bmp[at + 1] << 8) | bmp[at];
          glassPixels += rgb == module.Glass;
        }
      // The glass colour must cover more than 1% of the picture: for 200x50 that means more than
      // 100 pixels.
      EXPECT_GT(glassPixels, width * height / 100);
    }
  }
}

TEST_F(SampleLibraryTest, EveryDataScriptInitialisesTheControllerAndWritesTheModulesText) {
  for (const datagen::CategorySource& category : Sources()) {
    for (const datagen::ModuleSource& module : category.Modules) {
      SCOPED_TRACE(module.Id);
      // SetModulePath picks whose scripts LoadTestScript returns, so it must come before the load.
      modules_.SetModulePath(library::Utf8ToCp1251(category.Name), library::Utf8ToCp1251(module.Name));
      Hd44780 lcd(module.Columns, module.Rows);
      EXPECT_EQ(DataScriptProblems(modules_.LoadTestScript(library::ScriptKind::OnScript), module, lcd),
                std::vector<std::string>{});
    }
  }
}

// The clear script runs on the controller state the data script left behind, without a power-up.
TEST_F(SampleLibraryTest, EveryClearScriptBlanksTheDisplayAndWaitsForTheClear) {
  for (const datagen::CategorySource& category : Sources()) {
    for (const datagen::ModuleSource& module : category.Modules) {
      SCOPED_TRACE(module.Id);
      modules_.SetModulePath(library::Utf8ToCp1251(category.Name), library::Utf8ToCp1251(module.Name));
      Hd44780 lcd(module.Columns, module.Rows);
      (void)DataScriptProblems(modules_.LoadTestScript(library::ScriptKind::OnScript), module, lcd);
      // Cleared so that only faults raised by the clear script are checked below.
      lcd.faults.clear();
      const DecodedTrace trace = Play(modules_.LoadTestScript(library::ScriptKind::ClearScript));
      EXPECT_EQ(trace.faults, std::vector<std::string>{});
      lcd.Run(trace, /*fromPowerUp=*/false);
      EXPECT_EQ(lcd.faults, std::vector<std::string>{});
      EXPECT_EQ(lcd.Screen(), std::vector<std::string>(module.Rows, std::string(module.Columns, ' ')));
      EXPECT_TRUE(lcd.displayOn);
    }
  }
}

// The checks above must be able to fail: each mutation of a good script breaks one rule.
TEST(SampleScriptChecks, CatchBrokenVariantsOfAGoodScript) {
  // The loop keeps overwriting module, so the last 16x2 module in the sources is used.
  const datagen::ModuleSource* module = nullptr;
  for (const datagen::CategorySource& category : Sources())
    for (const datagen::ModuleSource& m : category.Modules)
      if (m.Rows == 2 && m.Columns == 16) module = &m;
  ASSERT_NE(module, nullptr);
  const Bytes good = ReadFile(module->DataScript);
  const std::string goodText(good.begin(), good.end());

  struct Mutation {
    const char* from;
    const char* to;
    const char* problem;  // part of the expected message
  };
  const Mutation mutations[] = {
      {"P960 ", "P100 ", "needs 1520 us"},               // clear not waited for
      {"P4E20 ", "P1000 ", "power-up wait"},             // too short a power-up wait
      {"P1388 ", "P0F00 ", "needs 4100 us"},             // first reset function set too short
      {"28\n6\n", "8\n6\n", "needs 41 us"},              // DelayCount too small for text
      {"C38 ", "C30 ", "wrong line count"},              // one-line mode on a two-line module
      {"C38 ", "C3C ", "5x10"},                          //
      {"C38 ", "C28 ", "4-bit"},                         //
      {"C0C ", "C08 ", "display left off"},              //
      {"C06 ", "C07 ", "entry mode"},                    //
      {"C01 ", "C02 ", "before the display was cleared"},
      {"CC0 ", "CA8 ", "does not exist"},                // 0x28 is not in DDRAM in two-line mode
      {"CC0 ", "CD0 ", "not on the display"},            // 0x50 is beyond column 16
      {"\n7\n2\n3\n", "\n5\n2\n3\n", "changed while E was high"},  // RS drops as E falls
      {"\nd0 ", "\n;d0 ", "together with the rising E"},  // RS not set up ahead of the text
      {"c0 ", ";c0 ", "known state"},                    // no idle state before the first pulse
      {"\n6\n7\n2\n", "\n4\n7\n2\n", "read cycle"},      // pair 1 Before leaves R/W high
      {"\n6\n7\n2\n", "\n26\n7\n2\n", "input"},          // data lines switched off
      {"\nCC0 ", "\nC80 ", "display shows"},             // second row over the first
  };
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(std::string(m.from) + " -> " + m.to);
    std::string text = goodText;
    const size_t at = text.find(m.from);
    // Each fragment must occur in the good script; otherwise the mutation would change nothing and
    // test nothing.
    ASSERT_NE(at, std::string::npos);
    // Only the first occurrence is replaced.
    text.replace(at, std::string(m.from).size(), m.to);
    Hd44780 lcd(module->Columns, module->Rows);
    const std::vector<std::string> problems = DataScriptProblems(Bytes(text.begin(), text.end()), *module, lcd);
    bool found = false;
    // A mutation passes if any reported problem contains its fragment; other problems may be
    // reported alongside it.
    for (const std::string& p : problems) found |= p.find(m.problem) != std::string::npos;
    EXPECT_TRUE(found) << testing::PrintToString(problems);
  }
  // The unmutated script must report nothing, so each problem found above comes from its mutation.
  Hd44780 lcd(module->Columns, module->Rows);
  EXPECT_EQ(DataScriptProblems(good, *module, lcd), std::vector<std::string>{});
}

// Uses the last module of the last category and compares with the source files byte for byte. The
// separator may be a backslash or a slash, and one trailing separator is accepted.
TEST_F(SampleLibraryTest, LoadModuleScriptReadsTheNamedModulesScriptFromDataZip) {
  const datagen::CategorySource& category = Sources().back();
  const datagen::ModuleSource& module = category.Modules.back();
  const Bytes data = ReadFile(module.DataScript), clear = ReadFile(module.ClearScript);
  struct Case {
    std::string argument;
    bool clear;
    const Bytes& expected;
  };
  const Case cases[] = {
      {category.Name + "\\" + module.Name, false, data},
      {category.Name + "\\" + module.Name, true, clear},
      {category.Name + "/" + module.Name + "/", false, data},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::LoadModuleScript(c.argument, c.clear), c.expected) << c.argument;
  }
  // These cases have a missing category, a missing module, an empty category or an extra path
  // part, and each must throw.
  for (const std::string& bad : {module.Name, category.Name + "\\", "\\" + module.Name,
                                 category.Name + "\\" + module.Name + "\\extra"}) {
    EXPECT_THROW((void)cli::LoadModuleScript(bad, false), std::runtime_error) << bad;
  }
}

}  // namespace
