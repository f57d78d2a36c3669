// The virtual display pane's controls and drawing.
#include "app/virtual_display_pane.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSlider>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/fault_view.h"
#include "app/script_text.h"
#include "app/script_view.h"
#include "app/warning_text_ru.h"
#include "display/geometry.h"
#include "display/glass_image.h"
#include "library/codepage.h"
#include "library/module_library.h"

namespace app {
namespace {

// The blink alternates every 409.6 ms at the data sheet's 250 kHz; the model's controller runs at
// 270 kHz, which makes it 380 ms.
constexpr int kBlinkPhaseMs = 380;

// The largest dot pitch, in pixels of a screen at scale 1: beyond it the glass only takes room
// the script could use.
constexpr int kMaxPitch = 12;

// Pairs a character ROM with the caption shown for it in the ROM box; the position of an entry in
// kRoms is also its index in that box.
struct RomChoice {
  display::RomId id;
  const char* caption;
};
// Refresh finds the session's ROM in this list by a linear search to select the box entry, and
// RomChosen maps a box index back to an id, so the box items must be added in this same order.
const RomChoice kRoms[] = {
    {display::RomId::kA00, "A00 (японская)"},
    {display::RomId::kA02, "A02 (европейская)"},
    {display::RomId::kCyrillic, "Кириллица"},
};

// The session keeps error texts as Windows-1251 bytes; they go through UTF-8 to reach a QString.
QString FromCp1251(std::string_view text) {
  return QString::fromStdString(library::Cp1251ToUtf8(text));
}

// Copies the glass row by row into a Qt image of the same size; the row offset is computed in
// size_t so large widths times heights cannot overflow int.
QImage ToImage(const display::GlassImage& glass) {
  QImage image(glass.width, glass.height, QImage::Format_RGB32);
  for (int y = 0; y < glass.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const uint32_t* source = glass.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(glass.width);
    // Format_RGB32 expects the top byte of each pixel to be 0xFF, so it is forced on whatever the
    // glass pixel holds there.
    for (int x = 0; x < glass.width; ++x) line[x] = 0xFF000000u | source[x];
  }
  return image;
}

// Builds one list line for a group of equal warnings: a line prefix only when the warning has a
// line above 0, the sentence, a note when it applies only to the slowest oscillator, and a repeat
// count when the group has more than one, e.g. count 3 adds " (×3)".
QString WarningText(const WarningGroup& group) {
  const display::Warning& warning = group.warning;
  QString text = warning.line > 0 ? QString::fromUtf8("Строка %1: ").arg(warning.line) : QString();
  text += QString::fromStdString(RussianWarningSentence(warning));
  if (warning.strictOnly) text += QString::fromUtf8(" (только при самом медленном генераторе)");
  if (group.count > 1) text += QString::fromUtf8(" (×%1)").arg(group.count);
  return text;
}

// A dotted frame around the pane's focused control, as the main window draws around its focused
// button: styles draw focus on some controls faintly or not at all.
class FocusRing : public QWidget {
 public:
  // The ring is a child of the pane, lets mouse events through to the control beneath and never
  // takes focus itself; it stays hidden until a control inside the pane has focus, and follows
  // every application-wide focus change.
  explicit FocusRing(QWidget* pane) : QWidget(pane) {
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    pane->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // A one-pixel dotted line in the text colour; the rectangle is shrunk by one on the right and
    // bottom so those edges fall inside the widget.
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

  // The control moves with the pane's layout (a resized window, a tab that hides the options):
  // the frame goes along once the layout has placed it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only geometry and visibility changes of the pane or of the focused control matter here;
    // everything else passes through untouched.
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::LayoutRequest || type == QEvent::Hide) {
      // The placing is queued rather than done now, so it runs after the layout has applied the
      // new geometry instead of using the old one.
      if (watched == parent() || watched == focused_) QMetaObject::invokeMethod(this, [this] { Place(); }, Qt::QueuedConnection);
    }
    // Returning false lets every watched event reach its target as usual.
    return false;
  }

 private:
  // The filter on the previous control is removed first so a control that lost focus no longer
  // moves the ring; focus outside the pane, or on the pane itself, leaves no control to follow.
  void Follow(QWidget* focused) {
    if (focused_ != nullptr) focused_->removeEventFilter(this);
    QWidget* pane = parentWidget();
    // Only descendants of the pane are followed; anything else sets the followed control to null,
    // which hides the ring.
    focused_ = focused != nullptr && focused != pane && pane->isAncestorOf(focused) ? focused : nullptr;
    if (focused_ != nullptr) focused_->installEventFilter(this);
    Place();
  }

