// The bus and timing checks: for each, a script that breaks it and one that just keeps it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/display/model_harness.h"

namespace display::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The sample library's initialisation, lines 10-22 of a script with the sample header.
constexpr std::string_view kInit8 = "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC01\nP7D0\nC06\nC0C\n";
// No pauses inside strobed writes: the bus time alone sets the E timing.
constexpr std::string_view kFastHeader = "FFFFFFFF\n6\n7\n2\n3\n7\n7\n3\n3\n";

struct CheckCase {
  const char* name;
  int64_t busTimeNs;
  int64_t keptBusTimeNs;  // the kept script's bus time: often only a slower bus keeps a limit
  bool fromPowerUp;
  std::string broken;  // whole scripts, header included
  std::string kept;
  const char* finding;  // part of the warning the broken script raises
  int line;             // the script line it is tied to
  bool strictOnly;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

std::vector<Warning> WarningsOf(const CheckCase& c, const std::string& script, int64_t busTimeNs) {
  VirtualDisplay display({.geometry = {16, 2}, .busTimeNs = busTimeNs, .fromPowerUp = c.fromPowerUp});
  Play(display, script);
  return display.Warnings();
}

std::vector<std::string> Messages(const std::vector<Warning>& warnings) {
  std::vector<std::string> out;
  for (const Warning& w : warnings) out.push_back(cli::WarningSentence(w));
  return out;
}

class TimingCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TimingCheck, BrokenScriptIsReportedAtItsLineAndKeptOneIsNot) {
  const CheckCase& c = GetParam();
  const std::vector<Warning> broken = WarningsOf(c, c.broken, c.busTimeNs);
  const auto found = std::find_if(broken.begin(), broken.end(),
                                  [&](const Warning& w) { return cli::WarningSentence(w).find(c.finding) != std::string::npos; });
  ASSERT_NE(found, broken.end()) << ::testing::PrintToString(Messages(broken));
  EXPECT_EQ(found->line, c.line) << cli::WarningSentence(*found);
  EXPECT_EQ(found->strictOnly, c.strictOnly) << cli::WarningSentence(*found);
  EXPECT_THAT(Messages(WarningsOf(c, c.kept, c.keptBusTimeNs)), Not(Contains(HasSubstr(c.finding))));
}

std::string Sample(std::string_view body) { return std::string(kSampleHeader) + std::string(body); }
std::string Fast(std::string_view body) { return std::string(kFastHeader) + std::string(body); }

