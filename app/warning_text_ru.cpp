// The Russian wording of every warning kind, in one place.
#include "app/warning_text_ru.h"

#include <algorithm>
#include <string_view>

namespace app {
namespace {

using display::Warning;
using display::WarningKind;

// The digits with a decimal comma and the Russian unit: "230 нс", "1,52 мс".
void AppendDuration(std::string& out, int64_t ns) {
  display::DurationParts parts = display::SplitDuration(ns);
  std::replace(parts.digits.begin(), parts.digits.end(), '.', ',');
  out += parts.digits;
  switch (parts.unit) {
    case display::DurationUnit::kNs: out += " нс"; break;
    case display::DurationUnit::kUs: out += " мкс"; break;
    case display::DurationUnit::kMs: out += " мс"; break;
    case display::DurationUnit::kS: out += " с"; break;
  }
}

struct Ns {
  int64_t ns;
};
void Append(std::string& out, std::string_view text) { out += text; }
void Append(std::string& out, Ns duration) { AppendDuration(out, duration.ns); }
template <typename... Pieces>
void Say(std::string& out, const Pieces&... pieces) {
  (Append(out, pieces), ...);
}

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
void AppendTransfer(std::string& out, bool rs, uint8_t byte) {
  out += rs ? "байт данных " : "команда ";
  display::AppendHexByte(out, byte);
  if (!rs) {
    Say(out, " (", InstructionName(byte), ")");
  } else if (byte >= 0x20 && byte < 0x7F) {
    Say(out, " ('", std::string_view(reinterpret_cast<const char*>(&byte), 1), "')");
  }
}

// "следующая запись пришла" or "следующее чтение пришло": the verb follows the noun's gender.
const char* NextAccess(bool read) { return read ? "следующее чтение пришло" : "следующая запись пришла"; }

void AppendShort(std::string& out, const Warning& w) {
  Say(out, " (не хватает ", Ns{w.requiredNs - w.measuredNs}, ")");
}

}  // namespace

std::string RussianWarningCount(int64_t n) {
  const int64_t lastTwo = n % 100;
  const int64_t last = n % 10;
  const char* ending = (lastTwo >= 11 && lastTwo <= 14) ? "й" : last == 1 ? "е" : (last >= 2 && last <= 4) ? "я" : "й";
  return std::to_string(n) + " предупреждени" + ending;
}

std::string RussianWarningSentence(const Warning& w) {
  std::string out;
  out.reserve(384);
  if (w.controller == 1) out += "второй контроллер (E2): ";
  switch (w.kind) {
    case WarningKind::kStillRunning:
      AppendTransfer(out, w.rs, w.byte);
      Say(out, " ещё выполняется: ", NextAccess(w.read), " через ", Ns{w.measuredNs}, ", а контроллеру нужно ",
          Ns{w.requiredNs}, "; контроллер это обращение пропустил");
      break;
    case WarningKind::kMayStillRun:
      AppendTransfer(out, w.rs, w.byte);
      Say(out,
          " может ещё выполняться на контроллере с самой низкой частотой, которую допускает документация (190 кГц): ",
          NextAccess(w.read), " через ", Ns{w.measuredNs}, ", а на такой частоте нужно ", Ns{w.requiredNs});
      break;
    case WarningKind::kECycleShort:
      Say(out, "E поднялся снова через ", Ns{w.measuredNs},
          " после предыдущего подъёма; по документации период E должен быть не меньше ", Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kAddressInRisingWrite:
      Say(out, "RS или R/W изменились в той же записи, что подняла E: по документации они должны быть неизменны за ",
          Ns{w.requiredNs}, " до подъёма E, поэтому сначала установите их при низком уровне E");
      break;
    case WarningKind::kAddressSetupShort:
      Say(out, "E поднялся через ", Ns{w.measuredNs}, " после изменения RS или R/W; по документации нужно ",
          Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kEPulseShort:
      Say(out, "E держался в высоком уровне всего ", Ns{w.measuredNs}, "; по документации нужно не меньше ",
          Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kAddressMovedWithEHigh:
      Say(out, w.rsMoved && w.rwMoved ? "RS and R/W" : w.rsMoved ? "RS" : "R/W",
          w.rsMoved && w.rwMoved ? " изменились" : " изменился", " при высоком уровне E",
          w.eStillHigh ? "" : " (в той же записи, что опустила E)",
          ": по документации RS и R/W должны быть неизменны от 40 нс до подъёма E до 10 нс после его спада");
      break;
    case WarningKind::kDataSetupShort:
      Say(out, "линии данных изменились за ", Ns{w.measuredNs}, " до спада E; по документации они должны быть неизменны за ",
          Ns{w.requiredNs}, " до него");
      AppendShort(out, w);
      break;
    case WarningKind::kLatchedOpenBus:
      out +=
          "E опустился, когда линии данных порта были переключены на ввод (C5 установлен): контроллер принял то, что "
          "случайно оказалось на линиях, которыми никто не управлял, так что этот байт потерян";
      break;
    case WarningKind::kBusContention:
      out +=
          "конфликт на шине: цикл чтения (R/W высокий, E высокий), пока порт сам управляет линиями данных (C5 "
          "сброшен); индикатор и порт одновременно выдают сигналы на DB0-DB7, и это может повредить любой из них; по "
          "документации перед чтением линии данных порта нужно переключить на ввод (C5 установлен)";
      break;
    case WarningKind::kResetWaitShort:
      Say(out, "сброс командами: ", w.resetStep == 2 ? "вторая" : "третья",
          " команда выбора режима работы (function set) пришла через ", Ns{w.measuredNs}, " после ",
          w.resetStep == 2 ? "первой" : "второй", "; по документации нужно больше ", Ns{w.requiredNs});
      AppendShort(out, w);
      break;
    case WarningKind::kPowerUpWaitShort:
      Say(out, "первая запись пришла через ", Ns{w.measuredNs}, " после включения питания; по документации нужно больше ",
          Ns{w.requiredNs});
      AppendShort(out, w);
      if (w.ignored) out += "; контроллер ещё выполнял внутренний сброс и пропустил её";
      break;
    case WarningKind::kMissingDdramAddress:
      out += "установка адреса DDRAM ";
      display::AppendHexByte(out, w.byte);
      Say(out, ": такого адреса нет в ",
          w.twoLines ? "двухстрочном режиме (0x00-0x27 и 0x40-0x67)" : "однострочном режиме (0x00-0x4F)",
          ", поэтому символы, записанные туда, потеряны");
      break;
    case WarningKind::kMoreNotShown:
      Say(out, "не показано ещё ", RussianWarningCount(w.count), " (сохраняются только первые ",
          std::to_string(w.keptLimit), ")");
      break;
  }
  return out;
}

}  // namespace app
