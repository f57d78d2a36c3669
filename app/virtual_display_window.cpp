// The virtual display window's controls and drawing.
#include "app/virtual_display_window.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "app/warning_text_ru.h"
#include "display/geometry.h"
#include "display/glass_image.h"
#include "library/codepage.h"

namespace app {
namespace {

// The blink alternates every 409.6 ms at the data sheet's 250 kHz; the model's controller runs at
// 270 kHz, which makes it 380 ms.
constexpr int kBlinkPhaseMs = 380;

// Each entry pairs a ROM with its caption in the ROM box, and the box's items are added in this
// table's order, so a box index is also an index into kRoms; RomChosen and Refresh both rely on
// that.
struct RomChoice {
  display::RomId id;
  const char* caption;
};
const RomChoice kRoms[] = {
    {display::RomId::kA00, "A00 (японская)"},
    {display::RomId::kA02, "A02 (европейская)"},
    {display::RomId::kCyrillic, "Кириллица"},
};

// Source pixel (x, y) is pixels[y * width + x]; the row offset is computed in size_t so a large
// glass cannot overflow int. The top byte is forced to FF because an RGB32 image expects every
// pixel in the form 0xFFRRGGBB.
QImage ToImage(const display::GlassImage& glass) {
  QImage image(glass.width, glass.height, QImage::Format_RGB32);
  for (int y = 0; y < glass.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const uint32_t* source = glass.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(glass.width);
    for (int x = 0; x < glass.width; ++x) line[x] = 0xFF000000u | source[x];
  }
  return image;
}

QString WarningText(const display::Warning& warning) {
  QString text = warning.line > 0 ? QString::fromUtf8("Строка %1: ").arg(warning.line) : QString();
  text += QString::fromStdString(RussianWarningSentence(warning));
  if (warning.strictOnly) text += QString::fromUtf8(" (только при самом медленном генераторе)");
  return text;
}

}  // namespace

// Expanding, and added to the layout with stretch 1, so the glass takes the spare room the window
// gives it.
GlassView::GlassView(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The size hint follows the picture, so the layout is told to ask again before the repaint.
void GlassView::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  updateGeometry();
  update();
}

// Before the first picture there is nothing to measure, so a fixed 320×80 hint stands in.
QSize GlassView::sizeHint() const {
  return picture_.isNull() ? QSize(320, 80) : picture_.size();
}

void GlassView::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  // Whole factors keep every dot the same size; a window smaller than the picture shrinks it.
  const double fit = std::min(double(width()) / picture_.width(), double(height()) / picture_.height());
  // Example: a 500×200 widget and a 200×60 picture give fit = min(2.5, 3.33) = 2.5, so scale is 2
  // and the 400×120 image is centred at (50, 40). A 150-wide widget gives fit 0.75, which is used
  // as is and drawn with smoothing.
  const double scale = fit >= 1.0 ? std::floor(fit) : fit;
  const QSize size(int(picture_.width() * scale), int(picture_.height() * scale));
  const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
  painter.drawImage(target, picture_);
}

VirtualDisplayWindow::VirtualDisplayWindow(VirtualDisplaySession& session, QWidget* owner)
    : QWidget(owner, Qt::Window), session_(session) {
  setWindowTitle(kCaption);
  // The main window keeps the focus when a script button opens this one.
  setAttribute(Qt::WA_ShowWithoutActivating);
  BuildControls();
  // The timer must exist before Refresh, because Refresh calls ShowLine, which starts or stops
  // blinkTimer_.
  blinkTimer_ = new QTimer(this);
  blinkTimer_->setInterval(kBlinkPhaseMs);
  connect(blinkTimer_, &QTimer::timeout, this, [this] { BlinkTick(); });
  Refresh();
}

