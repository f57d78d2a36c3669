// The main window for keyboard and screen reader users, with any font, and its message boxes.
#include <gtest/gtest.h>

#include <fstream>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "app/about_panel.h"
#include "app/main_window.h"
#include "app/message_presenter.h"
#include "app/picture_box.h"
#include "app/url_opener.h"
#include "app/window_fonts.h"
#include "lcdtest/linux_port_platform.h"
#include "lcdtest/recording_port.h"
#include "tests/app/window_fixtures.h"
#include "tests/app/qt_print.h"
#include "tests/archive/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace app {
namespace {

// Records the boxes, and where the main window stood when each one came.
class RecordingPresenter : public MessagePresenter {
 public:
  // Both ShowError and ShowMessage go through Record, so texts holds errors and plain messages
  // together in the order they came, and the caption is dropped.
  void ShowError(const QString&, const QString& text) override { Record(text); }
  void ShowMessage(const QString&, const QString& text) override { Record(text); }
  // Every password request returns false and leaves the password argument as it was.
  bool AskPassword(const QString&, const QString&, QString&) override { return false; }

  // Stores the text, then the geometry of every top-level TForm1 at that moment; with exactly one
  // main window open, windowAtBox[i] is where the window stood when texts[i] arrived.
  void Record(const QString& text) {
    texts.push_back(text);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<TForm1*>(widget) != nullptr) windowAtBox.push_back(widget->geometry());
    }
  }
  std::vector<QString> texts;
  std::vector<QRect> windowAtBox;
};

using test::Bitmap;

// Each test keeps the window returned by Start in a local variable, so the window is destroyed
// before the fixture's port, presenter and opener that it refers to.
class WindowAccessTest : public ::testing::Test {
 protected:
  // A: M1 (scripts "TA" and "D42"), M2; the port at 0x378 or none.
  std::unique_ptr<TForm1> Start(bool withLibrary, bool withPort = true) {
    // The archive holds category A with modules M1 and M2, and only M1 has Data.ini and Cls.ini;
    // with withLibrary false no data.zip exists, which the About test relies on.
    if (withLibrary) {
      archive::test::ZipBuilder zip;
      zip.Add("A/M1/M1.bmp", Bitmap(Qt::red));
      zip.Add("A/M1/Data.ini", "0\r\n01\r\n02\r\n03\r\n04\r\n05\r\n06\r\n07\r\n08\r\nTA\r\n");
      zip.Add("A/M1/Cls.ini", "0\r\n01\r\n02\r\n03\r\n04\r\n05\r\n06\r\n07\r\n08\r\nD42");
      zip.Add("A/M2/M2.bmp", Bitmap(Qt::green));
      work.Write("data.zip", zip.Build());
    }
    // proc is a fake root under the work directory that is handed to LinuxPortPlatform; base-addr
    // is created only when withPort, and the stream writes both numbers in decimal (888 and 1912),
    // separated by a tab.
    const QString proc = QString::fromStdString(work.path().string()) + "/proc";
    if (withPort) {
      const QString dir = proc + "/sys/dev/parport/parport0";
      QDir().mkpath(dir);
      std::ofstream((dir + "/base-addr").toStdString()) << 0x378 << "\t" << 0x778 << "\n";
    }
    // The platform is kept in the fixture because StartWindow takes it by reference and the window
    // keeps using it after Start returns.
    platform = std::make_unique<lcdtest::LinuxPortPlatform>(proc.toStdString());
    auto window = test::StartWindow(*platform, port, presenter, opener);
    // Makes this the active window so that focus changes and key clicks reach it.
    QApplication::setActiveWindow(window.get());
    // Drops the port writes made during start-up, so Events() holds only what the test's own keys
    // cause.
    port.ClearEvents();
    return window;
  }

  // Sends one press and release to the given widget, which need not be the one that has the focus;
  // tests pass QApplication::focusWidget() when they mean the focus owner.
  static void Key(QWidget* widget, Qt::Key key) { QTest::keyClick(widget, key); }

