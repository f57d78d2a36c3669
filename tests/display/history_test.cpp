// The history of a run: the glass after any script line, runs on the same glass, the line numbers
// the player gives, and pauses that cost neither time nor memory to model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/display/model_harness.h"

namespace display::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 8-bit initialisation, then text on both rows, a cursor move and a shift: lines 10-31.
const std::string kScript = std::string(kSampleHeader) +
                            "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC01\nP7D0\nC06\nC0F\n"
                            "C80\nd0\nTfirst\nc0\nCC0\nd0\nTsecond\nc0\nC18\n";

// The script cut after its line `line`.
std::string Prefix(const std::string& script, int line) {
  size_t end = 0;
  for (int i = 0; i < line && end != std::string::npos; ++i) end = script.find('\n', end) + 1;
  return script.substr(0, end);
}

TEST(History, FrameAfterEachLineIsTheGlassOfTheScriptCutThere) {
  VirtualDisplay whole({.geometry = {16, 2}});
  Play(whole, kScript);
  ASSERT_EQ(whole.LastLine(), 31);
  for (int line = 9; line <= 31; ++line) {
    VirtualDisplay cut({.geometry = {16, 2}});
    Play(cut, Prefix(kScript, line));
    EXPECT_TRUE(whole.FrameAfterLine(line) == cut.Frame()) << "after line " << line;
  }
  EXPECT_TRUE(whole.FrameAfterLine(31) == whole.Frame());
  EXPECT_THAT(Rows(whole.FrameAfterLine(25)), ElementsAre("first           ", std::string(16, ' ')));
}

TEST(History, ANewRunStartsFromTheGlassTheLastOneLeft) {
  VirtualDisplay display({.geometry = {16, 2}});
  Play(display, kScript);
  display.BeginRun();
  EXPECT_EQ(display.LastLine(), 0);
  EXPECT_THAT(display.Warnings(), IsEmpty());
  // The clear comes at once: the time between runs counts as long enough for anything.
  Play(display, std::string(kSampleHeader) + "c0\nC01\nP7D0\nC80\nd0\nTnew\n");
  EXPECT_THAT(Rows(display.FrameAfterLine(0)), ElementsAre("irst            ", "econd           "));
  EXPECT_THAT(Rows(display.FrameAfterLine(11)), ElementsAre(std::string(16, ' '), std::string(16, ' ')));
  EXPECT_THAT(Rows(display.Frame()), ElementsAre("new             ", std::string(16, ' ')));
  EXPECT_THAT(NominalWarnings(display), IsEmpty());
}

TEST(History, AResetModelIsANewOneWithItsOptions) {
  // No power-up wait and no wait after the clear: warnings, and glass the first run leaves behind.
  const std::string hurried = std::string(kSampleHeader) + "c0\nC38\nC0C\nC01\nC80\nd0\nTx\n";
  VirtualDisplay reused({.geometry = {16, 2}});
  Play(reused, kScript);
  reused.Reset({.geometry = {20, 4}});
  Play(reused, hurried);
  VirtualDisplay fresh({.geometry = {20, 4}});
  Play(fresh, hurried);

  ASSERT_THAT(fresh.Warnings(), ::testing::Not(IsEmpty()));
  EXPECT_EQ(reused.Warnings(), fresh.Warnings());
  EXPECT_EQ(reused.Options().geometry.columns, 20);
  ASSERT_EQ(reused.LastLine(), fresh.LastLine());
  for (int line = 0; line <= fresh.LastLine(); ++line) {
    EXPECT_TRUE(reused.FrameAfterLine(line) == fresh.FrameAfterLine(line)) << "after line " << line;
  }
  EXPECT_TRUE(reused.Frame() == fresh.Frame());
}

TEST(History, HugePausesAreModelledAtOnce) {
  // Pauses of 2^31 reads in every strobed write and on a line of their own: billions of reads
  // that a per-read model could not get through.
  VirtualDisplay display({.geometry = {16, 2}});
  Play(display, "7FFFFFFF\n6\n7\n2\n3\n7\n7\n3\n3\nc0\nP7FFFFFFF\nC38\nC0C\nC01\nP7FFFFFFF\nC80\nd0\nTslow\n");
  EXPECT_THAT(Rows(display.Frame()), ElementsAre("slow            ", std::string(16, ' ')));
  EXPECT_EQ(display.LastLine(), 18);
  EXPECT_THAT(NominalWarnings(display), IsEmpty());
}

// A port that notes which line each access belongs to.
class LineLog : public lcdtest::PortIo {
 public:
  std::vector<std::pair<int, int>> accessesPerLine;  // (line, accesses), lines with accesses only
  void Out32(uint16_t, uint8_t) override { Count(); }
  uint8_t Inp32(uint16_t) override {
    Count();
    return 0;
  }
  void BeginLine(int line) override { line_ = line; }
  std::string_view Name() const override { return "log"; }

 private:
  void Count() {
    if (accessesPerLine.empty() || accessesPerLine.back().first != line_) accessesPerLine.emplace_back(line_, 0);
    ++accessesPerLine.back().second;
  }
  int line_ = 0;
};

TEST(History, ThePlayerNumbersLinesAsAnEditorDoes) {
  LineLog log;
  lcdtest::PortWriter writer(log);
  writer.BaseAddress = 0x378;
  // CR LF, CR and LF end lines; comments and blank lines count; the header is lines 1-9.
  const std::string script = "0\r\n6\r7\n2\n3\n7\n7\n3\n3\r\n; comment\r\n\r\nTab\rP2 pause\n\nC01\n";
  lcdtest::PlayTestScript({reinterpret_cast<const uint8_t*>(script.data()), script.size()}, writer);
  // "ab": two strobes of 3 writes and 2 reads; P2: 3 reads; C01: one strobe.
  EXPECT_THAT(log.accessesPerLine, ElementsAre(std::pair{12, 10}, std::pair{13, 3}, std::pair{15, 5}));
}

}  // namespace
}  // namespace display::test