void VirtualDisplayWindow::BuildControls() {
  auto* layout = new QVBoxLayout(this);

  // The text never changes; Refresh shows it only after a run that did not use the port.
  Notice = new QLabel(kPortNotUsed, this);
  Notice->setObjectName(QStringLiteral("Notice"));
  Notice->setWordWrap(true);
  Notice->hide();
  layout->addWidget(Notice);

  Glass = new GlassView(this);
  Glass->setObjectName(QStringLiteral("Glass"));
  Glass->setAccessibleName(kCaption);
  layout->addWidget(Glass, 1);

  auto* options = new QHBoxLayout;
  auto* sizeLabel = new QLabel(QString::fromUtf8("&Размер:"), this);
  SizeBox = new QComboBox(this);
  SizeBox->setObjectName(QStringLiteral("SizeBox"));
  // Typed sizes are accepted but never added to the list.
  SizeBox->setEditable(true);
  SizeBox->setInsertPolicy(QComboBox::NoInsert);
  // Sizes offered in the size box; any other COLSxROWS[/MAP] can be typed.
  for (const std::string& size : display::StandardSizeTexts()) SizeBox->addItem(QString::fromStdString(size));
  sizeLabel->setBuddy(SizeBox);
  auto* romLabel = new QLabel(QString::fromUtf8("&Знакогенератор:"), this);
  RomBox = new QComboBox(this);
  RomBox->setObjectName(QStringLiteral("RomBox"));
  for (const RomChoice& rom : kRoms) RomBox->addItem(QString::fromUtf8(rom.caption));
  romLabel->setBuddy(RomBox);
  options->addWidget(sizeLabel);
  options->addWidget(SizeBox);
  options->addSpacing(12);
  options->addWidget(romLabel);
  options->addWidget(RomBox);
  options->addStretch(1);
  layout->addLayout(options);

  LineSlider = new QSlider(Qt::Horizontal, this);
  LineSlider->setObjectName(QStringLiteral("LineSlider"));
  LineSlider->setAccessibleName(QString::fromUtf8("Строка скрипта"));
  LineSlider->setPageStep(10);
  layout->addWidget(LineSlider);
  LineText = new QLabel(this);
  LineText->setObjectName(QStringLiteral("LineText"));
  LineText->setTextFormat(Qt::PlainText);
  LineText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long script line wraps instead of widening the window.
  LineText->setWordWrap(true);
  // An ignored horizontal hint keeps the label's text width from setting the window's width.
  LineText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(LineText);

  auto* warningsLabel = new QLabel(QString::fromUtf8("&Предупреждения о времени:"), this);
  WarningList = new QListWidget(this);
  WarningList->setObjectName(QStringLiteral("WarningList"));
  WarningList->setWordWrap(true);
  warningsLabel->setBuddy(WarningList);
  layout->addWidget(warningsLabel);
  layout->addWidget(WarningList, 1);

  // The arrows step through the script as soon as the window is active.
  setFocusProxy(LineSlider);
  LineSlider->setFocus();
  connect(LineSlider, &QSlider::valueChanged, this, [this](int line) { MoveToLine(line); });
  // A size picked from the list, or typed and confirmed (a typed size the list lacks activates nothing).
  connect(SizeBox, &QComboBox::textActivated, this, [this](const QString& text) { SizeEntered(text); });
  // A size picked from the list can reach SizeEntered from both signals. The second call finds the
  // geometry unchanged, so SetGeometry returns at once and only Refresh runs again.
  connect(SizeBox->lineEdit(), &QLineEdit::editingFinished, this, [this] { SizeEntered(SizeBox->currentText()); });
  connect(RomBox, &QComboBox::activated, this, [this](int index) { RomChosen(index); });
  // A double-click delivers both a click and an activation. The second MoveToLine finds the line
  // unchanged and does nothing.
  connect(WarningList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { WarningActivated(item); });
  connect(WarningList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { WarningActivated(item); });
}

void VirtualDisplayWindow::Refresh() {
  Notice->setVisible(session_.HasRun() && !session_.PortUsed());
  SizeBox->setEditText(QString::fromStdString(display::GeometryText(session_.Geometry())));
  // A ROM missing from kRoms leaves the box at its previous index.
  for (int i = 0; i < static_cast<int>(std::size(kRoms)); ++i) {
    if (kRoms[i].id == session_.Rom()) RomBox->setCurrentIndex(i);
  }

  WarningList->clear();
  for (const display::Warning& warning : session_.Warnings()) {
    auto* item = new QListWidgetItem(WarningText(warning), WarningList);
    // WarningActivated reads the line back from UserRole to jump to it.
    item->setData(Qt::UserRole, warning.line);
  }
  // The placeholder item stores no line and accepts no interaction, so activating it moves
  // nothing.
  if (session_.Warnings().empty() && session_.HasRun()) {
    auto* item = new QListWidgetItem(QString::fromUtf8("Нет: скрипт выдерживает времена контроллера."), WarningList);
    item->setFlags(Qt::NoItemFlags);
  }

  {
    // Without the blocker, setRange may clamp the value and setValue may change it. Either would
    // emit valueChanged and re-enter MoveToLine in the middle of the refresh.
    const QSignalBlocker blocker(LineSlider);
    LineSlider->setRange(0, session_.LineCount());
    LineSlider->setValue(session_.CurrentLine());
    LineSlider->setEnabled(session_.HasRun());
  }
  ShowLine();
}

