// The virtual display pane of the main window: the script buttons with and without a port, the
// step-through, the warnings, the size box, editing and replaying, over the sample library or a
// crafted one.
#include "app/virtual_display_pane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QAccessible>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QTextBlock>

#include "app/fault_view.h"
#include "app/script_view.h"

#include "app/main_window.h"
#include "app/picture_box.h"
#include "app/message_presenter.h"
#include "app/url_opener.h"
#include "app/warning_text_ru.h"
#include "data/tools/module_sources.h"
#include "display/glass_colours.h"
#include "display/glass_image.h"
#include "library/codepage.h"
#include "lcdtest/linux_port_platform.h"
#include "lcdtest/recording_port.h"
#include "lcdtest/script_player.h"
#include "tests/app/glass_rows.h"
#include "tests/app/window_fixtures.h"
#include "tests/app/qt_print.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace app {
namespace {

using test::Padded;
using test::RowText;

// Stands in for the window's dialogs by keeping every error and message text in the order given.
// The tests then count them, for example exactly one start-up message when no port is usable.
class FakePresenter : public MessagePresenter {
 public:
  void ShowError(const QString&, const QString& text) override { errors.push_back(text); }
  void ShowMessage(const QString&, const QString& text) override { messages.push_back(text); }
  // Always answers no and never writes to the out parameter, so no password is ever supplied.
  bool AskPassword(const QString&, const QString&, QString&) override { return false; }
  std::vector<QString> errors;
  std::vector<QString> messages;
};

// Reads the whole file as bytes. A missing or unreadable path leaves the stream failed, and the
// two iterators then yield an empty vector rather than throwing.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the reference trace: the script is played by itself into a fresh recording port, with no
// window involved. Comparing it with the window's port events shows that the window added, dropped
// or reordered no writes.
std::vector<lcdtest::PortEvent> PlayAlone(const std::vector<uint8_t>& script, int32_t base) {
  lcdtest::RecordingPort port;
  lcdtest::PortWriter writer(port);
  // Set before playing, so that every write the player makes is addressed from this base.
  writer.BaseAddress = base;
  lcdtest::PlayTestScript(script, writer);
  return port.Events();
}

// The sample library's index of a module by its source folder.
size_t IndexOf(const std::vector<datagen::ModuleSource>& modules, const std::string& id) {
  // A linear search by the folder id. Ids are compared exactly, so a typo finds nothing.
  for (size_t i = 0; i < modules.size(); ++i) {
    if (modules[i].Id == id) return i;
  }
  // A non-fatal failure, so the test goes on. Returning 0 falls back to the first module and keeps
  // later indexing in range; the expectations after it will then fail instead of crashing.
  ADD_FAILURE() << "no module " << id;
  return 0;
}

// Each test gets its own work directory, which holds data.zip and a fake proc tree. It also gets a
// recording port, a presenter and an opener. The files must be written, through UseSampleLibrary,
// SetPort or the zip in PlayInOneModule, before Start, because Start builds the platform and the
// window, which read them.
class VirtualDisplayPaneTest : public ::testing::Test {
 protected:
  // Pairs the prebuilt sample archive with its sources. The tests assume that `modules` comes out
  // in the same order as ModuleButtons, and some of them assert that the two sizes match.
  void UseSampleLibrary() {
    // copy_file with default options fails if data.zip already exists, so this runs at most once
    // per test and never after PlayInOneModule.
    std::filesystem::copy_file(LCDTEST_SAMPLE_LIBRARY, work.path() / "data.zip");
    // Flattens the categories by moving each module out of them. The order is category by
    // category, module by module within each.
    for (datagen::CategorySource& category : datagen::ReadLibrarySources(LCDTEST_SAMPLE_SOURCES_DIR)) {
      for (datagen::ModuleSource& module : category.Modules) modules.push_back(std::move(module));
    }
  }

  // The kernel's view of parport0 under a fake /proc; none at all when base is empty.
  void SetPort(std::optional<uint32_t> base) {
    // With no value, no parport directory is created, so the platform built in Start finds no
    // port.
    if (!base) return;
    const std::filesystem::path dir = work.path() / "proc/sys/dev/parport/parport0";
    std::filesystem::create_directories(dir);
    // Writes both numbers in decimal, tab-separated, on one line. For a base of 0x378 the file
    // holds "888\t1912\n".
    std::ofstream(dir / "base-addr") << *base << "\t" << (*base + 0x400) << "\n";
  }

  // The platform reads the fake proc root under the work directory. It is a fixture member, so it
  // is destroyed only after the test body's window.
  std::unique_ptr<TForm1> Start() {
    platform = std::make_unique<lcdtest::LinuxPortPlatform>((work.path() / "proc").string());
    return test::StartWindow(*platform, port, presenter, opener);
  }

  // Clicks the centre of the button's rectangle within the list's viewport. A null rectangle means
  // the button is not laid out. The fatal assertion then returns from this helper only, and the
  // calling test carries on.
  static void Click(CategoryButtons* list, ButtonRef button) {
    const QRect rect = list->ButtonRect(button);
    ASSERT_FALSE(rect.isNull());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }

  // A library of one module, "A/M 16x2", whose Data.ini is `script`: the window after the module
  // was clicked and "Включить экран" pressed.
  std::unique_ptr<TForm1> PlayInOneModule(const std::string& script) {
    // The archive holds a single category "A" with a single module folder, so {0, 0} in the first
    // list is that module.
    archive::test::ZipBuilder zip;
    zip.Add("A/M 16x2/M 16x2.bmp", test::Bitmap(Qt::gray));
    zip.Add("A/M 16x2/Data.ini", script);
    // Written before Start, because the window reads the library as it starts.
    work.Write("data.zip", zip.Build());
    auto window = Start();
    Click(window->CategoryButtons1, {0, 0});
    // Pressing the switch-on button of the second list plays the module's Data.ini, which builds
    // and shows the pane.
    Click(window->CategoryButtons2, {0, kSwitchOnButton});
    return window;
  }

  // The sample library's window after the module `id` was clicked and "Включить экран" pressed.
  std::unique_ptr<TForm1> PlaySample(const std::string& id) {
    // Loads the sample library first, so `modules` is filled before IndexOf looks the id up.
    UseSampleLibrary();
    auto window = Start();
    // The module's index in `modules` is also its index in ModuleButtons, since both follow the
    // catalogue order.
    Click(window->CategoryButtons1, ModuleButtons(*window)[IndexOf(modules, id)]);
    Click(window->CategoryButtons2, {0, kSwitchOnButton});
    return window;
  }

  // Every module button, in catalogue order.
  std::vector<ButtonRef> ModuleButtons(const TForm1& window) const {
    // Produces {category, button} pairs in list order. Categories of 2 and 3 buttons give {0,0},
    // {0,1}, {1,0}, {1,1}, {1,2}.
    std::vector<ButtonRef> buttons;
    const std::vector<ButtonCategory>& categories = window.CategoryButtons1->Categories();
    for (int c = 0; c < static_cast<int>(categories.size()); ++c) {
      for (int m = 0; m < static_cast<int>(categories[c].buttons.size()); ++m) buttons.push_back({c, m});
    }
    return buttons;
  }

