// The trace decoder that the sample script tests rely on: cycles, waits and protocol faults.
#include "tests/library/support/hd44780_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lcdtest::PortEvent;
using lcdtest::ReadEvent;
using lcdtest::WriteEvent;
using library::test::DecodeTrace;

// Reads of kDelay are what Reads produces by default and what the decoder counts as waits. A read
// of any other port is a fault, as the 0x379 case shows.
constexpr uint16_t kData = 0x378, kControl = 0x37A, kDelay = 0x220;

std::vector<PortEvent> Reads(int count, uint16_t port = kDelay) { return std::vector<PortEvent>(count, ReadEvent(port)); }

// Concatenates the parts in order, so a trace can be written as a list of phrases.
std::vector<PortEvent> Join(std::initializer_list<std::vector<PortEvent>> parts) {
  std::vector<PortEvent> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The idle state a script sets first: E low, instruction, write.
const std::vector<PortEvent> kIdle = {WriteEvent(kControl, 0x03)};

// One strobed write as the script player makes it: Before, data, pause, After, pause.
std::vector<PortEvent> Strobe(uint8_t before, uint8_t value, uint8_t after, int reads) {
  return Join({{WriteEvent(kControl, before), WriteEvent(kData, value)}, Reads(reads),
               {WriteEvent(kControl, after)}, Reads(reads)});
}

// Worked counts: the first cycle sees the 7 reads after kIdle. The second sees 2 after the first
// cycle's E fall, 2 + 2 from the strobe that makes no cycle, and the lone Reads(1), giving 7. The
// read between 'A' and its E fall is not counted, and the final read is trailingReads.
TEST(DecodeTrace, TurnsStrobedWritesIntoBusCyclesWithTheirWaits) {
  const auto trace = DecodeTrace(
      Join({kIdle, Reads(7), Strobe(0x02, 0x38, 0x03, 2), Strobe(0x07, 0, 0x07, 2), Reads(1),
            Strobe(0x06, 'A', 0x07, 1)}),
      kData);
  EXPECT_EQ(trace.faults, std::vector<std::string>{});
  ASSERT_EQ(trace.writes.size(), 2u);
  EXPECT_FALSE(trace.writes[0].data);
  EXPECT_EQ(trace.writes[0].byte, 0x38);
  EXPECT_EQ(trace.writes[0].readsBefore, 7);
  EXPECT_TRUE(trace.writes[1].data);
  EXPECT_EQ(trace.writes[1].byte, 'A');
  EXPECT_EQ(trace.writes[1].readsBefore, 2 + 2 + 2 + 1);  // the RS change with E low is no cycle
  EXPECT_EQ(trace.trailingReads, 1);
}

// Only the first fault is checked, and only by substring, so each row must make its own fault the
// first one reported.
TEST(DecodeTrace, ReportsWhatTheControllerCouldNotLatchCorrectly) {
  struct Case {
    const char* name;
    std::vector<PortEvent> events;
    const char* fault;
  };
  // "E raised from an unknown state" leaves out kIdle, so the first control write has nothing
  // before it. "A write to another port" puts the foreign write before kIdle, so it is the first
  // fault.
  const Case cases[] = {
      {"no pause between data and E falling", Join({kIdle, Strobe(0x02, 0x38, 0x03, 0)}),
       "data changed right before E fell"},
      {"E high at the end", Join({kIdle, Strobe(0x02, 0x38, 0x03, 1), {WriteEvent(kControl, 0x02)}}),
       "E left high"},
      {"E raised from an unknown state", Strobe(0x02, 0x38, 0x03, 1), "known state"},
      {"RS set together with the rising E", Join({kIdle, Strobe(0x06, 0x41, 0x07, 1)}), "together with the rising E"},
      {"E falls with RS changing", Join({kIdle, Strobe(0x02, 0x38, 0x07, 1)}), "changed while E was high"},
      {"R/W high in the cycle", Join({{WriteEvent(kControl, 0x05)}, Strobe(0x04, 0x38, 0x05, 1)}), "read cycle"},
      {"data lines as inputs", Join({kIdle, Strobe(0x22, 0x38, 0x23, 1)}), "input"},
      {"E pulse without data", Join({kIdle, {WriteEvent(kControl, 0x02)}, Reads(1), {WriteEvent(kControl, 0x03)}}),
       "before any data"},
      {"a read of another port", Join({kIdle, Strobe(0x02, 0x38, 0x03, 1), Reads(1, 0x379)}), "read of port"},
      {"a write to another port", Join({{WriteEvent(0x3BC, 1)}, kIdle, Strobe(0x02, 0x38, 0x03, 1)}),
       "write to port"},
  };
  for (const Case& c : cases) {
    const auto trace = DecodeTrace(c.events, kData);
    // ASSERT rather than EXPECT, since faults[0] is read next and would be out of range on an
    // empty list.
    ASSERT_FALSE(trace.faults.empty()) << c.name;
    EXPECT_NE(trace.faults[0].find(c.fault), std::string::npos) << c.name << ": " << trace.faults[0];
  }
}

}  // namespace