  test_support::ScopedWorkDir work;
  std::unique_ptr<lcdtest::PortPlatform> platform;
  lcdtest::RecordingPort port;
  RecordingPresenter presenter;
  test::RecordingOpener opener;
};

TEST_F(WindowAccessTest, ArrowsInTheActionBarPlayNothingAndSpaceOrEnterPressTheFocusedButton) {
  auto window = Start(true);
  CategoryButtons* list = window->CategoryButtons1;
  CategoryButtons* actions = window->CategoryButtons2;
  list->setFocus();
  // Category 0 with button -1 means that no button is current, and nothing is loaded yet.
  ASSERT_EQ(list->CurrentItem(), (ButtonRef{0, -1}));  // the focus alone selects nothing
  EXPECT_TRUE(window->Library().ModulePath().empty());
  // Down moves from "no item" to the first module and loads it; the module path uses backslashes
  // and ends with one.
  Key(list, Qt::Key_Down);  // M1, selected and shown
  EXPECT_EQ(window->Library().ModulePath(), "A\\M1\\");

  // Tab to the action bar; its first button has the focus.
  Key(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(actions->hasFocus());
  // Tab lands on the first action button, not on the button that was last used.
  EXPECT_EQ(actions->CurrentItem(), (ButtonRef{0, kSwitchOnButton}));
  // These keys only move the current item: they end on the second button and neither write to the
  // port nor open About.
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Right}) Key(actions, key);
  EXPECT_TRUE(port.Events().empty());
  EXPECT_FALSE(window->About->isVisible());

  Key(actions, Qt::Key_Space);  // "Очистить экран": Cls.ini writes 0x42
  ASSERT_FALSE(port.Events().empty());
  // Index 1 is the write of 0x42 to 0x378; the event before it is not checked.
  EXPECT_EQ(port.Events()[1], lcdtest::WriteEvent(0x378, 0x42));
  // Pressing a button runs its action without leaving any button selected.
  EXPECT_FALSE(actions->SelectedButton().IsValid());

  Key(actions, Qt::Key_Right);
  // Right moves to the About button, and Return presses it just as Space did.
  Key(actions, Qt::Key_Return);
  EXPECT_TRUE(window->About->isVisible());
  // With the archive and the port both present, neither start-up nor About produced a message.
  EXPECT_TRUE(presenter.texts.empty());
}

TEST_F(WindowAccessTest, AboutLinksTakeTheFocusInOrderAndOpenWithEnter) {
  auto window = Start(true);
  // The test sets the current item directly, so it starts on About without any keyboard
  // navigation.
  window->CategoryButtons2->SetCurrentItem({0, kAboutButton});
  window->CategoryButtons2->setFocus();
  Key(window->CategoryButtons2, Qt::Key_Return);
  ASSERT_TRUE(window->About->isVisible());

  Key(window->CategoryButtons2, Qt::Key_Tab);
  // The first Tab skips label 1, which is not a link (see the rule below), and lands on label 2.
  EXPECT_EQ(QApplication::focusWidget(), window->About->Label(2));
  Key(QApplication::focusWidget(), Qt::Key_Tab);
  Key(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window->About->Label(4));
  // Enter, the keypad key, opens the focused link through the test's opener.
  Key(QApplication::focusWidget(), Qt::Key_Enter);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_TRUE(opener.opened[0].endsWith("index.html#authors")) << opener.opened[0].toStdString();
  // Labels that are no links are passed over.
  Key(QApplication::focusWidget(), Qt::Key_Tab);
  // Label 5 is skipped, and the StaticText role checked at the end confirms that it is not a link.
  EXPECT_EQ(QApplication::focusWidget(), window->About->Label(6));

  // The screen reader path: the link's name is its visible text, and its press action opens a
  // second address, just as Enter did.
  QAccessibleInterface* link = QAccessible::queryAccessibleInterface(window->About->Label(6));
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(link->text(QAccessible::Name), window->About->Label(6)->text());
  link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(opener.opened.size(), 2u);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window->About->Label(5))->role(), QAccessible::StaticText);
}

