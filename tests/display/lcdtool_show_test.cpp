// lcdtool show and lcdtool check, run as a user runs them: the built program, its output and status.
#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "display/glass_image.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/lcdtool_run.h"
#include "tests/support/temp_dir.h"

namespace display {
namespace {

using test_support::TempDir;

using test_support::Lcdtool;
using test_support::ReadTextFile;
using test_support::ToolRun;


// The framed display as lcdtool show prints it; each row is padded with blanks to the width.
std::string Framed(const std::vector<std::u32string>& rows, int columns) {
  // Builds the frame in UTF-32 first, so padding counts characters and not bytes, and only then
  // encodes it as UTF-8 to match lcdtool's stdout.
  std::u32string text = U"┌" + std::u32string(static_cast<size_t>(columns), U'─') + U"┐\n";
  // Each row is a copy, so resize pads short rows with blanks and cuts long ones to the width
  // without touching the caller's vector.
  for (std::u32string row : rows) {
    row.resize(static_cast<size_t>(columns), U' ');
    text += U"│" + row + U"│\n";
  }
  text += U"└" + std::u32string(static_cast<size_t>(columns), U'─') + U"┘\n";
  std::string utf8;
  // Writes one, two or three bytes per character, which covers everything below U+10000. The
  // box-drawing '─' (U+2500), for example, becomes 0xE0|0x2, 0x80|0x14, 0x80|0x00, that is E2 94
  // 80, and '¥' (U+00A5) becomes C2 A5.
  for (char32_t c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// Widens each byte to one code point, so the result suits ASCII text; a multi-byte UTF-8 sequence
// would become several code points.
std::u32string Ascii(const std::string& text) { return {text.begin(), text.end()}; }

// The nine header lines of the sample scripts (delay 0x28, the README's wiring), then commands.
std::string Script(const std::vector<std::string>& commands) {
  std::string text = "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n";
  for (const std::string& command : commands) text += command + "\r\n";
  return text;
}

// Initialisation as the data sheet wants it, display on: the script lines 10-18.
const std::vector<std::string> kInit = {"c0", "P4E20", "C30", "P1388", "C30", "P64", "C30", "C38", "C0C"};

// Takes the first list by value and appends to that copy, so kInit and other shared lists stay
// unchanged however often they are extended.
std::vector<std::string> With(std::vector<std::string> commands, const std::vector<std::string>& more) {
  commands.insert(commands.end(), more.begin(), more.end());
  return commands;
}

// One module as the sample sources describe it: where lcdtool finds it (category and name) and
// what its glass should show (size, and text rows from the top).
struct SampleModule {
  std::string category;  // UTF-8, as in data/catalogue.txt
  std::string name;
  int columns = 0;
  int rows = 0;
  std::vector<std::string> lines;
};

// A "category " line sets the category for every "module " line after it. Each module line names a
// directory under modules/ whose module.txt holds "key = value" fields, which are read into one
// SampleModule.
std::vector<SampleModule> SampleModules() {
  const std::filesystem::path sources = LCDTEST_SAMPLE_SOURCES_DIR;
  std::vector<SampleModule> modules;
  std::ifstream catalogue(sources / "catalogue.txt");
  std::string line, category;
  while (std::getline(catalogue, line)) {
    // A category line is not a module line, so the next test skips it once the category is stored.
    if (line.rfind("category ", 0) == 0) category = line.substr(9);
    if (line.rfind("module ", 0) != 0) continue;
    SampleModule module;
    module.category = category;
    std::ifstream description(sources / "modules" / line.substr(7) / "module.txt");
    std::string field;
    while (std::getline(description, field)) {
      const size_t eq = field.find(" = ");
      // The " = " test comes first, so an empty line is skipped before field[0] is read; a '#'
      // line is skipped even if it contains " = ".
      if (eq == std::string::npos || field[0] == '#') continue;
      const std::string key = field.substr(0, eq), value = field.substr(eq + 3);
      if (key == "name") module.name = value;
      if (key == "columns") module.columns = std::stoi(value);
      if (key == "rows") module.rows = std::stoi(value);
      // Repeated "line" keys are kept in file order, one per glass row.
      if (key == "line") module.lines.push_back(value);
    }
    modules.push_back(module);
  }
  return modules;
}

TEST(LcdtoolShow, EverySampleModuleShowsTheTextOfItsPicture) {
  const std::vector<SampleModule> modules = SampleModules();
  // This count must agree with the "8 modules checked" that check reports for the same library.
  ASSERT_EQ(modules.size(), 8u);
  TempDir dir;
  std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, dir.path() / "data.zip");
  for (const SampleModule& module : modules) {
    std::vector<std::u32string> rows;
    for (const std::string& text : module.lines) rows.push_back(Ascii(text));
    // Adds empty rows up to the module's height, which Framed fills with blanks, and drops any
    // text rows beyond it.
    rows.resize(static_cast<size_t>(module.rows));
    // The single quotes keep the category and name, which may hold spaces and commas, together as
    // one argument.
    const ToolRun run = Lcdtool(dir, "show --module '" + module.category + "/" + module.name + "'");
    EXPECT_EQ(run.status, 0) << module.name << ": " << run.err;
    EXPECT_EQ(run.out, Framed(rows, module.columns)) << module.name;
    EXPECT_EQ(run.err, "") << module.name;

    // Cls.ini played after Data.ini leaves the glass blank.
    const ToolRun cleared = Lcdtool(dir, "show --module '" + module.category + "/" + module.name + "' --clear");
    EXPECT_EQ(cleared.status, 0) << module.name << ": " << cleared.err;
    // With --clear the expected glass is all blanks, with as many empty rows as the module has.
    EXPECT_EQ(cleared.out, Framed(std::vector<std::u32string>(static_cast<size_t>(module.rows)), module.columns))
        << module.name;
  }
}

// One ROM case: the gtest name, the extra lcdtool options, the commands played after kInit, and
// the single row the 8x1 glass should show.
struct RomCase {
  std::string name;
  std::string options;
  std::vector<std::string> commands;
  std::u32string row;
};

// Test names say the case; gtest would otherwise print the parameter's bytes.
void PrintTo(const RomCase& c, std::ostream* os) { *os << c.name; }

class LcdtoolShowRomTest : public testing::TestWithParam<RomCase> {};

// Every case plays the same initialisation on an 8x1 glass, so expected rows differ only through
// the options and commands each case adds.
TEST_P(LcdtoolShowRomTest, PrintsEachCodeThroughTheChosenRom) {
  TempDir dir;
  dir.Write("test.ini", Script(With(kInit, GetParam().commands)));
  const ToolRun run = Lcdtool(dir, "show --size 8x1 " + GetParam().options + " test.ini");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Framed({GetParam().row}, 8));
}

// Data bytes: 41 'A', 5C backslash or yen, A0 a Cyrillic letter in RU only, 01 a CGRAM character.
const std::vector<std::string> kCodes = {"C01", "P7D0", "C06", "d0", "D41", "D5C", "DA0", "D01"};

// The generator uses each case's name as the test name, so the names must stay letters, digits and
// underscores, as gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Roms, LcdtoolShowRomTest,
    testing::Values(RomCase{"JapaneseByDefault", "", kCodes, U"A¥░▒"},
                    RomCase{"European", "--rom A02", kCodes, U"A\\░▒"},
                    RomCase{"Cyrillic", "--rom ru", kCodes, U"A\\Б▒"},
                    RomCase{"DisplayOffShowsBlanks", "", With(kCodes, {"c0", "C08"}), U""}),
    [](const testing::TestParamInfo<RomCase>& info) { return info.param.name; });

// Both runs must report the same warning. Only the exit status tells them apart: 0 when lenient, 3
// with --strict.
TEST(LcdtoolShow, TextRightAfterAClearIsReportedAndStrictTurnsItIntoStatusThree) {
  // The clear takes 1.52 ms; the text follows after about 0.1 ms.
  const std::string tooFast = Script(With(kInit, {"C01", "d0", "THi"}));
  TempDir dir;
  dir.Write("fast.ini", tooFast);
  const ToolRun lenient = Lcdtool(dir, "show fast.ini");
  EXPECT_EQ(lenient.status, 0);
  const ToolRun strict = Lcdtool(dir, "show --strict fast.ini");
  EXPECT_EQ(strict.status, 3);
  for (const ToolRun& run : {lenient, strict}) {
    std::smatch match;
    // Without the multiline flag, ^ anchors at the start of stderr, so the warning must be the
    // first thing printed.
    ASSERT_TRUE(std::regex_search(run.err, match, std::regex("^lcdtool: line (\\d+): \\S")));
    EXPECT_EQ(match[1], "21") << run.err;  // the text line, whose first byte the busy controller ignores
  }

  // The same script with a pause line between the clear and the text draws no warning even under
  // --strict. With neither --size nor a module, the glass is 16x2.
  dir.Write("slow.ini", Script(With(kInit, {"C01", "P7D0", "d0", "THi"})));
  const ToolRun kept = Lcdtool(dir, "show --strict slow.ini");
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.err, "");
  EXPECT_EQ(kept.out, Framed({U"Hi", U""}, 16));
}

