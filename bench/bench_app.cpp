// Start-up of the main window up to a shown, painted window: with the sample library and with a
// generated library of 30,000 modules, against reading the catalogue alone.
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