  // Compares the frame the session shows with the module's expected size, display state and text,
  // row by row.
  static void ExpectShows(const TForm1& window, const datagen::ModuleSource& module) {
    // Fatal, so the session is never read through a null pane.
    ASSERT_NE(window.VirtualDisplay(), nullptr);
    const display::DisplayFrame frame = window.VirtualDisplay()->Session().ShownFrame();
    ASSERT_EQ(frame.columns, module.Columns);
    ASSERT_EQ(frame.rows, module.Rows);
    EXPECT_TRUE(frame.displayOn);
    for (int row = 0; row < module.Rows; ++row) {
      // Rows past the module's listed lines are expected to read as Padded of an empty string. A
      // 4-row module with 2 lines expects rows 2 and 3 that way.
      const std::string line = row < static_cast<int>(module.Lines.size()) ? module.Lines[row] : std::string();
      EXPECT_EQ(RowText(frame, row), Padded(line, module.Columns)) << "row " << row;
    }
  }

  // Removes everything the test wrote when the fixture ends.
  test_support::ScopedWorkDir work;
  // Stays null until Start creates it.
  std::unique_ptr<lcdtest::PortPlatform> platform;
  // Tests call ClearEvents just before the action under test, so the events compared belong to
  // that action alone.
  lcdtest::RecordingPort port;
  FakePresenter presenter;
  test::RecordingOpener opener;
  // Left empty unless UseSampleLibrary ran.
  std::vector<datagen::ModuleSource> modules;  // the sample library's, in catalogue order
};

TEST_F(VirtualDisplayPaneTest, WithoutAPortTheScriptButtonsPlayIntoTheVirtualDisplay) {
  UseSampleLibrary();
  // No parport directory, so the window starts without a port.
  SetPort(std::nullopt);
  auto window = Start();
  // The only message allowed is the one shown at start-up. The final check proves that no module
  // added another.
  ASSERT_EQ(presenter.messages.size(), 1u) << "the start-up message stays";
  // The pane is created only by the first play, not by starting the window.
  EXPECT_EQ(window->VirtualDisplay(), nullptr) << "no window before a script played";

  const std::vector<ButtonRef> buttons = ModuleButtons(*window);
  ASSERT_EQ(buttons.size(), modules.size());
  // One pane is reused for every module in turn, and each switch-on must replace what the previous
  // module left.
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(modules[i].Id);
    Click(window->CategoryButtons1, buttons[i]);
    Click(window->CategoryButtons2, {0, kSwitchOnButton});
    ExpectShows(*window, modules[i]);
    const VirtualDisplayPane& virtualDisplay = *window->VirtualDisplay();
    EXPECT_TRUE(virtualDisplay.isVisible());
    // The caption joins the module name and the script's file name with a dash.
    EXPECT_EQ(virtualDisplay.Caption->text(),
              QString::fromStdString(modules[i].Name) + QString::fromUtf8(" — Data.ini"));
    // Without a port, every play shows the notice that the port was not used.
    EXPECT_TRUE(virtualDisplay.Notice->isVisible());
    EXPECT_EQ(virtualDisplay.Notice->text(), VirtualDisplayPane::kPortNotUsed);
    // Every warning the sample scripts raise must be a strict-only one; the text is printed only
    // on failure.
    for (const display::Warning& warning : virtualDisplay.Session().Warnings()) {
      EXPECT_TRUE(warning.strictOnly) << RussianWarningSentence(warning);
    }
  }

  // The last module: its clear script blanks the glass, and stepping back shows the text again.
  Click(window->CategoryButtons2, {0, kClearButton});
  const display::DisplayFrame cleared = window->VirtualDisplay()->Session().ShownFrame();
  for (int row = 0; row < cleared.rows; ++row) EXPECT_EQ(RowText(cleared, row), Padded("", cleared.columns));
  // Kept so the test can show that the picture, and not only the frame, is redrawn after stepping
  // back.
  const QImage clearedPicture = window->VirtualDisplay()->Glass->Picture();
  QTest::keyClick(window->VirtualDisplay()->Script, Qt::Key_Home);
  EXPECT_EQ(window->VirtualDisplay()->LineSlider->value(), 0);
  ExpectShows(*window, modules.back());
  EXPECT_NE(window->VirtualDisplay()->Glass->Picture(), clearedPicture) << "the glass is drawn anew";
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(presenter.errors.empty()) << presenter.errors.front().toStdString();
  EXPECT_EQ(presenter.messages.size(), 1u);
}

TEST_F(VirtualDisplayPaneTest, WithAPortTheScriptsPlayAsAloneAndTheGlassShowsTheSameText) {
  UseSampleLibrary();
  SetPort(0x378);
  auto window = Start();
  // A port was found, so no start-up message is shown.
  ASSERT_TRUE(presenter.messages.empty());
  const std::vector<ButtonRef> buttons = ModuleButtons(*window);
  ASSERT_EQ(buttons.size(), modules.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(modules[i].Id);
    Click(window->CategoryButtons1, buttons[i]);
    // Cleared after the module click, so only the events of the switch-on press are compared.
    port.ClearEvents();
    Click(window->CategoryButtons2, {0, kSwitchOnButton});
    // The window's writes must equal, in content and order, those of the script played by itself
    // at the same base.
    EXPECT_EQ(port.Events(), PlayAlone(ReadFile(modules[i].DataScript), 0x378));
    ExpectShows(*window, modules[i]);
    // With a working port, the not-used notice stays hidden.
    EXPECT_FALSE(window->VirtualDisplay()->Notice->isVisible());
  }
  port.ClearEvents();
  Click(window->CategoryButtons2, {0, kClearButton});
  // The clear script also goes to the port unchanged.
  EXPECT_EQ(port.Events(), PlayAlone(ReadFile(modules.back().ClearScript), 0x378));
  EXPECT_TRUE(presenter.errors.empty());
}

TEST_F(VirtualDisplayPaneTest, APortThatFailedItsProbeIsLeftAloneAndTheModelPlays) {
  UseSampleLibrary();
  SetPort(0x378);
  // Forces reads at the base to return 0xFF, which makes the window's probe of the port fail.
  port.ForceReadValue(0x378, 0xFF);
  auto window = Start();
  // The failed probe is reported once at start-up.
  ASSERT_EQ(presenter.messages.size(), 1u);
  port.ClearEvents();
  Click(window->CategoryButtons1, ModuleButtons(*window).front());
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  // No event at all, reads included, so the window leaves the failed port untouched and only the
  // model plays.
  EXPECT_TRUE(port.Events().empty());
  ExpectShows(*window, modules.front());
  // The notice shows because the port was not used.
  EXPECT_TRUE(window->VirtualDisplay()->Notice->isVisible());
}