TEST(LcdtoolShow, OptionsReachTheModel) {
  TempDir dir;
  std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, dir.path() / "data.zip");
  const std::string module = "--module 'Символьные, 2 строки/16x2 синий'";
  const std::string text = Framed({U"Blue 16x2 module", U"Backlight: on"}, 16);

  // The default wiring written out in another order reads the same; E and R/W swapped does not.
  EXPECT_EQ(Lcdtool(dir, "show --wiring RS=C2,E=C0,RW=C1 " + module).out, text);
  // Swapping E and R/W still runs without error (status 0) but must change what the glass shows.
  const ToolRun swapped = Lcdtool(dir, "show --wiring E=C1,RW=C0,RS=C2 " + module);
  EXPECT_EQ(swapped.status, 0) << swapped.err;
  EXPECT_NE(swapped.out, text);

  // At 10 ns a port access, the script's pauses are far too short.
  const ToolRun fastBus = Lcdtool(dir, "show --strict --bus-ns 10 " + module);
  // Under --strict, the timing warnings caused by the too-short pauses turn into status 3.
  EXPECT_EQ(fastBus.status, 3);
  EXPECT_NE(fastBus.err.find("lcdtool: line "), std::string::npos);

  // An explicit size wins over the module's name.
  const ToolRun wide = Lcdtool(dir, "show --size 20x2 " + module);
  EXPECT_EQ(wide.out, Framed({U"Blue 16x2 module", U"Backlight: on"}, 20));

  // The script can come from standard input.
  const ToolRun piped = Lcdtool(dir, "show --size 8x1 -", Script(With(kInit, {"C01", "P7D0", "d0", "TPiped"})));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, Framed({U"Piped"}, 8));
}

