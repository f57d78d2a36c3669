// The main window end to end: start-up, module clicks, action buttons, About panel and links,
// over a crafted data.zip in a temporary folder, a fake /proc and a recording port.
#include "app/main_window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/app/window_fixtures.h"
#include "tests/support/borrowed_port.h"
#include "tests/app/qt_print.h"

#include <fstream>
#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "app/about_panel.h"
#include "app/message_presenter.h"
#include "app/picture_box.h"
#include "app/url_opener.h"
#include "app/windows_color.h"
#include "archive/pkware_crypt.h"
#include "lcdtest/linux_port_platform.h"
#include "lcdtest/null_port.h"
#include "lcdtest/recording_port.h"
#include "tests/support/fake_parport.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace app {
namespace {

using archive::test::ZipBuilder;
using lcdtest::ReadEvent;
using lcdtest::WriteEvent;

// One dialog the window asked for, kept so a test can check its kind, title and text instead of a
// real box appearing.
struct Box {
  enum class Kind { Error, Message };
  Kind kind;
  QString title;
  QString text;
};

// Stands in for the window's dialogs: each error, message and password prompt is recorded in
// order, and nothing is shown on screen.
class FakePresenter : public MessagePresenter {
 public:
  void ShowError(const QString& title, const QString& text) override {
    boxes.push_back({Box::Kind::Error, title, text});
  }
  void ShowMessage(const QString& title, const QString& text) override {
    boxes.push_back({Box::Kind::Message, title, text});
  }
  // The prompt is recorded before the answer is checked, so a cancelled request still counts in
  // queries.
  bool AskPassword(const QString& title, const QString& prompt, QString& password) override {
    queries.push_back({title, prompt});
    if (!answer) return false;
    password = *answer;
    return true;
  }

  std::vector<Box> boxes;
  std::vector<std::pair<QString, QString>> queries;
  // Empty means the user cancels: AskPassword returns false and leaves password as it was. The
  // answer persists across calls, so tests set or reset it before each case.
  std::optional<QString> answer;
};

using test::Bitmap;

// Header lines: delay 0, pair 1 = 01/02, pairs 2-4 = 03/04, 05/06, 07/08.
std::string Script(const std::string& commands) {
  // The commands are appended as given, with no line break added, so a caller that passes "D42"
  // produces a script whose last line has no CRLF.
  return "0\r\n01\r\n02\r\n03\r\n04\r\n05\r\n06\r\n07\r\n08\r\n" + commands;
}

// The accesses of one strobed byte with pair 1 and delay 0 on the port at 0x378.
std::vector<lcdtest::PortEvent> StrobedByte(uint8_t value) {
  // 0x37A is base+2, the control register of a standard parallel port. Its two writes carry pair 1
  // from Script's header (01, then 02), and they bracket the data byte written to 0x378.
  return {WriteEvent(0x37A, 0x01), WriteEvent(0x378, value), ReadEvent(0x220), WriteEvent(0x37A, 0x02),
          ReadEvent(0x220)};
}

const QString kTitle = QStringLiteral("Lcdtest");

class WindowTest : public ::testing::Test {
 protected:
  // A: M1 (red, good scripts), M2 (green, script with a bad number); B: M3 (blue, 3-line script).
  static ZipBuilder SampleLibrary() {
    ZipBuilder zip;
    zip.Add("A/M1/M1.bmp", Bitmap(Qt::red));
    // The third argument 8 is ZIP method deflate, so this script is read through decompression;
    // the other entries are added without it.
    zip.Add("A/M1/Data.ini", Script("TA\r\n"), 8);
    zip.Add("A/M1/Cls.ini", Script("D42"));
    zip.Add("A/M2/M2.bmp", Bitmap(Qt::green));
    // After the first two header lines comes XYZ where a number belongs; the script error later
    // reports it as '$XYZ'.
    zip.Add("A/M2/Data.ini", "0\r\n01\r\nXYZ\r\n");
    zip.Add("B/M3/M3.bmp", Bitmap(Qt::blue));
    // Only three lines, so reading the header's fourth line fails with index 3 as the first index
    // past the end.
    zip.Add("B/M3/Data.ini", "0\r\n1\r\n2\r\n");
    return zip;
  }

