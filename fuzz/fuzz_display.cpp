// Fuzz target: arbitrary script bytes played into the virtual display, on a wiring that is either
// the default or read from the input; the glass rebuilt from the history must match the live one.
//
// Input: byte 0 chooses the options (bits 0-1 bus time, bit 2 power-up, bits 3-5 size, bit 6 a
// wiring text up to the first zero byte); the rest is the script.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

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
  static constexpr display::Geometry kSizes[] = {{16, 2}, {8, 1}, {20, 4}, {40, 2}, {40, 4}, {16, 4}, {80, 1}, {80, 2}};
  const uint8_t flags = data[0];
  display::ModelOptions options;
  options.busTimeNs = kBusTimes[flags & 3];
  options.fromPowerUp = (flags & 4) != 0;
  options.geometry = kSizes[(flags >> 3) & 7];
  std::span<const uint8_t> script(data + 1, size - 1);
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
  if (live.codes.size() != static_cast<size_t>(options.geometry.columns * options.geometry.rows)) std::abort();
  if (model.FrameAfterLine(model.LastLine()) != live) std::abort();
  (void)model.FrameAfterLine(model.LastLine() / 2);

  // A second run on the same glass starts from it.
  model.BeginRun();
  if (model.FrameAfterLine(0) != live) std::abort();
  PlayInto(model, script);
  if (model.FrameAfterLine(model.LastLine()) != model.Frame()) std::abort();
  return 0;
}
