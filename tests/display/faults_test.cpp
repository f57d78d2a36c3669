// Faults between port and controller: what each does to the signals, and what the glass then shows.
#include "display/faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/glass_image.h"
#include "lcdtest/recording_port.h"
#include "tests/display/model_harness.h"

namespace display {
namespace {

using test::kSampleHeader;
using test::Rows;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

FaultGlass PlayOne(const std::string& script, std::optional<Fault> fault, Geometry geometry = {16, 2}) {
  const std::span<const uint8_t> scripts[] = {Bytes(script)};
  ModelOptions options;
  options.geometry = geometry;
  return PlayWithFault(scripts, options, fault);
}

// Initialisation by instruction on an 8-bit bus (three function sets first), two lines of text.
const std::string kEightBit = std::string(kSampleHeader) +
                              "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC01\nP960\nC06\nC0C\nC80\n"
                              "d0\nTHello\nc0\nCC0\nd0\nTWorld\n";

// A 4-bit script that sets the interface with one 8-bit function set and goes on in nibbles:
// it counts on the controller being in 8-bit mode. Text "AB" at 0x00 in 1-line mode.
const std::string kFourBitOneSet = std::string(kSampleHeader) +
                                   "c0\nP4E20\nC20\nC20,00\nC00,C0\nC00,10\nP960\nC00,60\nC80,00\n"
                                   "D40,10,40,20\n";
// The same after the data sheet's reset by instruction for 4 bits: 0011 three times, then 0010.
const std::string kFourBitReset = std::string(kSampleHeader) +
                                  "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC20\nC20,00\nC00,C0\nC00,10\nP960\n"
                                  "C00,60\nC80,00\nD40,10,40,20\n";

// What the model reaches through the fault: each write as the fault changes it.
TEST(FaultyPort, ChangesTheSignalsAsTheFaultDoes) {
  const uint16_t data = 0x378;
  const uint16_t control = 0x37A;
  // Default wiring: E=C0 (inverted), RW=C1 (inverted), RS=C2. 0x0B: E low, R/W low, RS low;
  // 0x0A: E high; 0x0F: RS high, E low.
  struct Case {
    const char* fault;
    uint16_t port;
    uint8_t in;
    uint8_t out;
  };
  const Case cases[] = {
      {"d0-open", data, 0x40, 0x41},      {"d6-ground", data, 0x41, 0x01},   {"d3-d4-swapped", data, 0x08, 0x10},
      {"d3-d4-swapped", data, 0x18, 0x18}, {"nibbles-swapped", data, 0x41, 0x14}, {"4bit-wiring", data, 0x40, 0x4F},
      {"rs-high", control, 0x0B, 0x0F},   {"rs-open", control, 0x0B, 0x0F},  {"rs-low", control, 0x0F, 0x0B},
      {"rs-e-swapped", control, 0x0A, 0x0F}, {"rs-e-swapped", control, 0x0F, 0x0A},
      {"rw-read", control, 0x0B, 0x09},   {"d0-open", control, 0x0B, 0x0B},  {"rs-low", data, 0x41, 0x41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " " + std::to_string(c.in));
    lcdtest::RecordingPort model;
    const std::optional<Fault> fault = ParseFaultName(c.fault);
    ASSERT_TRUE(fault);
    FaultyPort port(model, ModelOptions{}, *fault);
    port.Out32(c.port, c.in);
    ASSERT_EQ(model.Events().size(), 1u);
    EXPECT_EQ(model.Events()[0].value, c.out);
  }
}

TEST(FaultyPort, RwTiedToGroundGetsAFreeBitWhenHeldHigh) {
  std::string error;
  const Wiring tied = *ParseWiring("E=C0,RW=GND,RS=C2", error);
  const Wiring model = FaultyPort::ModelWiring(tied, {FaultKind::kRwRead, 0});
  EXPECT_EQ(model.rw, 1);
  const FaultGlass glass = [&] {
    const std::span<const uint8_t> scripts[] = {Bytes(kEightBit)};
    ModelOptions options;
    options.wiring = tied;
    return PlayWithFault(scripts, options, Fault{FaultKind::kRwRead, 0});
  }();
  EXPECT_EQ(glass.frame, VirtualDisplay().Frame());
}

TEST(FaultNames, EveryFaultHasANameThatReadsBack) {
  std::string error;
  const std::vector<Fault> faults = AllFaults(*ParseWiring("E=C0,RW=C1,RS=C2,E2=C3", error));
  std::vector<std::string> names;
  for (const Fault& fault : faults) {
    const std::string name = FaultName(fault);
    EXPECT_EQ(ParseFaultName(name), fault) << name;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_FALSE(ParseFaultName("d7-d8-swapped"));
  EXPECT_FALSE(ParseFaultName("d8-open"));
  EXPECT_FALSE(ParseFaultName("d2-d4-swapped"));
  // Without a second controller there is no E2 to lose.
  const std::vector<Fault> one = AllFaults(DefaultWiring());
  EXPECT_EQ(std::count(one.begin(), one.end(), Fault{FaultKind::kE2Open, 0}), 0);
}

// Text written through a ribbon turned round reaches the controller with its nibbles swapped.
TEST(Faults, SwappedNibblesShowTheCodesWithTheirNibblesSwapped) {
  ModelOptions options;
  options.fromPowerUp = false;
  VirtualDisplay model(options);
  test::Play(model, std::string(kSampleHeader) + "C38\nC0C\nC01\nP960\n");
  model.BeginRun();
  FaultyPort ribbon(model, options, {FaultKind::kNibblesSwapped, 0});
  lcdtest::PortWriter writer(ribbon);
  writer.BaseAddress = options.base;
  const std::string text = std::string(kSampleHeader) + "D41,27,5C\n";
  lcdtest::PlayTestScript(Bytes(text), writer);
  EXPECT_EQ(Rows(model.Frame())[0].substr(0, 3), std::string("\x14\x72\xC5"));
}

// With R/W held high every cycle is a read: nothing is written, the glass stays as reset left it.
TEST(Faults, RwStuckAtReadLeavesTheResetState) {
  EXPECT_EQ(PlayOne(kEightBit, Fault{FaultKind::kRwRead, 0}).frame, VirtualDisplay().Frame());
  EXPECT_NE(PlayOne(kEightBit, std::nullopt).frame, VirtualDisplay().Frame());
}

TEST(Faults, MidNibbleStartShiftsAScriptThatDoesNotResynchronise) {
  const Fault midNibble{FaultKind::kStartMidNibble, 0};
  const FaultGlass sound = PlayOne(kFourBitOneSet, std::nullopt);
  ASSERT_EQ(Rows(sound.frame)[0].substr(0, 2), "AB");
  ASSERT_TRUE(sound.frame.displayOn);
  // The script's first write completes the previous program's transfer; every later pair is one
  // nibble off, so the glass is not the sound one.
  EXPECT_NE(SameLook(PlayOne(kFourBitOneSet, midNibble)), SameLook(sound));
  // Three function sets bring the controller to 8 bits from any state.
  const FaultGlass reset = PlayOne(kFourBitReset, std::nullopt);
  EXPECT_EQ(Rows(reset.frame)[0].substr(0, 2), "AB");
  for (const Fault& state : StartStates()) {
    SCOPED_TRACE(FaultName(state));
    EXPECT_EQ(SameLook(PlayOne(kFourBitReset, state)), SameLook(reset));
  }
}

// The previous program's first nibble (0011, of a digit) and the script's first write make one
// byte: 0x33, a function set to 8 bits. A script that starts with 0x3 then 0x2 is then in step,
// though the same script is one nibble off from a 4-bit controller between transfers.
TEST(Faults, MidNibbleStartCompletesThePendingTransfer) {
  const std::string threeTwo = std::string(kSampleHeader) +
                               "c0\nP4E20\nC30\nC20\nC20,00\nC00,C0\nC00,10\nP960\nC00,60\nC80,00\nD40,10,40,20\n";
  const FaultGlass sound = PlayOne(threeTwo, std::nullopt);
  ASSERT_EQ(Rows(sound.frame)[0].substr(0, 2), "AB");
  EXPECT_EQ(SameLook(PlayOne(threeTwo, Fault{FaultKind::kStartMidNibble, 0})), SameLook(sound));
  EXPECT_NE(SameLook(PlayOne(threeTwo, Fault{FaultKind::kStartFourBit, 0})), SameLook(sound));
}

TEST(Faults, OneFunctionSetFailsFromFourBitMode) {
  const FaultGlass sound = PlayOne(kFourBitOneSet, std::nullopt);
  EXPECT_NE(SameLook(PlayOne(kFourBitOneSet, Fault{FaultKind::kStartFourBit, 0})), SameLook(sound));
}

TEST(Faults, ScriptWithoutThePowerUpWaitIsLostInTheInternalReset) {
  const std::string hurried = std::string(kSampleHeader) + "C38\nC0C\nC80\nd0\nTHi\n";
  EXPECT_EQ(Rows(PlayOne(hurried, std::nullopt).frame)[0].substr(0, 2), "Hi");
  EXPECT_EQ(PlayOne(hurried, Fault{FaultKind::kStartInReset, 0}).frame, VirtualDisplay().Frame());
}

// The cells of each row that are dark under too high a contrast, as text: '#' dark, '.' not.
std::vector<std::string> DarkRows(const FaultGlass& glass) {
  std::vector<std::string> rows;
  for (int row = 0; row < glass.frame.rows; ++row) {
    std::string text;
    for (int column = 0; column < glass.frame.columns; ++column) {
      text += glass.darkCells.at(static_cast<size_t>(row * glass.frame.columns + column)) ? '#' : '.';
    }
    rows.push_back(text);
  }
  return rows;
}

TEST(Faults, HighContrastDarkensTheScannedCellsOnly) {
  const Fault high{FaultKind::kContrastHigh, 0};
  const std::string dark16(16, '#');
  const std::string light16(16, '.');
  // 1-line mode: one row of boxes, even with the display off.
  const std::string oneLine = std::string(kSampleHeader) + "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC30\n";
  EXPECT_EQ(DarkRows(PlayOne(oneLine, high)), (std::vector<std::string>{dark16, light16}));
  EXPECT_EQ(DarkRows(PlayOne(kEightBit, high)), (std::vector<std::string>{dark16, dark16}));
  // A 20x4 glass on one controller: 2-line mode scans all four rows.
  EXPECT_EQ(DarkRows(PlayOne(kEightBit, high, {20, 4})), std::vector<std::string>(4, std::string(20, '#')));
  // A 16x1 glass built as 8x2: in 1-line mode only the left half is scanned.
  EXPECT_EQ(DarkRows(PlayOne(oneLine, high, {16, 1})), (std::vector<std::string>{"########........"}));

  const DisplayFrame boxes = VisibleFrame(PlayOne(oneLine, high));
  EXPECT_TRUE(boxes.ControllerOf(0).displayOn);
  EXPECT_EQ(boxes.Code(0, 5), 0x00);
  EXPECT_EQ(boxes.Code(1, 5), 0x20);
  EXPECT_TRUE(std::all_of(boxes.cgram.begin(), boxes.cgram.end(), [](uint8_t row) { return row == 0x1F; }));
  EXPECT_TRUE(PlayOne(kEightBit, std::nullopt).darkCells.empty());
}

// Whether every dot of a cell is drawn lit in the picture of the visible frame.
bool CellDrawnDark(const FaultGlass& glass, int row, int column) {
  const GlassColors colors{0x000001, 0x000002, 0x000003};
  const DisplayFrame frame = VisibleFrame(glass);
  const GlassImage image = RenderGlass(frame, CharRom::Get(RomId::kA00), colors, false);
  const GlassLayout layout = LayoutForPitch(kDefaultGlassPitch);
  const int cellRows = frame.fiveByTen ? 11 : 8;
  const int x0 = layout.border + column * (layout.CellWidth() + layout.cellGapX);
  const int y0 = layout.border + row * (layout.CellHeight(cellRows) + layout.cellGapY);
  for (int i = 0; i < cellRows; ++i) {
    for (int j = 0; j < 5; ++j) {
      const int x = x0 + j * layout.dotPitchX;
      const int y = y0 + i * layout.dotPitchY;
      if (image.pixels.at(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) !=
          colors.lit) {
        return false;
      }
    }
  }
  return true;
}

// A 40x4 glass wired with one E: the second controller, never commanded, still scans its first
// line in 1-line mode, and the picture darkens those cells as the text does.
TEST(Faults, HighContrastDarkensTheRowsOfASecondControllerThatIsNotWired) {
  const FaultGlass glass = PlayOne(kEightBit, Fault{FaultKind::kContrastHigh, 0}, {40, 4});
  const std::string dark40(40, '#');
  EXPECT_EQ(DarkRows(glass), (std::vector<std::string>{dark40, dark40, dark40, std::string(40, '.')}));
  for (int row = 0; row < 4; ++row) {
    for (const int column : {0, 39}) {
      EXPECT_EQ(CellDrawnDark(glass, row, column), row < 3) << "row " << row + 1 << " column " << column + 1;
    }
  }
}

TEST(Faults, LowContrastLooksLikeADisplayThatIsOff) {
  const FaultGlass faded = PlayOne(kEightBit, Fault{FaultKind::kContrastLow, 0});
  EXPECT_TRUE(faded.frame.displayOn);  // the controller is fine
  EXPECT_EQ(SameLook(faded), SameLook(FaultGlass{VirtualDisplay().Frame(), {}, false}));
}

TEST(Diagnose, GroupsTheFaultsWhoseGlassesLookAlike) {
  const std::span<const uint8_t> scripts[] = {Bytes(kEightBit)};
  const ModelOptions options;
  const std::vector<Fault> faults = AllFaults(options.wiring);
  const Diagnosis diagnosis = Diagnose(scripts, options, faults);
  ASSERT_GE(diagnosis.groups.size(), 3u);
  EXPECT_TRUE(diagnosis.groups[0].sound);
  EXPECT_EQ(Rows(diagnosis.groups[0].glass.frame)[0].substr(0, 5), "Hello");

  size_t grouped = 0;
  const auto groupOf = [&](Fault fault) {
    for (size_t i = 0; i < diagnosis.groups.size(); ++i) {
      const auto& in = diagnosis.groups[i].faults;
      if (std::find(in.begin(), in.end(), fault) != in.end()) return static_cast<int>(i);
    }
    return -1;
  };
  std::vector<DisplayFrame> looks;
  for (const FaultGroup& group : diagnosis.groups) {
    grouped += group.faults.size();
    looks.push_back(SameLook(group.glass));
    for (const Fault& fault : group.faults) {
      SCOPED_TRACE(FaultName(fault));
      EXPECT_EQ(SameLook(PlayWithFault(scripts, options, fault)), looks.back());
    }
  }
  EXPECT_EQ(grouped, faults.size());
  for (size_t a = 0; a < looks.size(); ++a) {
    for (size_t b = a + 1; b < looks.size(); ++b) EXPECT_NE(looks[a], looks[b]) << a << " " << b;
  }
  // An open RS reads high through its pull-up; R/W held high and a faded glass both show nothing.
  EXPECT_EQ(groupOf({FaultKind::kRsOpen, 0}), groupOf({FaultKind::kRsHigh, 0}));
  EXPECT_EQ(groupOf({FaultKind::kRwRead, 0}), groupOf({FaultKind::kContrastLow, 0}));
  // The script initialises by instruction: no start state changes its glass.
  for (const Fault& state : StartStates()) EXPECT_EQ(groupOf(state), 0) << FaultName(state);
  EXPECT_NE(groupOf({FaultKind::kContrastHigh, 0}), 0);
}

}  // namespace
}  // namespace display
