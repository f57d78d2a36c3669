// The script player: line splitting, the header, the seven commands and comment cutting, all parsed
// in place over the script's bytes so that the port sees its accesses with no work between them.
#include "lcdtest/script_player.h"

#include <bit>
#include <cstring>
#include <string>

#include "lcdtest/script_number.h"

namespace lcdtest {
namespace {

// "Не удалось обнаружить LPT порт: тест не запущен, так как порты 0 и 2 принадлежат другому
// устройству (контроллеру DMA)."
constexpr const char* kNoPortRefusal =
    "\xCD\xE5 \xF3\xE4\xE0\xEB\xEE\xF1\xFC \xEE\xE1\xED\xE0\xF0\xF3\xE6\xE8\xF2\xFC LPT "
    "\xEF\xEE\xF0\xF2: \xF2\xE5\xF1\xF2 \xED\xE5 \xE7\xE0\xEF\xF3\xF9\xE5\xED, \xF2\xE0\xEA "
    "\xEA\xE0\xEA \xEF\xEE\xF0\xF2\xFB 0 \xE8 2 \xEF\xF0\xE8\xED\xE0\xE4\xEB\xE5\xE6\xE0\xF2 "
    "\xE4\xF0\xF3\xE3\xEE\xEC\xF3 \xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xF3 "
    "(\xEA\xEE\xED\xF2\xF0\xEE\xEB\xEB\xE5\xF0\xF3 DMA).";

// "Порт LPT занят другой программой: тест не запущен."
constexpr const char* kPortBusy =
    "\xCF\xEE\xF0\xF2 LPT \xE7\xE0\xED\xFF\xF2 \xE4\xF0\xF3\xE3\xEE\xE9 "
    "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xEE\xE9: \xF2\xE5\xF1\xF2 \xED\xE5 "
    "\xE7\xE0\xEF\xF3\xF9\xE5\xED.";

// A comment starts at the first blank of a command line and is this long, blank included.
constexpr size_t kCommentLength = 255;

// Eight bytes at a time, the scans below look for a byte among a few: for each wanted byte b,
// a lane of (word ^ b-in-every-lane) is zero exactly where the word holds b, and the classic
// (x - 0x01..) & ~x & 0x80.. marks the first zero lane correctly (borrows only spoil lanes above it).
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

constexpr uint64_t ZeroLanes(uint64_t x) { return (x - kOnes) & ~x & kHighs; }

uint64_t LoadWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The first LF or CR in [p, end), or end.
const char* FindLineBreak(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    const uint64_t word = LoadWord(p);
    const uint64_t found = ZeroLanes(word ^ ('\n' * kOnes)) | ZeroLanes(word ^ ('\r' * kOnes));
    if (found) return p + std::countr_zero(found) / 8;
  }
  while (p != end && *p != '\n' && *p != '\r') ++p;
  return p;
}

// The first blank, LF or CR in [p, end), or end.
const char* FindBlankOrBreak(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    const uint64_t word = LoadWord(p);
    const uint64_t found =
        ZeroLanes(word ^ (' ' * kOnes)) | ZeroLanes(word ^ ('\n' * kOnes)) | ZeroLanes(word ^ ('\r' * kOnes));
    if (found) return p + std::countr_zero(found) / 8;
  }
  while (p != end && *p != ' ' && *p != '\n' && *p != '\r') ++p;
  return p;
}

// Hands out the script's lines one by one, as views into its bytes.
class LineReader {
 public:
  explicit LineReader(std::span<const uint8_t> script)
      : next_(reinterpret_cast<const char*>(script.data())), end_(next_ + script.size()) {
    // A zero byte ends the text. (An empty span may carry no pointer at all.)
    if (script.empty()) return;
    if (const void* zero = std::memchr(next_, 0, script.size())) end_ = static_cast<const char*>(zero);
  }

  // False when no line is left; a break at the very end opens no further line.
  bool Next(std::string_view& line) {
    if (next_ == end_) return false;
    const char* const start = next_;
    const char* const lineEnd = FindLineBreak(next_, end_);
    line = std::string_view(start, static_cast<size_t>(lineEnd - start));
    SkipBreak(lineEnd);
    return true;
  }

  [[nodiscard]] bool AtEnd() const { return next_ == end_; }
  // The first byte of the next line; only when not AtEnd.
  [[nodiscard]] char Peek() const { return *next_; }

  // Takes the next line, a command line, with its comment cut out: the comment starts at the
  // first blank and is kCommentLength bytes long, blank included. What is left is `head`, the
  // bytes before the blank, followed by `tail`, any bytes of the line past the comment (rarely any).
  void NextCommand(std::string_view& head, std::string_view& tail) {
    const char* const start = next_;
    const char* const stop = FindBlankOrBreak(start, end_);
    head = std::string_view(start, static_cast<size_t>(stop - start));
    tail = {};
    if (stop == end_ || *stop != ' ') return SkipBreak(stop);
    const char* const lineEnd = FindLineBreak(stop, end_);
    if (lineEnd - stop > static_cast<ptrdiff_t>(kCommentLength)) {
      tail = std::string_view(stop + kCommentLength, static_cast<size_t>(lineEnd - stop) - kCommentLength);
    }
    SkipBreak(lineEnd);
  }

