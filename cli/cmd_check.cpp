// lcdtool check: lints a whole module library: pictures, scripts, and what the scripts leave on
// the virtual display.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_reader.h"
#include "cli/commands.h"
#include "cli/robust_check.h"
#include "cli/terminal.h"
#include "cli/warning_text.h"
#include "display/geometry.h"
#include "display/virtual_display.h"
#include "lcdtest/port_writer.h"
#include "lcdtest/script_player.h"
#include "library/codepage.h"
#include "library/error_text.h"
#include "library/module_files.h"
#include "library/module_library.h"

namespace cli {
namespace {

constexpr const char* kCheckUsage =
    "usage: lcdtool check [--jobs N] [--robust] [--] [ARCHIVE]\n"
    "\n"
    "Checks every module of a module library (ARCHIVE, default data.zip in the current directory)\n"
    "the way the window would use it: the picture loads and has a sound BMP header; Data.ini and\n"
    "Cls.ini exist, parse and play into the virtual display (wired as the README shows, size from\n"
    "the module's name) without a timing or bus warning at the default bus time; Data.ini leaves\n"
    "text on the display; Cls.ini played after it leaves the display blank. A script that makes\n"
    "more than 50000 port writes (no module test needs that many) is stopped and reported. A\n"
    "module folder with scripts but no picture (the window does not list it) and a library\n"
    "without modules are problems too.\n"
    "With --robust, Data.ini is also played from other states the controller can be in (8-bit\n"
    "mode, 4-bit mode, 4-bit mode between two nibbles, still in its power-up reset) and after\n"
    "Cls.ini, and must leave the glass it leaves after a cold start.\n"
    "Prints one line per problem, 'CATEGORY\\MODULE: problem', in the order of the window's list,\n"
    "then a summary line. On a terminal, standard error shows the progress.\n"
    "\n"
    "  --jobs N  check N modules at a time (default: one per processor)\n"
    "  --robust  also play Data.ini from the other start states\n"
    "\n"
    "Exit status: 0 no problem found, 3 problems found, 1 the library cannot be read, 2 a usage error.\n";

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | b[at + static_cast<size_t>(i)];
  return value;
}

// What is wrong with a bitmap file's headers, beyond the two bytes the window looks at before
// decoding; empty when it is sound.
std::string BitmapHeaderProblem(const std::vector<uint8_t>& bmp) {
  if (bmp.empty()) return "the picture is empty";
  if (bmp.size() < 18) return "the picture's header is cut short";
  const uint64_t fileSize = Le(bmp, 2, 4);
  if (fileSize > bmp.size()) {
    return "the picture's header says " + std::to_string(fileSize) + " bytes, the file has " + std::to_string(bmp.size());
  }
  const uint32_t infoSize = Le(bmp, 14, 4);
  if (infoSize != 12 && infoSize < 40) return "the picture's info header has an unknown size (" + std::to_string(infoSize) + ")";
  if (14u + infoSize > bmp.size()) return "the picture's header is cut short";
  int64_t width = 0, height = 0;
  uint32_t planes = 0, bits = 0, compression = 0;
  if (infoSize == 12) {
    width = Le(bmp, 18, 2);
    height = Le(bmp, 20, 2);
    planes = Le(bmp, 22, 2);
    bits = Le(bmp, 24, 2);
  } else {
    width = static_cast<int32_t>(Le(bmp, 18, 4));
    height = static_cast<int32_t>(Le(bmp, 22, 4));
    planes = Le(bmp, 26, 2);
    bits = Le(bmp, 28, 2);
    compression = Le(bmp, 30, 4);
  }
  if (height < 0) height = -height;
  if (width <= 0 || height == 0) return "the picture has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
  if (planes != 1) return "the picture has " + std::to_string(planes) + " colour planes, a BMP has 1";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return "the picture has " + std::to_string(bits) + " bits per pixel, a BMP has 1, 4, 8, 16, 24 or 32";
  }
  const uint64_t offset = Le(bmp, 10, 4);
  if (offset < 14u + infoSize || offset > bmp.size()) return "the picture's pixels start outside the file";
  // Uncompressed rows are padded to four bytes; compressed pixels cannot be sized from the header.
  if (compression == 0 || compression == 3) {
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t needed = offset + stride * static_cast<uint64_t>(height);
    if (needed > bmp.size()) {
      return "the picture's pixels need " + std::to_string(needed) + " bytes, the file has " + std::to_string(bmp.size());
    }
  }
  return {};
}

// A script may make at most this many port writes: the longest module test (a full 40x4 or 80x2
// glass written byte by byte, with its set-up) needs a few thousand, while a line of a megabyte,
// which deflate makes a thousand times smaller in the archive, would take minutes to play.
constexpr uint64_t kMaxScriptWrites = 50000;