// What the terminal frame shows of modules whose controllers do not fill the glass alone.
TEST(LcdtoolShow, SizesTheirAddressMapsAndSecondControllers) {
  // One layout case: lcdtool options, the script, the expected rows and width, and whether stderr
  // must stay empty.
  struct Case {
    const char* name;
    std::string options;
    std::string script;
    std::vector<std::u32string> rows;
    int columns;
    bool quiet;  // no warning (switching between the four strobing pairs changes RS as E rises)
  };
  // Function set 0x30: 1 line; 0x38: 2 lines (kInit ends with 0x38 and display on).
  const std::vector<std::string> oneLine = {"c0", "P4E20", "C30", "P1388", "C30", "P64", "C30", "C30", "C0C",
                                            "C01", "P7D0", "d0", "TABCDEFGHIJKLMNOP"};
  // E2 on C3: C and T reach the first controller, c and t the second.
  const std::string twoControllers = "28\r\n0E\r\n0F\r\n0A\r\n0B\r\n07\r\n0F\r\n03\r\n0B\r\n"
                                     "P4000\r\nC38,0C,01\r\nP7D0\r\nc38,0C,01\r\nP7D0\r\nTRow 1\r\nC0C0\r\nTRow 2\r\n"
                                     "tRow 3\r\nc0C0\r\ntRow 4\r\nc08\r\n";
  // With the function set left at 0x30 (one line), a 16x1 glass shows only "ABCDEFGH", the first 8
  // of the 16 letters, while the "/1" form shows all of "ABCDEFGHIJKLMNOP". The 40x4 case writes
  // rows 3 and 4 through the second controller and then sends it "c08", so those rows stay blank.
  for (const Case& c :
       {Case{"16x1 built as 8x2, 1-line script", "--size 16x1", Script(oneLine), {U"ABCDEFGH"}, 16, true},
        Case{"16x1 of one line", "--size 16x1/1", Script(oneLine), {U"ABCDEFGHIJKLMNOP"}, 16, true},
        Case{"40x4, second controller switched off", "--size 40x4 --wiring E=C0,RW=C1,RS=C2,E2=C3", twoControllers,
             {U"Row 1", U"Row 2", U"", U""}, 40, false}}) {
    TempDir dir;
    dir.Write("test.ini", c.script);
    const ToolRun run = Lcdtool(dir, "show " + c.options + " test.ini");
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    // Only the cases marked quiet must leave stderr empty; the two-controller script may warn.
    if (c.quiet) {
      EXPECT_EQ(run.err, "") << c.name;
    }
    // In every case, no message may say that something was "ignored".
    EXPECT_EQ(run.err.find("ignored"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, Framed(c.rows, c.columns)) << c.name;
  }
}

TEST(LcdtoolShow, WithClearAWarningNamesTheScriptItCameFrom) {
  archive::test::ZipBuilder zip;
  zip.Add("Lab/8x1 fast/Data.ini", Script(With(kInit, {"C01", "P7D0", "d0", "TText"})));
  zip.Add("Lab/8x1 fast/Cls.ini", Script({"c0", "C01", "d0", "TX"}));  // text while the clear runs
  TempDir dir;
  dir.Write("data.zip", zip.Build());
  const ToolRun run = Lcdtool(dir, "show --strict --module 'Lab/8x1 fast' --clear");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err.rfind("lcdtool: Cls.ini: line 13: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find("Data.ini"), std::string::npos) << run.err;
  // The glass after --clear is blank; its 8x1 size comes from the module's name.
  EXPECT_EQ(run.out, Framed({U""}, 8));
}

TEST(LcdtoolShow, PngIsAPictureOfTheGlassThatLibpngReadsBack) {
  TempDir dir;
  dir.Write("test.ini", Script(With(kInit, {"C01", "P7D0", "d0", "THi"})));
  const ToolRun run = Lcdtool(dir, "show --size 20x4 --png glass.png test.ini");
  ASSERT_EQ(run.status, 0) << run.err;

  // The simplified libpng API needs the struct zeroed and its version set before reading begins.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&png, (dir.path() / "glass.png").c_str()), 0) << png.message;
  // PNG_FORMAT_RGB makes libpng deliver 3 bytes per pixel whatever the file holds, and
  // PNG_IMAGE_SIZE sizes the buffer for that. A row stride of 0 means rows packed back to back.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0) << png.message;

  DisplayFrame blank;
  blank.columns = 20;
  blank.rows = 4;
  blank.codes.assign(80, ' ');
  // A blank frame rendered in-process gives the width and height the file must have; only the size
  // is compared here, not the pixels.
  const GlassImage expected = RenderGlass(blank, CharRom::Get(RomId::kA00), YellowGreenColors(), false);
  EXPECT_EQ(static_cast<int>(png.width), expected.width);
  EXPECT_EQ(static_cast<int>(png.height), expected.height);
  // The corner is glass, and some dots are lit: the text is on it.
  const uint32_t corner = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  EXPECT_EQ(corner, YellowGreenColors().glass);
  size_t lit = 0;
  // The i + 2 bound keeps every read inside the buffer. The count only needs to be non-zero to
  // show that some text was drawn.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    lit += ((uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]) == YellowGreenColors().lit;
  }
  EXPECT_GT(lit, 0u);
}

TEST(LcdtoolShow, AScriptErrorPrintsTheGlassSoFarThenTheErrorWithStatusOne) {
  TempDir dir;
  // "Dzz" does not parse, so the run stops there, after "TOK" has reached the glass.
  dir.Write("bad.ini", Script(With(kInit, {"C01", "P7D0", "d0", "TOK", "Dzz"})));
  const ToolRun run = Lcdtool(dir, "show bad.ini");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Framed({U"OK", U""}, 16));
  EXPECT_NE(run.err.find("lcdtool: "), std::string::npos);
}

