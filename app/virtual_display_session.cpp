// The virtual display's state: the model is fed while a script plays; stepping, sizes and ROMs
// only read it, or rebuild it from the scripts it was fed.
#include "app/virtual_display_session.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "archive/codepage.h"
#include "display/glass_text.h"

#include "lcdtest/port_writer.h"
#include "lcdtest/script_player.h"

namespace app {
namespace {

// The scripts kept for rebuilding the glass at another size. A module's runs are a few kilobytes
// each; the bounds only keep a window left open for days from growing without end (the oldest
// runs go first, after which a rebuilt glass may miss what they did).
constexpr size_t kMaxKeptRuns = 256;
constexpr size_t kMaxKeptBytes = 16u << 20;

}  // namespace

// The run's way into the model, which may be rebuilt between runs; it notes whether the run
// reached the model at all.
class VirtualDisplaySession::Feed : public lcdtest::PortIo {
 public:
  explicit Feed(VirtualDisplaySession& session) : session_(session) {}
  void Out32(uint16_t port, uint8_t value) override {
    touched = true;
    session_.model_->Out32(port, value);
  }
  uint8_t Inp32(uint16_t port) override {
    touched = true;
    return session_.model_->Inp32(port);
  }
  void BeginLine(int line) override {
    lastLine = line;
    session_.model_->BeginLine(line);
  }
  // Passed on whole: the model counts a pause at once, however long.
  void DelayReads(uint16_t port, int64_t count) override {
    if (count > 0) touched = true;
    session_.model_->DelayReads(port, count);
  }
  std::string_view Name() const override { return session_.model_->Name(); }

  bool touched = false;
  int lastLine = 0;  // the script line the run was in; 0 in the header