  // Overwrites data.zip in the test's own folder; the window reads it only at start-up, so this
  // must come before Start.
  void WriteLibrary(ZipBuilder zip) { work.Write("data.zip", zip.Build()); }

  // The kernel's view of parport0 under a fake /proc; none at all when base is empty.
  void SetPort(std::optional<uint32_t> base) {
    // The path sits under the test folder's proc, which Services hands to the platform as
    // procRoot, so the real /proc is never read.
    const QString dir = QDir(Folder()).filePath("proc/sys/dev/parport/parport0");
    // Removing the directory makes the platform find no parport0; the loop tests rely on this to
    // undo an earlier case's port.
    if (!base) {
      QDir(dir).removeRecursively();
      return;
    }
    ASSERT_TRUE(QDir().mkpath(dir));
    // Written in decimal as base, a tab and base+0x400; for 0x378 the line is "888\t1912".
    std::ofstream(QDir(dir).filePath("base-addr").toStdString()) << *base << "\t" << (*base + 0x400) << "\n";
  }

  // The services of a test: the fake /proc, the recording port, what the user's account looks like.
  WindowServices Services() {
    WindowServices services;
    services.portOptions.procRoot = QDir(Folder()).filePath("proc").toStdString();
    // Each call copies the fixture's access at that moment, so a test that changes access before
    // Start changes the advice the window gives. The device field is filled with whatever name the
    // window asks about.
    services.portOptions.inspectAccess = [this](const std::string& device) {
      lcdtest::PortAccess facts = access;
      facts.device = device;
      return facts;
    };
    // Every port the window opens wraps the fixture's RecordingPort, so its traffic lands in
    // port.Events() and stays there after the window is gone. The requested address is ignored.
    services.openPort = [this](int32_t) { return std::make_unique<test_support::BorrowedPort>(port); };
    // The presenter and opener are pointers to fixture members; each window is a local of its test
    // and is destroyed before them.
    services.presenter = &presenter;
    services.opener = &opener;
    return services;
  }

  std::unique_ptr<TForm1> Start() { return Start(Services()); }

  std::unique_ptr<TForm1> Start(WindowServices services) {
    // A new platform for each Start replaces the previous one. In the loop tests the previous
    // window is destroyed at the end of its iteration, before this replacement happens.
    platform = std::make_unique<lcdtest::LinuxPortPlatform>(services.portOptions.procRoot);
    services.platform = platform.get();
    auto window = std::make_unique<TForm1>(services);
    // Shown so that clicks reach real geometry and isVisible on the About panel can become true.
    window->show();
    return window;
  }

  // A window over the sample library with a working port at 0x378, its start-up traffic cleared.
  std::unique_ptr<TForm1> StartWithSample() {
    WriteLibrary(SampleLibrary());
    SetPort(0x378);
    auto window = Start();
    // Drops the start-up probe so a test sees only the traffic caused by its own clicks.
    port.ClearEvents();
    return window;
  }

  // Clicks the centre of the button's rectangle in viewport coordinates. A null rectangle, for a
  // button that is absent or collapsed, fails the assertion instead of clicking at the origin.
  static void Click(CategoryButtons* list, ButtonRef button) {
    const QRect rect = list->ButtonRect(button);
    ASSERT_FALSE(rect.isNull());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }

  QString Folder() const { return QString::fromStdString(work.path().string()); }

