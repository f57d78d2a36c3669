// The fault gallery: pictures of the sound glass and of each fault group, computed in the
// background, with the Russian wording of the chosen group.
#include "app/fault_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "app/fault_text_ru.h"

namespace app {
namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::filesystem::path kSample = std::filesystem::path(LCDTEST_SAMPLE_SOURCES_DIR) / "modules";

TEST(FaultView, ShowsTheSoundGlassFirstAndEachGroupsFaultsInRussian) {
  FaultView view;
  view.resize(640, 480);
  QSignalSpy computed(&view, &FaultView::Computed);
  const std::vector<uint8_t> script = ReadFile(kSample / "16x2-blue" / "Data.ini");
  const display::GlassColors blue{0x1E3CD2, 0xEEF3FF, 0x2A49DC};
  view.SetModule(script, {16, 2}, display::RomId::kA00, blue);
  EXPECT_TRUE(view.Computing());  // the window goes on while the faults play
  ASSERT_TRUE(computed.wait(20000));
  EXPECT_FALSE(view.Computing());

  const std::span<const uint8_t> scripts[] = {script};
  display::ModelOptions options;
  const display::Diagnosis expected = display::Diagnose(scripts, options, display::AllFaults(options.wiring));
  QListWidget* pictures = view.Pictures();
  ASSERT_EQ(pictures->count(), static_cast<int>(expected.groups.size()));
  EXPECT_EQ(pictures->item(0)->text(), QStringLiteral("Исправный модуль"));
  // The sound picture is in the module's colours: its corner is the glass colour.
  const QImage sound = pictures->item(0)->icon().pixmap(pictures->iconSize()).toImage();
  EXPECT_EQ(sound.pixelColor(0, 0).rgb() & 0xFFFFFF, 0x1E3CD2u);
  EXPECT_TRUE(view.Details().contains(FaultSentenceRu(expected.groups[0].faults.at(0))));
  // The sample script recovers from every start state: nothing to mend on the sound glass.
  EXPECT_FALSE(view.Details().contains(QStringLiteral("Проверьте")));

  pictures->setCurrentRow(1);
  const display::FaultGroup& group = expected.groups[1];
  for (const display::Fault& fault : group.faults) {
    EXPECT_TRUE(view.Details().contains(FaultSentenceRu(fault))) << display::FaultName(fault);
    EXPECT_TRUE(view.Details().contains(FaultAdviceRu(fault, options.wiring))) << display::FaultName(fault);
  }
}

TEST(FaultView, ANewerModuleSupersedesOneStillComputing) {
  FaultView view;
  QSignalSpy computed(&view, &FaultView::Computed);
  view.SetModule(ReadFile(kSample / "16x2-blue" / "Data.ini"), {16, 2}, display::RomId::kA00, {});
  view.SetModule(ReadFile(kSample / "20x4-negative" / "Data.ini"), {20, 4}, display::RomId::kA00, {});
  ASSERT_TRUE(computed.wait(20000));
  EXPECT_EQ(computed.count(), 1);
  ASSERT_FALSE(view.Shown().groups.empty());
  EXPECT_EQ(view.Shown().groups[0].glass.frame.columns, 20);
  EXPECT_EQ(view.Shown().groups[0].glass.frame.rows, 4);
}

TEST(FaultView, ClearedWhileComputingShowsNothingWhenTheWorkEnds) {
  FaultView view;
  QSignalSpy computed(&view, &FaultView::Computed);
  view.SetModule(ReadFile(kSample / "16x2-blue" / "Data.ini"), {16, 2}, display::RomId::kA00, {});
  view.Clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Computing(); }, 20000));
  EXPECT_EQ(computed.count(), 0);
  EXPECT_EQ(view.Pictures()->count(), 0);
  EXPECT_TRUE(view.Shown().groups.empty());
  EXPECT_TRUE(view.Details().isEmpty());
}

}  // namespace
}  // namespace app
