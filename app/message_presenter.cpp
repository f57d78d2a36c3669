// The real message boxes and the password dialog.
#include "app/message_presenter.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace app {

void DialogPresenter::ShowError(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_);
  box.exec();
}

void DialogPresenter::ShowMessage(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
  box.exec();
}

bool DialogPresenter::AskPassword(const QString& title, const QString& prompt, QString& password) {
  bool ok = false;
  // Hidden echo: the password should not stand readable on the screen.
  const QString answer = QInputDialog::getText(parent_, title, prompt, QLineEdit::Password, password, &ok);
  if (ok) {
    password = answer;
  }
  return ok;
}

}  // namespace app