  // The program reads data.zip from the current directory: each test runs in a folder of its own.
  test_support::ScopedWorkDir work;
  std::unique_ptr<lcdtest::PortPlatform> platform;
  // Shared by every window a test starts, through BorrowedPort, so events pile up across windows
  // until ClearEvents is called.
  lcdtest::RecordingPort port;
  // A user of a Debian desktop who may use the port.
  lcdtest::PortAccess access{"", true, true, "lp", "ann", true};
  FakePresenter presenter;
  test::RecordingOpener opener;
};

// The test bitmaps are single colours, so the top-left pixel identifies the picture. A null
// picture gives an invalid QColor, which equals none of the test colours.
QColor PictureColour(const TForm1& window) {
  const QImage& picture = window.Image1->Picture();
  return picture.isNull() ? QColor() : picture.pixelColor(0, 0);
}

TEST_F(WindowTest, OpensWithItsCaptionColourSizeAndStartPicture) {
  auto window = StartWithSample();
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Программа для тестирования ЖК индикаторов"));
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0x3A, 0x6E, 0xA5));
  EXPECT_EQ(window->size(), QSize(521, 334));
  EXPECT_FALSE(window->About->isVisible());
  const QImage& start = window->Image1->Picture();
  EXPECT_EQ(start.size(), QSize(332, 289));
  EXPECT_EQ(start.format(), QImage::Format_Indexed8);
  EXPECT_EQ(start.colorCount(), 255);
  EXPECT_TRUE(window->Library().ModulePath().empty());

  // The catalogue in the list: A (M1, M2), B (M3).
  const std::vector<ButtonCategory>& categories = window->CategoryButtons1->Categories();
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[0].caption, "A");
  EXPECT_EQ(categories[0].buttons, QStringList({"M1", "M2"}));
  EXPECT_EQ(categories[1].buttons, QStringList({"M3"}));
  EXPECT_EQ(categories[1].color, QColor(0xA6, 0xCA, 0xF0));

  // The three action buttons side by side, each wholly inside the list.
  QCoreApplication::processEvents();
  CategoryButtons* actions = window->CategoryButtons2;
  // Equal widths and a shared top edge mean the three buttons sit in one row.
  for (int button : {kSwitchOnButton, kClearButton, kAboutButton}) {
    const QRect rect = actions->ButtonRect({0, button});
    EXPECT_TRUE(actions->viewport()->rect().contains(rect)) << "button " << button;
    EXPECT_EQ(rect.width(), 104);
    EXPECT_EQ(rect.top(), actions->ButtonRect({0, kSwitchOnButton}).top());
  }
}

TEST_F(WindowTest, StartingWithoutDataZipShowsOneErrorAndSkipsThePortSteps) {
  SetPort(0x378);
  auto window = Start();
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].kind, Box::Kind::Error);
  EXPECT_EQ(presenter.boxes[0].title, kTitle);
  EXPECT_FALSE(presenter.boxes[0].text.isEmpty());
  EXPECT_TRUE(window->CategoryButtons1->Categories().empty());
  EXPECT_EQ(window->PortAdr->text(), QString::fromUtf8("Адрес LPT порта : "));
  // With no archive the port steps never run: the caption stays bare, the base stays 0 and the
  // port sees no traffic.
  EXPECT_EQ(window->Port().BaseAddress, 0);
  EXPECT_TRUE(port.Events().empty());
}