// Each entry is a command line that show must reject before playing anything: exit status 2, a
// message starting "lcdtool: ", and nothing on stdout.
TEST(LcdtoolShow, UsageErrorsExitWithTwo) {
  const std::vector<std::string> cases = {
      "show",
      "show --size 16 test.ini",
      "show --size 100x9 test.ini",
      "show --rom A01 test.ini",
      "show --wiring E=C9 test.ini",
      "show --bus-ns 0 test.ini",
      "show --bus-ns -5 test.ini",
      "show --clear test.ini",
      "show --png",
      "show a.ini b.ini",
      "show --frobnicate test.ini",
  };
  TempDir dir;
  dir.Write("test.ini", Script(kInit));
  for (const std::string& args : cases) {
    const ToolRun run = Lcdtool(dir, args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.err.rfind("lcdtool: ", 0), 0u) << args << ": " << run.err;
    EXPECT_EQ(run.out, "") << args;
  }
}

TEST(LcdtoolCheck, TheSampleLibraryIsClean) {
  TempDir dir;
  std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, dir.path() / "data.zip");
  // With no argument, check reads data.zip from the run's directory; naming the file explicitly
  // must give the same status.
  const ToolRun run = Lcdtool(dir, "check");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "8 modules checked, no problems found\n");
  EXPECT_EQ(Lcdtool(dir, "check data.zip").status, 0);
}

