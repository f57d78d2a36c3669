// The Russian wording of every warning kind, in one place.
#include "app/warning_text_ru.h"

#include <string_view>

namespace app {
namespace {

using display::Warning;
using display::WarningKind;

// Durations with a decimal comma and the Russian unit: "230 нс", "1,52 мс".
constexpr display::DurationWords kWords = {"нс", "мкс", "мс", "с", ','};
using Ns = display::Duration;

// The highest set bit picks the name, as the instruction set is decoded, so 0x38 matches 0x20
// first and reads "выбор режима работы", and 0x01 reads "очистка экрана"; only zero falls through
// to "пустая команда".
const char* InstructionName(uint8_t b) {
  if (b & 0x80) return "установка адреса DDRAM";
  if (b & 0x40) return "установка адреса CGRAM";
  if (b & 0x20) return "выбор режима работы";
  if (b & 0x10) return "сдвиг курсора или изображения";
  if (b & 0x08) return "включение и выключение изображения и курсора";
  if (b & 0x04) return "режим ввода";
  if (b & 0x02) return "курсор в начало";
  if (b & 0x01) return "очистка экрана";
  return "пустая команда";
}

// "команда 0x01 (очистка экрана)" or "байт данных 0x41 ('A')".
void AppendTransfer(display::SentenceWriter& out, bool rs, uint8_t byte) {
  out.Say(rs ? "байт данных " : "команда ");
  out.Say(display::HexByte{byte});
  // A command byte is always followed by its instruction name, while a data byte gets a quoted
  // character only when it is printable ASCII from 0x20 to 0x7E, so 0x41 shows as 'A' and 0x0A
  // shows only its hex value.
  if (!rs) {
    out.Say(" (", InstructionName(byte), ")");
  } else if (byte >= 0x20 && byte < 0x7F) {
    // The view is one byte long and points at the byte itself, so the character needs no temporary
    // buffer and the check above keeps it single-byte printable.
    out.Say(" ('", std::string_view(reinterpret_cast<const char*>(&byte), 1), "')");
  }
}

// "следующая запись пришла" or "следующее чтение пришло": the verb follows the noun's gender.
const char* NextAccess(bool read) { return read ? "следующее чтение пришло" : "следующая запись пришла"; }

void AppendShort(display::SentenceWriter& out, const Warning& w) {
  // The shortfall is required minus measured, formatted with the same Russian units: a requirement
  // of 450 ns against 230 ns measured adds "(не хватает 220 нс)".
  out.Say(" (не хватает ", Ns{w.requiredNs - w.measuredNs}, ")");
}

}  // namespace

std::string RussianWarningCount(int64_t n) {
  // The Russian plural follows the last two digits for 11 to 14 and the last digit otherwise: 1
  // and 21 take "е", 3 and 24 take "я", 5, 11 and 112 take "й".
  const int64_t lastTwo = n % 100;
  const int64_t last = n % 10;
  const char* ending = (lastTwo >= 11 && lastTwo <= 14) ? "й" : last == 1 ? "е" : (last >= 2 && last <= 4) ? "я" : "й";
  return std::to_string(n) + " предупреждени" + ending;
}

std::string RussianWarningSentence(const Warning& w) {
  display::SentenceWriter out(kWords);
  // Only controller 1 gets the "E2" prefix, and any other value gets no prefix; the prefix goes
  // before the kind-specific text so that it opens the sentence.
  if (w.controller == 1) out.Say("второй контроллер (E2): ");
  switch (w.kind) {
    case WarningKind::kStillRunning:
      AppendTransfer(out, w.rs, w.byte);
      out.Say(" ещё выполняется: ", NextAccess(w.read), " через ", Ns{w.measuredNs}, ", а контроллеру нужно ",
              Ns{w.requiredNs}, "; контроллер это обращение пропустил");
      break;
    case WarningKind::kMayStillRun:
      AppendTransfer(out, w.rs, w.byte);
      out.Say(
          " может ещё выполняться на контроллере с самой низкой частотой, которую допускает документация (190 кГц): ",
          NextAccess(w.read), " через ", Ns{w.measuredNs}, ", а на такой частоте нужно ", Ns{w.requiredNs});
      break;
    case WarningKind::kECycleShort:
      out.Say("E поднялся снова через ", Ns{w.measuredNs},
              " после предыдущего подъёма; по документации период E должен быть не меньше ", Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kAddressInRisingWrite:
      out.Say("RS или R/W изменились в той же записи, что подняла E: по документации они должны быть неизменны за ",
              Ns{w.requiredNs}, " до подъёма E, поэтому сначала установите их при низком уровне E");
      break;
    case WarningKind::kAddressSetupShort:
      out.Say("E поднялся через ", Ns{w.measuredNs}, " после изменения RS или R/W; по документации нужно ",
              Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kEPulseShort:
      out.Say("E держался в высоком уровне всего ", Ns{w.measuredNs}, "; по документации нужно не меньше ",
              Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kAddressMovedWithEHigh:
      // Both the subject and the verb's number follow which lines moved: both give "RS и R/W
      // изменились", and one gives "RS изменился" or "R/W изменился".
      out.Say(w.rsMoved && w.rwMoved ? "RS и R/W"
              : w.rsMoved            ? "RS"
                                     : "R/W",
              w.rsMoved && w.rwMoved ? " изменились" : " изменился", " при высоком уровне E",
              w.eStillHigh ? "" : " (в той же записи, что опустила E)",
              ": по документации RS и R/W должны быть неизменны от 40 нс до подъёма E до 10 нс после его спада");
      break;
    case WarningKind::kDataSetupShort:
      out.Say("линии данных изменились за ", Ns{w.measuredNs},
              " до спада E; по документации они должны быть неизменны за ", Ns{w.requiredNs}, " до него");
      AppendShort(out, w);
      break;
    case WarningKind::kLatchedOpenBus:
      out.Say(
          "E опустился, когда линии данных порта были переключены на ввод (C5 установлен): контроллер принял то, что "
          "случайно оказалось на линиях, которыми никто не управлял, так что этот байт потерян");
      break;
    case WarningKind::kBusContention:
      out.Say(
          "конфликт на шине: цикл чтения (R/W высокий, E высокий), пока порт сам управляет линиями данных (C5 "
          "сброшен); индикатор и порт одновременно выдают сигналы на DB0-DB7, и это может повредить любой из них; по "
          "документации перед чтением линии данных порта нужно переключить на ввод (C5 установлен)");
      break;
    case WarningKind::kResetWaitShort:
      // A resetStep of 2 names the second command after the first, and any other value names the
      // third after the second.
      out.Say("сброс командами: ", w.resetStep == 2 ? "вторая" : "третья",
              " команда выбора режима работы (function set) пришла через ", Ns{w.measuredNs}, " после ",
              w.resetStep == 2 ? "первой" : "второй", "; по документации нужно больше ", Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kPowerUpWaitShort:
      out.Say("первая запись пришла через ", Ns{w.measuredNs},
              " после включения питания; по документации нужно больше ", Ns{w.requiredNs});
      AppendShort(out, w);
      // The skipped-write clause comes after the shortfall, so it closes the sentence.
      if (w.ignored) out.Say("; контроллер ещё выполнял внутренний сброс и пропустил её");
      break;
    case WarningKind::kMissingDdramAddress:
      out.Say("установка адреса DDRAM ");
      out.Say(display::HexByte{w.byte});
      // The listed valid ranges follow the display mode, so the message names the ranges that
      // apply to the mode in force.
      out.Say(": такого адреса нет в ",
              w.twoLines ? "двухстрочном режиме (0x00-0x27 и 0x40-0x67)" : "однострочном режиме (0x00-0x4F)",
              ", поэтому символы, записанные туда, потеряны");
      break;
    case WarningKind::kMoreNotShown:
      // The hidden count uses the same plural rules as RussianWarningCount, for example "не
      // показано ещё 3 предупреждения".
      out.Say("не показано ещё ", RussianWarningCount(w.count), " (сохраняются только первые ",
              std::to_string(w.keptLimit), ")");
      break;
  }
  return out.Take();
}

}  // namespace app
