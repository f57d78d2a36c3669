// The virtual display beside the main window: the script buttons with and without a port, the
// step-through slider, the warnings and the size box, over the sample library or a crafted one.
#include "app/virtual_display_window.h"
#include "app/warning_text_ru.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>

#include "app/main_window.h"
#include "app/message_presenter.h"
#include "app/url_opener.h"
#include "data/tools/module_sources.h"
#include "lcdtest/linux_port_platform.h"
#include "lcdtest/recording_port.h"
#include "lcdtest/script_player.h"
#include "tests/app/glass_rows.h"
#include "tests/app/window_fixtures.h"
#include "tests/support/borrowed_port.h"
#include "tests/app/qt_print.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace app {
namespace {

using test::Padded;
using test::RowText;

// Records each error and message instead of showing a dialog, so a test can count them; every
// password request is refused by returning false.
class FakePresenter : public MessagePresenter {
 public:
  void ShowError(const QString&, const QString& text) override { errors.push_back(text); }
  void ShowMessage(const QString&, const QString& text) override { messages.push_back(text); }
  bool AskPassword(const QString&, const QString&, QString&) override { return false; }
  std::vector<QString> errors;
  std::vector<QString> messages;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reference trace: the same script played on its own through a fresh RecordingPort at the
// given base. A script error is not caught here and propagates to the test.
std::vector<lcdtest::PortEvent> PlayAlone(const std::vector<uint8_t>& script, int32_t base) {
  lcdtest::RecordingPort port;
  lcdtest::PortWriter writer(port);
  writer.BaseAddress = base;
  lcdtest::PlayTestScript(script, writer);
  return port.Events();
}

class VirtualDisplayWindowTest : public ::testing::Test {
 protected:
  // Puts the sample archive where the window looks for data.zip and flattens every category's
  // modules into one list, in the order the window lists its buttons.
  void UseSampleLibrary() {
    std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, work.path() / "data.zip");
    for (datagen::CategorySource& category : datagen::ReadLibrarySources(LCDTEST_SAMPLE_SOURCES_DIR)) {
      for (datagen::ModuleSource& module : category.Modules) modules.push_back(std::move(module));
    }
  }

  // The kernel's view of parport0 under a fake /proc; none at all when base is empty.
  void SetPort(std::optional<uint32_t> base) {
    // With no base, no parport0 directory is written, so the platform finds no port at all.
    if (!base) return;
    const std::filesystem::path dir = work.path() / "proc/sys/dev/parport/parport0";
    std::filesystem::create_directories(dir);
    // Writes the base and the base plus 0x400 in decimal, separated by a tab: 0x378 gives
    // "888\t1912".
    std::ofstream(dir / "base-addr") << *base << "\t" << (*base + 0x400) << "\n";
  }

  std::unique_ptr<TForm1> Start() {
    // The platform reads the fake /proc under the work directory. Every port the window opens
    // borrows the fixture's RecordingPort, whatever address it asks for, so its events stay
    // readable after the window closes the port. The platform and port are fixture members, so
    // they outlive the window held in the test body.
    platform = std::make_unique<lcdtest::LinuxPortPlatform>((work.path() / "proc").string());
    WindowServices services;
    services.platform = platform.get();
    services.openPort = [this](int32_t) { return std::make_unique<test_support::BorrowedPort>(port); };
    services.presenter = &presenter;
    services.opener = &opener;
    auto window = std::make_unique<TForm1>(services);
    window->show();
    return window;
  }

  static void Click(CategoryButtons* list, ButtonRef button) {
    // A null rectangle means the button is not laid out; the ASSERT only returns from this helper,
    // and the test's fatal-failure state records it.
    const QRect rect = list->ButtonRect(button);
    ASSERT_FALSE(rect.isNull());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }

  // Every module button, in catalogue order.
  std::vector<ButtonRef> ModuleButtons(const TForm1& window) const {
    // Each entry is {category index, button index within that category}.
    std::vector<ButtonRef> buttons;
    const std::vector<ButtonCategory>& categories = window.CategoryButtons1->Categories();
    for (int c = 0; c < static_cast<int>(categories.size()); ++c) {
      for (int m = 0; m < static_cast<int>(categories[c].buttons.size()); ++m) buttons.push_back({c, m});
    }
    return buttons;
  }

  static void ExpectShows(const TForm1& window, const datagen::ModuleSource& module) {
    ASSERT_NE(window.VirtualDisplay(), nullptr);
    const display::DisplayFrame frame = window.VirtualDisplay()->Session().ShownFrame();
    ASSERT_EQ(frame.columns, module.Columns);
    ASSERT_EQ(frame.rows, module.Rows);
    EXPECT_TRUE(frame.displayOn);
    for (int row = 0; row < module.Rows; ++row) {
      // Rows beyond the module's listed lines are expected to be blank, padded to the full width.
      const std::string line = row < static_cast<int>(module.Lines.size()) ? module.Lines[row] : std::string();
      EXPECT_EQ(RowText(frame, row), Padded(line, module.Columns)) << "row " << row;
    }
  }

  test_support::ScopedWorkDir work;
  std::unique_ptr<lcdtest::PortPlatform> platform;
  lcdtest::RecordingPort port;
  FakePresenter presenter;
  test::RecordingOpener opener;
  std::vector<datagen::ModuleSource> modules;  // the sample library's, in catalogue order
};

TEST_F(VirtualDisplayWindowTest, WithoutAPortTheScriptButtonsPlayIntoTheVirtualDisplay) {
  UseSampleLibrary();
  SetPort(std::nullopt);
  auto window = Start();
  // With no port the window shows exactly one start-up message, and that count must stay the same
  // through all the clicks below.
  ASSERT_EQ(presenter.messages.size(), 1u) << "the start-up message stays";
  EXPECT_EQ(window->VirtualDisplay(), nullptr) << "no window before a script played";

  const std::vector<ButtonRef> buttons = ModuleButtons(*window);
  ASSERT_EQ(buttons.size(), modules.size());
  // For each module, choosing its button and then pressing switch-on plays its data script into
  // the model, which opens the virtual display window and shows the module's text.
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(modules[i].Id);
    Click(window->CategoryButtons1, buttons[i]);
    Click(window->CategoryButtons2, {0, kSwitchOnButton});
    ExpectShows(*window, modules[i]);
    const VirtualDisplayWindow& virtualDisplay = *window->VirtualDisplay();
    EXPECT_TRUE(virtualDisplay.isVisible());
    EXPECT_EQ(virtualDisplay.windowTitle(), QString::fromUtf8("Виртуальный индикатор"));
    EXPECT_TRUE(virtualDisplay.Notice->isVisible());
    EXPECT_EQ(virtualDisplay.Notice->text(), VirtualDisplayWindow::kPortNotUsed);
    for (const display::Warning& warning : virtualDisplay.Session().Warnings()) {
      EXPECT_TRUE(warning.strictOnly) << app::RussianWarningSentence(warning);
    }
  }

  // The last module: its clear script blanks the glass, and stepping back shows the text again.
  Click(window->CategoryButtons2, {0, kClearButton});
  // The clear script of the last chosen module leaves every row blank.
  const display::DisplayFrame cleared = window->VirtualDisplay()->Session().ShownFrame();
  for (int row = 0; row < cleared.rows; ++row) EXPECT_EQ(RowText(cleared, row), Padded("", cleared.columns));
  const QImage clearedPicture = window->VirtualDisplay()->Glass->Picture();
  QTest::keyClick(window->VirtualDisplay(), Qt::Key_Home);
  EXPECT_EQ(window->VirtualDisplay()->LineSlider->value(), 0);
  ExpectShows(*window, modules.back());
  EXPECT_NE(window->VirtualDisplay()->Glass->Picture(), clearedPicture) << "the glass is drawn anew";
  // The streamed message is evaluated only when the check fails, so front() is reached only when
  // there is at least one error.
  EXPECT_TRUE(presenter.errors.empty()) << presenter.errors.front().toStdString();
  EXPECT_EQ(presenter.messages.size(), 1u);
}