TEST_F(WindowTest, AnArchiveInUseUnderACyrillicFolderIsReportedWithThePathAsWritten) {
  const QString folder = QDir(Folder()).filePath(QString::fromUtf8("Рабочий стол"));
  ASSERT_TRUE(QDir().mkpath(folder));
  work.Write("Рабочий стол/data.zip", SampleLibrary().Build());
  // Changes the working directory for the rest of the test, so the window looks for data.zip
  // inside the Cyrillic folder.
  test_support::CurrentDirectory in(folder.toStdString());
  // Another program writes the archive and holds a writer's (exclusive) lock on it.
  const int writer = ::open("data.zip", O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // LOCK_NB makes the test fail at once if the lock cannot be taken, instead of blocking.
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  SetPort(0x378);
  auto window = Start();
  ASSERT_EQ(presenter.boxes.size(), 1u);
  // The expected path is built from the same QString as the folder, so the Cyrillic name must come
  // back exactly as it was written.
  EXPECT_EQ(presenter.boxes[0].text, "Cannot open file \"" + folder + "/data.zip\". It is in use by another program.");
  ::close(writer);
}

TEST_F(WindowTest, StartUpFindsAndProbesThePort) {
  const QString noAccess378 = QString::fromUtf8("    Ошибка: нет доступа к порту LPT (378h)\n\r\n\r");
  const QString forgetful = noAccess378 + QString::fromUtf8(
      "Порт не сохраняет записанный байт: проверьте режим порта в BIOS (SPP или PS/2) и не удерживает ли линии "
      "данных подключённое устройство.");
  const QString busy = noAccess378 + QString::fromUtf8(
      "Порт LPT занят другой программой (ждали 1 с): закройте её и запустите эту программу снова.");
  const struct {
    const char* name;
    std::optional<uint32_t> base;
    bool keepsByte;
    bool busy;
    const char* portCaption;
    std::optional<QString> message;
  } cases[] = {
      {"a port at 378h that reads back", 0x378, true, false, "378h", std::nullopt},
      {"a port at 3BCh that reads back", 0x3BC, true, false, "3BCh", std::nullopt},
      {"no port", std::nullopt, true, false, "000h", QString::fromUtf8("Не удалось обнаружить LPT порт.")},
      {"a port that does not keep the byte", 0x378, false, false, "378h", forgetful},
      {"a port held by another program", 0x378, true, true, "378h", busy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.boxes.clear();
    port.ClearEvents();
    // The busy flag is set in every case, so a busy case does not carry over into the cases after
    // it.
    port.SetBusy(c.busy);
    // Reads of 0x378 now return 0xFF, which does not match the byte the probe writes.
    if (!c.keepsByte) port.ForceReadValue(0x378, 0xFF);
    WriteLibrary(SampleLibrary());
    SetPort(c.base);
    auto window = Start();

    EXPECT_EQ(window->PortAdr->text(), QString::fromUtf8("Адрес LPT порта : ") + c.portCaption);
    // value_or(0) covers the no-port case, where the base is 0 and the caption reads 000h.
    EXPECT_EQ(window->Port().BaseAddress, static_cast<int32_t>(c.base.value_or(0)));
    if (c.message) {
      ASSERT_EQ(presenter.boxes.size(), 1u);
      EXPECT_EQ(presenter.boxes[0].kind, Box::Kind::Message);
      EXPECT_EQ(presenter.boxes[0].title, kTitle);
      EXPECT_EQ(presenter.boxes[0].text, *c.message);
    } else {
      EXPECT_TRUE(presenter.boxes.empty());
      // A successful start-up does exactly one write and one read, both on the base taken from the
      // fake /proc. For 3BCh both accesses use 0x3BC.
      const std::vector<lcdtest::PortEvent> probe{WriteEvent(*c.base, 0x37), ReadEvent(*c.base)};
      EXPECT_EQ(port.Events(), probe);
    }
    // The catalogue loads in every case, whatever happened with the port.
    EXPECT_EQ(window->CategoryButtons1->Categories().size(), 2u);
  }
}

// Without access the first line stays the program's own; what follows is right for Linux: the
// device, its group, the ppdev module, and the one command that mends it.
TEST_F(WindowTest, NoAccessAdviceNamesTheDeviceTheGroupAndTheCommand) {
  const QString first = QString::fromUtf8("    Ошибка: нет доступа к порту LPT (378h)\n\r\n\r");
  const QString how = QString::fromUtf8(
      "Порт доступен через устройство /dev/parport0 модуля ядра ppdev; пользоваться им может группа lp.\n\r");
  const struct {
    const char* name;
    lcdtest::PortAccess facts;
    QString advice;
  } cases[] = {
      {"no ppdev module", {"", false, false, "", "ann", false},
       QString::fromUtf8("Устройства нет: загрузите модуль командой «sudo modprobe ppdev».")},
      {"not in the group", {"", true, false, "lp", "ann", false},
       QString::fromUtf8("Пользователь ann не входит в группу lp: выполните «sudo usermod -aG lp ann» и войдите в "
                         "систему заново.")},
      {"in the group since this login", {"", true, false, "lp", "ann", true},
       QString::fromUtf8("Пользователь ann уже входит в группу lp, но текущий сеанс ещё нет: выйдите из системы и "
                         "войдите заново.")},
  };
  // The library and the port stay the same across the cases; only the access facts change.
  WriteLibrary(SampleLibrary());
  SetPort(0x378);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.boxes.clear();
    // Set before Services so that the inspectAccess lambda copies this case's facts when the
    // window calls it.
    access = c.facts;
    WindowServices services = Services();
    // A fixed /dev so the advice names /dev/parport0 instead of a path inside the test folder.
    services.portOptions.devDir = "/dev";
    services.openPort = [](int32_t) { return std::make_unique<lcdtest::NullPort>(); };
    auto window = Start(services);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    // The box text is three fixed parts joined: the program's own first line, the Linux
    // explanation, then the advice for this case.
    EXPECT_EQ(presenter.boxes[0].text, first + how + c.advice);
  }
}

// Another program holds parport0 and never lets go: the window still opens, with the busy message,
// instead of hanging in its claim before it is ever shown.
TEST_F(WindowTest, APortHeldByAnotherProgramIsReportedAfterTheClaimTimeout) {
  WriteLibrary(SampleLibrary());
  SetPort(0x378);
  test_support::FakeParport parport;
  test_support::FakePpdevDevice daemon(parport);
  // PPCLAIM is the ppdev claim request; the daemon now holds the port and never releases it.
  ASSERT_EQ(daemon.Ioctl(PPCLAIM, nullptr), 0);
  WindowServices services = Services();
  services.openPort = nullptr;  // the system's port, on the fake device
  services.portOptions.devDir = QDir(Folder()).filePath("dev").toStdString();
  // A short timeout keeps the test quick, and the busy message reports it as the time waited, here
  // 50 мс.
  services.portOptions.claimTimeout = std::chrono::milliseconds(50);
  // Every open creates a new device over the same parport, so the window's claim competes with the
  // daemon's.
  services.portOptions.openPpdev = [&](const std::string&) {
    return std::make_unique<test_support::FakePpdevDevice>(parport);
  };
  auto window = Start(services);
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].text,
            QString::fromUtf8("    Ошибка: нет доступа к порту LPT (378h)\n\r\n\r"
                              "Порт LPT занят другой программой (ждали 50 мс): закройте её и запустите эту "
                              "программу снова."));

  // A module's script then finds the port still held: the busy message, and the port is left alone.
  Click(window->CategoryButtons1, {0, 0});
  Click(window->CategoryButtons2, {0, kSwitchOnButton});
  ASSERT_EQ(presenter.boxes.size(), 2u);
  EXPECT_EQ(presenter.boxes[1].text, QString::fromUtf8("Порт LPT занят другой программой: тест не запущен."));
  // The data lines still read 0, so the script wrote nothing while the port was held.
  EXPECT_EQ(parport.Data(), 0);
}