TEST_F(VirtualDisplayPaneTest, TheSliderAtLineNShowsTheGlassAfterLineN) {
  UseSampleLibrary();
  auto window = Start();
  Click(window->CategoryButtons1, ModuleButtons(*window).front());
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  VirtualDisplayPane& virtualDisplay = *window->VirtualDisplay();
  const datagen::ModuleSource& module = modules.front();

  // The first text line of the script writes the first row.
  const std::vector<uint8_t> script = ReadFile(module.DataScript);
  // Lines are counted from 1 by the slider and from 0 in this vector, hence the n - 1 below.
  const std::vector<std::string_view> lines = lcdtest::SplitScriptLines(script);
  int textLine = 0;
  for (int n = 10; n <= static_cast<int>(lines.size()) && textLine == 0; ++n) {
    if (lines[n - 1].starts_with('T')) textLine = n;
  }
  ASSERT_GT(textLine, 0);
  // The slider has one position per script line, and after a play it rests at the end, showing the
  // whole script's result.
  EXPECT_EQ(virtualDisplay.LineSlider->maximum(), static_cast<int>(lines.size()));
  EXPECT_EQ(virtualDisplay.LineSlider->value(), virtualDisplay.LineSlider->maximum());

  // Position N shows the glass after line N, so N = textLine - 1 is the last position before the
  // text is written.
  virtualDisplay.LineSlider->setValue(textLine - 1);
  EXPECT_EQ(RowText(virtualDisplay.Session().ShownFrame(), 0), Padded("", module.Columns));
  const QImage before = virtualDisplay.Glass->Picture();
  // Down in the script view steps the slider by one line.
  QTest::keyClick(virtualDisplay.Script, Qt::Key_Down);
  EXPECT_EQ(virtualDisplay.LineSlider->value(), textLine);
  EXPECT_EQ(RowText(virtualDisplay.Session().ShownFrame(), 0), Padded(module.Lines.at(0), module.Columns));
  EXPECT_NE(virtualDisplay.Glass->Picture(), before);
  EXPECT_EQ(virtualDisplay.LineLabel->text(), QString::fromUtf8("Строка %1 из %2").arg(textLine).arg(lines.size()));
  EXPECT_EQ(virtualDisplay.Script->CurrentLine(), textLine);
  // The text cursor sits on the block for line textLine, and its text matches that line's bytes
  // read one character per byte.
  EXPECT_EQ(virtualDisplay.Script->textCursor().block().text(),
            QString::fromLatin1(lines[textLine - 1].data(), static_cast<qsizetype>(lines[textLine - 1].size())));
}

TEST_F(VirtualDisplayPaneTest, RepeatedWarningsOfALineShowOnceCountedAndTheKeysInTheListMoveTheSlider) {
  // No pauses at all (delay 0): each instruction is still running when the next one comes, the
  // first time on line 12, and every byte of the text on line 15 comes while the clear runs.
  auto window = PlayInOneModule(
      "0\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
      "c0\r\nC38\r\nC01\r\nC0C\r\nd0\r\nTHello\r\n");
  // Read after PlayInOneModule has already played the script.
  VirtualDisplayPane& virtualDisplay = *window->VirtualDisplay();
  const std::vector<display::Warning>& warnings = virtualDisplay.Session().Warnings();
  // Line 15's bytes all come while 0x38 still runs: one finding, repeated with other times.
  std::vector<const display::Warning*> repeats;
  for (const display::Warning& warning : warnings) {
    if (warning.line == 15 && !warning.strictOnly) repeats.push_back(&warning);
  }
  ASSERT_GE(repeats.size(), 3u);
  // Different measured times show that these are separate occurrences, not one warning copied.
  EXPECT_NE(repeats[0]->measuredNs, repeats[1]->measuredNs) << "the times differ";
  EXPECT_EQ(warnings.front().line, 12);
  std::vector<int> itemLines;
  int repeatItems = 0;
  // Each item stores its script line under Qt::UserRole. These lines are kept to check the key
  // navigation below.
  for (int i = 0; i < virtualDisplay.WarningList->count(); ++i) {
    const QString text = virtualDisplay.WarningList->item(i)->text();
    itemLines.push_back(virtualDisplay.WarningList->item(i)->data(Qt::UserRole).toInt());
    if (text.startsWith(QString::fromUtf8("Строка 15: ")) && text.contains(QString::fromUtf8("ещё выполняется"))) {
      ++repeatItems;
      // The repeats collapse into a single item that ends in their count, so five repeats end in
      // "(×5)".
      EXPECT_TRUE(text.endsWith(QString::fromUtf8("(×%1)").arg(repeats.size()))) << text.toStdString();
    }
  }
  EXPECT_EQ(repeatItems, 1);
  // Only the repeats are merged: for example, 9 warnings of which 5 are repeats give 9 - 5 + 1 = 5
  // items.
  EXPECT_EQ(virtualDisplay.WarningList->count(), static_cast<int>(warnings.size() - repeats.size() + 1));
  // The item order follows the warnings, so item 0 is the line-12 finding.
  EXPECT_TRUE(virtualDisplay.WarningList->item(0)->text().contains("команда 0x38 (выбор режима работы) ещё выполняется"));
  std::set<int> warned;
  for (const display::Warning& warning : warnings) warned.insert(warning.line);
  // The script view marks every warned line, the strict-only ones included.
  EXPECT_EQ(virtualDisplay.Script->WarningLines(), warned);

  // Moving through the list with the keys moves the slider to each warning's line.
  virtualDisplay.LineSlider->setValue(0);
  virtualDisplay.WarningList->setFocus();
  // Selecting row 0 moves the slider to the first item's line. Each Down key then moves one item.
  virtualDisplay.WarningList->setCurrentRow(0);
  for (size_t i = 0; i < itemLines.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) QTest::keyClick(virtualDisplay.WarningList, Qt::Key_Down);
    // The slider, the session and the script view must all agree on the line after every move.
    EXPECT_EQ(virtualDisplay.LineSlider->value(), itemLines[i]);
    EXPECT_EQ(virtualDisplay.Session().CurrentLine(), itemLines[i]);
    EXPECT_EQ(virtualDisplay.Script->CurrentLine(), itemLines[i]);
  }
}