void VirtualDisplayWindow::ShowLine() {
  const int line = session_.CurrentLine();
  if (!session_.HasRun()) {
    LineText->clear();
  } else if (line == 0) {
    LineText->setText(QString::fromUtf8("Строка 0 из %1: до начала скрипта").arg(session_.LineCount()));
  } else {
    LineText->setText(QString::fromUtf8("Строка %1 из %2: ").arg(line).arg(session_.LineCount()) +
                      QString::fromStdString(library::Cp1251ToUtf8(session_.LineText(line))));
  }
  // Each newly shown line starts with the blink phase on. The timer runs only while the frame has
  // something that blinks.
  frame_ = session_.ShownFrame();
  blinkPhaseOn_ = true;
  if (frame_.Blinks()) {
    blinkTimer_->start();
  } else {
    blinkTimer_->stop();
  }
  DrawGlass();
}

void VirtualDisplayWindow::DrawGlass() {
  // The colours are fixed here; no colour choice reaches this window.
  Glass->SetPicture(ToImage(display::RenderGlass(frame_, session_.CharacterRom(), display::YellowGreenColors(),
                                                 blinkPhaseOn_)));
}

void VirtualDisplayWindow::MoveToLine(int line) {
  if (!session_.SetCurrentLine(line)) return;
  if (LineSlider->value() != session_.CurrentLine()) {
    const QSignalBlocker blocker(LineSlider);
    LineSlider->setValue(session_.CurrentLine());
  }
  ShowLine();
}

void VirtualDisplayWindow::SizeEntered(const QString& text) {
  // Leading and trailing blanks are ignored. Text that does not parse leaves the session's size as
  // it was.
  const std::optional<display::Geometry> geometry = display::ParseGeometry(text.trimmed().toStdString());
  if (geometry) {
    session_.SetGeometry(*geometry);
  }
  // A size that is none shows the one in use again.
  Refresh();
}

void VirtualDisplayWindow::RomChosen(int index) {
  // The box reports -1 when no item is chosen; that index and any other index outside kRoms is
  // ignored.
  if (index < 0 || index >= static_cast<int>(std::size(kRoms))) return;
  session_.SetRom(kRoms[index].id);
  // A ROM change leaves the frame as it is, so only the picture is redrawn.
  DrawGlass();
}

void VirtualDisplayWindow::WarningActivated(QListWidgetItem* item) {
  const QVariant line = item->data(Qt::UserRole);
  if (!line.isValid() || line.toInt() <= 0) return;
  MoveToLine(line.toInt());
}

void VirtualDisplayWindow::BlinkTick() {
  // ShowLine resets this phase to on whenever a new line is shown.
  blinkPhaseOn_ = !blinkPhaseOn_;
  DrawGlass();
}

void VirtualDisplayWindow::keyPressEvent(QKeyEvent* event) {
  // The arrows step through the script wherever the focus is, unless a control uses them itself.
  switch (event->key()) {
    // The target can go past either end, because MoveToLine clamps it; End goes to LineCount, the
    // glass after the last played line.
    case Qt::Key_Left: MoveToLine(session_.CurrentLine() - 1); return;
    case Qt::Key_Right: MoveToLine(session_.CurrentLine() + 1); return;
    case Qt::Key_Home: MoveToLine(0); return;
    case Qt::Key_End: MoveToLine(session_.LineCount()); return;
    // Other keys go to the base class.
    default: QWidget::keyPressEvent(event);
  }
}

void VirtualDisplayWindow::ShowBeside(const QWidget& main) {
  // Once the window is visible, it is not moved from where the user left it.
  if (isVisible()) return;
  adjustSize();
  // The window is at least 460×380, even when its contents ask for less.
  resize(std::max(width(), 460), std::max(height(), 380));
  const QRect mainFrame = main.frameGeometry();
  constexpr int kGap = 8;
  // The first choice is right of the main window with an 8-pixel gap, tops aligned.
  QPoint place(mainFrame.right() + 1 + kGap, mainFrame.top());
  if (const QScreen* screen = main.screen()) {
    const QRect free = screen->availableGeometry();
    const int leftPlace = mainFrame.left() - kGap - width();
    // Example: free area 0..1919, main frame 100..1500, width 460. The right place 1509 would end
    // at 1968, past 1919. The left place 100 − 8 − 460 = −368 is off screen. So x becomes max(0,
    // 1920 − 460) = 1460.
    if (place.x() + width() - 1 > free.right()) {
      // Left of the main window where it fits there; on a narrow screen, as far right as it goes.
      place.setX(leftPlace >= free.left() ? leftPlace : std::max(free.left(), free.right() + 1 - width()));
    }
    // The max keeps the clamp's upper bound at least the lower one when the window is taller than
    // the free area, which keeps the window's top on screen.
    place.setY(std::clamp(place.y(), free.top(), std::max(free.top(), free.bottom() + 1 - height())));
  }
  move(place);
  show();
}

}  // namespace app