TEST_F(WindowTest, ClickingAModuleShowsItsPictureHidesAboutAndMakesItCurrent) {
  auto window = StartWithSample();
  Click(window->CategoryButtons2, {0, kAboutButton});
  ASSERT_TRUE(window->About->isVisible());

  Click(window->CategoryButtons1, {0, 1});
  EXPECT_FALSE(window->About->isVisible());
  EXPECT_EQ(PictureColour(*window), QColor(Qt::green));
  // Module paths use backslashes and end in one, even though the archive names use forward
  // slashes.
  EXPECT_EQ(window->Library().ModulePath(), "A\\M2\\");
  EXPECT_EQ(window->CategoryButtons1->SelectedButton(), (ButtonRef{0, 1}));

  Click(window->CategoryButtons1, {1, 0});
  EXPECT_EQ(PictureColour(*window), QColor(Qt::blue));
  EXPECT_EQ(window->Library().ModulePath(), "B\\M3\\");
  EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(WindowTest, PicturesThatCannotBeShownRaiseAndKeepThePreviousOne) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<QString> error;  // none: shown (an empty picture for no bytes)
    std::optional<uint32_t> declaredSize = std::nullopt;  // what the archive claims instead
  } cases[] = {
      {"not a bitmap", "GIF89a, not a bitmap at all", QStringLiteral("Bitmap image is not valid.")},
      {"a bitmap header over garbage", "BM" + std::string(40, '\x7F'), QStringLiteral("Bitmap image is not valid.")},
      {"shorter than a bitmap file header", "BM\x36\x01\x02", QStringLiteral("Stream read error.")},
      {"no bytes", "", std::nullopt},
      // A size cut to the loader's int would turn negative; the library refuses it first.
      {"declaring more than the image loader takes", "BM" + std::string(40, '\x7F'),
       QStringLiteral("The picture \"A\\Bad\\Bad.bmp\" is too large: more than 256 MiB."), 0x80000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.boxes.clear();
    ZipBuilder zip;
    zip.Add("A/Good/Good.bmp", Bitmap(Qt::red));
    // Add returns the entry, so its declared size can be overridden. Nullopt leaves the size the
    // builder computes.
    zip.Add("A/Bad/Bad.bmp", c.bytes).uncompressedSize = c.declaredSize;
    WriteLibrary(zip);
    SetPort(0x378);
    auto window = Start();
    // Good is shown first so that a failed load must leave red in place. Index 1 is Bad even
    // though Bad sorts before Good, because the buttons follow the order the entries were added.
    Click(window->CategoryButtons1, {0, 0});
    Click(window->CategoryButtons1, {0, 1});
    // The module becomes current even when its picture cannot be shown.
    EXPECT_EQ(window->Library().ModulePath(), "A\\Bad\\");
    if (c.error) {
      ASSERT_EQ(presenter.boxes.size(), 1u);
      EXPECT_EQ(presenter.boxes[0].kind, Box::Kind::Error);
      EXPECT_EQ(presenter.boxes[0].title, kTitle);
      EXPECT_EQ(presenter.boxes[0].text, *c.error);
      EXPECT_EQ(PictureColour(*window), QColor(Qt::red));
    } else {
      EXPECT_TRUE(presenter.boxes.empty());
      EXPECT_TRUE(window->Image1->Picture().isNull());
    }
  }
}