TEST_F(VirtualDisplayWindowTest, WithAPortTheScriptsPlayAsAloneAndTheGlassShowsTheSameText) {
  UseSampleLibrary();
  SetPort(0x378);
  auto window = Start();
  // A port at 0x378 that passes the probe gives no start-up message.
  ASSERT_TRUE(presenter.messages.empty());
  const std::vector<ButtonRef> buttons = ModuleButtons(*window);
  ASSERT_EQ(buttons.size(), modules.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(modules[i].Id);
    Click(window->CategoryButtons1, buttons[i]);
    // Events are cleared before each switch-on, so the comparison covers only this script's
    // accesses against the same script played alone at 0x378.
    port.ClearEvents();
    Click(window->CategoryButtons2, {0, kSwitchOnButton});
    EXPECT_EQ(port.Events(), PlayAlone(ReadFile(modules[i].DataScript), 0x378));
    ExpectShows(*window, modules[i]);
    // The notice about an unused port stays hidden because this run went to the real port.
    EXPECT_FALSE(window->VirtualDisplay()->Notice->isVisible());
  }
  port.ClearEvents();
  Click(window->CategoryButtons2, {0, kClearButton});
  EXPECT_EQ(port.Events(), PlayAlone(ReadFile(modules.back().ClearScript), 0x378));
  EXPECT_TRUE(presenter.errors.empty());
}

TEST_F(VirtualDisplayWindowTest, APortThatFailedItsProbeIsLeftAloneAndTheModelPlays) {
  UseSampleLibrary();
  SetPort(0x378);
  // The forced read value makes the start-up probe fail, which leaves one start-up message; after
  // that the window must never touch the port, and the script plays into the model only.
  port.ForceReadValue(0x378, 0xFF);
  auto window = Start();
  ASSERT_EQ(presenter.messages.size(), 1u);
  port.ClearEvents();
  Click(window->CategoryButtons1, ModuleButtons(*window).front());
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  EXPECT_TRUE(port.Events().empty());
  ExpectShows(*window, modules.front());
  EXPECT_TRUE(window->VirtualDisplay()->Notice->isVisible());
}

TEST_F(VirtualDisplayWindowTest, TheSliderAtLineNShowsTheGlassAfterLineN) {
  UseSampleLibrary();
  auto window = Start();
  Click(window->CategoryButtons1, ModuleButtons(*window).front());
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  VirtualDisplayWindow& virtualDisplay = *window->VirtualDisplay();
  const datagen::ModuleSource& module = modules.front();

  // The first text line of the script writes the first row.
  const std::vector<uint8_t> script = ReadFile(module.DataScript);
  const std::vector<std::string_view> lines = lcdtest::SplitScriptLines(script);
  int textLine = 0;
  for (int n = 10; n <= static_cast<int>(lines.size()) && textLine == 0; ++n) {
    if (lines[n - 1].starts_with('T')) textLine = n;
  }
  ASSERT_GT(textLine, 0);
  // The slider runs from 0 to the line count and starts on the last line after a run.
  EXPECT_EQ(virtualDisplay.LineSlider->maximum(), static_cast<int>(lines.size()));
  EXPECT_EQ(virtualDisplay.LineSlider->value(), virtualDisplay.LineSlider->maximum());

  // One line before the first text line, row 1 is still blank; Right moves the slider exactly one
  // line onto the text line.
  virtualDisplay.LineSlider->setValue(textLine - 1);
  EXPECT_EQ(RowText(virtualDisplay.Session().ShownFrame(), 0), Padded("", module.Columns));
  const QImage before = virtualDisplay.Glass->Picture();
  QTest::keyClick(&virtualDisplay, Qt::Key_Right);
  EXPECT_EQ(virtualDisplay.LineSlider->value(), textLine);
  EXPECT_EQ(RowText(virtualDisplay.Session().ShownFrame(), 0), Padded(module.Lines.at(0), module.Columns));
  EXPECT_NE(virtualDisplay.Glass->Picture(), before);
  // The label shows the current line number, the line count and that script line as raw Latin-1
  // text.
  EXPECT_EQ(virtualDisplay.LineText->text(),
            QString::fromUtf8("Строка %1 из %2: ").arg(textLine).arg(lines.size()) +
                QString::fromLatin1(lines[textLine - 1].data(), static_cast<qsizetype>(lines[textLine - 1].size())));
}

