// Script text between the editor's Unicode and the script's Windows-1251.
#include "app/script_text.h"

#include "library/codepage.h"

namespace app {
namespace {

constexpr char kUnassigned = '\x98';

}  // namespace

QString ScriptLineText(std::string_view lineCp1251) {
  return QString::fromStdString(library::Cp1251ToUtf8(lineCp1251));
}

EncodedScript EncodeScriptLines(const QStringList& lines) {
  EncodedScript result;
  std::string bytes;
  int number = 0;
  const auto encodeLine = [&](const QString& line) {
    ++number;
    // Piece by piece between the unassigned byte's stand-ins, each converted exactly.
    const QStringList pieces = line.split(QChar::ReplacementCharacter);
    for (qsizetype p = 0; p < pieces.size(); ++p) {
      if (p > 0) bytes += kUnassigned;
      if (const std::optional<std::string> piece = library::Utf8ToCp1251Exact(pieces[p].toStdString())) {
        bytes += *piece;
        continue;
      }
      // Found again character by character, to name it.
      for (qsizetype i = 0; i < pieces[p].size();) {
        const qsizetype length = pieces[p][i].isHighSurrogate() && i + 1 < pieces[p].size() ? 2 : 1;
        const QString character = pieces[p].mid(i, length);
        if (!library::Utf8ToCp1251Exact(character.toStdString())) {
          result.missingLine = number;
          result.missing = character;
          return false;
        }
        i += length;
      }
    }
    bytes += "\r\n";
    return true;
  };
  for (qsizetype b = 0; b < lines.size(); ++b) {
    // A text that ends with a line break ends there: no empty line after it.
    if (b + 1 == lines.size() && lines[b].isEmpty()) break;
    for (const QString& line : lines[b].split(QChar::LineSeparator)) {
      if (!encodeLine(line)) return result;
    }
  }
  result.bytes.assign(bytes.begin(), bytes.end());
  return result;
}

}  // namespace app