  void Place() {
    QWidget* pane = parentWidget();
    // The QPointer turns null if the control is destroyed, and a control on a hidden tab is not
    // visible to the pane; either way the ring hides.
    if (focused_ == nullptr || !focused_->isVisibleTo(pane)) {
      hide();
      return;
    }
    // Just outside the control, so that it covers nothing of it.
    setGeometry(QRect(focused_->mapTo(pane, QPoint(0, 0)), focused_->size()).adjusted(-2, -2, 2, 2));
    // Raised so that siblings laid out later do not paint over the ring.
    raise();
    show();
  }

  QPointer<QWidget> focused_;
};

}  // namespace

// A height-for-width policy makes layouts ask heightForWidth, so the view's height follows the
// glass proportions at each width.
GlassView::GlassView(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(QString::fromUtf8("Стекло индикатора"));
  // Fills the default frame with blanks, one code per cell, so it is complete before the first
  // SetFrame.
  frame_.codes.assign(static_cast<size_t>(frame_.columns * frame_.rows), ' ');
}

void GlassView::SetFrame(const display::DisplayFrame& frame, const display::CharRom& rom,
                         const display::GlassColors& colors, bool blinkPhaseOn) {
  // A change of columns, rows or font height changes the proportions, so the layout must ask again
  // for sizes; a change of contents or ROM changes only the accessible text.
  const bool resized = frame.columns != frame_.columns || frame.rows != frame_.rows || frame.fiveByTen != frame_.fiveByTen;
  const bool changed = !(frame == frame_) || rom_ != &rom;
  frame_ = frame;
  rom_ = &rom;
  colors_ = colors;
  // Drawn every time, since colours or the blink phase may differ even when the frame does not.
  blinkPhaseOn_ = blinkPhaseOn;
  Render();
  if (resized) updateGeometry();
  // Blinking changes nothing a screen reader reads.
  if (changed) setAccessibleDescription(QString::fromStdString(GlassText(frame_, rom)));
}

// Works in device pixels: at a ratio of 2 a width of 300 becomes 600, and the pitch limit doubles
// too; the image height is then divided back and rounded up so the widget is never a row short.
// The huge height bound leaves the width alone to decide the pitch.
int GlassView::heightForWidth(int width) const {
  const double ratio = devicePixelRatioF();
  // Eleven dot rows per cell for the 5 x 10 font, eight otherwise.
  const int rows = frame_.fiveByTen ? 11 : 8;
  const int pitch = display::PitchToFit(frame_.columns, frame_.rows, frame_.fiveByTen, int(width * ratio), 1 << 20,
                                        int(kMaxPitch * ratio));
  return int(std::ceil(display::LayoutForPitch(pitch).ImageHeight(frame_.rows, rows) / ratio));
}

// The preferred size is the glass at a pitch of 4 for the current frame's shape.
QSize GlassView::sizeHint() const {
  const display::GlassLayout layout = display::LayoutForPitch(4);
  return {layout.ImageWidth(frame_.columns), layout.ImageHeight(frame_.rows, frame_.fiveByTen ? 11 : 8)};
}

// Kept small on purpose: below the smallest pitch the picture is shrunk in paintEvent instead.
QSize GlassView::minimumSizeHint() const { return {80, 30}; }

void GlassView::resizeEvent(QResizeEvent*) { Render(); }

void GlassView::Render() {
  // Nothing is drawn before SetFrame supplies a ROM.
  if (rom_ == nullptr) return;
  // Whole device pixels per dot, so that every dot and every gap has the same size.
  const double ratio = devicePixelRatioF();
  pitch_ = display::PitchToFit(frame_.columns, frame_.rows, frame_.fiveByTen, int(width() * ratio),
                               int(height() * ratio), int(kMaxPitch * ratio));
  picture_ = ToImage(display::RenderGlass(frame_, *rom_, colors_, blinkPhaseOn_, pitch_));
  // With the device pixel ratio set, the painter draws the picture at its logical size, one image
  // pixel per device pixel.
  picture_.setDevicePixelRatio(ratio);
  update();
}