 private:
  VirtualDisplaySession& session_;
};

VirtualDisplaySession::VirtualDisplaySession(uint16_t base) : base_(base), feed_(std::make_unique<Feed>(*this)) {
  NewModel();
}

VirtualDisplaySession::~VirtualDisplaySession() = default;

void VirtualDisplaySession::NewModel() {
  display::ModelOptions options;
  options.geometry = geometry_;
  options.wiring = wiring_;
  options.base = base_;
  // The module on the bench has been powered for a while when a button is pressed, and either
  // script may come first; the power-up waits of a library's Data.ini are lcdtool check's to judge.
  options.fromPowerUp = false;
  model_ = std::make_unique<display::VirtualDisplay>(options);
}

void VirtualDisplaySession::SelectModule(std::string_view moduleName) {
  if (hasModule_ && moduleName == moduleName_) return;
  hasModule_ = true;
  moduleName_ = std::string(moduleName);
  geometry_ = display::GeometryFromName(moduleName_);
  colour_ = &display::ColourFromModuleName(moduleName_);
  errorLine_ = -1;
  errorText_.clear();
  runs_.clear();
  lines_.clear();
  portUsed_ = false;
  currentLine_ = 0;
  NewModel();
}

std::span<const uint8_t> VirtualDisplaySession::LastScript() const {
  if (runs_.empty()) return {};
  return runs_.back().script;
}

void VirtualDisplaySession::SetGeometry(display::Geometry geometry) {
  if (geometry == geometry_) return;
  geometry_ = geometry;
  const bool atEnd = currentLine_ >= LineCount();
  Replay();
  currentLine_ = atEnd ? LineCount() : std::min(currentLine_, LineCount());
}

void VirtualDisplaySession::Replay() {
  NewModel();
  for (const Run& run : runs_) {
    model_->BeginRun();
    if (!run.reachedModel) continue;
    lcdtest::PortWriter writer(*model_);
    writer.BaseAddress = base_;
    try {
      lcdtest::PlayTestScript(run.script, writer);
    } catch (const lcdtest::ScriptError&) {
      // The run stopped here the first time too.
    }
  }
}

void VirtualDisplaySession::BeginRun(std::span<const uint8_t> script, bool portUsed) {
  runs_.push_back(Run{{script.begin(), script.end()}, false});
  TrimRuns();
  // The script's bytes stay where they are while the run is kept: the views stay valid.
  lines_ = lcdtest::SplitScriptLines(runs_.back().script);
  portUsed_ = portUsed;
  errorLine_ = -1;
  errorText_.clear();
  feed_->touched = false;
  feed_->lastLine = 0;
  model_->BeginRun();
}

lcdtest::PortIo& VirtualDisplaySession::Input() { return *feed_; }

void VirtualDisplaySession::EndRun() {
  if (!runs_.empty()) runs_.back().reachedModel = feed_->touched;
  currentLine_ = LineCount();
}

void VirtualDisplaySession::EndRunWithError(std::string messageCp1251) {
  EndRun();
  errorLine_ = feed_->lastLine;
  errorText_ = std::move(messageCp1251);
  currentLine_ = LineCount();
}

bool VirtualDisplaySession::PlayAlone(std::span<const uint8_t> script) {
  BeginRun(script, false);
  lcdtest::PortWriter writer(Input());
  writer.BaseAddress = base_;
  try {
    lcdtest::PlayTestScript(script, writer);
  } catch (const lcdtest::ScriptError& error) {
    EndRunWithError(error.what());
    return false;
  }
  EndRun();
  return true;
}

void VirtualDisplaySession::TrimRuns() {
  size_t bytes = 0;
  for (const Run& run : runs_) bytes += run.script.size();
  size_t drop = 0;
  while (runs_.size() - drop > 1 && (runs_.size() - drop > kMaxKeptRuns || bytes > kMaxKeptBytes)) {
    bytes -= runs_[drop].script.size();
    ++drop;
  }
  runs_.erase(runs_.begin(), runs_.begin() + static_cast<ptrdiff_t>(drop));
}

int VirtualDisplaySession::LineCount() const {
  if (!HasRun()) return 0;
  if (errorLine_ >= 0) return std::max(errorLine_ - 1, 0);
  return std::max(static_cast<int>(lines_.size()), model_->LastLine());
}

bool VirtualDisplaySession::SetCurrentLine(int line) {
  line = std::clamp(line, 0, LineCount());
  if (line == currentLine_) return false;
  currentLine_ = line;
  return true;
}

std::string VirtualDisplaySession::LineText(int line) const {
  if (line < 1 || line > static_cast<int>(lines_.size())) return {};
  return std::string(lines_[static_cast<size_t>(line - 1)]);
}

const std::vector<display::Warning>& VirtualDisplaySession::Warnings() const { return model_->Warnings(); }

display::DisplayFrame VirtualDisplaySession::ShownFrame() const {
  if (!HasRun() || currentLine_ >= model_->LastLine()) return model_->Frame();
  return model_->FrameAfterLine(currentLine_);
}

namespace {

// Which warnings count as repeats of one: the same finding on the same line, whatever times
// were measured.
std::tuple<int, display::WarningKind> WarningKey(const display::Warning& warning) {
  return {warning.line, warning.kind};
}

}  // namespace

std::vector<WarningGroup> GroupWarnings(const std::vector<display::Warning>& warnings) {
  std::vector<WarningGroup> groups;
  std::map<std::tuple<int, display::WarningKind>, size_t> index;
  for (const display::Warning& warning : warnings) {
    const auto [at, added] = index.try_emplace(WarningKey(warning), groups.size());
    if (added) {
      groups.push_back({warning, 1});
    } else {
      ++groups[at->second].count;
    }
  }
  return groups;
}

std::string GlassText(const display::DisplayFrame& frame, const display::CharRom& rom) {
  if (!frame.displayOn) return "Индикатор выключен";
  std::string text;
  std::string cursor;
  for (int row = 0; row < frame.rows; ++row) {
    text += "Строка " + std::to_string(row + 1) + ": ";
    // Each controller switches its own rows and shows its own cursor.
    const display::DisplayFrame::Controller controller = frame.ControllerOf(row);
    std::string shown;
    // A user-defined character and a code the table lacks have no letter to read out: shades.
    for (const char32_t c : display::GlassRowText(frame, rom, row)) archive::AppendUtf8(c, shown);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    text += shown + "\n";
    if (cursor.empty() && controller.displayOn && controller.cursorRow == row &&
        (controller.cursorOn || controller.blinkOn)) {
      cursor = "Курсор: строка " + std::to_string(row + 1) + ", позиция " + std::to_string(controller.cursorColumn + 1);
    }
  }
  return text + (cursor.empty() ? std::string("Курсор не виден") : cursor);
}

}  // namespace app
