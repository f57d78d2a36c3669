// Script text between the editor and the script's bytes.
#include "app/script_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/qt_print.h"

namespace app {
namespace {

// The encoded bytes as a std::string, so the expected text can be compared directly.
std::string Text(const EncodedScript& encoded) { return {encoded.bytes.begin(), encoded.bytes.end()}; }

// Every byte of the code page but the line breaks shows in the editor and comes back as it was.
TEST(ScriptTextTest, EveryByteButTheLineBreaksComesBackFromTheEditor) {
  // Builds 254 bytes: every value from 0 to 255 except CR and LF, which would split the line.
  std::string line;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') line += static_cast<char>(b);
  }
  const EncodedScript encoded = EncodeScriptLines({ScriptLineText(line), ScriptLineText("C01")});
  // 0 means no character was missing; lines are counted from 1.
  EXPECT_EQ(encoded.missingLine, 0);
  EXPECT_EQ(Text(encoded), line + "\r\nC01\r\n");
}

TEST(ScriptTextTest, LinesEndInCrLfAndAFinalBreakAddsNoEmptyLine) {
  struct Case {
    QStringList lines;
    std::string bytes;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, ""},
      {{"C01"}, "C01\r\n"},
      {{"C01", ""}, "C01\r\n"},
      {{"C01", "", "T"}, "C01\r\n\r\nT\r\n"},
      {{QString::fromUtf8("TПри\u2028вет")}, "T\xCF\xF0\xE8\r\n\xE2\xE5\xF2\r\n"},
  };
  for (const Case& c : cases) {
    const EncodedScript encoded = EncodeScriptLines(c.lines);
    EXPECT_EQ(encoded.missingLine, 0) << c.lines.join(u'|').toStdString();
    EXPECT_EQ(Text(encoded), c.bytes) << c.lines.join(u'|').toStdString();
  }
}

TEST(ScriptTextTest, ACharacterTheCodePageLacksIsNamedWithItsLineInsteadOfBecomingAQuestionMark) {
  struct Case {
    QStringList lines;
    int line;
    QString character;
  };
  const Case cases[] = {
      {{"C01", QString::fromUtf8("Tnaïve")}, 2, QString::fromUtf8("ï")},
      {{QString::fromUtf8("T日本"), "Tx"}, 1, QString::fromUtf8("日")},
      {{"C01", QString::fromUtf8("T\u2028T😀")}, 3, QString::fromUtf8("😀")},
  };
  for (const Case& c : cases) {
    const EncodedScript encoded = EncodeScriptLines(c.lines);
    EXPECT_EQ(encoded.missingLine, c.line) << c.lines.join(u'|').toStdString();
    EXPECT_EQ(encoded.missing, c.character) << c.lines.join(u'|').toStdString();
  }
}

}  // namespace
}  // namespace app