  // Takes the next line, a text line, sending its bytes after the letter as they are read: text is
  // most of a script's bytes, and this spares them a second pass.
  void SendTextLine(ControlPair pair, int32_t delayCount, PortWriter& port) {
    const char* p = next_ + 1;
    for (; p != end_ && *p != '\n' && *p != '\r'; ++p) {
      port.StrobeWrite(static_cast<uint8_t>(*p), pair.Before, pair.After, delayCount);
    }
    SkipBreak(p);
  }

 private:
  // Moves past the line ending at lineEnd and its break (CR LF counts as one).
  void SkipBreak(const char* lineEnd) {
    if (lineEnd != end_) lineEnd += (*lineEnd == '\r' && lineEnd + 1 != end_ && lineEnd[1] == '\n') ? 2 : 1;
    next_ = lineEnd;
  }

  const char* next_;
  const char* end_;
};

struct RunState {
  int32_t delayCount = 0;
  ControlPair pairs[4];
};

std::string_view TakeHeaderLine(LineReader& reader, int index) {
  std::string_view line;
  if (!reader.Next(line)) throw ListIndexError(index);
  return line;
}

uint8_t HeaderByte(LineReader& reader, int index) {
  return static_cast<uint8_t>(ParseScriptNumber(TakeHeaderLine(reader, index)));
}

RunState ReadHeader(LineReader& reader) {
  RunState state;
  state.delayCount = ParseScriptNumber(TakeHeaderLine(reader, 0));
  for (int pair = 0; pair < 4; ++pair) {
    state.pairs[pair].Before = HeaderByte(reader, 1 + 2 * pair);
    state.pairs[pair].After = HeaderByte(reader, 2 + 2 * pair);
  }
  return state;
}

// The command line left by the comment cut, as a view into the script. Only when bytes survive
// behind the cut are the two pieces joined, in `scratch`, whose buffer is reused from line to line.
std::string_view JoinCommand(std::string_view head, std::string_view tail, std::string& scratch) {
  if (tail.empty()) return head;
  if (head.empty()) return tail;
  scratch.assign(head);
  scratch.append(tail);
  return scratch;
}

// A line other than a text line, its comment cut out. Empty lines, and lines that began with a blank
// and were no longer than the comment, are empty now.
void ExecuteCommand(std::string_view command, const RunState& state, PortWriter& port) {
  if (command.empty()) return;
  const std::string_view operand = command.substr(1);
  switch (command[0]) {
    case 'P': return port.PortDelay(ParseScriptNumber(operand));
    case 'D': return SendHexList(operand, state.pairs[0], state.delayCount, port);
    case 'C': return SendHexList(operand, state.pairs[1], state.delayCount, port);
    case 'd': return SendHexList(operand, state.pairs[2], state.delayCount, port);
    case 'c': return SendHexList(operand, state.pairs[3], state.delayCount, port);
    default: return;  // comments, blank-led lines and unknown letters do nothing
  }
}

}  // namespace

void SendHexList(std::string_view operand, ControlPair pair, int32_t delayCount, PortWriter& port) {
  // One pass: each item is read and converted just before its byte goes out, so a faulty item
  // stops the list after the bytes before it.
  const char* p = operand.data();
  const char* const end = p + operand.size();
  while (p != end) {
    const char* const item = p;
    while (p != end && *p != ',') ++p;
    const std::string_view digits(item, static_cast<size_t>(p - item));
    if (!digits.empty()) {  // empty items (",," and leading or trailing commas) are skipped
      int32_t value = 0;
      // The list's conversion sees the item upper-cased, and names it so.
      if (!TryParseScriptNumber(digits, value)) {
        std::string upper(digits);
        for (char& ch : upper) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
        ThrowNotANumber(upper);
      }
      port.StrobeWrite(value, pair.Before, pair.After, delayCount);
    }
    if (p != end) ++p;  // the comma
  }
}

std::vector<std::string_view> SplitScriptLines(std::span<const uint8_t> script) {
  std::vector<std::string_view> lines;
  LineReader reader(script);
  for (std::string_view line; reader.Next(line);) lines.push_back(line);
  return lines;
}

void PlayTestScript(std::span<const uint8_t> script, PortWriter& port) {
  if (port.BaseAddress == 0) throw ScriptError(kNoPortRefusal);

  LineReader reader(script);
  const RunState state = ReadHeader(reader);

  const PortClaim claim(port.Io());
  if (!claim.Held()) throw ScriptError(kPortBusy);
  std::string scratch;
  std::string_view head;
  std::string_view tail;
  PortIo& io = port.Io();
  // The header took lines 1-9; each pass below takes exactly one line.
  for (int line = 10; !reader.AtEnd(); ++line) {
    io.BeginLine(line);
    // Text lines go out whole, blanks and all; what their comment cut would leave still starts
    // with "T" or "t", which names no further command.
    if (reader.Peek() == 'T') {
      reader.SendTextLine(state.pairs[0], state.delayCount, port);
    } else if (reader.Peek() == 't') {
      reader.SendTextLine(state.pairs[2], state.delayCount, port);
    } else {
      reader.NextCommand(head, tail);
      ExecuteCommand(JoinCommand(head, tail, scratch), state, port);
    }
  }
}

}  // namespace lcdtest