void GlassView::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  const QSizeF size = picture_.deviceIndependentSize();
  // When the picture fits it is centred unscaled, e.g. 320 x 80 in a 400 x 100 widget is drawn at
  // (40, 10).
  if (size.width() <= width() && size.height() <= height()) {
    painter.drawImage(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), picture_);
    return;
  }
  // Smaller than the smallest pitch: shrunk, keeping its proportions.
  const double scale = std::min(width() / size.width(), height() / size.height());
  const QSizeF shown = size * scale;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), picture_);
}

// The session is held by reference and must outlive the pane.
VirtualDisplayPane::VirtualDisplayPane(VirtualDisplaySession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
  setObjectName(QStringLiteral("VirtualDisplay"));
  setAccessibleName(kCaption);
  setAcceptDrops(true);
  setAutoFillBackground(true);
  // Controls are built before the focus ring so it finds them as descendants, and before Refresh,
  // which reads and sets every one of them.
  BuildControls();
  new FocusRing(this);
  blinkTimer_ = new QTimer(this);
  // The timer runs only while the shown frame has blinking cells; ShowLine starts and stops it.
  blinkTimer_->setInterval(kBlinkPhaseMs);
  connect(blinkTimer_, &QTimer::timeout, this, [this] { BlinkTick(); });
  Refresh();
}