class TooManyWrites : public std::runtime_error {
 public:
  TooManyWrites()
      : std::runtime_error("more than " + std::to_string(kMaxScriptWrites) +
                           " port writes, more than any module test needs: stopped playing it") {}
};

// The virtual display behind a count of port writes that stops a script past the bound. It stops
// between two strobed writes (at a control write that follows a control write), so that the glass
// is left with E low, as after a whole write, for the script played next.
class BoundedPort final : public lcdtest::PortIo {
 public:
  BoundedPort(lcdtest::PortIo& glass, uint16_t controlAddress) : glass_(glass), control_(controlAddress) {}
  void Restart() { writes_ = 0; }

  void Out32(uint16_t port, uint8_t value) override {
    const bool control = port == control_;
    if (++writes_ > kMaxScriptWrites && control && lastWasControl_) throw TooManyWrites();
    lastWasControl_ = control;
    glass_.Out32(port, value);
  }
  uint8_t Inp32(uint16_t port) override { return glass_.Inp32(port); }
  bool Claim() override { return glass_.Claim(); }
  void Release() override { glass_.Release(); }
  void BeginLine(int line) override { glass_.BeginLine(line); }
  void DelayReads(uint16_t port, int64_t count) override { glass_.DelayReads(port, count); }
  std::string_view Name() const override { return glass_.Name(); }

 private:
  lcdtest::PortIo& glass_;
  uint16_t control_;
  uint64_t writes_ = 0;
  bool lastWasControl_ = true;
};

bool ShowsText(const display::DisplayFrame& frame) {
  if (!frame.displayOn) return false;
  return std::any_of(frame.codes.begin(), frame.codes.end(), [](uint8_t code) { return code != 0x20; });
}

// The checks of one module, read through the files reader of the thread that runs it.
class ModuleChecker {
 public:
  ModuleChecker(library::ModuleFileReader& files, bool robust) : files_(files), robust_(robust) {}

  // Problems of one module, in UTF-8: the model's warnings are worded in English here, the
  // archive's and the script player's messages are converted from Windows-1251. Pictures and
  // scripts are read with the window's size limits.
  std::vector<std::string> Check(const library::ModuleEntries& module) {
    problems_.clear();
    stopped_ = false;
    CheckPicture(module);

    display::ModelOptions options;
    options.geometry = display::GeometryFromName(module.Module);
    display::VirtualDisplay& glass = glass_;
    glass.Reset(options);
    BoundedPort port(glass, static_cast<uint16_t>(options.base + lcdtest::kControlOffset));
    lcdtest::PortWriter writer(port);
    writer.BaseAddress = options.base;

    if (Play(module, library::ScriptKind::OnScript, glass, port, writer) && !ShowsText(glass.Frame())) {
      problems_.push_back("Data.ini leaves no text on the display");
    }
    glass.BeginRun();
    if (Play(module, library::ScriptKind::ClearScript, glass, port, writer) && ShowsText(glass.Frame())) {
      problems_.push_back("Cls.ini leaves text on the display after Data.ini");
    }
    // The start states replay Data.ini (and Cls.ini) whole: a script stopped at the bound of port
    // writes above would make as many again in each, unbounded. It is reported once, as here.
    if (robust_ && !stopped_) CheckRobust(module, options.geometry);
    return problems_;
  }

 private:
  void CheckPicture(const library::ModuleEntries& module) {
    if (module.Picture < 0) {
      problems_.push_back("the picture " + ShowName(module.Module) + ".bmp is missing from the module's folder");
      return;
    }
    try {
      const std::vector<uint8_t> bytes = files_.Picture(module);
      if (const std::string problem = BitmapHeaderProblem(bytes); !problem.empty()) problems_.push_back(problem);
    } catch (const std::exception& e) {
      problems_.push_back("the picture does not load: " + ShowName(library::ErrorText(e)));
    }
  }

  // Plays one script; false when it could not be played to its end.
  bool Play(const library::ModuleEntries& module, library::ScriptKind kind, display::VirtualDisplay& glass,
            BoundedPort& port, lcdtest::PortWriter& writer) {
    const std::string name = library::ScriptFileName(kind);
    if ((kind == library::ScriptKind::OnScript ? module.Data : module.Clear) < 0) {
      problems_.push_back(name + ": missing from the module's folder");
      return false;
    }
    bool played = true;
    try {
      const std::vector<uint8_t> script = files_.Script(module, kind);
      port.Restart();
      lcdtest::PlayTestScript(script, writer);
    } catch (const TooManyWrites& e) {
      problems_.push_back(name + ": " + e.what());
      played = false;
      stopped_ = true;
    } catch (const std::exception& e) {
      problems_.push_back(name + ": " + ShowName(library::ErrorText(e)));
      played = false;
    }
    for (const display::Warning& warning : glass.Warnings()) {
      if (warning.strictOnly) continue;
      // Line 0: the count of warnings past the cap, which belongs to no line (as show prints it).
      const std::string where = warning.line > 0 ? "line " + std::to_string(warning.line) + ": " : "";
      problems_.push_back(name + ": " + where + WarningSentence(warning));
    }
    return played;
  }