std::string Bitmap() { return test::Bitmap(Qt::gray); }

TEST_F(VirtualDisplayWindowTest, ActivatingAWarningMovesTheSliderToItsLine) {
  // No pauses at all (delay 0): each instruction is still running when the next one comes, the
  // first time on line 12.
  archive::test::ZipBuilder zip;
  // The archive path gives category A with one module, "M 16x2", which is button {0, 0}; its
  // header uses delay 0.
  zip.Add("A/M 16x2/M 16x2.bmp", Bitmap());
  zip.Add("A/M 16x2/Data.ini",
          "0\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
          "c0\r\nC38\r\nC01\r\nC0C\r\nd0\r\nTHi\r\n");
  work.Write("data.zip", zip.Build());
  auto window = Start();
  Click(window->CategoryButtons1, {0, 0});
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  VirtualDisplayWindow& virtualDisplay = *window->VirtualDisplay();
  const std::vector<display::Warning>& warnings = virtualDisplay.Session().Warnings();
  ASSERT_FALSE(warnings.empty());
  ASSERT_EQ(virtualDisplay.WarningList->count(), static_cast<int>(warnings.size()));
  EXPECT_EQ(warnings.front().line, 12);
  EXPECT_TRUE(virtualDisplay.WarningList->item(0)->text().contains("команда 0x38 (выбор режима работы) ещё выполняется"));
  // The slider is reset to 0 before each item, so the check proves that the activation moved it
  // rather than an earlier one.
  for (int i = 0; i < virtualDisplay.WarningList->count(); ++i) {
    SCOPED_TRACE(i);
    virtualDisplay.LineSlider->setValue(0);
    QListWidgetItem* item = virtualDisplay.WarningList->item(i);
    EXPECT_TRUE(item->text().contains(QString::fromStdString(app::RussianWarningSentence(warnings[i]))));
    // Activated from the keyboard: Return on the current item.
    virtualDisplay.WarningList->setCurrentItem(item);
    // Return on the current item activates it, which must move both the slider and the session to
    // the warning's line.
    QTest::keyClick(virtualDisplay.WarningList, Qt::Key_Return);
    EXPECT_EQ(virtualDisplay.LineSlider->value(), warnings[i].line);
    EXPECT_EQ(virtualDisplay.Session().CurrentLine(), warnings[i].line);
  }
}

