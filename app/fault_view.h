// "Неисправности": the glass of the current module under each group of faults, as small pictures
// in the module's colours, the sound glass first; choosing one shows its faults and what to check.
// The faults are played in the background: the window never waits for them, and a newer module
// supersedes a request still running.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QFutureWatcher>
#include <QWidget>

#include "display/char_rom.h"
#include "display/faults.h"
#include "display/geometry.h"
#include "display/glass_image.h"
#include "display/lpt_wiring.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace app {

class FaultView : public QWidget {
  Q_OBJECT

 public:
  explicit FaultView(QWidget* parent = nullptr);
  ~FaultView() override;

  // Starts playing the script sound and under each fault; the pictures follow when it is done.
  void SetModule(std::vector<uint8_t> script, display::Geometry geometry, display::RomId rom,
                 display::GlassColors colors, display::Wiring wiring = display::DefaultWiring());

  // No module's faults: the view is empty, and a request still running is dropped when it ends.
  void Clear();

  // For tests and the pane around it.
  [[nodiscard]] bool Computing() const { return computing_; }
  [[nodiscard]] QListWidget* Pictures() const { return pictures_; }
  [[nodiscard]] QString Details() const;
  [[nodiscard]] QPlainTextEdit* DetailsView() const { return details_; }
  [[nodiscard]] const display::Diagnosis& Shown() const { return shown_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 signals:
  // The pictures of the latest request are on show.
  void Computed();

 private:
  struct Request {
    std::vector<uint8_t> script;
    display::ModelOptions options;
    display::RomId rom = display::RomId::kA00;
    display::GlassColors colors;
  };
  void Start();
  void Finished();
  void ShowDetails(int row);
  void ShowStatus(const QString& text);
  void FitColumn();

  QLabel* status_ = nullptr;
  QListWidget* pictures_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  QFutureWatcher<display::Diagnosis> watcher_;
  Request running_;
  std::optional<Request> waiting_;  // the newest request, started when the running one ends
  bool computing_ = false;
  bool dropRunning_ = false;  // cleared while a request ran: its result is for no module
  display::Diagnosis shown_;
  Request shownRequest_;
  QSize pictureSize_;  // of the largest picture shown, before it is fitted to the column
};

}  // namespace app