  void CheckRobust(const library::ModuleEntries& module, const display::Geometry& geometry) {
    try {
      const std::vector<uint8_t> data = files_.Script(module, library::ScriptKind::OnScript);
      const std::vector<uint8_t> clear = files_.Script(module, library::ScriptKind::ClearScript);
      for (std::string& problem : RobustProblems(data, clear, geometry)) problems_.push_back(std::move(problem));
    } catch (const std::exception&) {
      // a script that does not load is reported already
    }
  }

  library::ModuleFileReader& files_;
  display::VirtualDisplay glass_;  // one per thread, reset for each module
  std::vector<std::string> problems_;
  bool robust_ = false;
  bool stopped_ = false;  // a script of the module passed the bound of port writes
};

// Runs the checks of modules on jobs threads and hands their problems back in the modules' order.
// Results wait in a ring of a few slots per thread, so memory stays the same for any library size.
class ParallelCheck {
 public:
  ParallelCheck(const std::string& archiveName, const archive::ArchiveDirectory& directory,
                const std::vector<library::ModuleEntries>& modules, unsigned jobs, bool robust)
      : modules_(modules), slots_(std::max<size_t>(jobs, 1) * kSlotsPerThread), robust_(robust) {
    // Each thread reads through its own handle; opened here, so that a failure ends the command.
    for (unsigned i = 0; i < std::max(jobs, 1u); ++i) {
      readers_.push_back(std::make_unique<library::ModuleFileReader>(archiveName, directory));
    }
    for (auto& reader : readers_) threads_.emplace_back([this, &reader] { Work(*reader); });
  }
  ~ParallelCheck() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  ParallelCheck(const ParallelCheck&) = delete;
  ParallelCheck& operator=(const ParallelCheck&) = delete;

  // The problems of the next module in order, once they are known; rethrows what ended a thread.
  std::vector<std::string> Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[delivered_ % slots_.size()];
    ++mainWaiting_;
    changed_.wait(lock, [&] { return slot.done || failure_; });
    --mainWaiting_;
    if (failure_) std::rethrow_exception(failure_);
    std::vector<std::string> problems = std::move(slot.problems);
    slot = Slot{};
    ++delivered_;
    // Waking the threads for every module would cost more than checking it: they wait for half
    // the window to be free.
    const bool wake = workersWaiting_ > 0 && next_ - delivered_ <= slots_.size() / 2;
    lock.unlock();
    if (wake) changed_.notify_all();
    return problems;
  }

 private:
  // Modules a thread takes at a time: one lock and one wake-up for several modules.
  static constexpr size_t kBatch = 8;
  // Results that may wait to be printed, per thread: enough that a busy machine, which leaves the
  // printing thread unscheduled for a while, does not stall the others; a few hundred KiB.
  static constexpr size_t kSlotsPerThread = 1024;

  struct Slot {
    bool done = false;
    std::vector<std::string> problems;
  };

  void Work(library::ModuleFileReader& reader) {
    ModuleChecker checker(reader, robust_);
    std::vector<std::vector<std::string>> results;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++workersWaiting_;
      changed_.wait(lock, [&] { return stop_ || failure_ || next_ < delivered_ + slots_.size() - kBatch; });
      --workersWaiting_;
      if (stop_ || failure_ || next_ >= modules_.size()) return;
      const size_t first = next_;
      const size_t end = std::min(first + kBatch, modules_.size());
      next_ = end;
      lock.unlock();
      results.clear();
      try {
        for (size_t i = first; i < end; ++i) results.push_back(checker.Check(modules_[i]));
      } catch (...) {
        lock.lock();
        failure_ = std::current_exception();
        changed_.notify_all();
        return;
      }
      lock.lock();
      for (size_t i = first; i < end; ++i) slots_[i % slots_.size()] = Slot{true, std::move(results[i - first])};
      // The printing thread is woken for a good part of the window at once, or at the end.
      if (mainWaiting_ > 0 && (next_ - delivered_ >= slots_.size() / 2 || next_ >= modules_.size())) {
        changed_.notify_all();
      }
    }
  }

  const std::vector<library::ModuleEntries>& modules_;
  std::vector<Slot> slots_;
  bool robust_;
  std::vector<std::unique_ptr<library::ModuleFileReader>> readers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;       // the next module a thread takes
  size_t delivered_ = 0;  // modules handed back so far
  int mainWaiting_ = 0;
  int workersWaiting_ = 0;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;  // last: started once everything above is in place
};

