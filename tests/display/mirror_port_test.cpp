// The mirror: the real port sees exactly what it would see alone, the mirror sees the same.
#include "display/mirror_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lcdtest/recording_port.h"
#include "lcdtest/script_player.h"

namespace display {
namespace {

using ::testing::ElementsAre;

// Records the lines it is told of, and every access as a write or read of the recording port.
class LinePort : public lcdtest::RecordingPort {
 public:
  void BeginLine(int line) override { lines.push_back(line); }
  std::vector<int> lines;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Header (delay 2, four pairs), then text, a pause, hex lists of each kind, a comment, a bad item.
const std::vector<uint8_t> kScript = Bytes(
    "2\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
    "c0 set RS low\r\nC38,0C\nP3\rTHi\r\nd0\r\nD41,42 comment\r\nX ignored\r\nCZZ\r\nC01\r\n");

std::vector<lcdtest::PortEvent> PlayAlone(const std::vector<uint8_t>& script, int32_t base) {
  lcdtest::RecordingPort port;
  lcdtest::PortWriter writer(port);
  writer.BaseAddress = base;
  try {
    lcdtest::PlayTestScript(script, writer);
  } catch (const lcdtest::ScriptError&) {
  }
  return port.Events();
}

TEST(MirrorPort, TheRealPortSeesExactlyTheAccessesItWouldSeeAloneAndTheMirrorTheSame) {
  for (int32_t base : {0x378, 0x278, 0xBC00}) {
    SCOPED_TRACE(base);
    LinePort real;
    LinePort mirror;
    MirrorPort port(real, mirror);
    lcdtest::PortWriter writer(port);
    writer.BaseAddress = base;
    EXPECT_THROW(lcdtest::PlayTestScript(kScript, writer), lcdtest::ScriptError) << "the bad item CZZ";

    const std::vector<lcdtest::PortEvent> alone = PlayAlone(kScript, base);
    ASSERT_GT(alone.size(), 20u);
    EXPECT_EQ(real.Events(), alone);
    EXPECT_EQ(mirror.Events(), alone);
    EXPECT_EQ(mirror.lines, real.lines);
  }
}

TEST(MirrorPort, ReadsAnswerWhatTheRealPortAnswersAndStillReachTheMirror) {
  lcdtest::RecordingPort real;
  lcdtest::RecordingPort mirror;
  real.ForceReadValue(0x378, 0x12);
  mirror.ForceReadValue(0x378, 0x37);
  MirrorPort port(real, mirror);
  lcdtest::PortWriter writer(port);
  EXPECT_FALSE(writer.ProbePort(0x378)) << "the real port does not keep the byte, the mirror would";
  EXPECT_THAT(mirror.Events(), ElementsAre(lcdtest::WriteEvent(0x378, 0x37), lcdtest::ReadEvent(0x378)));
}

TEST(MirrorPort, ClaimingIsTheRealPortsAlone) {
  lcdtest::RecordingPort real;
  lcdtest::RecordingPort mirror;
  MirrorPort port(real, mirror);
  real.SetBusy(true);
  EXPECT_FALSE(port.Claim());
  real.SetBusy(false);
  ASSERT_TRUE(port.Claim());
  EXPECT_TRUE(real.Claimed());
  port.Release();
  EXPECT_FALSE(real.Claimed());
  EXPECT_EQ(mirror.ClaimCount(), 0);
  EXPECT_EQ(port.Name(), "recording");
}

TEST(MirrorPort, ScriptLinesReachBothPorts) {
  LinePort real;
  LinePort mirror;
  MirrorPort port(real, mirror);
  port.BeginLine(10);
  port.BeginLine(12);
  EXPECT_THAT(real.lines, ElementsAre(10, 12));
  EXPECT_THAT(mirror.lines, ElementsAre(10, 12));
}

// A model-like port that takes a pause at once instead of read by read.
class PauseCounter : public lcdtest::RecordingPort {
 public:
  void DelayReads(uint16_t port, int64_t count) override { pauses.emplace_back(port, count); }
  std::vector<std::pair<uint16_t, int64_t>> pauses;
};

TEST(MirrorPort, APauseIsReadByReadOnTheRealPortAndWholeOnTheMirror) {
  lcdtest::RecordingPort real;
  PauseCounter mirror;
  MirrorPort port(real, mirror);
  lcdtest::PortWriter writer(port);
  writer.PortDelay(2);
  EXPECT_THAT(real.Events(),
              ElementsAre(lcdtest::ReadEvent(0x220), lcdtest::ReadEvent(0x220), lcdtest::ReadEvent(0x220)));
  EXPECT_TRUE(mirror.Events().empty());
  EXPECT_THAT(mirror.pauses, ElementsAre(std::pair<uint16_t, int64_t>(0x220, 3)));
}

}  // namespace
}  // namespace display