// A 2x1 24-bit bitmap; its bit depth can be spoiled.
std::string Bitmap(uint16_t bits = 24) {
  std::vector<uint8_t> b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,    // file header
                            40, 0,  0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,  // info header
                            0,  0,  0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The bits argument overwrites byte 28 of the table, so Bitmap(7) gives the picture that the
  // broken case below reports as having 7 bits per pixel.
  b[28] = static_cast<uint8_t>(bits);
  // Pads the 54 bytes of the table to 62 with 0x80.
  b.resize(62, 0x80);
  return {b.begin(), b.end()};
}

struct BrokenCase {
  std::string name;
  std::string picture;
  std::string data;
  std::optional<std::string> clear;  // nothing: the module has no Cls.ini
  std::string problem;               // what the line about the module says
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class LcdtoolCheckBrokenTest : public testing::TestWithParam<BrokenCase> {};

// Pairs a module built from the sample sources, which must draw no report, with the broken one.
// Every output line but the last must name the broken module, and the last line is the summary
// over both modules.
TEST_P(LcdtoolCheckBrokenTest, NamesTheBrokenModuleAndExitsWithThree) {
  const std::filesystem::path sample = std::filesystem::path(LCDTEST_SAMPLE_SOURCES_DIR) / "modules";
  const std::string goodData = ReadTextFile(sample / "16x2-blue" / "Data.ini");
  const std::string goodClear = ReadTextFile(sample / "Cls.ini");
  const BrokenCase& c = GetParam();

  archive::test::ZipBuilder zip;
  zip.Add("Lab/16x2 good/16x2 good.bmp", Bitmap());
  zip.Add("Lab/16x2 good/Data.ini", goodData);
  zip.Add("Lab/16x2 good/Cls.ini", goodClear);
  zip.Add("Lab/20x2 bad/20x2 bad.bmp", c.picture);
  zip.Add("Lab/20x2 bad/Data.ini", c.data);
  if (c.clear) zip.Add("Lab/20x2 bad/Cls.ini", *c.clear);
  TempDir dir;
  dir.Write("lib.zip", zip.Build());

  // The report writes paths with backslashes although the zip entries use '/'.
  const ToolRun run = Lcdtool(dir, "check lib.zip");
  EXPECT_EQ(run.status, 3) << run.out << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_GE(all.size(), 2u) << run.out;
  for (size_t i = 0; i + 1 < all.size(); ++i) EXPECT_EQ(all[i].rfind("Lab\\20x2 bad: ", 0), 0u) << all[i];
  EXPECT_NE(run.out.find("Lab\\20x2 bad: " + c.problem), std::string::npos) << run.out;
  EXPECT_EQ(all.back().rfind("2 modules checked, ", 0), 0u) << all.back();
}

TEST(LcdtoolCheck, ReportsTimingWarningsInTheWordsOfShow) {
  const std::string tooFast = Script(With(kInit, {"C01", "d0", "THi"}));
  archive::test::ZipBuilder zip;
  zip.Add("Lab/16x2 fast/16x2 fast.bmp", Bitmap());
  zip.Add("Lab/16x2 fast/Data.ini", tooFast);
  zip.Add("Lab/16x2 fast/Cls.ini", Script({"c0", "C01", "P7D0"}));
  TempDir dir;
  dir.Write("lib.zip", zip.Build());
  dir.Write("fast.ini", tooFast);

  const ToolRun show = Lcdtool(dir, "show fast.ini");
  const std::string prefix = "lcdtool: ";
  ASSERT_EQ(show.err.rfind(prefix, 0), 0u) << show.err;
  // Takes show's first warning without the "lcdtool: " prefix and the newline. Check must print
  // exactly this text after the module and script names.
  const std::string warning = show.err.substr(prefix.size(), show.err.find('\n') - prefix.size());
  const ToolRun check = Lcdtool(dir, "check lib.zip");
  EXPECT_EQ(check.status, 3);
  EXPECT_NE(check.out.find("Lab\\16x2 fast: Data.ini: " + warning + "\n"), std::string::npos) << check.out;
}

TEST(LcdtoolCheck, TheCountOfWarningsPastTheCapBelongsToNoLine) {
  // Every clear is followed at once by text, so most bytes of each row hit a busy controller.
  std::vector<std::string> noisy = kInit;
  // Twenty rounds of four lines each write the 19-character text straight after a clear, giving
  // more warnings than are listed one by one; the rest are summed in one line.
  for (int i = 0; i < 20; ++i) noisy = With(noisy, {"c0", "C01", "d0", "TSpoken too early!!!"});
  archive::test::ZipBuilder zip;
  zip.Add("Lab/16x2 noisy/16x2 noisy.bmp", Bitmap());
  zip.Add("Lab/16x2 noisy/Data.ini", Script(noisy));
  zip.Add("Lab/16x2 noisy/Cls.ini", Script({"c0", "C01", "P7D0"}));
  TempDir dir;
  dir.Write("lib.zip", zip.Build());

  const ToolRun run = Lcdtool(dir, "check lib.zip");
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\nLab\\16x2 noisy: Data\.ini: \d+ more warnings not shown)")))
      << run.out;
  EXPECT_EQ(run.out.find("line 0:"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Problems, LcdtoolCheckBrokenTest,
    testing::Values(
        BrokenCase{"ClearScriptThatDoesNotClear", Bitmap(), Script(With(kInit, {"C01", "P7D0", "d0", "TX"})),
                   Script({"c0", "C02", "P7D0"}), "Cls.ini leaves text on the display"},
        BrokenCase{"DataScriptThatWritesNothing", Bitmap(), Script(kInit), Script({"c0", "C01", "P7D0"}),
                   "Data.ini leaves no text on the display"},
        BrokenCase{"TextRightAfterAClear", Bitmap(), Script(With(kInit, {"C01", "d0", "THi"})),
                   Script({"c0", "C01", "P7D0"}), "Data.ini: line 21: "},
        BrokenCase{"DataScriptThatDoesNotParse", Bitmap(), Script(With(kInit, {"Dzz"})), Script({"c0", "C01", "P7D0"}),
                   "Data.ini: "},
        BrokenCase{"NoClearScript", Bitmap(), Script(With(kInit, {"C01", "P7D0", "d0", "TX"})), std::nullopt,
                   "Cls.ini: "},
        BrokenCase{"PictureThatIsNoBitmap", "GIF89a and more bytes", Script(With(kInit, {"C01", "P7D0", "d0", "TX"})),
                   Script({"c0", "C01", "P7D0"}), "the picture does not load: Bitmap image is not valid"},
        BrokenCase{"PictureWithAnImpossibleBitDepth", Bitmap(7), Script(With(kInit, {"C01", "P7D0", "d0", "TX"})),
                   Script({"c0", "C01", "P7D0"}), "the picture has 7 bits per pixel"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace display
