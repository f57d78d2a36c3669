// Warnings as data: the duration pieces of their sentences and the capped list of a run.
#include "display/warning.h"

#include <charconv>

namespace display {

DurationParts SplitDuration(int64_t ns) {
  DurationParts parts;
  char text[32];
  // Below 1000 ns the count is written whole with the default kNs unit, so 230 gives "230".
  if (ns < 1000) {
    parts.digits.assign(text, std::to_chars(text, text + sizeof text, ns).ptr);
    return parts;
  }
  // The unit is chosen by the value after rounding to three digits: 999.6 us is "1 ms".
  double scale = 1e9;
  parts.unit = DurationUnit::kS;
  // Values from 999500 ns up would round to "1e+03" us, so they move to ms: 999499 ns gives "999"
  // us, 1520000 ns gives "1.52" ms.
  if (ns < 999500) {
    scale = 1e3;
    parts.unit = DurationUnit::kUs;
  } else if (ns < 999500000) {
    scale = 1e6;
    parts.unit = DurationUnit::kMs;
  }
  parts.digits.assign(
      text, std::to_chars(text, text + sizeof text, static_cast<double>(ns) / scale, std::chars_format::general, 3).ptr);
  return parts;
}

void SentenceWriter::Put(Duration duration) {
  DurationParts parts = SplitDuration(duration.ns);
  for (char& c : parts.digits) {
    // Only the point that to_chars wrote is swapped for the language's separator.
    if (c == '.') c = words_.decimalSeparator;
  }
  text_ += parts.digits;
  text_ += ' ';
  switch (parts.unit) {
    case DurationUnit::kNs: text_ += words_.ns; break;
    case DurationUnit::kUs: text_ += words_.us; break;
    case DurationUnit::kMs: text_ += words_.ms; break;
    case DurationUnit::kS: text_ += words_.s; break;
  }
}

void SentenceWriter::Put(HexByte byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  text_ += "0x";
  // The masks keep two hex digits for any value, so 0x141 is written "0x41".
  text_ += kDigits[(byte.byte >> 4) & 0x0F];
  text_ += kDigits[byte.byte & 0x0F];
}

void WarningLog::Keep(Warning warning) {
  // Counts per level (index 1 for strictOnly), which is what Keeps compares with the cap.
  ++keptCount_[warning.strictOnly ? 1 : 0];
  kept_.push_back(std::move(warning));
}

void WarningLog::Clear() {
  kept_.clear();
  keptCount_[0] = keptCount_[1] = 0;
  dropped_[0] = dropped_[1] = 0;
}

const std::vector<Warning>& WarningLog::Warnings() const {
  // With nothing dropped the kept list is returned without a copy.
  if (dropped_[0] == 0 && dropped_[1] == 0) return kept_;
  // Rebuilt on each call: the kept warnings, then the usual level's summary before the strict one.
  shown_ = kept_;
  for (int level = 0; level < 2; ++level) {
    if (dropped_[level] == 0) continue;
    Warning summary;
    summary.kind = WarningKind::kMoreNotShown;
    summary.strictOnly = level == 1;
    summary.count = dropped_[level];
    summary.keptLimit = static_cast<int64_t>(kMaxKeptWarnings);
    shown_.push_back(summary);
  }
  return shown_;
}

}  // namespace display
