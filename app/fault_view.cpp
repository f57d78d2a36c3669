// The fault gallery: display::Diagnose on a worker thread, its groups drawn by RenderGlass.
#include "app/fault_view.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "app/fault_text_ru.h"

namespace app {
namespace {

constexpr int kDotSize = 1;

QImage Picture(const display::FaultGlass& glass, display::RomId rom, const display::GlassColors& colors) {
  const display::GlassImage image =
      display::RenderGlass(display::VisibleFrame(glass), display::CharRom::Get(rom), colors, false, kDotSize);
  // RenderGlass leaves the top byte clear; RGB888 drops it.
  return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height, image.width * 4,
                QImage::Format_RGB32)
      .convertToFormat(QImage::Format_RGB888);
}

}  // namespace

FaultView::FaultView(QWidget* parent) : QWidget(parent) {
  title_ = new QLabel(QStringLiteral("Неисправности"), this);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  status_ = new QLabel(this);
  pictures_ = new QListWidget(this);
  pictures_->setViewMode(QListView::IconMode);
  pictures_->setMovement(QListView::Static);
  pictures_->setResizeMode(QListView::Adjust);
  pictures_->setWrapping(true);
  pictures_->setSpacing(4);
  pictures_->setAccessibleName(QStringLiteral("Вид индикатора при неисправностях"));
  details_ = new QLabel(this);
  details_->setWordWrap(true);
  // Reached with Tab and read by screen readers like the list above it.
  details_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  details_->setFocusPolicy(Qt::StrongFocus);
  details_->setAccessibleName(QStringLiteral("Неисправности и что проверить"));
  details_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(status_);
  layout->addWidget(pictures_, 2);
  layout->addWidget(details_, 1);
  connect(&watcher_, &QFutureWatcher<display::Diagnosis>::finished, this, &FaultView::Finished);
  connect(pictures_, &QListWidget::currentRowChanged, this, &FaultView::ShowDetails);
}

FaultView::~FaultView() { watcher_.waitForFinished(); }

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
  status_->setText(QStringLiteral("Расчёт…"));
  if (!computing_) Start();
}

void FaultView::Clear() {
  waiting_.reset();
  dropRunning_ = computing_;
  shown_ = {};
  pictures_->clear();
  details_->clear();
  status_->clear();
}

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
  if (waiting_) {
    Start();  // superseded: only the newest request is shown
    return;
  }
  computing_ = false;
  if (dropRunning_) {
    dropRunning_ = false;
    return;
  }
  shown_ = watcher_.result();
  shownRequest_ = std::move(running_);
  status_->setText(shown_.scriptError.empty()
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
    const QString caption = group.sound ? QStringLiteral("Исправный модуль")
                                        : QStringLiteral("Вариант %1").arg(static_cast<int>(i));
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), caption, pictures_);
    item->setToolTip(caption);
  }
  pictures_->setIconSize(QSize(width, height));
  pictures_->setCurrentRow(0);
  ShowDetails(0);
  emit Computed();
}

void FaultView::ShowDetails(int row) {
  if (row < 0 || static_cast<size_t>(row) >= shown_.groups.size()) {
    details_->clear();
    return;
  }
  const display::FaultGroup& group = shown_.groups[static_cast<size_t>(row)];
  QString text;
  const auto list = [&](bool startStates) {
    QString lines;
    for (const display::Fault& fault : group.faults) {
      if (display::IsStartState(fault) != startStates) continue;
      lines += QStringLiteral("\n• ") + FaultSentenceRu(fault) + QStringLiteral(".\n   Проверьте: ") +
               FaultAdviceRu(fault, shownRequest_.options.wiring) + QStringLiteral(".");
    }
    return lines;
  };
  if (group.sound) {
    // A start state the script recovers from is a strength of the script, not a blind spot.
    text = QStringLiteral("Так выглядит исправный модуль.");
    const QString hidden = list(false);
    const QString recovered = list(true);
    if (hidden.isEmpty()) text += QStringLiteral(" Каждая неисправность проводки и контрастности меняет то, что показывает скрипт.");
    if (!hidden.isEmpty()) text += QStringLiteral("\nЭтот скрипт не отличает от него такие неисправности:") + hidden;
    if (!recovered.isEmpty()) text += QStringLiteral("\nИз этих состояний скрипт тоже приводит индикатор к такому виду:") + recovered;
    details_->setText(text);
    return;
  }
  text = group.faults.size() == 1 ? QStringLiteral("Так индикатор выглядит при неисправности:")
                                  : QStringLiteral("Так индикатор выглядит при любой из неисправностей:");
  details_->setText(text + list(false) + list(true));
}

QString FaultView::Details() const { return details_->text(); }

}  // namespace app
