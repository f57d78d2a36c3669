// The script player: header, line splitting, the seven commands, comments and the two script errors.
#include "lcdtest/script_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lcdtest/recording_port.h"
#include "library/codepage.h"

namespace lcdtest {
namespace {

using ::testing::IsEmpty;

constexpr uint16_t kBase = 0x378;
// The control register lies at base + 2; the strobed writes send their control values there.
constexpr uint16_t kControl = 0x37A;

// No pause inside strobed writes (FFFFFFFF is -1), and pairs that tell themselves apart:
// pair 1 = 11/12, pair 2 = 21/22, pair 3 = 31/32, pair 4 = 41/42.
constexpr const char* kHeader = "FFFFFFFF\n11\n12\n21\n22\n31\n32\n41\n42\n";

// Views the string's characters as bytes without copying, so the string must outlive the span.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The three writes of one byte framed by pair 1 to 4, without pauses.
std::vector<PortEvent> Sent(int pair, std::initializer_list<uint8_t> values) {
  // For each byte: control 0x10 * pair + 1, the data byte, then control 0x10 * pair + 2. For
  // example, pair 3 gives 0x31, value, 0x32, matching kHeader. There are no delay reads because
  // kHeader's count is -1.
  std::vector<PortEvent> events;
  for (const uint8_t value : values) {
    events.push_back(WriteEvent(kControl, static_cast<uint8_t>(0x10 * pair + 1)));
    events.push_back(WriteEvent(kBase, value));
    events.push_back(WriteEvent(kControl, static_cast<uint8_t>(0x10 * pair + 2)));
  }
  return events;
}

// The P commands are expected to read 0x220, count + 1 times.
std::vector<PortEvent> DelayReads(int count) { return std::vector<PortEvent>(count, ReadEvent(0x220)); }

// error holds the text of any ScriptError thrown. claimedAfterwards shows whether the port was
// left claimed.
struct RunResult {
  std::vector<PortEvent> events;
  std::optional<std::string> error;
  bool claimedAfterwards = false;
};

// Plays the script against a fresh RecordingPort. A ScriptError is caught, so the accesses made
// before it are still returned.
RunResult Play(const std::string& script, int32_t base = kBase) {
  RecordingPort io;
  PortWriter writer(io);
  writer.BaseAddress = base;
  RunResult result;
  try {
    PlayTestScript(Bytes(script), writer);
  } catch (const ScriptError& e) {
    result.error = e.what();
  }
  result.events = io.Events();
  result.claimedAfterwards = io.Claimed();
  return result;
}

struct CommandCase {
  const char* name;
  std::string line;
  std::vector<PortEvent> expected;
  std::optional<std::string> error;
};

// Lets gtest print a failing parameter by its name.
std::ostream& operator<<(std::ostream& os, const CommandCase& c) { return os << c.name; }

// "a lone P names the lone dollar" -> "ALonePNamesTheLoneDollar".
std::string TestName(std::string_view sentence) {
  // Drops every character that is not alphanumeric and upper-cases the first alphanumeric after
  // each such run. Other letters keep their case, so the result is a valid test name.
  std::string name;
  bool upper = true;
  for (const char ch : sentence) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

class ScriptCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ScriptCommand, SendsExactlyTheExpectedAccesses) {
  const CommandCase& c = GetParam();
  const RunResult result = Play(std::string(kHeader) + c.line + "\r\n");
  EXPECT_EQ(result.events, c.expected);
  EXPECT_EQ(result.error, c.error);
  // The port must be released after every case, whether it ended in an error or not.
  EXPECT_FALSE(result.claimedAfterwards);
}

// A blank plus 300 characters, longer than the 255-character comment the cases below probe.
const std::string kLongComment = " " + std::string(300, 'x');

// A comment starts at the blank and takes at most 255 characters. In "D38 " + 254 x, the blank and
// the x's fill exactly 255. Anything after that joins the command: "9,1" makes "D389,1", which
// sends 0x89 (the low byte of 0x389) and 1. With kLongComment, 300 - 254 = 46 x's remain after
// "D38", so the item is named "$38" plus 46 upper-cased X's. "P1F" is 31, so it makes 32 reads.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptCommand,
    ::testing::Values(
        CommandCase{"T sends every character after the letter, blanks included, with pair 1", "T Hi",
                    Sent(1, {' ', 'H', 'i'}), std::nullopt},
        CommandCase{"a line holding only T sends nothing", "T", {}, std::nullopt},
        CommandCase{"t sends with pair 3", "tABC", Sent(3, {'A', 'B', 'C'}), std::nullopt},
        CommandCase{"text goes out byte for byte, without code page conversion", "T\xC0\xFF",
                    Sent(1, {0xC0, 0xFF}), std::nullopt},
        CommandCase{"text keeps what would be a comment elsewhere", "TA ;B", Sent(1, {'A', ' ', ';', 'B'}),
                    std::nullopt},
        CommandCase{"D skips empty items", "D38,,0C,", Sent(1, {0x38, 0x0C}), std::nullopt},
        CommandCase{"a blank after a comma starts the comment", "D38, 0C", Sent(1, {0x38}), std::nullopt},
        CommandCase{"a blank after the letter leaves no operand", "D 38", {}, std::nullopt},
        CommandCase{"C sends with pair 2", "C7,ff", Sent(2, {0x07, 0xFF}), std::nullopt},
        CommandCase{"d sends with pair 3", "d1f", Sent(3, {0x1F}), std::nullopt},
        CommandCase{"c sends the low byte with pair 4", "c100", Sent(4, {0x00}), std::nullopt},
        CommandCase{"P0 makes one read of the delay port", "P0", DelayReads(1), std::nullopt},
        CommandCase{"P takes its count in hexadecimal and drops its comment", "P1F wait", DelayReads(32),
                    std::nullopt},
        CommandCase{"PFFFFFFFF (-1) makes no read", "PFFFFFFFF", {}, std::nullopt},
        CommandCase{"a lone P names the lone dollar", "P", {}, "'$' is not a valid integer value"},
        CommandCase{"a bad item stops the list after the bytes before it", "D38,ZZ,0C", Sent(1, {0x38}),
                    "'$ZZ' is not a valid integer value"},
        CommandCase{"a bad item is named upper-cased", "d1,2g", Sent(3, {1}), "'$2G' is not a valid integer value"},
        CommandCase{"a list item may have leading zeros", "D000000000041", Sent(1, {0x41}), std::nullopt},
        CommandCase{"a list item past 32 bits is an error", "D41,100000000", Sent(1, {0x41}),
                    "'$100000000' is not a valid integer value"},
        CommandCase{"a semicolon line is ignored", ";D38", {}, std::nullopt},
        CommandCase{"a hash line is ignored", "#D38", {}, std::nullopt},
        CommandCase{"a line beginning with a blank is ignored", " D38", {}, std::nullopt},
        CommandCase{"a digit line is ignored", "38", {}, std::nullopt},
        CommandCase{"an unknown letter is ignored", "X38", {}, std::nullopt},
        CommandCase{"lower-case p is no command", "p0", {}, std::nullopt},
        CommandCase{"a comment of exactly 255 characters goes whole", "D38 " + std::string(254, 'x'),
                    Sent(1, {0x38}), std::nullopt},
        CommandCase{"what lies past 255 comment characters joins the command",
                    "D38 " + std::string(254, 'x') + "9,1", Sent(1, {0x89, 0x01}), std::nullopt},
        CommandCase{"a longer comment leaves its tail on the line", "D38" + kLongComment, {},
                    "'$38" + std::string(46, 'X') + "' is not a valid integer value"},
        CommandCase{"a blank-led line longer than a comment runs what is left",
                    " " + std::string(254, 'x') + "D42", Sent(1, {0x42}), std::nullopt}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return TestName(info.param.name); });

TEST(ScriptPlayer, DelayCountPausesTwiceInEveryStrobedWrite) {
  // The header gives a delay of 1 and pair 1 of 0B/0A. A delay of 1 makes two reads per pause, and
  // each byte pauses twice.
  const RunResult result = Play("1\n0B\n0A\n0\n0\n0\n0\n0\n0\nTA");
  std::vector<PortEvent> expected = {WriteEvent(kControl, 0x0B), WriteEvent(kBase, 'A')};
  for (const PortEvent& e : DelayReads(2)) expected.push_back(e);
  expected.push_back(WriteEvent(kControl, 0x0A));
  for (const PortEvent& e : DelayReads(2)) expected.push_back(e);
  EXPECT_EQ(result.events, expected);
}

TEST(ScriptPlayer, ControlValuesUseTheLowByteOfTheirHeaderNumbers) {
  // Header numbers keep only their low byte: 0x1AB sends 0xAB and 0xFFFFFF0A sends 0x0A.
  const RunResult result = Play("FFFFFFFF\n1AB\nFFFFFF0A\n0\n0\n0\n0\n0\n0\nD1");
  EXPECT_EQ(result.events,
            (std::vector<PortEvent>{WriteEvent(kControl, 0xAB), WriteEvent(kBase, 1), WriteEvent(kControl, 0x0A)}));
}

TEST(ScriptPlayer, LineBreaksOfEveryKindGiveTheSameLines) {
  // The empty line between D1 and C2 must send nothing, whichever break is used.
  const std::string lines[] = {"FFFFFFFF", "11", "12", "21", "22", "31", "32", "41", "42", "D1", "", "C2", "tZ"};
  const std::vector<PortEvent> expected = [] {
    std::vector<PortEvent> e = Sent(1, {1});
    for (const PortEvent& x : Sent(2, {2})) e.push_back(x);
    for (const PortEvent& x : Sent(3, {'Z'})) e.push_back(x);
    return e;
  }();
  for (const char* brk : {"\r\n", "\n", "\r"}) {
    std::string script;
    for (const std::string& line : lines) script += line + brk;
    EXPECT_EQ(Play(script).events, expected) << "break " << (brk[0] == '\r' ? (brk[1] ? "CR LF" : "CR") : "LF");
    // Removes the final break to check that the last line is still played.
    script.erase(script.size() - std::string(brk).size());
    EXPECT_EQ(Play(script).events, expected) << "without a final break";
  }
}

TEST(ScriptPlayer, AZeroByteEndsTheScript) {
  std::string script = std::string(kHeader) + "D1\nD2\nD3";
  // The zero byte ends the script here, so "D3" sends 3 and not 0x34, and "D5" is never reached.
  script += '\0';
  script += "4\nD5\n";
  // Line 12 reads "D3": the zero byte cut off its "4" and everything after it.
  EXPECT_EQ(Play(script).events, Sent(1, {1, 2, 3}));
}

// The header is nine number lines: the delay and eight control values. A missing line raises
// ListIndexError naming its zero-based index; for example, five lines give (5). Lines are parsed
// in order, so the bad "Q" at index 3 is reported before the missing index 5. No case may touch
// the port.
TEST(ScriptPlayer, HeaderFaultsStopTheRunBeforeAnyPortAccess) {
  const struct {
    const char* name;
    std::string script;
    std::string error;
  } cases[] = {
      {"an empty script", "", "List index out of bounds (0)"},
      {"a script of 5 lines", "0\n0\n0\n0\n0\n", "List index out of bounds (5)"},
      {"a script of 8 lines and a final break", "0\n0\n0\n0\n0\n0\n0\n0\n", "List index out of bounds (8)"},
      {"a zero byte inside the header", std::string("0\n0\n0\n\0\n0\n0\n0\n0\n0\nD1\n", 22),
       "List index out of bounds (3)"},
      {"a header number followed by a blank", "0A \n0\n0\n0\n0\n0\n0\n0\n0\nD1\n",
       "'$0A ' is not a valid integer value"},
      {"a faulty header line is met before the missing ones", "0\n0\n0\nQ\n0\n", "'$Q' is not a valid integer value"},
      {"a header line keeps its case in the message", "0\n0\n0\n0\n0\n0\n0\n0\nzz\nD1\n",
       "'$zz' is not a valid integer value"},
      {"an empty header line", "0\n\n0\n0\n0\n0\n0\n0\n0\nD1\n", "'$' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    const RunResult result = Play(c.script);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_THAT(result.events, IsEmpty()) << c.name;
  }
}

TEST(ScriptPlayer, AnEmptySpanIsAScriptWithoutLines) {
  RecordingPort io;
  PortWriter writer(io);
  writer.BaseAddress = kBase;
  try {
    // An empty span has no header line at all, so index 0 is the first one missing.
    PlayTestScript({}, writer);
    FAIL() << "an empty script has no header";
  } catch (const ListIndexError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (0)");
  }
}

TEST(ScriptPlayer, NineLinesPlayNothing) {
  // Exactly the nine header lines, with no commands, is a complete run that touches nothing.
  const RunResult result = Play("0\n0\n0\n0\n0\n0\n0\n0\n0\n");
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_THAT(result.events, IsEmpty());
}

TEST(ScriptPlayer, RefusesToRunAtBaseZeroBeforeAnyPortAccess) {
  // BaseAddress is left at its default, which this test expects to be refused as base 0. The
  // message is in code page 1251 and is converted to UTF-8 for comparison.
  RecordingPort io;
  PortWriter writer(io);
  const std::string script = std::string(kHeader) + "D1\n";
  try {
    PlayTestScript(Bytes(script), writer);
    FAIL() << "a run at base 0 must be refused";
  } catch (const ScriptError& e) {
    EXPECT_EQ(library::Cp1251ToUtf8(e.what()),
              "Не удалось обнаружить LPT порт: тест не запущен, так как порты 0 и 2 принадлежат другому "
              "устройству (контроллеру DMA).");
  }
  EXPECT_THAT(io.Events(), IsEmpty());
  // A claim count of zero shows the refusal comes before any claim.
  EXPECT_EQ(io.ClaimCount(), 0);
}

TEST(ScriptPlayer, RefusesToRunWhileAnotherProgramHoldsThePort) {
  RecordingPort io;
  // A busy port refuses the claim, so the run stops before its first access.
  io.SetBusy(true);
  PortWriter writer(io);
  writer.BaseAddress = kBase;
  const std::string script = std::string(kHeader) + "D1\n";
  try {
    PlayTestScript(Bytes(script), writer);
    FAIL() << "a run without the port must be refused";
  } catch (const ScriptError& e) {
    EXPECT_EQ(library::Cp1251ToUtf8(e.what()), "Порт LPT занят другой программой: тест не запущен.");
  }
  EXPECT_THAT(io.Events(), IsEmpty());
}

TEST(ScriptPlayer, HoldsThePortForTheRunAndGivesItBackEvenAfterAnError) {
  // The second script stops with an error at "DX". Both scripts must claim once and release.
  for (const char* commands : {"D1\nD2\n", "D1\nDX\nD2\n"}) {
    RecordingPort io;
    PortWriter writer(io);
    writer.BaseAddress = kBase;
    const std::string script = std::string(kHeader) + commands;
    try {
      PlayTestScript(Bytes(script), writer);
    } catch (const ScriptError&) {
    }
    EXPECT_EQ(io.ClaimCount(), 1) << commands;
    EXPECT_FALSE(io.Claimed()) << commands;
  }
}

TEST(ScriptPlayer, SendHexListWorksOnItsOwn) {
  RecordingPort io;
  PortWriter writer(io);
  writer.BaseAddress = kBase;
  // Empty items, including leading and trailing ones, are skipped. The pair is 0x11/0x12 and the
  // pause is -1, so no delay reads appear.
  SendHexList(",41,,42,", {0x11, 0x12}, -1, writer);
  EXPECT_EQ(io.Events(), Sent(1, {0x41, 0x42}));
}

// LF followed by CR counts as two breaks: LF ends "a", then CR ends an empty line.
TEST(SplitScriptLines, EndsLinesAsThePlayerDoes) {
  const struct {
    const char* name;
    std::string script;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"CR LF, LF and CR each end one line", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a break at the very end opens no line", "a\r\n", {"a"}},
      {"empty lines count", "a\n\n\r\nb", {"a", "", "", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"a zero byte ends the text", std::string("a\nb\0c\nd", 7), {"a", "b"}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    // Copies the text into bytes so the span has uint8_t elements. The returned views point into
    // bytes, which is still alive when they are compared.
    const std::vector<uint8_t> bytes(c.script.begin(), c.script.end());
    EXPECT_EQ(SplitScriptLines(std::span<const uint8_t>(bytes)), c.lines) << c.name;
  }
}

}  // namespace
}  // namespace lcdtest
