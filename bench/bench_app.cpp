// Start-up of the main window up to a shown, painted window: with the sample library and with a
// generated library of 30,000 modules, against reading the catalogue alone; the virtual display
// pane replaying an edited script and following a module click.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/category_buttons.h"
#include "app/main_window.h"
#include "app/message_presenter.h"
#include "app/url_opener.h"
#include "app/virtual_display_pane.h"
#include "app/virtual_display_session.h"
#include "archive/archive_reader.h"
#include "archive/case_tables.h"
#include "lcdtest/linux_port_platform.h"
#include "lcdtest/null_port.h"
#include "library/module_library.h"

#if __has_include("bench/support/generated_library.h")
#include "bench/support/generated_library.h"
#define LCDTEST_HAVE_GENERATED_LIBRARY 1
#endif

namespace {

// Start-up shows the "no port" message: answered at once, so the benchmark never blocks.
class SilentPresenter : public app::MessagePresenter {
 public:
  void ShowError(const QString&, const QString&) override {}
  void ShowMessage(const QString&, const QString&) override {}
  bool AskPassword(const QString&, const QString&, QString&) override { return false; }
};

class NoOpener : public app::UrlOpener {
 public:
  void Open(const QString&) override {}
};

// One folder per library size, holding its data.zip; the process works in it while measuring.
class LibraryFolder {
 public:
  explicit LibraryFolder(int modules) {
    const std::filesystem::path zip = std::filesystem::path(folder_.path().toStdString()) / "data.zip";
    if (modules == 0) {
      std::filesystem::copy_file(LCDTEST_SAMPLE_ZIP, zip);
    } else {
#ifdef LCDTEST_HAVE_GENERATED_LIBRARY
      bench::WriteModuleLibraryZip(zip.string(), modules);
#endif
    }
    ready_ = std::filesystem::exists(zip);
  }
  bool Enter(benchmark::State& state) {
    if (!ready_) {
      state.SkipWithError("no library of this size");
      return false;
    }
    previous_ = QDir::currentPath();
    QDir::setCurrent(folder_.path());
    return true;
  }
  void Leave() { QDir::setCurrent(previous_); }

 private:
  QTemporaryDir folder_;
  QString previous_;
  bool ready_ = false;
};

LibraryFolder& Folder(int modules) {
  static LibraryFolder sample(0);
  static LibraryFolder large(30000);
  return modules == 0 ? sample : large;
}

void BM_WindowStartUp(benchmark::State& state) {
  LibraryFolder& folder = Folder(static_cast<int>(state.range(0)));
  if (!folder.Enter(state)) return;
  SilentPresenter presenter;
  NoOpener opener;
  lcdtest::LinuxPortPlatform platform("/nonexistent-proc");
  size_t modules = 0;
  for (auto _ : state) {
    app::WindowServices services;
    services.platform = &platform;
    services.openPort = [](int32_t) { return std::make_unique<lcdtest::NullPort>(); };
    services.presenter = &presenter;
    services.opener = &opener;
    app::TForm1 window(services);
    window.show();
    QCoreApplication::processEvents();  // expose and paint
    modules = 0;
    for (const library::ModuleCategory& c : window.Catalogue()) modules += c.Buttons.size();
    benchmark::DoNotOptimize(modules);
  }
  state.counters["modules"] = static_cast<double>(modules);
  folder.Leave();
}
BENCHMARK(BM_WindowStartUp)->Arg(0)->Arg(30000)->ArgName("modules")->Unit(benchmark::kMillisecond);

void BM_BuildCatalogueAlone(benchmark::State& state) {
  LibraryFolder& folder = Folder(static_cast<int>(state.range(0)));
  if (!folder.Enter(state)) return;
  for (auto _ : state) {
    archive::ArchiveReader reader;
    library::ModuleLibrary library(reader);
    library::ModuleCatalogue catalogue;
    library.BuildCatalogue(catalogue);
    benchmark::DoNotOptimize(catalogue.data());
  }
  folder.Leave();
}
BENCHMARK(BM_BuildCatalogueAlone)->Arg(0)->Arg(30000)->ArgName("modules")->Unit(benchmark::kMillisecond);

// Filling the module list alone: caption conversion and layout of every module.
library::ModuleCatalogue MakeCatalogue(int modules) {
  library::ModuleCatalogue catalogue;
  for (int m = 0; m < modules; ++m) {
    if (m % 100 == 0) catalogue.push_back({"\xD1\xE8\xEC\xE2\xEE\xEB\xFC\xED\xFB\xE5 " + std::to_string(m / 100), library::kCategoryColor, {}});
    catalogue.back().Buttons.push_back({"16x2 \xE6\xB8\xEB\xF2\xEE-\xE7\xE5\xEB\xB8\xED\xFB\xE9 " + std::to_string(m)});
  }
  return catalogue;
}

void BM_ModuleListFill(benchmark::State& state) {
  const library::ModuleCatalogue catalogue = MakeCatalogue(static_cast<int>(state.range(0)));
  app::CategoryButtons list({}, {Qt::yellow, Qt::cyan, true, true});
  list.resize(178, 328);
  for (auto _ : state) {
    list.SetCategories(app::ToButtonCategories(catalogue));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ModuleListFill)->Arg(300)->Arg(3000)->Arg(30000)->ArgName("modules")->Unit(benchmark::kMicrosecond)->Complexity();

// Painting the list scrolled to its end: only the visible rows are drawn, whatever the length.
void BM_ModuleListPaintAtEnd(benchmark::State& state) {
  app::CategoryButtons list({}, {Qt::yellow, Qt::cyan, true, true});
  list.resize(178, 328);
  list.SetCategories(app::ToButtonCategories(MakeCatalogue(static_cast<int>(state.range(0)))));
  list.EnsureVisible({static_cast<int>(list.Categories().size()) - 1,
                      static_cast<int>(list.Categories().back().buttons.size()) - 1});
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.viewport()->grab());
  }
}
BENCHMARK(BM_ModuleListPaintAtEnd)->Arg(300)->Arg(30000)->ArgName("modules")->Unit(benchmark::kMicrosecond);