TEST_F(VirtualDisplayPaneTest, TheSizeBoxRedrawsTheGlassAtATypedSizeAndRefusesOthers) {
  UseSampleLibrary();
  auto window = Start();
  Click(window->CategoryButtons1, ModuleButtons(*window).front());
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  VirtualDisplayPane& virtualDisplay = *window->VirtualDisplay();
  // The module's nominal size is what the session uses before anything is typed.
  const display::Geometry named{modules.front().Columns, modules.front().Rows};
  EXPECT_EQ(virtualDisplay.Session().Geometry(), named);
  // The size box shows columns and rows as "CxR".
  EXPECT_EQ(virtualDisplay.SizeBox->currentText(), QStringLiteral("%1x%2").arg(named.columns).arg(named.rows));

  // The cases run in order and depend on it. Refused texts such as "12 by 3" or "0x2" leave the
  // size of the case before, 40x4. Spaces and an upper-case X are accepted, and a "/1" suffix
  // selects the row-per-line address map.
  const struct {
    const char* typed;
    display::Geometry shown;
  } cases[] = {{"40x4", {40, 4}},
               {"12 by 3", {40, 4}},
               {"0x2", {40, 4}},
               {" 20X2 ", {20, 2}},
               {"16x1/1", {16, 1, display::AddressMap::kRowPerLine}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QLineEdit* edit = virtualDisplay.SizeBox->lineEdit();
    // Selecting all first makes the typed text replace the box's text instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(virtualDisplay.Session().Geometry(), c.shown);
    // After Return the box shows the normalised text of the size in use, so " 20X2 " comes back as
    // GeometryText of {20, 2}.
    EXPECT_EQ(virtualDisplay.SizeBox->currentText(), QString::fromStdString(display::GeometryText(c.shown)));
    const display::DisplayFrame frame = virtualDisplay.Session().ShownFrame();
    EXPECT_EQ(frame.columns, c.shown.columns);
    // Row 0 still begins with the module's first line at every size, so the script is replayed,
    // not just cropped.
    EXPECT_EQ(RowText(frame, 0).substr(0, modules.front().Lines.at(0).size()),
              modules.front().Lines.at(0));
    // Drawn at the size in use, at the pitch the pane gives it.
    const display::GlassLayout layout = display::LayoutForPitch(virtualDisplay.Glass->Pitch());
    EXPECT_EQ(virtualDisplay.Glass->Picture().width(), layout.ImageWidth(c.shown.columns));
    EXPECT_EQ(virtualDisplay.Glass->Picture().height(), layout.ImageHeight(c.shown.rows, 8));
  }
}

TEST_F(VirtualDisplayPaneTest, TheRomBoxRedrawsTheGlassWithTheChosenTable) {
  // Codes E0 and F0 are letters of a different alphabet in each table.
  auto window = PlayInOneModule(
      "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
      "c0\r\nC38\r\nC0C\r\nC01\r\nP7D0\r\nC06\r\nd0\r\nDE0,F0\r\n");
  VirtualDisplayPane& virtualDisplay = *window->VirtualDisplay();
  // The first two cells hold the raw codes E0 and F0, whatever table is chosen.
  ASSERT_EQ(RowText(virtualDisplay.Session().ShownFrame(), 0).substr(0, 2), "\xE0\xF0");

  // The tables in the order the box lists them. The first pass presses no key and so checks the
  // initial choice.
  const display::RomId order[] = {display::RomId::kA00, display::RomId::kA02, display::RomId::kCyrillic};
  std::vector<QImage> pictures;
  // Focus is given to the box so that the Down keys go to it.
  virtualDisplay.RomBox->setFocus();
  for (size_t i = 0; i < std::size(order); ++i) {
    if (i > 0) QTest::keyClick(virtualDisplay.RomBox, Qt::Key_Down);
    EXPECT_EQ(virtualDisplay.Session().Rom(), order[i]);
    const QImage picture = virtualDisplay.Glass->Picture();
    // Each picture must differ from all those before it, so the three tables are told apart
    // pairwise.
    for (const QImage& other : pictures) EXPECT_NE(picture, other) << "table " << i;
    pictures.push_back(picture);
  }
}

TEST_F(VirtualDisplayPaneTest, ABlinkingCursorBlinksOnTheGlass) {
  auto window = PlayInOneModule(
      "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
      "c0\r\nC38\r\nC0F\r\nC01\r\nP7D0\r\nC06\r\n");
  VirtualDisplayPane& virtualDisplay = *window->VirtualDisplay();
  const display::DisplayFrame frame = virtualDisplay.Session().ShownFrame();
  // Blinking needs both the blink flag and the display on, or the picture would never change.
  ASSERT_TRUE(frame.blinkOn && frame.displayOn);
  const QImage first = virtualDisplay.Glass->Picture();
  // No input is given; the glass must change on its own within 3 seconds and then return to the
  // first picture.
  EXPECT_TRUE(QTest::qWaitFor([&] { return virtualDisplay.Glass->Picture() != first; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return virtualDisplay.Glass->Picture() == first; }, 3000)) << "and back";
}

TEST_F(VirtualDisplayPaneTest, ThePaneOpensBesideTheControlsAndClosingGivesTheWidthBack) {
  UseSampleLibrary();
  auto window = Start();
  // A wide module is chosen so that the check that the window fits the screen is a real one.
  const size_t wide = IndexOf(modules, "40x2-yellow-green");
  Click(window->CategoryButtons1, ModuleButtons(*window)[wide]);
  // Taken after the module click but before the switch-on, while no pane is open.
  const QSize before = window->size();
  std::vector<QRect> controls;
  // The cast makes the initializer list deduce QWidget*.
  const std::vector<QWidget*> widgets = {static_cast<QWidget*>(window->Image1), window->CategoryButtons1,
                                         window->CategoryButtons2};
  for (QWidget* widget : widgets) controls.push_back(widget->geometry());

  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  ASSERT_TRUE(pane.isVisible());
  // The controls keep exactly the old client rectangle.
  EXPECT_EQ(window->ControlArea(), QRect(QPoint(0, 0), before));
  EXPECT_EQ(window->height(), before.height());
  // The window grows by exactly the pane's width, and the pane takes the whole height to the right
  // of the old width.
  EXPECT_EQ(window->width(), before.width() + pane.width());
  EXPECT_EQ(pane.geometry(), QRect(before.width(), 0, pane.width(), before.height()));
  for (size_t i = 0; i < widgets.size(); ++i) {
    EXPECT_EQ(widgets[i]->geometry(), controls[i]) << widgets[i]->objectName().toStdString();
    // No control may overlap the pane.
    EXPECT_FALSE(widgets[i]->geometry().intersects(pane.geometry()));
  }
  const QRect screen = window->screen()->availableGeometry();
  // The grown frame must still fit on the screen's available area.
  EXPECT_TRUE(screen.contains(window->frameGeometry()))
      << "kept on the screen: " << testing::PrintToString(window->frameGeometry()) << " on "
      << testing::PrintToString(screen);
  // The pitch must be at least 2.
  EXPECT_GE(pane.Glass->Pitch(), 2);

  // Escape in the pane closes it, like its close button.
  pane.Script->setFocus();
  // Escape from the script view closes the pane and gives the width back.
  QTest::keyClick(pane.Script, Qt::Key_Escape);
  EXPECT_FALSE(pane.isVisible());
  EXPECT_EQ(window->size(), before);
  for (size_t i = 0; i < widgets.size(); ++i) EXPECT_EQ(widgets[i]->geometry(), controls[i]);
  // Another script reopens the hidden pane.
  Click(window->CategoryButtons2, {0, kClearButton});
  EXPECT_TRUE(pane.isVisible());
  // The close button has the same effect as Escape.
  QTest::mouseClick(pane.CloseButton, Qt::LeftButton);
  EXPECT_FALSE(pane.isVisible());
  EXPECT_EQ(window->size(), before);
}

TEST_F(VirtualDisplayPaneTest, AWindowRestoredFromMaximisedKeepsThePaneBesideTheControls) {
  UseSampleLibrary();
  auto window = Start();
  Click(window->CategoryButtons1, ModuleButtons(*window)[IndexOf(modules, "16x2-blue")]);
  const QSize normal = window->size();
  window->showMaximized();
  // Maximising is applied asynchronously, so the test polls until the width grows.
  QTRY_VERIFY(window->width() > normal.width());
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  ASSERT_TRUE(pane.isVisible());

  // Restored, the window is given back its size from before, which had no room for the pane: it
  // grows for the pane again, and the controls keep to their part.
  window->showNormal();
  QTRY_VERIFY(!window->isMaximized());
  // Restores the size from before the pane opened, which has no room for the pane.
  window->resize(normal);
  const QRect controls = window->ControlArea();
  // The controls never shrink below the window's minimum client size.
  EXPECT_GE(controls.width(), TForm1::kMinimumClientSize.width());
  // The pane fills everything right of the controls, at full height.
  EXPECT_EQ(pane.geometry(), QRect(controls.width(), 0, window->width() - controls.width(), window->height()));
  EXPECT_GE(pane.width(), VirtualDisplayPane::kMinimumWidth);
  for (QWidget* widget : std::initializer_list<QWidget*>{window->Image1, window->CategoryButtons1, window->CategoryButtons2}) {
    EXPECT_TRUE(controls.contains(widget->geometry())) << widget->objectName().toStdString();
  }
}

TEST_F(VirtualDisplayPaneTest, TheFocusFrameStaysAroundItsControlWhenTheWindowIsResized) {
  auto window = PlaySample("16x2-blue");
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  pane.OpenButton->setFocus();
  // The focus frame is found by its object name as a child of the pane.
  const QWidget* ring = pane.findChild<QWidget*>(QStringLiteral("FocusRing"));
  ASSERT_NE(ring, nullptr);
  // The expected frame is the button's rectangle in pane coordinates, grown by 2 pixels on each
  // side. A button at (10,300) of size 80x24 gives (8,298) of size 84x28.
  const auto around = [&] {
    return QRect(pane.OpenButton->mapTo(&pane, QPoint(0, 0)), pane.OpenButton->size()).adjusted(-2, -2, 2, 2);
  };
  ASSERT_TRUE(ring->isVisible());
  EXPECT_EQ(ring->geometry(), around());

  const QRect before = around();
  window->resize(window->width() + 40, window->height() + 80);
  // Lets the resize and the layouts it triggers take effect before the geometry is read.
  QCoreApplication::processEvents();
  // Fatal, so the final check really tests a frame that had to follow the button.
  ASSERT_NE(around(), before);  // the buttons at the bottom moved down
  EXPECT_EQ(ring->geometry(), around());
  EXPECT_TRUE(ring->isVisible());
}

TEST_F(VirtualDisplayPaneTest, EachAltKeyOfThePaneReachesOneControl) {
  auto window = PlaySample("16x2-blue");
  std::map<QString, QString> owners;  // letter -> caption
  // Takes the character after the first '&', lower-cased, so "&Save" gives "s". Captions without
  // '&' or ending in one are skipped. A failed emplace means two controls share a letter, and both
  // captions are printed.
  const auto take = [&](const QString& caption) {
    const qsizetype at = caption.indexOf(u'&');
    if (at < 0 || at + 1 >= caption.size()) return;
    const QString letter = caption.mid(at + 1, 1).toLower();
    const auto [found, added] = owners.emplace(letter, caption);
    EXPECT_TRUE(added) << caption.toStdString() << " and " << found->second.toStdString();
  };
  // Labels can carry the shortcut of their buddy control, so they count along with buttons of
  // every kind.
  for (const QLabel* label : window->VirtualDisplay()->findChildren<QLabel*>()) take(label->text());
  for (const QAbstractButton* button : window->VirtualDisplay()->findChildren<QAbstractButton*>()) take(button->text());
  // At least eight distinct letters must be found in the pane.
  EXPECT_GE(owners.size(), 8u);
}

TEST_F(VirtualDisplayPaneTest, ThePaneFollowsTheModuleListWithAnEmptyGlassInTheModulesColours) {
  auto window = PlaySample("16x2-blue");
  const std::vector<ButtonRef> buttons = ModuleButtons(*window);
  const size_t blue = IndexOf(modules, "16x2-blue");
  const size_t negative = IndexOf(modules, "20x4-negative");
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  // White dots on blue, as in the module's picture.
  const auto shows = [&](const datagen::ModuleSource& module) {
    const QImage picture = pane.Glass->Picture();
    EXPECT_EQ(picture.pixel(0, 0), 0xFF000000u | module.Glass);
    int lit = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) lit += picture.pixel(x, y) == (0xFF000000u | module.Lit);
    }
    return lit;
  };
  EXPECT_GT(shows(modules[blue]), 0);
  // The colour box shows the module's colour name.
  EXPECT_EQ(pane.ColourBox->currentText(), QString::fromUtf8("синий"));

  // Picking another module while the pane is open switches the pane to it, without playing
  // anything.
  Click(window->CategoryButtons1, buttons[negative]);
  EXPECT_EQ(pane.Caption->text(), QString::fromStdString(modules[negative].Name));
  // Nothing has run for the new module yet, so the display is off, the script is empty and the
  // slider is disabled.
  EXPECT_FALSE(pane.Session().HasRun());
  EXPECT_FALSE(pane.Session().ShownFrame().displayOn);
  // The geometry already follows the new module before any play.
  EXPECT_EQ(pane.Session().Geometry(), (display::Geometry{20, 4}));
  EXPECT_EQ(shows(modules[negative]), 0) << "empty until a script plays";
  EXPECT_TRUE(pane.Script->toPlainText().isEmpty());
  EXPECT_FALSE(pane.LineSlider->isEnabled());
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  ExpectShows(*window, modules[negative]);
  EXPECT_GT(shows(modules[negative]), 0);

  // The user's colour holds for this module's glass.
  pane.ColourBox->setFocus();
  // Home picks the first colour choice, which from then on overrides the module's colour for this
  // glass.
  QTest::keyClick(pane.ColourBox, Qt::Key_Home);
  EXPECT_EQ(pane.Session().Colour().key, std::string("yellow-green"));
  EXPECT_EQ(pane.Glass->Picture().pixel(0, 0), 0xFF000000u | display::GlassColourChoices().front().colors.glass);
}