// "N modules checked, R/s" on standard error, redrawn in place, when standard error is a terminal.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Update(size_t done) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (drawn_ && done < total_ && now - lastDraw_ < std::chrono::milliseconds(200)) return;
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const auto rate = static_cast<unsigned long long>(seconds > 0 ? static_cast<double>(done) / seconds : 0);
    std::fprintf(stderr, "\r%zu of %zu modules checked, %llu/s\x1B[K", done, total_, rate);
    std::fflush(stderr);
    drawn_ = true;
  }
  // Takes the line away before other output, which would otherwise run into it.
  void Clear() {
    if (!drawn_) return;
    std::fflush(stdout);
    std::fputs("\r\x1B[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  size_t total_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDraw_;
};

struct CheckArgs {
  std::string archive = library::kArchiveName;
  unsigned jobs = std::max(std::thread::hardware_concurrency(), 1u);
  bool robust = false;
};

constexpr unsigned kMostJobs = 256;

std::optional<unsigned> ParseJobs(const std::string& text) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const unsigned value = static_cast<unsigned>(std::stoul(text));
  if (value < 1 || value > kMostJobs) return std::nullopt;
  return value;
}

std::optional<int> ParseCheckArgs(const Args& args, CheckArgs& out) {
  Args operands;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kCheckUsage, stdout);
      return 0;
    } else if (arg == "--robust") {
      out.robust = true;
    } else if (arg == "--jobs" || arg.rfind("--jobs=", 0) == 0) {
      const bool joined = arg != "--jobs";
      if (!joined && i + 1 == args.size()) return UsageError("check", "--jobs needs a number of threads");
      const std::string value = joined ? arg.substr(7) : args[++i];
      const std::optional<unsigned> jobs = ParseJobs(value);
      if (!jobs) return UsageError("check", "'" + value + "' is not a number of threads (1 to " + std::to_string(kMostJobs) + ")");
      out.jobs = *jobs;
    } else {
      return UsageError("check", "unknown option '" + arg + "'");
    }
  }
  if (operands.size() > 1) return UsageError("check", "extra operand '" + operands[1] + "'");
  if (!operands.empty()) out.archive = operands[0];
  return std::nullopt;
}

}  // namespace

int RunCheck(const Args& args) {
  CheckArgs options;
  if (const std::optional<int> status = ParseCheckArgs(args, options)) return *status;
  // The directory is read once; every thread reads the modules' entries by their slots in it.
  archive::ArchiveReader archiver;
  archiver.FileName = options.archive;
  ExplainingMissingArchive(options.archive, NameAnotherArchive("check"), [&] { archiver.Open(archive::kOpenExisting); });
  const library::LibraryLayout layout = library::ReadLibraryLayout(archiver);

  size_t problemCount = 0;
  size_t badModules = 0;
  const auto report = [&](const std::string& shownName, const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    ++badModules;
    problemCount += problems.size();
    for (const std::string& problem : problems) WriteOut(shownName + ": " + problem + '\n');
  };
  {
    Progress progress(layout.Modules.size());
    ParallelCheck check(options.archive, *archiver.Directory(), layout.Modules,
                        static_cast<unsigned>(std::min<size_t>(options.jobs, std::max<size_t>(layout.Modules.size(), 1))),
                        options.robust);
    for (size_t i = 0; i < layout.Modules.size(); ++i) {
      const std::vector<std::string> problems = check.Next();
      if (!problems.empty()) {  // names are converted for the modules that have problems only
        progress.Clear();
        report(ShowName(layout.Modules[i].Category + '\\' + layout.Modules[i].Module), problems);
      }
      progress.Update(i + 1);
    }
  }
  for (const std::string& folder : layout.FoldersWithoutPicture) {
    report(ShowName(folder), {"scripts but no picture: the window does not list the module"});
  }
  if (layout.Modules.empty() && layout.FoldersWithoutPicture.empty()) {
    WriteOut("0 modules checked: no CATEGORY\\MODULE folder of the library holds a picture (.bmp)\n");
    return 3;
  }

  const size_t moduleCount = layout.Modules.size();
  const auto count = [](size_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); };
  if (problemCount == 0) {
    WriteOut(count(moduleCount, " module", " modules") + " checked, no problems found\n");
  } else {
    WriteOut(count(moduleCount, " module", " modules") + " checked, " + count(problemCount, " problem", " problems") +
             " in " + count(badModules, " module", " modules") + "\n");
  }
  return problemCount == 0 ? 0 : 3;
}

}  // namespace cli
