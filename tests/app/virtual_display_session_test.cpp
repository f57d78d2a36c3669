// The virtual display's state without a window: script lines, step-through, sizes and runs.
#include "app/virtual_display_session.h"
#include "app/warning_text_ru.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lcdtest/port_writer.h"
#include "lcdtest/script_player.h"
#include "tests/app/glass_rows.h"

namespace app {
namespace {

using test::Padded;
using test::RowText;

// Copies each character of the script text into one byte, so the player and the session see
// exactly the bytes of the literal, including every CR and LF.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The sample library's header: delay 28h; data pulse 6/7, instruction pulse 2/3, RS set 7/7 and
// 3/3 (E=C0, RW=C1, RS=C2).
const std::string kHeader = "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n";

// 8-bit initialisation by instruction with the data sheet's waits, then text on row 1.
const std::string kInitAndText = kHeader +
    "c0\r\n"      // 10
    "P4E20\r\n"   // 11
    "C30\r\n"     // 12
    "P1388\r\n"   // 13
    "C30\r\n"     // 14
    "P64\r\n"     // 15
    "C30\r\n"     // 16
    "C38\r\n"     // 17
    "C0C\r\n"     // 18 display on
    "C01\r\n"     // 19 clear
    "P7D0\r\n"    // 20
    "C06\r\n"     // 21
    "d0\r\n"      // 22
    "TAB\r\n"     // 23
    "TC\r\n";     // 24

const std::string kClear = kHeader + "c0\r\nC01\r\nP7D0\r\n";

// Plays a script into the session as the window does without a port.
void Play(VirtualDisplaySession& session, const std::string& script) {
  // The false tells the session that no real port took part in this run. The writer drives the
  // session's own input at the session's base address, so the model sees the same accesses a port
  // would get.
  const std::vector<uint8_t> bytes = Bytes(script);
  session.BeginRun(bytes, false);
  lcdtest::PortWriter writer(session.Input());
  writer.BaseAddress = session.Base();
  // A ScriptError is swallowed so that EndRun still closes the run and keeps every line played
  // before the error; any other exception escapes and leaves the run open.
  try {
    lcdtest::PlayTestScript(bytes, writer);
  } catch (const lcdtest::ScriptError&) {
  }
  session.EndRun();
}

TEST(VirtualDisplaySession, ARunEndsAtItsLastLineAndEachLineShowsTheGlassAfterIt) {
  VirtualDisplaySession session;
  session.SelectModule("M 16x2");
  Play(session, kInitAndText);
  ASSERT_EQ(session.LineCount(), 24);
  EXPECT_EQ(session.CurrentLine(), 24);
  EXPECT_EQ(session.LineText(23), "TAB");
  EXPECT_EQ(session.LineText(25), "");
  // Each warning this sample raises is expected to be strict-only; the Russian sentence is
  // streamed only if one of them is not.
  for (const display::Warning& warning : session.Warnings()) EXPECT_TRUE(warning.strictOnly) << app::RussianWarningSentence(warning);

  const struct {
    int line;
    bool displayOn;
    std::optional<std::string> row1;
  } cases[] = {
      {16, false, std::nullopt}, {20, true, ""}, {22, true, ""}, {23, true, "AB"}, {24, true, "ABC"}, {0, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    session.SetCurrentLine(c.line);
    const display::DisplayFrame frame = session.ShownFrame();
    EXPECT_EQ(frame.displayOn, c.displayOn);
    if (c.row1) {
      EXPECT_EQ(RowText(frame, 0), Padded(*c.row1, 16));
    }
  }
  // SetCurrentLine reports whether the shown line changed: the loop's last case already left it at
  // 0, so this call changes nothing.
  EXPECT_FALSE(session.SetCurrentLine(0)) << "already there";
  // 99 is past the end and is clamped to 24, which differs from 0, so the call reports a change;
  // -3 below is clamped up to 0.
  EXPECT_TRUE(session.SetCurrentLine(99));
  EXPECT_EQ(session.CurrentLine(), 24) << "clamped to the last line";
  session.SetCurrentLine(-3);
  EXPECT_EQ(session.CurrentLine(), 0);
}

TEST(VirtualDisplaySession, TheNextRunStartsFromTheGlassTheLastOneLeft) {
  VirtualDisplaySession session;
  session.SelectModule("M 16x2");
  Play(session, kInitAndText);
  // kClear has no initialisation, yet its clear blanks row 1 because this run starts on the glass
  // the first run left switched on.
  Play(session, kClear);
  EXPECT_EQ(RowText(session.ShownFrame(), 0), Padded("", 16));
  session.SetCurrentLine(0);
  EXPECT_EQ(RowText(session.ShownFrame(), 0), Padded("ABC", 16)) << "before the clear";
}

TEST(VirtualDisplaySession, AnotherSizeRebuildsTheSameGlassAndAnotherModuleStartsAFreshOne) {
  VirtualDisplaySession session;
  // The geometry is taken from the "16x2" inside the module name.
  session.SelectModule("Module 16x2 blue");
  EXPECT_EQ(session.Geometry(), (display::Geometry{16, 2}));
  Play(session, kInitAndText);
  // A second run that writes one more character after ABC; row 1 ends as ABCD.
  Play(session, kHeader + "d0\r\nTD\r\n");
  session.SetCurrentLine(0);

  session.SetGeometry({20, 4});
  display::DisplayFrame frame = session.ShownFrame();
  EXPECT_EQ(frame.columns, 20);
  EXPECT_EQ(frame.rows, 4);
  EXPECT_EQ(RowText(frame, 0), Padded("ABC", 20)) << "the position in the last run stays";
  session.SetCurrentLine(session.LineCount());
  EXPECT_EQ(RowText(session.ShownFrame(), 0), Padded("ABCD", 20));

  // Selecting the same name again keeps the size typed by hand; a module with another name takes
  // the size from its own name and drops every run, so there are no lines and the display is off.
  session.SelectModule("Module 16x2 blue");
  EXPECT_EQ(session.Geometry(), (display::Geometry{20, 4})) << "the same module keeps its glass";
  session.SelectModule("Other 40x2");
  EXPECT_EQ(session.Geometry(), (display::Geometry{40, 2}));
  EXPECT_FALSE(session.HasRun());
  EXPECT_EQ(session.LineCount(), 0);
  EXPECT_FALSE(session.ShownFrame().displayOn);
}

TEST(VirtualDisplaySession, ARunRefusedBeforeItsFirstAccessIsNotPlayedAgainOnAResize) {
  VirtualDisplaySession session;
  session.SelectModule("M 16x2");
  Play(session, kInitAndText);
  // The real port was busy: the player refused before any access, so the model saw nothing.
  const std::vector<uint8_t> clear = Bytes(kClear);
  // The true marks a run that went to the real port. Nothing is fed to Input between BeginRun and
  // EndRun, so this run records no accesses.
  session.BeginRun(clear, true);
  session.EndRun();
  EXPECT_TRUE(session.PortUsed());
  EXPECT_EQ(RowText(session.ShownFrame(), 0), Padded("ABC", 16));
  // Rebuilding at 20 columns replays only runs with accesses; had the refused clear been replayed,
  // row 1 would be blank instead of ABC.
  session.SetGeometry({20, 2});
  EXPECT_EQ(RowText(session.ShownFrame(), 0), Padded("ABC", 20));
}

}  // namespace
}  // namespace app