TEST_F(VirtualDisplayPaneTest, AScriptErrorStopsTheGlassAtTheLineBeforeAndIsListedFirst) {
  auto window = PlayInOneModule(
      "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
      "c0\r\nC38\r\nC0C\r\nC01\r\nP7D0\r\nC06\r\nd0\r\nTOK\r\n"  // 10-17
      "D41,zz\r\n"  // 18: A, then the error
      "TNever\r\n");
  // The error box is shown even though the pane also lists the error.
  ASSERT_EQ(presenter.errors.size(), 1u) << "the error box still comes";
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  EXPECT_EQ(pane.LineSlider->maximum(), 17);
  EXPECT_EQ(pane.LineSlider->value(), 17);
  EXPECT_EQ(RowText(pane.Session().ShownFrame(), 0), Padded("OK", 16));
  EXPECT_EQ(pane.Script->ErrorLine(), 18);
  ASSERT_GE(pane.WarningList->count(), 1);
  const QString first = pane.WarningList->item(0)->text();
  // The error is listed first, under its line, with the same text as the error box.
  EXPECT_TRUE(first.startsWith(QString::fromUtf8("Строка 18: "))) << first.toStdString();
  EXPECT_TRUE(first.contains(presenter.errors.front())) << first.toStdString();
  for (int i = 0; i < pane.WarningList->count(); ++i) {
    // No item may contain the word "выдерживает".
    EXPECT_FALSE(pane.WarningList->item(i)->text().contains(QString::fromUtf8("выдерживает")));
  }
  // Stepping goes no further than the line before the error.
  QTest::keyClick(pane.Script, Qt::Key_End);
  EXPECT_EQ(pane.LineSlider->value(), 17);
}

