// A script's text in the pane's editor and back: the editor holds Unicode, a script holds
// Windows-1251 bytes, and a text line's bytes go to the glass as they are, so the way back must
// give every byte that came in and must not quietly change a character the code page lacks.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

namespace app {

// One script line as the editor shows it. The byte the code page leaves unassigned (98h) shows
// as U+FFFD and comes back as 98h.
[[nodiscard]] QString ScriptLineText(std::string_view lineCp1251);

struct EncodedScript {
  std::vector<uint8_t> bytes;  // the lines, each ended by CR LF; whole only when missingLine is 0
  int missingLine = 0;         // the first line (from 1) holding a character Windows-1251 lacks
  QString missing;             // that character
};

// The editor's lines as script bytes. A line separator inside a line (pasted text) breaks it too;
// an empty last line is the end of the text, not a line of its own.
[[nodiscard]] EncodedScript EncodeScriptLines(const QStringList& lines);

}  // namespace app