// Builds the pane top to bottom: caption and close button, a notice line, the glass, the line
// slider, the script and fault tabs beside the options and warnings, and the file buttons.
void VirtualDisplayPane::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(4);

  auto* header = new QHBoxLayout;
  Caption = new QLabel(this);
  Caption->setObjectName(QStringLiteral("Caption"));
  Caption->setTextFormat(Qt::PlainText);
  QFont bold = Caption->font();
  bold.setBold(true);
  Caption->setFont(bold);
  CloseButton = new QToolButton(this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setText(QString::fromUtf8("✕"));
  CloseButton->setToolTip(QString::fromUtf8("Закрыть виртуальный индикатор (Esc)"));
  CloseButton->setAccessibleName(QString::fromUtf8("Закрыть виртуальный индикатор"));
  CloseButton->setFocusPolicy(Qt::StrongFocus);
  CloseButton->setAutoRaise(true);
  header->addWidget(Caption, 1);
  header->addWidget(CloseButton);
  layout->addLayout(header);

  // Hidden at first; Refresh resets it to the port notice, while file and encoding errors reuse it
  // for their own messages until the next Refresh.
  Notice = new QLabel(kPortNotUsed, this);
  Notice->setObjectName(QStringLiteral("Notice"));
  Notice->setWordWrap(true);
  Notice->hide();
  layout->addWidget(Notice);

  Glass = new GlassView(this);
  Glass->setObjectName(QStringLiteral("Glass"));
  layout->addWidget(Glass);

  auto* stepping = new QHBoxLayout;
  LineSlider = new QSlider(Qt::Horizontal, this);
  LineSlider->setObjectName(QStringLiteral("LineSlider"));
  LineSlider->setAccessibleName(QString::fromUtf8("Строка скрипта"));
  // PageUp and PageDown on the slider move ten lines.
  LineSlider->setPageStep(10);
  LineLabel = new QLabel(this);
  LineLabel->setObjectName(QStringLiteral("LineLabel"));
  // Wide enough for the longest count, so the slider never moves as the numbers change.
  LineLabel->setMinimumWidth(LineLabel->fontMetrics().horizontalAdvance(QString::fromUtf8("Строка 0000 из 0000")));
  stepping->addWidget(LineSlider, 1);
  stepping->addWidget(LineLabel);
  layout->addLayout(stepping);

  auto* bottom = new QHBoxLayout;
  Views = new QTabWidget(this);
  Views->setObjectName(QStringLiteral("Views"));
  Views->setDocumentMode(true);
  auto* scriptPage = new QWidget(Views);
  auto* scriptLayout = new QVBoxLayout(scriptPage);
  scriptLayout->setContentsMargins(0, 2, 0, 0);
  scriptLayout->setSpacing(2);
  Script = new ScriptView(scriptPage);
  Script->setObjectName(QStringLiteral("Script"));
  Script->setAccessibleName(QString::fromUtf8("Скрипт"));
  scriptLayout->addWidget(Script, 1);
  Views->addTab(scriptPage, QString::fromUtf8("Скрипт"));
  bottom->addWidget(Views, 3);

  auto* side = new QVBoxLayout;
  auto* options = new QFormLayout;
  options->setContentsMargins(0, 0, 0, 0);
  options->setSpacing(3);
  SizeBox = new QComboBox(this);
  SizeBox->setObjectName(QStringLiteral("SizeBox"));
  SizeBox->setAccessibleName(QString::fromUtf8("Размер"));
  // Editable so that sizes not in the list can be typed; NoInsert keeps typed sizes out of the
  // list.
  SizeBox->setEditable(true);
  SizeBox->setInsertPolicy(QComboBox::NoInsert);
  // Sizes offered in the size box; any other COLSxROWS[/MAP] can be typed.
  for (const std::string& size : display::StandardSizeTexts()) SizeBox->addItem(QString::fromStdString(size));
  SizeBox->lineEdit()->setAccessibleName(QString::fromUtf8("Размер"));
  RomBox = new QComboBox(this);
  RomBox->setObjectName(QStringLiteral("RomBox"));
  RomBox->setAccessibleName(QString::fromUtf8("Знакогенератор"));
  for (const RomChoice& rom : kRoms) RomBox->addItem(QString::fromUtf8(rom.caption));
  ColourBox = new QComboBox(this);
  ColourBox->setObjectName(QStringLiteral("ColourBox"));
  ColourBox->setAccessibleName(QString::fromUtf8("Цвет стекла"));
  // Added in the order of GlassColourChoices, since Refresh and ColourChosen treat a box index as
  // a position in that list.
  for (const display::GlassColourChoice& colour : display::GlassColourChoices()) {
    ColourBox->addItem(QString::fromUtf8(colour.caption));
  }
  options->addRow(QString::fromUtf8("&Размер:"), SizeBox);
  options->addRow(QString::fromUtf8("&Знаки:"), RomBox);
  options->addRow(QString::fromUtf8("&Цвет:"), ColourBox);
  side->addLayout(options);
  auto* warningsLabel = new QLabel(QString::fromUtf8("Пр&едупреждения:"), this);
  WarningList = new QListWidget(this);
  WarningList->setObjectName(QStringLiteral("WarningList"));
  WarningList->setAccessibleName(QString::fromUtf8("Предупреждения"));
  WarningList->setWordWrap(true);
  warningsLabel->setBuddy(WarningList);
  side->addWidget(warningsLabel);
  side->addWidget(WarningList, 1);
  bottom->addLayout(side, 2);
  layout->addLayout(bottom, 1);
  auto* buttons = new QHBoxLayout;
  EditButton = new QPushButton(QString::fromUtf8("&Правка"), this);
  EditButton->setObjectName(QStringLiteral("EditButton"));
  EditButton->setCheckable(true);
  PlayButton = new QPushButton(QString::fromUtf8("&Сыграть"), this);
  PlayButton->setObjectName(QStringLiteral("PlayButton"));
  PlayButton->setToolTip(QString::fromUtf8("Сыграть текст скрипта на виртуальном индикаторе (Ctrl+Enter); порт не используется"));
  OpenButton = new QPushButton(QString::fromUtf8("&Открыть…"), this);
  OpenButton->setObjectName(QStringLiteral("OpenButton"));
  SaveButton = new QPushButton(QString::fromUtf8("Сохранить &как…"), this);
  SaveButton->setObjectName(QStringLiteral("SaveButton"));
  for (QPushButton* button : {EditButton, PlayButton, OpenButton, SaveButton}) {
    // With auto-default off, Enter in the size box or the script does not press one of these
    // buttons.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // The fault view is created as a tab page after the script tab, so the tab widget's current-page
  // check can tell the two apart.
  Faults = new FaultView(Views);
  Faults->setObjectName(QStringLiteral("Faults"));
  AddFaultsView(Faults);
  // Tab goes through the tab's own controls before the options and the buttons below them.
  setTabOrder(Script, Faults->Pictures());
  setTabOrder(Faults->Pictures(), Faults->DetailsView());
  // The pictures and their faults need the pane's width: the options and warnings, which are the
  // script's, step aside while the faults are on show.
  const std::vector<QWidget*> sideWidgets = {options->labelForField(SizeBox), SizeBox, options->labelForField(RomBox), RomBox,
                                      options->labelForField(ColourBox), ColourBox, warningsLabel, WarningList};
  // Captures the side widgets by value and the bottom layout by pointer; stretch slot 1 of the
  // bottom layout is the side column, given no stretch while the faults are shown.
  connect(Views, &QTabWidget::currentChanged, this, [this, sideWidgets, bottom] {
    const bool faults = Views->currentWidget() == Faults;
    for (QWidget* widget : sideWidgets) widget->setVisible(!faults);
    bottom->setStretch(1, faults ? 0 : 2);
  });

  connect(CloseButton, &QToolButton::clicked, this, [this] { emit closeRequested(); });
  // Programmatic slider changes are made under a signal blocker elsewhere, so only the user's
  // moves arrive here.
  connect(LineSlider, &QSlider::valueChanged, this, [this](int line) { MoveToLine(line); });
  connect(Script, &ScriptView::stepRequested, this, [this](int line) { MoveToLine(line); });
  connect(Script, &ScriptView::playRequested, this, [this] { PlayEdited(); });
  connect(Script, &ScriptView::editingEndRequested, this, [this] { EditButton->setChecked(false); });
  // A size picked from the list, or typed and confirmed (a typed size the list lacks activates nothing).
  connect(SizeBox, &QComboBox::textActivated, this, [this](const QString& text) { SizeEntered(text); });
  // A typed size reaches SizeEntered when Enter is pressed or the field loses focus.
  connect(SizeBox->lineEdit(), &QLineEdit::editingFinished, this, [this] { SizeEntered(SizeBox->currentText()); });
  connect(RomBox, &QComboBox::activated, this, [this](int index) { RomChosen(index); });
  connect(ColourBox, &QComboBox::activated, this, [this](int index) { ColourChosen(index); });
  // Moving through the list with the keys moves the slider along.
  connect(WarningList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) { WarningChosen(item); });
  connect(WarningList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { WarningChosen(item); });
  connect(WarningList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { WarningChosen(item); });
  // The viewport's drop setting is cleared again after each switch, so files dropped on the script
  // still reach the pane rather than being pasted.
  connect(EditButton, &QPushButton::toggled, this, [this](bool editing) {
    Script->SetEditing(editing);
    Script->viewport()->setAcceptDrops(false);
    if (editing) Script->setFocus();
  });
  connect(PlayButton, &QPushButton::clicked, this, [this] { PlayEdited(); });
  connect(OpenButton, &QPushButton::clicked, this, [this] { AskOpen(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { AskSave(); });
  // Files dropped on the script view are opened by the pane, not pasted as text.
  Script->setAcceptDrops(false);
  Script->viewport()->setAcceptDrops(false);
}

void VirtualDisplayPane::AddView(QWidget* view, const QString& title) { Views->addTab(view, title); }

// A newly chosen module starts without a script: the name, the edited mark, the text and editing
// mode are all cleared before the session state is shown.
void VirtualDisplayPane::ShowModule(const QString& module) {
  module_ = module;
  script_.clear();
  edited_ = false;
  EditButton->setChecked(false);
  Script->clear();
  Refresh();
}

// Takes the script name of a run just made; the text itself comes from the session, which already
// holds the run.
void VirtualDisplayPane::ShowRun(const QString& script) {
  script_ = script;
  edited_ = false;
  EditButton->setChecked(false);
  ShowScriptText();
  Refresh();
}

// Rebuilds the text from the session one script line per text block, so that block n is script
// line n, which the margin marks and the current-line highlight count on.
void VirtualDisplayPane::ShowScriptText() {
  QStringList lines;
  for (int line = 1; line <= session_.ScriptLineCount(); ++line) lines.append(ScriptLineText(session_.LineText(line)));
  Script->setPlainText(lines.join(u'\n'));
}

// The edited mark appears only with a script name, e.g. module, dash, script name, then the mark
// after PlayEdited.
void VirtualDisplayPane::UpdateCaption() {
  QString caption = module_;
  if (!script_.isEmpty()) {
    caption += QString::fromUtf8(" — ") + script_;
    if (edited_) caption += QString::fromUtf8(" (изменён)");
  }
  Caption->setText(caption);
  setAccessibleDescription(caption);
}

// Redraws the whole pane from the session: caption, notice, options, warnings, margin marks,
// slider, glass and faults.
void VirtualDisplayPane::Refresh() {
  UpdateCaption();
  Notice->setText(kPortNotUsed);
  // The notice about the port shows only after a run that left the port unused.
  Notice->setVisible(session_.HasRun() && !session_.PortUsed());
  // Rewrites the size field from the session, so a typed size that failed to parse is replaced by
  // the one in use.
  SizeBox->setEditText(QString::fromStdString(display::GeometryText(session_.Geometry())));
  for (int i = 0; i < static_cast<int>(std::size(kRoms)); ++i) {
    if (kRoms[i].id == session_.Rom()) RomBox->setCurrentIndex(i);
  }
  const auto colours = display::GlassColourChoices();
  // The session's colour must be an element of the GlassColourChoices list itself, since its index
  // is taken as a pointer difference into that list.
  ColourBox->setCurrentIndex(static_cast<int>(&session_.Colour() - colours.data()));

  {
    // Blocked so that clearing and refilling the list does not fire currentItemChanged and move
    // the current line.
    const QSignalBlocker blocker(WarningList);
    WarningList->clear();
    std::set<int> warningLines;
    // An error line below 0 means no error; 0 means an error without a line, which WarningChosen
    // will not step to.
    if (session_.ErrorLine() >= 0) {
      // An error before the first command (in the header, or a port that refused the run) has no line.
      const QString where = session_.ErrorLine() > 0 ? QString::fromUtf8("Строка %1: ошибка скрипта: ").arg(session_.ErrorLine())
                                                     : QString::fromUtf8("Ошибка скрипта: ");
      auto* item = new QListWidgetItem(where + FromCp1251(session_.ErrorText()), WarningList);
      // The line is kept on the item for WarningChosen; warning items store theirs the same way.
      item->setData(Qt::UserRole, session_.ErrorLine());
      item->setForeground(QColor(0xB0, 0x10, 0x10));
    }
    for (const WarningGroup& group : GroupWarnings(session_.Warnings())) {
      auto* item = new QListWidgetItem(WarningText(group), WarningList);
      item->setData(Qt::UserRole, group.warning.line);
      warningLines.insert(group.warning.line);
    }
    // The placeholder has no line data and takes no selection, so choosing it cannot move
    // anything.
    if (session_.Warnings().empty() && session_.HasRun()) {
      // Lines after an error never ran: nothing is said about them.
      const QString none = session_.ErrorLine() < 0
                               ? QString::fromUtf8("Нет: скрипт выдерживает времена контроллера.")
                               : QString::fromUtf8("До строки %1 предупреждений нет; дальше скрипт не выполнялся.")
                                     .arg(session_.ErrorLine());
      auto* item = new QListWidgetItem(none, WarningList);
      item->setFlags(Qt::NoItemFlags);
    }
    // The warning lines and the error line become the margin marks of the script view.
    Script->SetMarks(std::move(warningLines), session_.ErrorLine());
  }

  {
    // Blocked so that changing the range and value does not call MoveToLine; the slider stays
    // disabled until there is a run.
    const QSignalBlocker blocker(LineSlider);
    LineSlider->setRange(0, session_.LineCount());
    LineSlider->setValue(session_.CurrentLine());
    LineSlider->setEnabled(session_.HasRun());
  }
  ShowLine();
  UpdateFaults();
}

// Without a run, the fault view is cleared only if it was showing something, and the remembered
// request is dropped.
void VirtualDisplayPane::UpdateFaults() {
  if (!session_.HasRun()) {
    if (faultRequest_) Faults->Clear();
    faultRequest_.reset();
    return;
  }
  const std::span<const uint8_t> script = session_.LastScript();
  // The script bytes are copied, so the request keeps its own script after the session runs
  // another one.
  FaultRequest request{{script.begin(), script.end()}, session_.Geometry(), session_.Rom(), &session_.Colour(),
                       session_.Wiring()};
  // An identical request leaves the fault view as it is instead of rebuilding it.
  if (request == faultRequest_) return;
  faultRequest_ = std::move(request);
  Faults->SetModule(faultRequest_->script, faultRequest_->geometry, faultRequest_->rom,
                    faultRequest_->colour->colors, faultRequest_->wiring);
}

void VirtualDisplayPane::ShowLine() {
  const int line = session_.CurrentLine();
  LineLabel->setText(session_.HasRun() ? QString::fromUtf8("Строка %1 из %2").arg(line).arg(session_.ScriptLineCount())
                                       : QString());
  Script->SetCurrentLine(session_.HasRun() ? line : 0);
  frame_ = session_.ShownFrame();
  // Each newly shown line starts in the visible blink phase, and the timer runs only while this
  // frame has something that blinks.
  blinkPhaseOn_ = true;
  if (frame_.Blinks()) {
    blinkTimer_->start();
  } else {
    blinkTimer_->stop();
  }
  DrawGlass();
}

void VirtualDisplayPane::DrawGlass() {
  Glass->SetFrame(frame_, session_.CharacterRom(), session_.Colour().colors, blinkPhaseOn_);
}

// The session may clamp the line: with 120 lines, a request for 500 lands on 120 and the slider is
// moved to 120 without firing again.
void VirtualDisplayPane::MoveToLine(int line) {
  const bool moved = session_.SetCurrentLine(line);
  // The slider shows the line in use, also when the one asked for was clamped.
  if (LineSlider->value() != session_.CurrentLine()) {
    const QSignalBlocker blocker(LineSlider);
    LineSlider->setValue(session_.CurrentLine());
  }
  // Nothing is redrawn when the session reports the line unchanged.
  if (moved) ShowLine();
}

void VirtualDisplayPane::SizeEntered(const QString& text) {
  // Surrounding blanks are trimmed before parsing; a failed parse leaves the session's geometry
  // unchanged.
  const std::optional<display::Geometry> geometry = display::ParseGeometry(text.trimmed().toStdString());
  if (geometry) {
    session_.SetGeometry(*geometry);
  }
  // A size that is none shows the one in use again.
  Refresh();
}

void VirtualDisplayPane::RomChosen(int index) {
  // An index of -1 or beyond the list is ignored; only the glass and the fault tab are redrawn,
  // the warnings and slider stay as they are.
  if (index < 0 || index >= static_cast<int>(std::size(kRoms))) return;
  session_.SetRom(kRoms[index].id);
  DrawGlass();
  UpdateFaults();
}

void VirtualDisplayPane::ColourChosen(int index) {
  const auto colours = display::GlassColourChoices();
  // Same bounds check and redraw as for the ROM, with the index read as a position in
  // GlassColourChoices.
  if (index < 0 || index >= static_cast<int>(colours.size())) return;
  session_.SetColour(colours[static_cast<size_t>(index)]);
  DrawGlass();
  UpdateFaults();
}

void VirtualDisplayPane::WarningChosen(QListWidgetItem* item) {
  // A null item arrives when the list loses its current item; items without a line, and lines of 0
  // or less, move nothing.
  if (item == nullptr) return;
  const QVariant line = item->data(Qt::UserRole);
  if (!line.isValid() || line.toInt() <= 0) return;
  MoveToLine(line.toInt());
}

// Only the phase flips; the frame stays the same until ShowLine fetches another one.
void VirtualDisplayPane::BlinkTick() {
  blinkPhaseOn_ = !blinkPhaseOn_;
  DrawGlass();
}

// Returns the editor's text as Windows-1251 bytes, or nothing after showing a notice that names
// the line, the character, its code point and the given refusal.
std::optional<std::vector<uint8_t>> VirtualDisplayPane::EditedScript(const QString& refusal) {
  // Block by block: the document's plain text would turn no-break spaces (A0h, a glyph of its own
  // on the glass) into blanks.
  QStringList lines;
  for (QTextBlock block = Script->document()->begin(); block.isValid(); block = block.next()) lines.append(block.text());
  // A missing line above 0 marks the first character the encoding cannot hold.
  EncodedScript encoded = EncodeScriptLines(lines);
  if (encoded.missingLine > 0) {
    // A "?" in its place would be played and saved as if it had been typed.
    Notice->setText(QString::fromUtf8("Строка %1: знака «%2» (U+%3) нет в кодировке Windows-1251; %4")
                        .arg(encoded.missingLine)
                        .arg(encoded.missing)
                        .arg(QString::number(encoded.missing.toUcs4().value(0), 16).toUpper().rightJustified(4, u'0'))
                        .arg(refusal));
    Notice->show();
    return std::nullopt;
  }
  return std::move(encoded.bytes);
}

void VirtualDisplayPane::PlayEdited() {
  // Playing needs a run or at least a chosen module; the encoded text is then played on its own
  // and the caption gains the edited mark.
  if (!session_.HasRun() && module_.isEmpty()) return;
  const std::optional<std::vector<uint8_t>> script = EditedScript(QString::fromUtf8("скрипт не сыгран."));
  if (!script) return;
  session_.PlayAlone(*script);
  edited_ = true;
  Refresh();
}

// Opens a script from disk and plays it on its own; the text shown then comes back from the
// session, and editing mode is left.
bool VirtualDisplayPane::OpenScript(const QString& path) {
  QFile file(path);
  // A folder opens like a file and reads as nothing; a huge file is refused before it is read.
  const bool opened = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
  // One byte more than the limit is read, which is enough to tell an oversized file without
  // reading all of it: a file of limit + 5 bytes yields limit + 1 and is refused below.
  const QByteArray bytes = opened ? file.read(static_cast<qint64>(library::kMaxScriptBytes) + 1) : QByteArray();
  // A failed open or a read error both give the same notice naming the path.
  if (!opened || file.error() != QFileDevice::NoError) {
    Notice->setText(QString::fromUtf8("Не удалось прочитать файл ") + path + u'.');
    Notice->show();
    return false;
  }
  if (static_cast<size_t>(bytes.size()) > library::kMaxScriptBytes) {
    Notice->setText(QString::fromUtf8("Файл ") + path + QString::fromUtf8(" больше 1 МиБ: это не скрипт."));
    Notice->show();
    return false;
  }
  const std::vector<uint8_t> script(bytes.begin(), bytes.end());
  session_.PlayAlone(script);
  // The caption takes only the file name, and the save dialog later offers it as the default name.
  script_ = QFileInfo(path).fileName();
  edited_ = false;
  EditButton->setChecked(false);
  ShowScriptText();
  Refresh();
  return true;
}

// Saves the text in the editor, not the last run, so unplayed edits are written too; an
// unencodable character refuses the save.
bool VirtualDisplayPane::SaveScript(const QString& path) {
  const std::optional<std::vector<uint8_t>> script = EditedScript(QString::fromUtf8("файл не записан."));
  if (!script) return false;
  // Written beside the old file and put in its place at the end: a failed write leaves it whole.
  QSaveFile out(path);
  // The commit happens only after every byte was written; any step failing leaves the old file in
  // place and shows a notice.
  const bool written = out.open(QIODevice::WriteOnly) &&
                       out.write(reinterpret_cast<const char*>(script->data()), static_cast<qint64>(script->size())) ==
                           static_cast<qint64>(script->size()) &&
                       out.commit();
  if (!written) {
    Notice->setText(QString::fromUtf8("Не удалось записать файл ") + path + u'.');
    Notice->show();
    return false;
  }
  return true;
}

void VirtualDisplayPane::AskOpen() {
  // An empty path means the dialog was cancelled.
  const QString path = QFileDialog::getOpenFileName(this, QString::fromUtf8("Открыть скрипт"), QString(),
                                                    QString::fromUtf8("Скрипты (*.ini);;Все файлы (*)"));
  if (!path.isEmpty()) OpenScript(path);
}

void VirtualDisplayPane::AskSave() {
  // The dialog starts from the current script name.
  const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8("Сохранить скрипт как"), script_,
                                                    QString::fromUtf8("Скрипты (*.ini);;Все файлы (*)"));
  if (!path.isEmpty()) SaveScript(path);
}

// The glass width at pitch 3 plus the two 6-pixel side margins set in BuildControls, at least 520,
// and capped by the room given or kMinimumWidth, whichever is larger.
int VirtualDisplayPane::PreferredWidth(int room) const {
  // The glass at a pitch of 3, and room for the script beside the warnings.
  const display::Geometry geometry = session_.Geometry();
  const int glass = display::LayoutForPitch(3).ImageWidth(geometry.columns) + 12;
  return std::min(std::max(glass, 520), std::max(room, kMinimumWidth));
}

void VirtualDisplayPane::keyPressEvent(QKeyEvent* event) {
  // Escape with a modifier goes on to the default handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    emit closeRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}

namespace {

// Accepts exactly one dropped URL, a local file ending in .ini in any letter case; anything else
// yields an empty path, which both drag handlers take as a refusal.
QString DroppedScript(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  if (!url.isLocalFile() || !url.toLocalFile().endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive)) return {};
  return url.toLocalFile();
}

}  // namespace

void VirtualDisplayPane::dragEnterEvent(QDragEnterEvent* event) {
  // Accepting the enter event is what lets the drop arrive; other drags are left unaccepted.
  if (!DroppedScript(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void VirtualDisplayPane::dropEvent(QDropEvent* event) {
  const QString path = DroppedScript(event->mimeData());
  if (path.isEmpty()) return;
  // The drop is accepted before opening, so an unreadable file still counts as dropped and its
  // failure shows on the notice.
  event->acceptProposedAction();
  OpenScript(path);
}

}  // namespace app
