// Russian fault wording. Module pins are those of the usual 14/16-pin header (1 GND, 2 +5 В,
// 3 V0, 4 RS, 5 R/W, 6 E, 7-14 DB0-DB7); port pins those of the DB-25 (D0-D7 on 2-9, C0 on 1,
// C1 on 14, C2 on 16, C3 on 17).
#include "app/fault_text_ru.h"

namespace app {
namespace {

using display::FaultKind;

// Maps a control bit 0-3 to the DB-25 pin that carries it, so bit 2 gives «контакта 16 порта
// (C2)». A bit outside 0-3 falls back to the bare word «порта» and does not index kPins.
QString PortPin(int controlBit) {
  static constexpr int kPins[] = {1, 14, 16, 17};
  if (controlBit < 0 || controlBit > 3) return QStringLiteral("порта");
  return QStringLiteral("контакта %1 порта (C%2)").arg(kPins[controlBit]).arg(controlBit);
}

QString DataPins(int line) {
  return QStringLiteral("от контакта %1 порта (D%2) до вывода %3 модуля (DB%2)").arg(2 + line).arg(line).arg(7 + line);
}

// The three start states below share this text. It is a plain UTF-8 literal, turned into a QString
// with fromUtf8 where it is returned.
const char* const kRestart =
    "выключите и включите питание модуля перед скриптом или начните скрипт со сброса командами: "
    "три раза «выбор режима работы» 0x30 (после первых двух паузы больше 4,1 мс и 100 мкс), "
    "затем выбор разрядности шины";

}  // namespace

QString FaultSentenceRu(display::Fault fault) {
  const int n = fault.line;
  switch (fault.kind) {
    case FaultKind::kDataOpen:
      return QStringLiteral("Обрыв линии D%1: вход DB%1 подтянут к высокому уровню").arg(n);
    case FaultKind::kDataGrounded:
      return QStringLiteral("Линия D%1 замкнута на землю: на DB%1 всегда низкий уровень").arg(n);
    case FaultKind::kDataSwapped:
      return QStringLiteral("Линии D%1 и D%2 перепутаны").arg(n).arg(n + 1);
    case FaultKind::kNibblesSwapped:
      return QStringLiteral("Перепутаны тетрады D0-D3 и D4-D7 (шлейф перевёрнут)");
    case FaultKind::kFourBitWiring:
      return QStringLiteral("Модуль подключён по 4-битной шине (DB0-DB3 не подключены), а скрипт 8-битный");
    case FaultKind::kRsOpen:
      return QStringLiteral("RS не подключён: вход подтянут к высокому уровню, каждый байт принимается как данные");
    case FaultKind::kRsLow:
      return QStringLiteral("На RS всегда низкий уровень: каждый байт принимается как команда");
    case FaultKind::kRsHigh:
      return QStringLiteral("На RS всегда высокий уровень: каждый байт принимается как данные");
    case FaultKind::kRsESwapped:
      return QStringLiteral("Перепутаны RS и E");
    case FaultKind::kRwRead:
      return QStringLiteral("На R/W всегда высокий уровень: каждый цикл — чтение, контроллер не принимает запись");
    case FaultKind::kE2Open:
      return QStringLiteral("E2 не подключён: второй контроллер (строки 3-4) ничего не принимает");
    case FaultKind::kStartEightBit:
      return QStringLiteral("Контроллер остался в 8-битном режиме, 2 строки, изображение включено "
                            "(питание не выключалось, работала другая программа)");
    case FaultKind::kStartFourBit:
      return QStringLiteral("Контроллер остался в 4-битном режиме между передачами");
    case FaultKind::kStartMidNibble:
      return QStringLiteral("Контроллер остался в 4-битном режиме между двумя тетрадами одной передачи");
    case FaultKind::kStartInReset:
      return QStringLiteral("Скрипт начался сразу после включения питания, во время внутреннего сброса контроллера");
    case FaultKind::kContrastHigh:
      return QStringLiteral("Слишком высокое напряжение контрастности: все точки тёмные, прямоугольники "
                            "на строках, которые сканирует контроллер");
    case FaultKind::kContrastLow:
      return QStringLiteral("Слишком низкое напряжение контрастности: ничего не видно");
  }
  // Reached only for a kind value outside the cases above, which gets an empty string.
  return {};
}

// Unlike the sentence, the advice names port pins from wiring. The same fault therefore reads
// differently when RS, E, R/W or E2 sit on other control bits, while the module pins stay fixed.
QString FaultAdviceRu(display::Fault fault, const display::Wiring& wiring) {
  const int n = fault.line;
  switch (fault.kind) {
    case FaultKind::kDataOpen:
      return QStringLiteral("прозвоните цепь %1; ищите оборванный провод или непропай").arg(DataPins(n));
    case FaultKind::kDataGrounded:
      return QStringLiteral("при выключенном питании измерьте сопротивление между выводом %1 модуля (DB%2) и "
                            "выводом 1 (GND): около 0 Ом — замыкание; ищите перемычку припоя")
          .arg(7 + n)
          .arg(n);
    case FaultKind::kDataSwapped:
      // The two-argument arg fills %1 and %2 in one pass, with the lower line's wire first.
      return QStringLiteral("проверьте, что провода идут %1 и %2; поменяйте два провода местами")
          .arg(DataPins(n), DataPins(n + 1));
    case FaultKind::kNibblesSwapped:
      return QStringLiteral("проверьте, что контакты 2-5 порта идут на выводы 7-10 модуля (DB0-DB3), а "
                            "контакты 6-9 — на выводы 11-14 (DB4-DB7); переверните шлейф");
    case FaultKind::kFourBitWiring:
      return QStringLiteral("подключите контакты 2-5 порта к выводам 7-10 модуля (DB0-DB3) или "
                            "используйте скрипт для 4-битной шины");
    case FaultKind::kRsOpen:
      return QStringLiteral("прозвоните цепь от %1 до вывода 4 модуля (RS)").arg(PortPin(wiring.rs));
    case FaultKind::kRsLow:
      return QStringLiteral("измерьте уровень на выводе 4 модуля (RS) во время скрипта: он должен меняться; "
                            "ищите замыкание на вывод 1 (GND)");
    case FaultKind::kRsHigh:
      return QStringLiteral("измерьте уровень на выводе 4 модуля (RS) во время скрипта: он должен меняться; "
                            "ищите замыкание на вывод 2 (+5 В)");
    case FaultKind::kRsESwapped:
      // %1 is E's port pin and %2 is RS's, so the advice follows the wire from E's pin to module
      // pin 6.
      return QStringLiteral("проверьте, что провод от %1 идёт на вывод 6 модуля (E), а от %2 — на вывод 4 (RS); "
                            "поменяйте два провода местами")
          .arg(PortPin(wiring.e), PortPin(wiring.rs));
    case FaultKind::kRwRead:
      return QStringLiteral("измерьте уровень на выводе 5 модуля (R/W): при записи он должен быть низким; "
                            "прозвоните цепь от %1 или соедините вывод 5 с выводом 1 (GND)")
          .arg(PortPin(wiring.rw));
    case FaultKind::kE2Open:
      return QStringLiteral("прозвоните цепь от %1 до вывода E2 модуля (см. его таблицу выводов)").arg(PortPin(wiring.e2));
    // The three start states share one cure: a power cycle, or a reset sequence at the top of the
    // script.
    case FaultKind::kStartEightBit:
    case FaultKind::kStartFourBit:
    case FaultKind::kStartMidNibble:
      return QString::fromUtf8(kRestart);
    case FaultKind::kStartInReset:
      return QStringLiteral("включайте модуль до запуска скрипта; скрипт должен ждать больше 15 мс "
                            "перед первой записью");
    case FaultKind::kContrastHigh:
      return QStringLiteral("поверните регулятор контрастности назад, пока прямоугольники не исчезнут; "
                            "измерьте напряжение на выводе 3 модуля (V0) относительно вывода 1 (GND)");
    case FaultKind::kContrastLow:
      return QStringLiteral("поверните регулятор контрастности; измерьте напряжение на выводе 3 модуля (V0): "
                            "у обычного 5-вольтового модуля V0 около вывода 1 (GND) даёт самые тёмные точки");
  }
  // Same fallback as the sentence: an unlisted kind gets no advice.
  return {};
}

}  // namespace app