TEST_F(WindowTest, ScriptButtonsDoNothingBeforeAModuleIsClicked) {
  auto window = StartWithSample();
  for (int button : {kSwitchOnButton, kClearButton}) {
    Click(window->CategoryButtons2, {0, button});
    // The action list never keeps a button selected, so it stays without a selection after each
    // click.
    EXPECT_FALSE(window->CategoryButtons2->SelectedButton().IsValid());
  }
  EXPECT_TRUE(port.Events().empty());
  EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(WindowTest, ActionButtonsPlayTheCurrentModulesScriptsOnThePort) {
  const struct {
    int button;
    std::vector<lcdtest::PortEvent> events;
  } cases[] = {
      {kSwitchOnButton, StrobedByte('A')},  // Data.ini: TA (deflated in the archive)
      {kClearButton, StrobedByte(0x42)},    // Cls.ini: D42
  };
  auto window = StartWithSample();
  Click(window->CategoryButtons1, {0, 0});
  for (const auto& c : cases) {
    port.ClearEvents();
    Click(window->CategoryButtons2, {0, c.button});
    EXPECT_EQ(port.Events(), c.events) << "button " << c.button;
    // The button's selection is released once its script has played.
    EXPECT_FALSE(window->CategoryButtons2->SelectedButton().IsValid());
  }
  EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(WindowTest, ScriptErrorsAreShownWithTheFullStopRule) {
  const struct {
    ButtonRef module;
    QString text;
  } cases[] = {
      {{0, 1}, QStringLiteral("'$XYZ' is not a valid integer value.")},
      {{1, 0}, QStringLiteral("List index out of bounds (3)")},
  };
  auto window = StartWithSample();
  for (const auto& c : cases) {
    presenter.boxes.clear();
    Click(window->CategoryButtons1, c.module);
    Click(window->CategoryButtons2, {0, kSwitchOnButton});
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].kind, Box::Kind::Error);
    EXPECT_EQ(presenter.boxes[0].title, kTitle);
    EXPECT_EQ(presenter.boxes[0].text, c.text);
    EXPECT_FALSE(window->CategoryButtons2->SelectedButton().IsValid());
  }
}

TEST_F(WindowTest, CollapsingTheActionCategoryLeavesItExpanded) {
  auto window = StartWithSample();
  QTest::mouseClick(window->CategoryButtons2->viewport(), Qt::LeftButton, {},
                    window->CategoryButtons2->CaptionRect(0).center());
  EXPECT_FALSE(window->CategoryButtons2->IsCollapsed(0));
  EXPECT_FALSE(window->CategoryButtons2->ButtonRect({0, kAboutButton}).isNull());
}

