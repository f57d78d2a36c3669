// The fault gallery: display::Diagnose on a worker thread, its groups drawn by RenderGlass.
#include "app/fault_view.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "app/fault_text_ru.h"

namespace app {
namespace {

// The smallest dot pitch the glass is drawn at: the pictures are small.
constexpr int kPitch = 2;

// Draws the visible frame of one faulted glass at the two-pixel pitch. The first QImage wraps
// image.pixels without owning them, four bytes a pixel. convertToFormat makes an owning copy,
// which keeps the returned picture valid after image goes out of scope.
QImage Picture(const display::FaultGlass& glass, display::RomId rom, const display::GlassColors& colors) {
  const display::GlassImage image =
      display::RenderGlass(display::VisibleFrame(glass), display::CharRom::Get(rom), colors, false, kPitch);
  // RenderGlass leaves the top byte clear; RGB888 drops it.
  return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, image.width * 4,
                QImage::Format_RGB32)
      .convertToFormat(QImage::Format_RGB888);
}

}  // namespace

// The status label stays hidden until ShowStatus gets text. Finished runs on the GUI thread when
// the watcher's future completes, and a change of row in the pictures refills the details.
FaultView::FaultView(QWidget* parent) : QWidget(parent) {
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->hide();
  // One column of pictures beside the text: the pane leaves the view little height.
  pictures_ = new QListWidget(this);
  // Icon mode flowing top to bottom, without wrapping, lays the pictures in one column.
  pictures_->setViewMode(QListView::IconMode);
  pictures_->setFlow(QListView::TopToBottom);
  pictures_->setWrapping(false);
  pictures_->setMovement(QListView::Static);
  pictures_->setResizeMode(QListView::Adjust);
  pictures_->setSpacing(2);
  pictures_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pictures_->setAccessibleName(QStringLiteral("Вид индикатора при неисправностях"));
  details_ = new QPlainTextEdit(this);
  details_->setReadOnly(true);
  details_->setTabChangesFocus(true);
  details_->setWordWrapMode(QTextOption::WordWrap);
  details_->setAccessibleName(QStringLiteral("Неисправности и что проверить"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(status_);
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(pictures_);
  row->addWidget(details_, 1);
  layout->addLayout(row, 1);
  connect(&watcher_, &QFutureWatcher<display::Diagnosis>::finished, this, &FaultView::Finished);
  connect(pictures_, &QListWidget::currentRowChanged, this, &FaultView::ShowDetails);
}

// Blocks until a running Diagnose ends, so the worker never outlives the view that watches it.
FaultView::~FaultView() { watcher_.waitForFinished(); }

// Replaces any request still waiting, so only the latest module is kept. Clearing dropRunning_
// undoes an earlier Clear. While a request runs, the new one waits for Finished to start it.
void FaultView::SetModule(std::vector<uint8_t> script, display::Geometry geometry, display::RomId rom,
                          display::GlassColors colors, display::Wiring wiring) {
  Request request;
  request.script = std::move(script);
  request.options.geometry = geometry;
  request.options.wiring = wiring;
  request.rom = rom;
  request.colors = colors;
  waiting_ = std::move(request);
  dropRunning_ = false;
  if (!computing_) Start();
}

// Drops the waiting request and empties the view at once. A request still running is marked so
// that its result is thrown away.
void FaultView::Clear() {
  waiting_.reset();
  dropRunning_ = computing_;
  shown_ = {};
  pictureSize_ = {};
  pictures_->clear();
  details_->clear();
  ShowStatus({});
}

// Needs waiting_ to hold a request, which becomes running_. computing_ stays true until a result
// is taken or dropped.
void FaultView::Start() {
  running_ = std::move(*waiting_);
  waiting_.reset();
  computing_ = true;
  // The worker owns copies: the request may be superseded while it runs.
  watcher_.setFuture(QtConcurrent::run([script = running_.script, options = running_.options] {
    const std::span<const uint8_t> scripts[] = {script};
    return display::Diagnose(scripts, options, display::AllFaults(options.wiring));
  }));
}

void FaultView::Finished() {
  // Checked before computing_ is cleared. A newer request starts straight away, computing_ stays
  // true, and the finished result is never read.
  if (waiting_) {
    Start();  // superseded: only the newest request is shown
    return;
  }
  computing_ = false;
  // Clear was called during the run and no module came since, so the result is discarded and the
  // view stays empty.
  if (dropRunning_) {
    dropRunning_ = false;
    return;
  }
  shown_ = watcher_.result();
  // The rom, colours and wiring of the shown result are kept apart from running_. Details drawn
  // later still use them while newer requests run.
  shownRequest_ = std::move(running_);
  ShowStatus(shown_.scriptError.empty()
                 ? QString()
                 : QStringLiteral("Скрипт остановлен ошибкой; показан индикатор на момент остановки."));
  pictures_->clear();
  int width = 0;
  int height = 0;
  for (size_t i = 0; i < shown_.groups.size(); ++i) {
    const display::FaultGroup& group = shown_.groups[i];
    const QImage picture = Picture(group.glass, shownRequest_.rom, shownRequest_.colors);
    width = std::max(width, picture.width());
    height = std::max(height, picture.height());
    // A group marked sound is captioned as the working module; every other group is captioned by
    // its index in groups.
    const QString caption = group.sound ? QStringLiteral("Исправный модуль")
                                        : QStringLiteral("Вариант %1").arg(static_cast<int>(i));
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), caption, pictures_);
    item->setToolTip(caption);
  }
  pictureSize_ = QSize(width, height);
  FitColumn();
  // ShowDetails is also called directly, because setCurrentRow emits no currentRowChanged when row
  // 0 is already current. With no groups, the call only clears the text.
  pictures_->setCurrentRow(0);
  ShowDetails(0);
  emit Computed();
}

