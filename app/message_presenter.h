// Every message box and input dialog of the window goes through here, so tests can answer them.
#pragma once

#include <QString>

class QWidget;

namespace app {

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;

  // Modal error box: stop icon, OK button.
  virtual void ShowError(const QString& title, const QString& text) = 0;
  // The program's own messages: plain box, OK only, no icon.
  virtual void ShowMessage(const QString& title, const QString& text) = 0;
  // A password query; false when the user cancels.
  [[nodiscard]] virtual bool AskPassword(const QString& title, const QString& prompt, QString& password) = 0;
};

// The real boxes, parented to the given window (null: none): Qt makes them transient for it and
// centres them on it, also before it is shown, so the window must stand where it will appear.
class DialogPresenter : public MessagePresenter {
 public:
  explicit DialogPresenter(QWidget* parent = nullptr) : parent_(parent) {}

  void ShowError(const QString& title, const QString& text) override;
  void ShowMessage(const QString& title, const QString& text) override;
  bool AskPassword(const QString& title, const QString& prompt, QString& password) override;

 private:
  QWidget* parent_;
};

}  // namespace app
