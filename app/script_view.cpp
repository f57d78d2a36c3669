// The script view's margin, highlight and keys.
#include "app/script_view.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>

namespace app {

// Strip at the view's left edge. Its width comes from MarginWidth and its painting from
// PaintMargin, so all line state stays in the view.
class LineMargin : public QWidget {
 public:
  explicit LineMargin(ScriptView* view) : QWidget(view), view_(view) {}
  QSize sizeHint() const override { return {view_->MarginWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { view_->PaintMargin(event); }

 private:
  ScriptView* view_;
};

namespace {

const QColor kWarningMark(0xD9, 0x8C, 0x00);
const QColor kErrorMark(0xC8, 0x1E, 0x1E);

}  // namespace

// The view starts read-only. The viewport's left margin is reserved for the line strip, and every
// sizing of the margin goes through MarginWidth.
ScriptView::ScriptView(QWidget* parent) : QPlainTextEdit(parent), margin_(new LineMargin(this)) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // Read-only text still takes the keyboard, for stepping.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(12);
  setFont(font);
  // A new block can add a digit (99 to 100 lines), so the reserved margin is measured again.
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(MarginWidth(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    // A nonzero dy means the text scrolled. The strip scrolls by the same amount so the numbers
    // stay beside their lines; otherwise only the changed band is repainted.
    if (dy != 0) {
      margin_->scroll(0, dy);
    } else {
      margin_->update(0, rect.y(), margin_->width(), rect.height());
    }
  });
  setViewportMargins(MarginWidth(), 0, 0, 0);
}

int ScriptView::MarginWidth() const {
  int digits = 1;
  // Counts digits by dividing by ten. For 120 blocks: 120, then 12, then 1 gives 3 digits and a
  // width of five '9' advances plus 6. An empty document counts as one digit.
  for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
  // The mark, the digits and a little air.
  return fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 2) + 6;
}

void ScriptView::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  // The strip covers the left band that setViewportMargins keeps free inside the contents
  // rectangle.
  margin_->setGeometry(QRect(area.left(), area.top(), MarginWidth(), area.height()));
  // The current line stays in sight when the view is first laid out or resized.
  if (!Editing() && currentLine_ > 0) ensureCursorVisible();
}

void ScriptView::PaintMargin(QPaintEvent* event) {
  QPainter painter(margin_);
  painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
  // One digit wide plus 2. The coloured mark is drawn inside this slot, and the number is
  // right-aligned in the rest.
  const int markWidth = fontMetrics().horizontalAdvance(QLatin1Char('9')) + 2;
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  // Walks from the first visible block, adding each block's height to top, until it passes the
  // bottom of the area being repainted. Blocks above that area are skipped.
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    const int line = block.blockNumber() + 1;
    if (block.isVisible() && top + height >= event->rect().top()) {
      const QRect mark(2, top + height / 4, markWidth - 4, height / 2);
      // A line that is both the error line and a warning line shows only the error colour.
      if (line == errorLine_) {
        painter.fillRect(mark, kErrorMark);
      } else if (warningLines_.contains(line)) {
        painter.fillRect(mark, kWarningMark);
      }
      // The current line's number is drawn in the text colour; all other numbers use the dimmer
      // placeholder colour.
      painter.setPen(line == currentLine_ ? palette().color(QPalette::Text) : palette().color(QPalette::PlaceholderText));
      painter.drawText(QRect(markWidth, top, margin_->width() - markWidth - 4, height), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(line));
    }
    block = block.next();
    top += height;
  }
}

// Zero or less clears the current line. The cursor follows the line only outside editing, so a
// step never moves the caret of a text being edited.
void ScriptView::SetCurrentLine(int line) {
  currentLine_ = line;
  Highlight();
  if (line >= 1 && !Editing()) {
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (block.isValid()) {
      QTextCursor cursor(block);
      setTextCursor(cursor);
      ensureCursorVisible();
    }
  }
  margin_->update();
}

void ScriptView::SetMarks(std::set<int> warningLines, int errorLine) {
  warningLines_ = std::move(warningLines);
  errorLine_ = errorLine;
  Highlight();
  margin_->update();
}

void ScriptView::SetEditing(bool editing) {
  setReadOnly(!editing);
  setTextInteractionFlags(editing ? Qt::TextEditorInteraction
                                  : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Highlight();
}

// Rebuilds both full-width backgrounds from scratch on each call. A line number with no block in
// the document is skipped.
void ScriptView::Highlight() {
  QList<QTextEdit::ExtraSelection> selections;
  const auto add = [&](int line, const QColor& colour) {
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(colour);
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = QTextCursor(block);
    selections.append(selection);
  };
  if (errorLine_ > 0) add(errorLine_, QColor(0xF6, 0xD0, 0xD0));
  if (currentLine_ > 0) add(currentLine_, palette().color(QPalette::Highlight).lighter(170));
  setExtraSelections(selections);
}

void ScriptView::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  // A click, not a selection made by dragging.
  if (!Editing() && event->button() == Qt::LeftButton && !textCursor().hasSelection()) {
    // Asks for the 1-based line under the pointer.
    emit stepRequested(cursorForPosition(event->position().toPoint()).blockNumber() + 1);
  }
}

void ScriptView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  if (ctrl && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    emit playRequested();
    return;
  }
  if (Editing() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    emit editingEndRequested();
    return;
  }
  if (Editing() && event->matches(QKeySequence::InsertLineSeparator)) {
    // A new line of its own (Shift+Enter would break the line inside one numbered line), so that
    // the margin's numbers stay the script's line numbers.
    textCursor().insertBlock();
    return;
  }
  // The keypad modifier is masked out so the keypad's arrow and page keys step too. Any other
  // modifier passes the key on to the text edit.
  if (!Editing() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // A page is the lines that fit in the viewport minus one, at least 1. A 200-pixel viewport
    // with 16-pixel lines gives 12 - 1 = 11.
    const int page = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()) - 1);
    const int last = blockCount();
    switch (event->key()) {
      case Qt::Key_Up: emit stepRequested(currentLine_ - 1); return;
      case Qt::Key_Down: emit stepRequested(currentLine_ + 1); return;
      case Qt::Key_Home: emit stepRequested(0); return;
      case Qt::Key_End: emit stepRequested(last); return;
      case Qt::Key_PageUp: emit stepRequested(currentLine_ - page); return;
      case Qt::Key_PageDown: emit stepRequested(currentLine_ + page); return;
      default: break;
    }
  }
  // All other keys, and every key while editing apart from those handled above, get the text
  // edit's own handling.
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace app