TEST_F(VirtualDisplayWindowTest, TheSizeBoxRedrawsTheGlassAtATypedSizeAndRefusesOthers) {
  UseSampleLibrary();
  auto window = Start();
  Click(window->CategoryButtons1, ModuleButtons(*window).front());
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  VirtualDisplayWindow& virtualDisplay = *window->VirtualDisplay();
  const display::Geometry named{modules.front().Columns, modules.front().Rows};
  EXPECT_EQ(virtualDisplay.Session().Geometry(), named);
  EXPECT_EQ(virtualDisplay.SizeBox->currentText(), QStringLiteral("%1x%2").arg(named.columns).arg(named.rows));
  const QSize namedPicture = virtualDisplay.Glass->Picture().size();

  const struct {
    const char* typed;
    display::Geometry shown;
  } cases[] = {{"40x4", {40, 4}}, {"12 by 3", {40, 4}}, {"0x2", {40, 4}}, {" 20X2 ", {20, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QLineEdit* edit = virtualDisplay.SizeBox->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(virtualDisplay.Session().Geometry(), c.shown);
    EXPECT_EQ(virtualDisplay.SizeBox->currentText(), QStringLiteral("%1x%2").arg(c.shown.columns).arg(c.shown.rows));
    const display::DisplayFrame frame = virtualDisplay.Session().ShownFrame();
    EXPECT_EQ(frame.columns, c.shown.columns);
    // In every size, row 1 still begins with the module's first text line, since the glass is
    // rebuilt from the same run.
    EXPECT_EQ(RowText(frame, 0).substr(0, modules.front().Lines.at(0).size()),
              modules.front().Lines.at(0));
  }
  // The last accepted size, 20x2, must draw a wider picture than the module's named size.
  EXPECT_GT(virtualDisplay.Glass->Picture().width(), namedPicture.width());
}

TEST_F(VirtualDisplayWindowTest, TheRomBoxRedrawsTheGlassWithTheChosenTable) {
  // Codes E0 and F0 are letters of a different alphabet in each table.
  archive::test::ZipBuilder zip;
  // DE0,F0 writes the two data bytes E0 and F0 at the start of row 1, as the ASSERT below checks.
  zip.Add("A/M 16x2/M 16x2.bmp", Bitmap());
  zip.Add("A/M 16x2/Data.ini",
          "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
          "c0\r\nC38\r\nC0C\r\nC01\r\nP7D0\r\nC06\r\nd0\r\nDE0,F0\r\n");
  work.Write("data.zip", zip.Build());
  auto window = Start();
  Click(window->CategoryButtons1, {0, 0});
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  VirtualDisplayWindow& virtualDisplay = *window->VirtualDisplay();
  ASSERT_EQ(RowText(virtualDisplay.Session().ShownFrame(), 0).substr(0, 2), "\xE0\xF0");

  // The order the ROM box lists its tables in. Down on the focused box selects the next one, and
  // each picture must differ from every earlier one.
  const display::RomId order[] = {display::RomId::kA00, display::RomId::kA02, display::RomId::kCyrillic};
  std::vector<QImage> pictures;
  virtualDisplay.RomBox->setFocus();
  for (size_t i = 0; i < std::size(order); ++i) {
    if (i > 0) QTest::keyClick(virtualDisplay.RomBox, Qt::Key_Down);
    EXPECT_EQ(virtualDisplay.Session().Rom(), order[i]);
    const QImage picture = virtualDisplay.Glass->Picture();
    for (const QImage& other : pictures) EXPECT_NE(picture, other) << "table " << i;
    pictures.push_back(picture);
  }
}

TEST_F(VirtualDisplayWindowTest, ABlinkingCursorBlinksOnTheGlass) {
  archive::test::ZipBuilder zip;
  zip.Add("A/M 16x2/M 16x2.bmp", Bitmap());
  // The 0F instruction switches the display, cursor and blink on; no text is written, so only the
  // cursor changes the picture.
  zip.Add("A/M 16x2/Data.ini",
          "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
          "c0\r\nC38\r\nC0F\r\nC01\r\nP7D0\r\nC06\r\n");
  work.Write("data.zip", zip.Build());
  auto window = Start();
  Click(window->CategoryButtons1, {0, 0});
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  VirtualDisplayWindow& virtualDisplay = *window->VirtualDisplay();
  const display::DisplayFrame frame = virtualDisplay.Session().ShownFrame();
  ASSERT_TRUE(frame.blinkOn && frame.displayOn);
  const QImage first = virtualDisplay.Glass->Picture();
  // The picture must change within 3 s and then return to the first picture within another 3 s.
  EXPECT_TRUE(QTest::qWaitFor([&] { return virtualDisplay.Glass->Picture() != first; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return virtualDisplay.Glass->Picture() == first; }, 3000)) << "and back";
}

}  // namespace
}  // namespace app