// A sample-sized script of 40 lines: the header, the initialisation, then text on both rows of a
// 40x2 module, row after row.
std::vector<uint8_t> FortyLineScript() {
  std::string script = "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
                       "c0\r\nP4E20\r\nC30\r\nP1388\r\nC30\r\nP64\r\nC30\r\nC38\r\nC08\r\nC01\r\nP960\r\nC06\r\nC0C\r\n";
  for (int i = 0; i < 4; ++i) {
    script += "c0\r\n";
    script += i % 2 == 0 ? "C80\r\n" : "CC0\r\n";
    script += "d0\r\n";
    script += "TEdited line " + std::to_string(i) + ": forty columns of text here\r\n";
  }
  script += "c0\r\nC0F\r\n";
  return {script.begin(), script.end()};
}

// Ctrl+Enter in the pane: the script view's text played into the model, the warnings listed, the
// script marked and the glass drawn, then the pane painted (not shown: no window manager in the way).
// One frame is 16 ms.
void BM_PaneReplaysAnEditedScript(benchmark::State& state) {
  app::VirtualDisplaySession session;
  session.SelectModule("40x2 \xF1\xE8\xED\xE8\xE9");
  app::VirtualDisplayPane pane(session, nullptr);
  pane.resize(700, 330);
  pane.ShowModule(QStringLiteral("40x2"));
  const std::vector<uint8_t> script = FortyLineScript();
  session.PlayAlone(script);
  pane.ShowRun(QStringLiteral("Data.ini"));
  if (session.ScriptLineCount() != 40 || session.ErrorLine() >= 0) {
    state.SkipWithError("the script is not the 40 lines it should be");
    return;
  }
  for (auto _ : state) {
    pane.PlayEdited();
    benchmark::DoNotOptimize(pane.grab());
  }
}
BENCHMARK(BM_PaneReplaysAnEditedScript)->Unit(benchmark::kMillisecond);

// A module click while the pane is open: a fresh model at the new module's size and the pane
// showing its empty glass.
void BM_PaneFollowsAModuleClick(benchmark::State& state) {
  app::VirtualDisplaySession session;
  app::VirtualDisplayPane pane(session, nullptr);
  pane.resize(700, 330);
  const char* const modules[] = {"16x2 \xF1\xE8\xED\xE8\xE9", "40x2 \xE6\xE5\xEB\xF2\xEE-\xE7\xE5\xEB\xE5\xED\xFB\xE9"};
  int next = 0;
  for (auto _ : state) {
    session.SelectModule(modules[next]);
    pane.ShowModule(QString::fromLatin1(modules[next]));
    next ^= 1;
    benchmark::DoNotOptimize(pane.Glass->Picture().constBits());
  }
}
BENCHMARK(BM_PaneFollowsAModuleClick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  (void)archive::BuildCaseTables();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lcdtest"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