INSTANTIATE_TEST_SUITE_P(
    DataSheetLimits, TimingCheck,
    ::testing::Values(
        // Line 23 is the text: its first byte comes 170 us after the clear, which needs 1.52 ms.
        CheckCase{"ClearFollowedTooQuicklyByText", 1000, 1000, true,
                  Sample("c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC06\nC0C\nC01\nd0\nTHi\n"),
                  Sample("c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC06\nC0C\nC01\nP5F0\nd0\nTHi\n"),
                  "instruction 0x01 (clear display) still running", 23, false},
        // 2.09 ms suffices at 270 kHz but not at 190 kHz, where a clear takes 2.16 ms.
        CheckCase{"ClearWaitTooShortForTheSlowestClock", 1000, 1000, true, Sample(std::string(kInit8) + "d0\nTHi\n"),
                  Sample("c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC01\nP898\nC06\nC0C\nd0\nTHi\n"),
                  "may still be running on a controller at the slowest clock", 21, true},
        CheckCase{"EPulseShorterThan230ns", 100, 115, false, Fast("c0\nC38\n"), Fast("c0\nC38\n"),
                  "E was high for only 200 ns", 11, false},
        CheckCase{"ECycleShorterThan500ns", 150, 167, false, Fast("c0\nC38,0C\n"), Fast("c0\nC38,0C\n"),
                  "E rose again 450 ns after it last rose", 11, false},
        CheckCase{"RsChangedInTheWriteRaisingE", 1000, 1000, false, Sample("d0\nC01\n"), Sample("d0\nc0\nC01\n"),
                  "in the same write that raised E", 11, false},
        CheckCase{"RsChangedWhileEWasHigh", 1000, 1000, false, "28\n6\n3\n2\n3\n7\n7\n3\n3\nd0\nDFF\n", Sample("d0\nDFF\n"),
                  "RS changed while E was high (in the write that lowered it)", 11, false},
        CheckCase{"DataChangedTooCloseToTheFallingE", 30, 80, false, Fast("c0\nC38\n"), Fast("c0\nC38\n"),
                  "the data lines changed 30 ns before E fell", 11, false},
        CheckCase{"FirstResetWaitShorterThan4ms", 1000, 1000, true,
                  Sample("c0\nP4E20\nC30\nP3E8\nC30\nP64\nC30\nC38\n"), Sample("c0\nP4E20\nC30\nP1000\nC30\nP64\nC30\nC38\n"),
                  "the second function set came 1.09 ms after the first; the data sheet needs more than 4.1 ms", 14,
                  false},
        CheckCase{"SecondResetWaitShorterThan100us", 1000, 1000, true, Sample("c0\nP4E20\nC30\nP1388\nC30\nC30\nC38\n"),
                  Sample("c0\nP4E20\nC30\nP1388\nC30\nPF\nC30\nC38\n"), "the third function set came 85", 15, false},
        CheckCase{"PowerUpWaitNotKept", 1000, 1000, true, Sample("c0\nP2710\nC38\n"), Sample("c0\nP3A98\nC38\n"),
                  "after power-up; the data sheet needs more than 15 ms", 12, false},
        CheckCase{"ReadCycleWhileThePortDrivesTheData", 1000, 1000, false, "28\n6\n7\n0\n3\n7\n7\n3\n3\nc0\nC00\n",
                  "28\n6\n7\n20\n23\n7\n7\n3\n3\nc0\nC00\n", "bus contention", 11, false},
        CheckCase{"DdramAddressThatTheLineModeLacks", 1000, 1000, false, Sample("c0\nC38\nCA8\n"), Sample("c0\nC38\nCA7\n"),
                  "set DDRAM address 0x28: no such address in 2-line mode", 12, false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(TimingChecks, AWriteWhileBusyIsIgnored) {
  VirtualDisplay display({.geometry = {16, 2}});
  Play(display, Sample(std::string(kInit8) + "d0\nTAB\nc0\nC01\nd0\nTHi\n"));
  // The clear still ran, and the text sent while it did is lost.
  EXPECT_THAT(Rows(display.Frame()), ElementsAre(std::string(16, ' '), std::string(16, ' ')));
  ASSERT_THAT(NominalWarnings(display), Not(IsEmpty()));
  EXPECT_EQ(NominalWarnings(display).front(),
            "28: instruction 0x01 (clear display) still running: the next write came 170 \xC2\xB5s after it, the "
            "controller needs 1.52 ms; it was ignored");
}

TEST(TimingChecks, TheSampleInitialisationKeepsEveryNominalLimit) {
  VirtualDisplay display({.geometry = {16, 2}});
  Play(display, Sample(std::string(kInit8) + "C80\nd0\nTtext\n"));
  EXPECT_THAT(NominalWarnings(display), IsEmpty());
}

TEST(TimingChecks, AFloodOfFaultsKeepsTheFirstAndCountsTheRest) {
  VirtualDisplay display({.geometry = {16, 2}, .fromPowerUp = false});
  // 400 characters in 1.2 ms, all while the clear runs.
  Play(display, Fast("c0\nC01\nd0\nT" + std::string(400, 'A') + "\n"));
  const std::vector<Warning>& warnings = display.Warnings();
  ASSERT_EQ(warnings.size(), 201u);
  EXPECT_THAT(cli::WarningSentence(warnings[199]), HasSubstr("still running"));
  EXPECT_EQ(cli::WarningSentence(warnings.back()), "200 more warnings not shown (only the first 200 are kept)");
  EXPECT_EQ(warnings.back().line, 0);
}

}  // namespace
}  // namespace display::test

namespace display::test {
namespace {

TEST(TimingChecks, AFloodOfSlowestClockFindingsHidesNoFaultOfTheUsualClock) {
  VirtualDisplay display({.geometry = {16, 2}, .fromPowerUp = false});
  // 250 characters 50 us apart (too fast only at 190 kHz), then a clear and 50 characters that
  // every controller ignores while it runs.
  std::string script = "0\n6\n7\n2\n3\n7\n7\n3\n3\nd0\n";
  for (int i = 0; i < 250; ++i) script += "TA\nP2C\n";
  script += "c0\nC01\nd0\nT" + std::string(50, 'B') + "\n";
  Play(display, script);
  const std::vector<std::string> nominal = NominalWarnings(display);
  ASSERT_EQ(nominal.size(), 50u) << ::testing::PrintToString(nominal);
  EXPECT_THAT(nominal.front(), HasSubstr("instruction 0x01 (clear display) still running"));
  const std::vector<Warning>& all = display.Warnings();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().kind, WarningKind::kMoreNotShown);
  EXPECT_TRUE(all.back().strictOnly);
  EXPECT_EQ(cli::WarningSentence(all.back()), "50 more warnings not shown (only the first 200 are kept)");
}

}  // namespace
}  // namespace display::test

namespace display::test {
namespace {

// Pauses of any length, at the slowest bus: nothing after them comes too fast, and the clock
// keeps running for the rest of the script (two of these pauses are about 136 years).
TEST(TimingChecks, NoPauseIsLongEnoughToStopTheClock) {
  for (const char* pauses : {"P7FFFFFFF\nP7FFFFFFF\n", "P7FFFFFFF\nP7FFFFFFF\nP7FFFFFFF\nP7FFFFFFF\nP7FFFFFFF\n"}) {
    VirtualDisplay display({.geometry = {16, 2}, .busTimeNs = 999999999});
    Play(display, Sample(std::string(pauses) + std::string(kInit8) + "C80\nd0\nTlater\n"));
    EXPECT_THAT(Rows(display.Frame()), ElementsAre("later           ", std::string(16, ' '))) << pauses;
    EXPECT_THAT(display.Warnings(), IsEmpty()) << ::testing::PrintToString(NominalWarnings(display));
  }
}

}  // namespace
}  // namespace display::test