TEST_F(WindowAccessTest, ScreenReadersFindThePanelsByNameAndThePictureByItsModule) {
  auto window = Start(true);
  QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(window->Image1);
  EXPECT_EQ(picture->role(), QAccessible::Graphic);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window->About)->role(), QAccessible::Pane);
  EXPECT_FALSE(picture->text(QAccessible::Name).isEmpty());
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->CategoryButtons1);
  // The module list exposes one child for category A, and that child's children are its modules,
  // so child(1) is M2.
  ASSERT_EQ(list->childCount(), 1);
  // The accessible press on M2 selects and loads it, just as a click would.
  list->child(0)->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The picture's accessible name follows the loaded module.
  EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("M2"));
  EXPECT_EQ(window->Library().ModulePath(), "A\\M2\\");
  for (QWidget* panel : {static_cast<QWidget*>(window->CategoryButtons1), static_cast<QWidget*>(window->CategoryButtons2),
                         static_cast<QWidget*>(window->About)}) {
    // On failure, objectName is printed so that the unnamed panel can be told apart.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name).isEmpty())
        << panel->objectName().toStdString();
  }
}

TEST_F(WindowAccessTest, TheActionBarsCaptionStripHasNoPlusMinusBox) {
  auto window = Start(true);
  CategoryButtons* actions = window->CategoryButtons2;
  // The caption rectangle is clipped to the grabbed image, so the loops never read pixels outside
  // it.
  const QImage shot = actions->viewport()->grab().toImage();
  const QRect strip = actions->CaptionRect(0).intersected(shot.rect());
  // An empty strip would let the loops check nothing, so this guard must come first.
  ASSERT_FALSE(strip.isEmpty());
  for (int y = strip.top(); y <= strip.bottom(); ++y) {
    for (int x = strip.left(); x <= strip.right(); ++x) {
      // Any pixel of another colour fails, so a box, a sign or any drawn edge in the strip is
      // caught; ASSERT stops at the first such pixel.
      ASSERT_EQ(shot.pixelColor(x, y), QColor(0xA6, 0xCA, 0xF0)) << "at " << x << "," << y;
    }
  }
}

TEST_F(WindowAccessTest, AboutWithoutDataZipShowsTheArchivesOwnErrorAgain) {
  auto window = Start(false);
  // The archive is missing and the port is present, so exactly one message came at start-up.
  ASSERT_EQ(presenter.texts.size(), 1u);  // start-up: the archive is missing
  // Activating About without a library shows the panel and repeats the start-up error word for
  // word.
  window->CategoryButtons2->Activate({0, kAboutButton});
  ASSERT_EQ(presenter.texts.size(), 2u);
  EXPECT_EQ(presenter.texts[1], presenter.texts[0]);
  EXPECT_TRUE(presenter.texts[1].contains("data.zip")) << presenter.texts[1].toStdString();
  EXPECT_TRUE(window->About->isVisible());
}

TEST_F(WindowAccessTest, StartUpMessagesComeWhenTheWindowAlreadyStandsWhereItAppears) {
  auto window = Start(true, false);  // no port: "Не удалось обнаружить LPT порт."
  // The library is present and the port is missing, so exactly one start-up message was recorded,
  // together with the window's geometry at that moment.
  ASSERT_EQ(presenter.windowAtBox.size(), 1u);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The centres must be exactly equal: the window was already centred on the available screen area
  // when the box came.
  EXPECT_EQ(presenter.windowAtBox[0].center(), screen.center());
}