TEST_F(VirtualDisplayPaneTest, AnEditedScriptReplaysIntoTheGlassAloneAndSavesAsWindows1251) {
  UseSampleLibrary();
  SetPort(0x378);
  auto window = Start();
  const size_t blue = IndexOf(modules, "16x2-blue");
  Click(window->CategoryButtons1, ModuleButtons(*window)[blue]);
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  ASSERT_FALSE(port.Events().empty()) << "the library's script went to the port";
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  // A snapshot of the library, used later to prove that editing never writes back into it.
  const std::vector<uint8_t> library = ReadFile(work.path() / "data.zip");
  port.ClearEvents();

  // Up steps back from the last line.
  const int last = pane.LineSlider->value();
  pane.Script->setFocus();
  // Up steps one line back from the end.
  QTest::keyClick(pane.Script, Qt::Key_Up);
  EXPECT_EQ(pane.LineSlider->value(), last - 1);
  // A click on a line goes to it.
  const QTextCursor at30(pane.Script->document()->findBlockByNumber(29));
  pane.Script->setTextCursor(at30);
  // Scrolled into view first, so that the click point lies inside the viewport.
  pane.Script->ensureCursorVisible();
  QTest::mouseClick(pane.Script->viewport(), Qt::LeftButton, {}, pane.Script->cursorRect(at30).center());
  EXPECT_EQ(pane.LineSlider->value(), 30);

  // The first text line becomes another one.
  QTest::mouseClick(pane.EditButton, Qt::LeftButton);
  ASSERT_TRUE(pane.Script->Editing());
  const QString original = QString::fromStdString(modules[blue].Lines.at(0));
  QString text = pane.Script->toPlainText();
  // The fatal check guards the replace: it must find the original text line to change.
  ASSERT_TRUE(text.contains(u'T' + original));
  text.replace(u'T' + original, QString::fromUtf8("TПривет"));
  pane.Script->setPlainText(text);
  // Ctrl+Return replays the edited text.
  QTest::keyClick(pane.Script, Qt::Key_Return, Qt::ControlModifier);

  // The port is never written for an edited script, even though a port exists.
  EXPECT_TRUE(port.Events().empty()) << "an edited script never goes to the port";
  // The glass shows code-page bytes, so the expected row is the Windows-1251 encoding of the word.
  const std::string hello = library::Utf8ToCp1251("Привет");
  EXPECT_EQ(RowText(pane.Session().ShownFrame(), 0), Padded(hello, 16));
  EXPECT_TRUE(pane.Caption->text().endsWith(QString::fromUtf8("Data.ini (изменён)")));
  // The archive keeps its exact bytes, so the edit lives only in the pane.
  EXPECT_EQ(ReadFile(work.path() / "data.zip"), library) << "the library stays as it was";

  const std::filesystem::path saved = work.path() / "mine.ini";
  ASSERT_TRUE(pane.SaveScript(QString::fromStdString(saved.string())));
  const std::vector<uint8_t> bytes = ReadFile(saved);
  const std::string savedText(bytes.begin(), bytes.end());
  // The saved line holds the Windows-1251 bytes, not UTF-8, between CR LF pairs.
  EXPECT_NE(savedText.find("\r\nT" + hello + "\r\n"), std::string::npos);
  // The first '\n' directly follows the first "\r\n"'s CR, so the first line ends in CR LF.
  EXPECT_EQ(savedText.find('\n', 0), savedText.find("\r\n") + 1) << "lines end in CR LF";

  // Dropped on the pane, the saved file plays the same way, still not to the port.
  Click(window->CategoryButtons2, {0, kClearButton});
  port.ClearEvents();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(saved.string()))});
  // The drag-enter event must be accepted, or a real drop would never be delivered.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&pane, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&pane, &drop);
  // Dropped files count as edited scripts and also stay off the port.
  EXPECT_TRUE(port.Events().empty());
  EXPECT_EQ(RowText(pane.Session().ShownFrame(), 0), Padded(hello, 16));
  // The caption now names the dropped file instead of Data.ini.
  EXPECT_TRUE(pane.Caption->text().endsWith(QString::fromUtf8("— mine.ini")));
}