TEST_F(WindowTest, AboutShowsThePanelOverTheFirstModulesPicture) {
  auto window = StartWithSample();
  Click(window->CategoryButtons1, {1, 0});
  Click(window->CategoryButtons2, {0, kAboutButton});
  EXPECT_TRUE(window->About->isVisible());
  // About always shows the first module's picture (M1, red), even while M3 is the current module.
  EXPECT_EQ(PictureColour(*window), QColor(Qt::red));
  // The current module and the list's selection stay.
  EXPECT_EQ(window->Library().ModulePath(), "B\\M3\\");
  EXPECT_EQ(window->CategoryButtons1->SelectedButton(), (ButtonRef{1, 0}));
  EXPECT_FALSE(window->CategoryButtons2->SelectedButton().IsValid());
  EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(WindowTest, AboutWithAnEmptyCatalogueReportsTheMissingFirstModule) {
  ZipBuilder zip;
  // With no bitmap in the archive there are no modules, and start-up reports no error.
  zip.Add("readme.txt", "no pictures here");
  WriteLibrary(zip);
  SetPort(0x378);
  auto window = Start();
  ASSERT_TRUE(presenter.boxes.empty());
  Click(window->CategoryButtons2, {0, kAboutButton});
  EXPECT_TRUE(window->About->isVisible());
  ASSERT_EQ(presenter.boxes.size(), 1u);
  EXPECT_EQ(presenter.boxes[0].kind, Box::Kind::Error);
  // The first module is index 0, and in an empty catalogue that index is already out of range.
  EXPECT_EQ(presenter.boxes[0].text, QStringLiteral("List index out of bounds (0)"));
}

// Sends a synthetic move to the label at (3,3), with a matching global position, so the hover
// reaction does not depend on where the real cursor is.
void MoveOver(QWidget* label) {
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), label->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(label, &move);
}

void Leave(QWidget* label) {
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(label, &leave);
}