// What the start-up messages rely on: a box of a window not shown yet is owned by it and
// centred on where it stands.
TEST(MessageBoxPlacement, ABoxOfAWindowNotShownYetIsOwnedByItAndCentredOnIt) {
  QWidget owner;
  // The owner gets a geometry but is never shown; box.show() creates the window handles for both.
  owner.setGeometry(300, 200, 521, 334);
  QMessageBox box(QMessageBox::NoIcon, "Lcdtest", "A message", QMessageBox::Ok, &owner);
  box.show();
  ASSERT_NE(box.windowHandle(), nullptr);
  ASSERT_NE(owner.windowHandle(), nullptr);
  EXPECT_EQ(box.windowHandle()->transientParent(), owner.windowHandle());
  EXPECT_FALSE(owner.isVisible());
  const QPoint offset = box.geometry().center() - owner.geometry().center();
  // A Manhattan offset of up to 2 allows for rounding of odd sizes: for example, (1,1) passes and
  // (2,1) fails.
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

// Counts pixels darker than mid-grey (qGray below 128) after drawing black text on white at
// baseline 22; lighter antialiased edges are not counted, and text past 400 px is clipped away.
int Ink(const QFont& font, const QString& text) {
  QImage image(400, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(4, 22, text);
  painter.end();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  }
  return dark;
}

TEST(WindowFonts, BoldCaptionsRenderBolderThanRegularOnes) {
  const QString text = QString::fromUtf8("Программы для работы с ЖК индикаторами");
  for (int size : {11, 13}) {
    // Bold must have more than 1.2 times the ink, compared in integers: 500 regular pixels needs
    // more than 600 bold ones.
    EXPECT_GT(Ink(WindowFont(size, true), text) * 100, Ink(WindowFont(size, false), text) * 120) << size << " px";
  }
}

TEST(WindowFonts, FitFontKeepsAFittingFontAndOtherwiseTakesTheLargestSizeThatFits) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(13);
  const QStringList texts{"Short", "A somewhat longer caption"};
  // Every case width is derived from the longer text, so texts[1] decides whether the font fits.
  const int longest = TextWidth(font, texts[1]);
  const struct {
    const char* name;
    int width;
  } cases[] = {{"room to spare", longest + 10}, {"exactly enough", longest}, {"a little short", longest - 5},
               {"far too short", longest * 2 / 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QFont fitted = FitFont(font, texts, c.width);
    EXPECT_EQ(fitted.family(), font.family());
    EXPECT_LE(TextWidth(fitted, texts[1]), c.width);
    // If the font fits, its size is kept at 13; otherwise the result must be the largest size that
    // fits, so one pixel larger must overflow.
    if (c.width >= longest) {
      EXPECT_EQ(fitted.pixelSize(), 13);
    } else {
      EXPECT_LT(fitted.pixelSize(), 13);
      QFont larger = fitted;
      larger.setPixelSize(fitted.pixelSize() + 1);
      EXPECT_GT(TextWidth(larger, texts[1]), c.width);
    }
  }
  const QFont hopeless = FitFont(font, texts, 3);
  // At width 3 no size fits, and FitFont returns size 7 even though the text is still wider than
  // 3.
  EXPECT_EQ(hopeless.pixelSize(), 7);  // the smallest tried
}

// A font much wider than Tahoma, as a desktop without it may give.
QFont WideFont(int pixels) {
  // A bold monospace font at the given pixel size.
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

TEST(WindowFonts, AboutCaptionsFitTheirPlacesInAWideFont) {
  AboutPanel panel;
  // The panel size is set before SetFonts, because the fitting checks below depend on the label
  // places.
  panel.resize(310, 283);
  panel.SetFonts(WideFont(13), WideFont(11));
  for (int n = 1; n <= AboutPanel::kLabelCount; ++n) {
    LinkLabel* label = panel.Label(n);
    SCOPED_TRACE(label->text().toStdString());
    // Each label's text must fit its own width, and its right edge must not pass LabelLimit(n);
    // labels are numbered from 1 to kLabelCount.
    EXPECT_LE(TextWidth(label->font(), label->text()), label->width());
    EXPECT_LE(label->geometry().right(), AboutPanel::LabelLimit(n));
  }
  FittingLabel* port = panel.PortAdr();
  // The port caption keeps a fixed 141×13 size, and for both the short and the long address its
  // fitted font fits 141 px and never drops below 7.
  EXPECT_EQ(port->size(), QSize(141, 13));
  for (const char* address : {"378h", "BC00h"}) {
    port->setText(AboutPanel::kPortCaption + address);
    EXPECT_LE(TextWidth(port->FittedFont(), port->text()), 141) << address;
    EXPECT_GE(port->FittedFont().pixelSize(), 7);
  }
}

TEST(WindowFonts, TheDesignedFontKeepsItsSizesWhereItFits) {
  AboutPanel panel;
  for (int n = 1; n <= AboutPanel::kLabelCount; ++n) {
    // The default panel uses the designed font; a label whose bold 13 px text overflows the room
    // between its x and its limit is skipped, and every other label must keep 13.
    if (TextWidth(WindowFont(13, true), panel.Label(n)->text()) > AboutPanel::LabelLimit(n) - panel.Label(n)->x()) {
      continue;  // a fallback font too wide here: fitted, as the test above checks
    }
    EXPECT_EQ(panel.Label(n)->font().pixelSize(), 13) << n;
  }
  panel.PortAdr()->setText(AboutPanel::kPortCaption + "378h");
  // The port caption must keep 11 px only when its text fits 141 px at that size.
  if (TextWidth(WindowFont(11, true), panel.PortAdr()->text()) <= 141) {
    EXPECT_EQ(panel.PortAdr()->FittedFont().pixelSize(), 11);
  }
}

TEST(WindowFonts, ActionCaptionsShrinkToFitTheirButtonsInAWideFont) {
  CategoryLayoutOptions options;
  options.verticalCaptions = true;
  options.buttonWidth = 104;
  options.captionWidth = 13;
  CategoryButtonsLook look{Qt::yellow, Qt::yellow, false, false};
  look.selectOnNavigate = false;
  // fitCaptions makes the bar shrink its button font until each caption fits ButtonTextWidth.
  look.fitCaptions = true;
  CategoryButtons bar(options, look);
  bar.resize(337, 31);
  const QStringList captions{"Включить экран", "Очистить экран", "О программе"};
  bar.SetCategories({{QString(), Qt::cyan, false, captions}});
  for (int pixels : {11, 14}) {
    QFont wide = WideFont(pixels);
    wide.setBold(false);
    bar.setFont(wide);
    for (const QString& caption : captions) {
      EXPECT_LE(TextWidth(bar.ButtonFont(), caption), bar.ButtonTextWidth()) << caption.toStdString();
    }
    // Even at 11 px the wide font must shrink, so fitting is checked at both sizes.
    EXPECT_LT(bar.ButtonFont().pixelSize(), pixels);
  }
  QFont narrow(QStringLiteral("DejaVu Sans"));
  narrow.setPixelSize(7);
  bar.setFont(narrow);
  // A narrow 7 px font already fits and is kept unchanged.
  EXPECT_EQ(bar.ButtonFont().pixelSize(), 7);

  // Captions that arrive after the font are fitted as well.
  QFont wide = WideFont(14);
  wide.setBold(false);
  bar.SetCategories({{QString(), Qt::cyan, false, {"A"}}});
  bar.setFont(wide);
  // With the single caption "A", the 14 px font fits and stays.
  ASSERT_EQ(bar.ButtonFont().pixelSize(), 14);
  // Setting longer captions after the font must refit, so the font drops below 14.
  bar.SetCategories({{QString(), Qt::cyan, false, captions}});
  for (const QString& caption : captions) {
    EXPECT_LE(TextWidth(bar.ButtonFont(), caption), bar.ButtonTextWidth()) << caption.toStdString();
  }
  EXPECT_LT(bar.ButtonFont().pixelSize(), 14);
}

}  // namespace
}  // namespace app
