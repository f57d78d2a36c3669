// Fuzz target: arbitrary script bytes played into the virtual display, on a wiring that is either
// the default or read from the input; the glass rebuilt from the history must match the live one.
//
// Input: byte 0 chooses the options (bits 0-1 bus time, bit 2 power-up, bits 3-5 size, bit 6 a
// wiring text up to the first zero byte, bit 7 a fault: the next byte picks one of AllFaults);
// the rest is the script. Under a fault the script plays once more through the fault layer, and
// that glass must have the module's size and look the same when played again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/faults.h"
#include "display/lpt_wiring.h"
#include "display/virtual_display.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/script_error.h"
#include "lcdtest/script_player.h"

namespace {

void PlayInto(display::VirtualDisplay& model, std::span<const uint8_t> script) {
  lcdtest::PortWriter writer(model);
  writer.BaseAddress = model.Options().base;
  try {
    lcdtest::PlayTestScript(script, writer);
  } catch (const lcdtest::ScriptError&) {
    // A bad script stops with the bytes before the fault sent, as on a real port.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr int64_t kBusTimes[] = {1000, 50, 1, 0};
  // One-row sizes with both maps: 8x1 and 80x1 one line per row, 16x1 and 80x1/2 built as two
  // lines side by side (80x1/2 with halves of a whole 40-character line each).
  static constexpr display::Geometry kSizes[] = {
      {16, 2}, {8, 1}, {20, 4}, {40, 2}, {40, 4}, {16, 1}, {80, 1}, {80, 1, display::AddressMap::kHalvesPerLine}};
  const uint8_t flags = data[0];
  display::ModelOptions options;
  options.busTimeNs = kBusTimes[flags & 3];
  options.fromPowerUp = (flags & 4) != 0;
  options.geometry = kSizes[(flags >> 3) & 7];
  std::span<const uint8_t> script(data + 1, size - 1);
  int faultPick = -1;
  if (flags & 0x80) {
    if (script.empty()) return 0;
    faultPick = script[0];
    script = script.subspan(1);
  }
  if (flags & 0x40) {
    const std::string_view rest(reinterpret_cast<const char*>(script.data()), script.size());
    const size_t cut = rest.find('\0');
    if (cut == std::string_view::npos) return 0;
    std::string error;
    if (const auto wiring = display::ParseWiring(rest.substr(0, cut), error)) {
      options.wiring = *wiring;
    } else if (error.empty()) {
      std::abort();  // a refused wiring always says why
    }
    script = script.subspan(cut + 1);
  }

  display::VirtualDisplay model(options);
  PlayInto(model, script);
  const display::DisplayFrame live = model.Frame();
  const auto cells = static_cast<size_t>(options.geometry.columns * options.geometry.rows);
  if (live.codes.size() != cells || model.ScannedCells().size() != cells) std::abort();
  if (model.FrameAfterLine(model.LastLine()) != live) std::abort();
  (void)model.FrameAfterLine(model.LastLine() / 2);

  // A second run on the same glass starts from it.
  model.BeginRun();
  if (model.FrameAfterLine(0) != live) std::abort();
  PlayInto(model, script);
  if (model.FrameAfterLine(model.LastLine()) != model.Frame()) std::abort();

  if (faultPick >= 0) {
    const std::vector<display::Fault> faults = display::AllFaults(options.wiring);
    const display::Fault fault = faults[static_cast<size_t>(faultPick) % faults.size()];
    const std::span<const uint8_t> scripts[] = {script};
    const display::FaultGlass glass = display::PlayWithFault(scripts, options, fault);
    const display::DisplayFrame visible = display::VisibleFrame(glass);
    if (visible.codes.size() != live.codes.size()) std::abort();
    if (!glass.darkCells.empty() && glass.darkCells.size() != live.codes.size()) std::abort();
    if (display::SameLook(display::PlayWithFault(scripts, options, fault)) != display::SameLook(glass)) std::abort();
    if (display::ParseFaultName(display::FaultName(fault)) != fault) std::abort();
  }
  return 0;
}