void FaultView::ShowDetails(int row) {
  // Row -1 comes when the list is cleared. That row, or any row past the groups, empties the
  // details.
  if (row < 0 || static_cast<size_t>(row) >= shown_.groups.size()) {
    details_->clear();
    return;
  }
  const display::FaultGroup& group = shown_.groups[static_cast<size_t>(row)];
  QString text;
  // Advice only where there is something to mend: not for a start state the script recovers from.
  const auto list = [&](bool startStates, bool advice = true) {
    QString lines;
    for (const display::Fault& fault : group.faults) {
      if (display::IsStartState(fault) != startStates) continue;
      lines += QStringLiteral("\n• ") + FaultSentenceRu(fault) + QStringLiteral(".");
      if (advice) {
        lines += QStringLiteral("\n   Проверьте: ") + FaultAdviceRu(fault, shownRequest_.options.wiring) + QStringLiteral(".");
      }
    }
    return lines;
  };
  // In the sound group, non-start faults are those this script cannot tell from a working module,
  // and they are listed with advice. Start states there are ones the script recovers from, and
  // they are listed without advice.
  if (group.sound) {
    // A start state the script recovers from is a strength of the script, not a blind spot.
    text = QStringLiteral("Так выглядит исправный модуль.");
    const QString hidden = list(false);
    const QString recovered = list(true, false);
    if (hidden.isEmpty()) text += QStringLiteral(" Каждая неисправность проводки и контрастности меняет то, что показывает скрипт.");
    if (!hidden.isEmpty()) text += QStringLiteral("\nЭтот скрипт не отличает от него такие неисправности:") + hidden;
    if (!recovered.isEmpty()) text += QStringLiteral("\nИз этих состояний скрипт тоже приводит индикатор к такому виду:") + recovered;
    details_->setPlainText(text);
    return;
  }
  text = group.faults.size() == 1 ? QStringLiteral("Так индикатор выглядит при неисправности:")
                                  : QStringLiteral("Так индикатор выглядит при любой из неисправностей:");
  // Any other group lists its non-start faults first, then its start states, all with advice.
  details_->setPlainText(text + list(false) + list(true));
}

QString FaultView::Details() const { return details_->toPlainText(); }

void FaultView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitColumn();
}

void FaultView::FitColumn() {
  // There is nothing to fit before a result is shown or after Clear. The check also keeps the
  // division by the picture width below from dividing by zero.
  if (pictureSize_.isEmpty()) return;
  // The column of pictures takes at most half the view: wider glasses are shown smaller.
  const int extras = 4 * pictures_->spacing() + 2 * pictures_->frameWidth() + pictures_->verticalScrollBar()->sizeHint().width();
  // The room is half the view minus the list's spacing, frame and scroll bar, but never under 16
  // pixels.
  const int room = std::max(width() / 2 - extras, 16);
  const int iconWidth = std::min(pictureSize_.width(), room);
  // The icon height keeps the picture's aspect: a 200 by 40 picture in a 150-pixel room becomes
  // 150 by 30.
  pictures_->setIconSize(QSize(iconWidth, pictureSize_.height() * iconWidth / pictureSize_.width()));
  int column = iconWidth;
  for (int i = 0; i < pictures_->count(); ++i) {
    // The column widens for the longest caption, but the width set below is capped by room again.
    column = std::max(column, pictures_->fontMetrics().horizontalAdvance(pictures_->item(i)->text()));
  }
  pictures_->setFixedWidth(std::min(column, room) + extras);
}

void FaultView::ShowStatus(const QString& text) {
  status_->setText(text);
  status_->setVisible(!text.isEmpty());
}

}  // namespace app