TEST_F(WindowTest, LinkLabelsTurnNavyUnderTheMouseAndOthersDoNot) {
  const QColor normal(0x3A, 0x6E, 0xA5);
  const QColor navy(0, 0, 0x80);
  const struct {
    int label;
    QColor hovered;
  } cases[] = {{2, navy}, {4, navy}, {6, navy}, {14, navy}, {1, normal}, {5, normal}, {12, normal}};
  auto window = StartWithSample();
  Click(window->CategoryButtons2, {0, kAboutButton});
  for (const auto& c : cases) {
    LinkLabel* label = window->About->Label(c.label);
    // Each label starts in the normal colour, and after Leave it must return to it.
    EXPECT_EQ(LabelColor(label), normal) << "Label" << c.label;
    MoveOver(label);
    EXPECT_EQ(LabelColor(label), c.hovered) << "Label" << c.label;
    Leave(label);
    EXPECT_EQ(LabelColor(label), normal) << "Label" << c.label;
    // Checked after Leave, so a link keeps its pointing-hand cursor whether or not the mouse is
    // over it.
    EXPECT_EQ(label->cursor().shape(), c.hovered == navy ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
}

TEST_F(WindowTest, ClickingALinkHandsItsAddressToTheOpener) {
  auto window = StartWithSample();
  Click(window->CategoryButtons2, {0, kAboutButton});
  const struct {
    int label;
    const char* address;  // exact web address, or the documentation file a local link names
  } cases[] = {
      {2, "index.html"},
      {3, "modules.html"},
      {4, "index.html"},
      {7, "https://lcdproc.org/"},
      {8, "https://ssl.bulix.org/projects/lcd4linux/"},
  };
  for (const auto& c : cases) {
    opener.opened.clear();
    QTest::mouseClick(window->About->Label(c.label), Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1u) << "Label" << c.label;
    const QUrl url(opener.opened[0]);
    // A local link must point at a file that exists and has the expected name; a web link is
    // compared exactly.
    if (url.isLocalFile()) {
      EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), c.address);
      EXPECT_TRUE(QFileInfo::exists(url.toLocalFile())) << url.toLocalFile().toStdString();
    } else {
      EXPECT_EQ(opener.opened[0], c.address);
    }
  }
  // Every program link is a web page of its own; the labels without a tag open nothing.
  QStringList programs;
  opener.opened.clear();
  for (int n : {6, 7, 8, 9, 10, 11, 13, 14}) QTest::mouseClick(window->About->Label(n), Qt::LeftButton);
  for (const QString& address : opener.opened) {
    EXPECT_TRUE(address.startsWith("https://")) << address.toStdString();
    programs << address;
  }
  programs.removeDuplicates();
  // Eight clicks giving eight distinct https addresses means no two program labels share an
  // address.
  EXPECT_EQ(programs.size(), 8);
  opener.opened.clear();
  // These labels carry no link, so clicking them opens nothing.
  for (int n : {1, 5, 12}) QTest::mouseClick(window->About->Label(n), Qt::LeftButton);
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(WindowTest, ResizingKeepsTheAnchoredEdges) {
  auto window = StartWithSample();
  EXPECT_EQ(window->minimumSize(), QSize(521, 334));
  const struct {
    QSize size;
    QRect modules, actions, picture, about;
  } cases[] = {
      {{621, 384}, {3, 3, 178, 378}, {183, 350, 437, 31}, {186, 6, 432, 339}, {204, 9, 410, 333}},
      {{521, 334}, {3, 3, 178, 328}, {183, 300, 337, 31}, {186, 6, 332, 289}, {204, 9, 310, 283}},
  };
  for (const auto& c : cases) {
    window->resize(c.size);
    EXPECT_EQ(window->CategoryButtons1->geometry(), c.modules);
    EXPECT_EQ(window->CategoryButtons2->geometry(), c.actions);
    EXPECT_EQ(window->Image1->geometry(), c.picture);
    EXPECT_EQ(window->About->geometry(), c.about);
  }
  window->resize(300, 200);  // below the minimum: held at it
  EXPECT_EQ(window->size(), QSize(521, 334));
}

TEST_F(WindowTest, PasswordRequestsGoThroughThePresenter) {
  auto window = StartWithSample();
  ASSERT_TRUE(window->Archiver.OnPassword);
  std::string password;
  presenter.answer = QStringLiteral("s\u0435cret");  // a Cyrillic "е" in it
  EXPECT_TRUE(window->Archiver.OnPassword("A\\M1\\M1.bmp", password));
  // The Cyrillic letter reaches the archiver as a single byte, not as the two bytes of UTF-8.
  EXPECT_EQ(password, "s\xE5" "cret");
  presenter.answer.reset();
  // A cancelled prompt returns false.
  EXPECT_FALSE(window->Archiver.OnPassword("A\\M1\\Data.ini", password));
  ASSERT_EQ(presenter.queries.size(), 2u);
  // The title quotes the entry name exactly as it was passed, backslashes and all.
  EXPECT_EQ(presenter.queries[0].first, QStringLiteral("Password for \"A\\M1\\M1.bmp\""));
  EXPECT_EQ(presenter.queries[0].second, QStringLiteral("Enter password: "));
}

// Data.ini of A/M1 encrypted with the password "lcd", as a ZIP writer stores it.
ZipBuilder LibraryWithEncryptedScript() {
  ZipBuilder zip;
  zip.Add("A/M1/M1.bmp", Bitmap(Qt::red));
  auto& entry = zip.Add("A/M1/Data.ini", Script("TA"));
  // Bit 0 of the general-purpose flags marks the entry as encrypted.
  entry.flags = 0x0001;
  // The 12-byte encryption header: eleven filler bytes, then the top byte of the content's CRC-32,
  // which the reader compares to check the password.
  archive::test::Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                               static_cast<uint8_t>(archive::test::Crc32(entry.content) >> 24)};
  data.insert(data.end(), entry.content.begin(), entry.content.end());
  archive::PkwareKeys keys("lcd");
  // Encrypts the header and the script together in place, with keys set up from "lcd".
  keys.Encrypt(data);
  // The stored bytes are replaced by the ciphertext.
  entry.rawData = data;
  return zip;
}

TEST_F(WindowTest, EncryptedScriptsAskForTheirPasswordThroughThePresenter) {
  const struct {
    const char* name;
    std::optional<QString> answer;
    std::vector<lcdtest::PortEvent> events;
  } cases[] = {
      {"the right password plays the script", QStringLiteral("lcd"), StrobedByte('A')},
      {"cancelling plays nothing", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter.queries.clear();
    presenter.answer = c.answer;
    WriteLibrary(LibraryWithEncryptedScript());
    SetPort(0x378);
    auto window = Start();
    Click(window->CategoryButtons1, {0, 0});
    port.ClearEvents();
    Click(window->CategoryButtons2, {0, kSwitchOnButton});
    EXPECT_EQ(port.Events(), c.events);
    ASSERT_EQ(presenter.queries.size(), 1u);
    // This prompt names the entry with the archive's forward slashes, unlike the module paths
    // shown elsewhere.
    EXPECT_EQ(presenter.queries[0].first, QStringLiteral("Password for \"A/M1/Data.ini\""));
    EXPECT_EQ(presenter.queries[0].second, QStringLiteral("Enter password: "));
  }
}

}  // namespace
}  // namespace app
