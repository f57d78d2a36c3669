// The whole script beside the glass: line numbers, the current line highlighted, lines with
// warnings and the line of a script error marked in the margin. Read-only, the stepping keys ask
// to move the current line; switched to editing, it is a plain text editor.
#pragma once

#include <set>

#include <QPlainTextEdit>

namespace app {

class ScriptView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ScriptView(QWidget* parent = nullptr);

  // Line 1 is the first line of the text; 0 highlights none.
  void SetCurrentLine(int line);
  [[nodiscard]] int CurrentLine() const { return currentLine_; }
  void SetMarks(std::set<int> warningLines, int errorLine);
  [[nodiscard]] const std::set<int>& WarningLines() const { return warningLines_; }
  [[nodiscard]] int ErrorLine() const { return errorLine_; }
  void SetEditing(bool editing);
  [[nodiscard]] bool Editing() const { return !isReadOnly(); }

 signals:
  // A stepping key (Up, Down, Home, End, PageUp, PageDown) or a click on a line while reading:
  // the line to go to.
  void stepRequested(int line);
  // Ctrl+Enter: play the text.
  void playRequested();
  // Escape while editing: the editing ends, the text kept. Escape closes the pane otherwise, and a
  // closed pane opens again only with the next run, which would replace the edits.
  void editingEndRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class LineMargin;
  int MarginWidth() const;
  void PaintMargin(QPaintEvent* event);
  void Highlight();

  QWidget* margin_ = nullptr;
  int currentLine_ = 0;
  std::set<int> warningLines_;
  int errorLine_ = -1;
};

}  // namespace app
