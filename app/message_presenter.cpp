// The real message boxes and the password dialog.
#include "app/message_presenter.h"

#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>

namespace app {

void PrepareDialog(QDialog& dialog, QWidget* owner) {
  if (owner == nullptr) return;
  QWidget* window = owner->window();
  // The start-up messages come before the window is shown. Its native window must exist for the
  // box to be owned by it (a transient window: centred on it, no task bar entry of its own);
  // Qt centres the box on the window's geometry, which is already where it will appear.
  window->winId();
  dialog.winId();
  if (QWindow* handle = dialog.windowHandle()) handle->setTransientParent(window->windowHandle());
}

void DialogPresenter::ShowError(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_);
  PrepareDialog(box, parent_);
  box.exec();
}

void DialogPresenter::ShowMessage(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
  PrepareDialog(box, parent_);
  box.exec();
}

bool DialogPresenter::AskPassword(const QString& title, const QString& prompt, QString& password) {
  QInputDialog dialog(parent_);
  dialog.setWindowTitle(title);
  dialog.setLabelText(prompt);
  // Hidden echo: the password should not stand readable on the screen.
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setTextValue(password);
  PrepareDialog(dialog, parent_);
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.textValue();
  return true;
}

}  // namespace app