TEST_F(VirtualDisplayPaneTest, EditedTextKeepsEveryByteAndRefusesCharactersTheCodePageLacks) {
  // A no-break space (A0h) and the byte the code page leaves unassigned (98h) are glyphs of their own.
  const std::string script =
      "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
      "c0\r\nC38\r\nC0C\r\nC01\r\nP7D0\r\nC06\r\nd0\r\nT\xA0\x98Hi\r\n";  // 10-17
  // Built from the raw bytes, so the test can check that both unusual bytes survive.
  auto window = PlayInOneModule(script);
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  const std::string shown = Padded("\xA0\x98Hi", 16);
  ASSERT_EQ(RowText(pane.Session().ShownFrame(), 0), shown);
  // Cleared here, and nothing below may write to the port.
  port.ClearEvents();

  // Unchanged, the text saves and replays as the bytes it came from.
  const std::filesystem::path saved = work.path() / "same.ini";
  ASSERT_TRUE(pane.SaveScript(QString::fromStdString(saved.string())));
  // An unchanged script saves back byte for byte, CR LF and the A0h and 98h bytes included.
  EXPECT_EQ(ReadFile(saved), std::vector<uint8_t>(script.begin(), script.end()));
  // Replaying the unchanged text gives the same row.
  QTest::mouseClick(pane.PlayButton, Qt::LeftButton);
  EXPECT_EQ(RowText(pane.Session().ShownFrame(), 0), shown);

  // A letter the code page lacks, typed at the end: neither played nor saved, and the notice says why.
  const std::vector<uint8_t> played(pane.Session().LastScript().begin(), pane.Session().LastScript().end());
  QTest::mouseClick(pane.EditButton, Qt::LeftButton);
  pane.Script->moveCursor(QTextCursor::End);
  // Sends the text of a key with no key code, which types a character that no keyboard key maps to
  // here.
  QTest::sendKeyEvent(QTest::Click, pane.Script, Qt::Key_unknown, QString::fromUtf8("ï"), Qt::NoModifier);
  ASSERT_TRUE(pane.Script->toPlainText().endsWith(QString::fromUtf8("Hiï")));
  // Ctrl+Return is refused because the text cannot be encoded, so the last script and the glass
  // stay as they were.
  QTest::keyClick(pane.Script, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(std::vector<uint8_t>(pane.Session().LastScript().begin(), pane.Session().LastScript().end()), played);
  EXPECT_EQ(RowText(pane.Session().ShownFrame(), 0), shown);
  EXPECT_FALSE(pane.Notice->isHidden());
  // The notice names the line, the character and its code point.
  EXPECT_TRUE(pane.Notice->text().startsWith(QString::fromUtf8("Строка 17: знака «ï» (U+00EF)"))) << pane.Notice->text().toStdString();
  // Shift+Enter starts a numbered line like Enter.
  const int lines = pane.Script->blockCount();
  QTest::keyClick(pane.Script, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(pane.Script->blockCount(), lines + 1);
  QTest::keyClick(pane.Script, Qt::Key_Backspace);
  ASSERT_EQ(pane.Script->blockCount(), lines);
  // Escape in the editor ends the editing with the text kept; only the next one closes the pane.
  const QString typed = pane.Script->toPlainText();
  // The first Escape leaves editing but keeps the text and the pane.
  QTest::keyClick(pane.Script, Qt::Key_Escape);
  EXPECT_TRUE(pane.isVisible());
  EXPECT_FALSE(pane.Script->Editing());
  EXPECT_FALSE(pane.EditButton->isChecked());
  EXPECT_EQ(pane.Script->toPlainText(), typed);
  // The text still contains the character the code page lacks, so saving is refused and the notice
  // says the file was not written.
  EXPECT_FALSE(pane.SaveScript(QString::fromStdString(saved.string())));
  EXPECT_TRUE(pane.Notice->text().endsWith(QString::fromUtf8("файл не записан."))) << pane.Notice->text().toStdString();
  EXPECT_EQ(ReadFile(saved), std::vector<uint8_t>(script.begin(), script.end())) << "the file stays as it was";
  // Nothing reached the port since the events were last cleared.
  EXPECT_TRUE(port.Events().empty());
}

TEST_F(VirtualDisplayPaneTest, FilesThatCannotBeReadOrWrittenAreReportedAndChangeNothing) {
  auto window = PlayInOneModule(
      "28\r\n6\r\n7\r\n2\r\n3\r\n7\r\n7\r\n3\r\n3\r\n"
      "c0\r\nC38\r\nC0C\r\nC01\r\nP7D0\r\nC06\r\nd0\r\nTOK\r\n");
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  const QString caption = pane.Caption->text();
  // A directory with a script's name, which cannot be read as a file.
  std::filesystem::create_directories(work.path() / "folder.ini");
  // One byte over the limit.
  std::string large(library::kMaxScriptBytes + 1, 'C');
  work.Write("large.ini", large);
  struct Case {
    std::string name;
    const char* notice;
  };
  const Case cases[] = {
      {"folder.ini", "Не удалось прочитать файл "},
      {"missing.ini", "Не удалось прочитать файл "},
      {"large.ini", "больше 1 МиБ"},
  };
  for (const Case& c : cases) {
    // Hidden before each case, so a visible notice can only come from that call.
    pane.Notice->hide();
    EXPECT_FALSE(pane.OpenScript(QString::fromStdString((work.path() / c.name).string()))) << c.name;
    EXPECT_FALSE(pane.Notice->isHidden()) << c.name;
    EXPECT_TRUE(pane.Notice->text().contains(QString::fromUtf8(c.notice))) << pane.Notice->text().toStdString();
    // A failed open changes neither the caption nor the glass.
    EXPECT_EQ(pane.Caption->text(), caption) << c.name;
    EXPECT_EQ(RowText(pane.Session().ShownFrame(), 0), Padded("OK", 16)) << c.name;
  }
  pane.Notice->hide();
  // The parent folder does not exist, so the write fails.
  EXPECT_FALSE(pane.SaveScript(QString::fromStdString((work.path() / "no such folder" / "x.ini").string())));
  EXPECT_TRUE(pane.Notice->text().startsWith(QString::fromUtf8("Не удалось записать файл "))) << pane.Notice->text().toStdString();
  EXPECT_FALSE(pane.Notice->isHidden());
}

TEST_F(VirtualDisplayPaneTest, TheFaultsTabShowsTheFaultsOfTheScriptOnTheGlassAndFollowsTheModuleList) {
  auto window = PlaySample("16x2-blue");
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  FaultView& faults = *pane.Faults;
  EXPECT_EQ(pane.Views->tabText(pane.Views->indexOf(&faults)), QString::fromUtf8("Неисправности"));
  // Counts each emission of Computed; wait() blocks until the next one or for at most 20 seconds.
  QSignalSpy computed(&faults, &FaultView::Computed);
  // The sound glass's picture as drawn, before the list fits it to its column.
  const auto soundPicture = [&] {
    const QIcon icon = faults.Pictures()->item(0)->icon();
    return icon.pixmap(icon.availableSizes().value(0)).toImage();
  };

  // What the module's Data.ini shows under each fault, in the module's colours.
  const auto expectShows = [&](const datagen::ModuleSource& module) {
    const std::vector<uint8_t> script = ReadFile(module.DataScript);
    // Diagnose takes a range of scripts; here it is a range of one.
    const std::span<const uint8_t> scripts[] = {script};
    display::ModelOptions options;
    options.geometry = {module.Columns, module.Rows};
    const display::Diagnosis expected = display::Diagnose(scripts, options, display::AllFaults(options.wiring));
    ASSERT_EQ(faults.Shown().groups.size(), expected.groups.size());
    for (size_t i = 0; i < expected.groups.size(); ++i) {
      EXPECT_EQ(faults.Shown().groups[i].glass.frame, expected.groups[i].glass.frame) << "group " << i;
    }
    QListWidget* pictures = faults.Pictures();
    ASSERT_EQ(pictures->count(), static_cast<int>(expected.groups.size()));
    // Group 0 is always the sound module, labelled as such, and drawn in the module's glass
    // colour.
    EXPECT_TRUE(faults.Shown().groups[0].sound);
    EXPECT_EQ(pictures->item(0)->text(), QString::fromUtf8("Исправный модуль"));
    // The alpha byte is masked off before comparing with the plain RGB colour.
    EXPECT_EQ(soundPicture().pixel(0, 0) & 0xFFFFFFu, module.Glass);
  };
  ASSERT_TRUE(computed.wait(20000));
  expectShows(modules[IndexOf(modules, "16x2-blue")]);

  // The same script on the same glass again starts nothing.
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  // The same script on the same glass starts no new computation.
  EXPECT_FALSE(faults.Computing());

  // Another module: empty until its own script plays.
  const size_t negative = IndexOf(modules, "20x4-negative");
  Click(window->CategoryButtons1, ModuleButtons(*window)[negative]);
  // Changing the module clears the faults until the new module's script plays.
  EXPECT_EQ(faults.Pictures()->count(), 0);
  EXPECT_TRUE(faults.Shown().groups.empty());
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  ASSERT_TRUE(computed.wait(20000));
  expectShows(modules[negative]);

  // Another colour redraws the pictures in it.
  pane.ColourBox->setFocus();
  QTest::keyClick(pane.ColourBox, Qt::Key_Home);
  // Changing the colour triggers a fresh Computed.
  ASSERT_TRUE(computed.wait(20000));
  EXPECT_EQ(soundPicture().pixel(0, 0) & 0xFFFFFFu, display::GlassColourChoices().front().colors.glass);

  // On show, the faults take the pane's width from the script's warnings; the pictures keep to half.
  pane.Views->setCurrentWidget(&faults);
  // Showing the faults tab hides the warnings list. The pictures keep to at most half the tab, and
  // their icons fit the viewport.
  EXPECT_FALSE(pane.WarningList->isVisible());
  EXPECT_LE(faults.Pictures()->width(), faults.width() / 2);
  EXPECT_LE(faults.Pictures()->iconSize().width(), faults.Pictures()->viewport()->width());
  pane.Views->setCurrentIndex(0);
  EXPECT_TRUE(pane.WarningList->isVisible());
}

TEST_F(VirtualDisplayPaneTest, ScreenReadersReadTheGlassRowsAndFindEveryControlByName) {
  auto window = PlaySample("20x4-yellow-green");
  const size_t module = IndexOf(modules, "20x4-yellow-green");
  VirtualDisplayPane& pane = *window->VirtualDisplay();
  QAccessibleInterface* glass = QAccessible::queryAccessibleInterface(pane.Glass);
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->role(), QAccessible::StaticText);
  EXPECT_FALSE(glass->text(QAccessible::Name).isEmpty());
  // Each line of the description reads "label: text". The last line describes the cursor and is
  // removed, and each remaining line keeps only what follows the first ": ".
  const auto rows = [&] {
    QStringList lines = glass->text(QAccessible::Description).split(u'\n');
    lines.removeLast();  // the cursor
    for (QString& line : lines) line = line.section(QStringLiteral(": "), 1);
    return lines;
  };
  QStringList expected;
  for (const std::string& line : modules[module].Lines) expected.append(QString::fromStdString(line));
  while (expected.size() < 4) expected.append(QString());
  EXPECT_EQ(rows(), expected);
  // Stepping back changes what is read.
  pane.LineSlider->setValue(0);
  EXPECT_NE(rows(), expected);

  EXPECT_EQ(QAccessible::queryAccessibleInterface(&pane)->role(), QAccessible::Window);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window.get())->role(), QAccessible::Window);
  for (QWidget* control : std::initializer_list<QWidget*>{&pane, pane.WarningList, pane.Script, pane.LineSlider,
                                                          pane.CloseButton, pane.Faults->Pictures(),
                                                          pane.Faults->DetailsView()}) {
    // Every listed control must carry a non-empty accessible name.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
        << control->objectName().toStdString();
  }
  // Drop-downs are named by what they choose, their value is the choice.
  for (QComboBox* box : {pane.SizeBox, pane.RomBox, pane.ColourBox}) {
    // Each box's name is its accessible name, not its current choice, and its value is the choice.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    EXPECT_EQ(iface->text(QAccessible::Name), box->accessibleName());
    EXPECT_NE(iface->text(QAccessible::Name), box->currentText());
    EXPECT_EQ(iface->text(QAccessible::Value), box->currentText());
  }
  // Tab reaches every control of the pane: each stands in the window's focus chain and takes Tab focus.
  const auto tabReaches = [&] {
    std::set<QWidget*> reached;
    for (QWidget* w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain()) {
      if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window.get()) && w->isEnabled()) reached.insert(w);
    }
    return reached;
  };
  std::set<QWidget*> reached = tabReaches();
  for (QWidget* control : std::initializer_list<QWidget*>{pane.CloseButton, pane.SizeBox, pane.RomBox, pane.ColourBox,
                                                          pane.WarningList, pane.Script, pane.LineSlider, pane.EditButton,
                                                          pane.PlayButton, pane.OpenButton, pane.SaveButton}) {
    // Every control of the pane must be in the set.
    EXPECT_TRUE(reached.contains(control)) << control->objectName().toStdString();
  }
  // The faults tab's list and details, once the tab is shown.
  pane.Views->setCurrentWidget(pane.Faults);
  // Recomputed, because the widgets of the faults tab are visible only once that tab is shown.
  reached = tabReaches();
  EXPECT_TRUE(reached.contains(pane.Faults->Pictures()));
  EXPECT_TRUE(reached.contains(pane.Faults->DetailsView()));
  // In the order they stand: the tab's own controls, then the buttons below (the tab bar's scroll
  // buttons aside).
  const auto nextStop = [&](QWidget* from) {
    const auto stop = [&](QWidget* w) {
      return (w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window.get()) && w->isEnabled() &&
             !pane.Views->tabBar()->isAncestorOf(w);
    };
    QWidget* w = from->nextInFocusChain();
    while (w != from && !stop(w)) {
      w = w->nextInFocusChain();
    }
    return w;
  };
  // On the faults tab, Tab goes through the list, then the details, then the buttons below.
  EXPECT_EQ(nextStop(pane.Views->tabBar()), pane.Faults->Pictures());
  EXPECT_EQ(nextStop(pane.Faults->Pictures()), pane.Faults->DetailsView());
  EXPECT_EQ(nextStop(pane.Faults->DetailsView()), pane.EditButton);
  pane.Views->setCurrentIndex(0);
  // On the first tab, Tab goes from the tab bar to the script, and from the script to the size
  // box.
  EXPECT_EQ(nextStop(pane.Views->tabBar()), pane.Script);
  EXPECT_EQ(nextStop(pane.Script), pane.SizeBox);
}

}  // namespace
}  // namespace app
