// The warnings in Russian, as the window shows them: every kind of finding, worded in Russian with
// Russian units and a decimal comma.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/warning_text_ru.h"
#include "tests/display/model_harness.h"

namespace display::test {
namespace {

// The sample initialisation (lines 10-22 with the sample header).
constexpr std::string_view kInit8 = "c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC01\nP7D0\nC06\nC0C\n";
// No pauses inside strobed writes: the bus time alone sets the E timing.
constexpr std::string_view kFastHeader = "FFFFFFFF\n6\n7\n2\n3\n7\n7\n3\n3\n";

// Puts the harness's sample header before the body.
std::string Sample(std::string_view body) { return std::string(kSampleHeader) + std::string(body); }
// Same for the fast header, whose delay field is all F, so only the bus time spaces the accesses.
std::string Fast(std::string_view body) { return std::string(kFastHeader) + std::string(body); }

struct RussianCase {
  const char* name;
  // The time each port access takes in the model.
  int64_t busTimeNs;
  // Whether the model times the first write from power-up, which enables the power-up and
  // reset-wait findings.
  bool fromPowerUp;
  bool twoControllers;  // E2 on C3
  std::string script;   // header included
  WarningKind kind;     // the finding
  const char* russian;  // its whole Russian text
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RussianCase& c, std::ostream* os) { *os << c.name; }

// Used only in the failure message, to list everything the model found.
std::vector<std::string> Sentences(const std::vector<Warning>& warnings) {
  std::vector<std::string> out;
  for (const Warning& w : warnings) out.push_back(app::RussianWarningSentence(w));
  return out;
}

class RussianWarning : public ::testing::TestWithParam<RussianCase> {};

TEST_P(RussianWarning, SaysInRussianWhatTheModelFound) {
  const RussianCase& c = GetParam();
  ModelOptions options{.geometry = {16, 2}, .busTimeNs = c.busTimeNs, .fromPowerUp = c.fromPowerUp};
  if (c.twoControllers) {
    options.geometry = {40, 4};
    options.wiring.e2 = 3;
  }
  VirtualDisplay display(options);
  Play(display, c.script);
  const std::vector<Warning>& warnings = display.Warnings();
  // Only the first warning of the wanted kind is compared; other findings in the same script are
  // allowed.
  const auto found =
      std::find_if(warnings.begin(), warnings.end(), [&](const Warning& w) { return w.kind == c.kind; });
  ASSERT_NE(found, warnings.end()) << ::testing::PrintToString(Sentences(warnings));
  EXPECT_EQ(app::RussianWarningSentence(*found), c.russian);
}

// Each shortfall in the texts is the required time minus the measured one, written with a decimal
// comma: 230 - 200 = 30 ns, 500 - 450 = 50 ns, 40 - 30 = 10 ns, 80 - 30 = 50 ns, 4,1 - 1,09 = 3,01
// ms, 100 - 85 = 15 µs, and 15 ms - 129 µs = 14.871 ms, shown as 14,9 ms.
INSTANTIATE_TEST_SUITE_P(
    EveryFinding, RussianWarning,
    ::testing::Values(
        RussianCase{"WriteWhileAnInstructionRuns", 1000, true, false,
                    Sample("c0\nP4E20\nC30\nP1388\nC30\nP64\nC30\nC38\nC08\nC06\nC0C\nC01\nd0\nTHi\n"),
                    WarningKind::kStillRunning,
                    "команда 0x01 (очистка экрана) ещё выполняется: следующая запись пришла через 170 мкс, а "
                    "контроллеру нужно 1,52 мс; контроллер это обращение пропустил"},
        RussianCase{"ReadWhileAnInstructionRuns", 1000, false, false, "28\n24\n25\n2\n3\n7\n7\n3\n3\nc0\nC01\nd0\nTA\n",
                    WarningKind::kStillRunning,
                    "команда 0x01 (очистка экрана) ещё выполняется: следующее чтение пришло через 170 мкс, а "
                    "контроллеру нужно 1,52 мс; контроллер это обращение пропустил"},
        RussianCase{"WriteTooEarlyForTheSlowestClock", 1000, true, false, Sample(std::string(kInit8) + "d0\nTHi\n"),
                    WarningKind::kMayStillRun,
                    "команда 0x01 (очистка экрана) может ещё выполняться на контроллере с самой низкой частотой, "
                    "которую допускает документация (190 кГц): следующая запись пришла через 2,09 мс, а на такой "
                    "частоте нужно 2,16 мс"},
        RussianCase{
            "EPulseTooShort", 100, false, false, Fast("c0\nC38\n"), WarningKind::kEPulseShort,
            "E держался в высоком уровне всего 200 нс; по документации нужно не меньше 230 нс (не хватает 30 нс)"},
        RussianCase{"ECycleTooShort", 150, false, false, Fast("c0\nC38,0C\n"), WarningKind::kECycleShort,
                    "E поднялся снова через 450 нс после предыдущего подъёма; по документации период E должен быть не "
                    "меньше 500 нс (не хватает 50 нс)"},
        RussianCase{"RsChangedInTheWriteRaisingE", 1000, false, false, Sample("d0\nC01\n"),
                    WarningKind::kAddressInRisingWrite,
                    "RS или R/W изменились в той же записи, что подняла E: по документации они должны быть неизменны "
                    "за 40 нс до подъёма E, поэтому сначала установите их при низком уровне E"},
        RussianCase{
            "AddressSetupTooShort", 15, false, false, "FFFFFFFF\n6\n7\n3\n2\n7\n7\n3\n3\nd0\nC01\n",
            WarningKind::kAddressSetupShort,
            "E поднялся через 30 нс после изменения RS или R/W; по документации нужно 40 нс (не хватает 10 нс)"},
        RussianCase{"RsChangedWhileEWasHigh", 1000, false, false, "28\n6\n3\n2\n3\n7\n7\n3\n3\nd0\nDFF\n",
                    WarningKind::kAddressMovedWithEHigh,
                    "RS изменился при высоком уровне E (в той же записи, что опустила E): по документации RS и R/W "
                    "должны быть неизменны от 40 нс до подъёма E до 10 нс после его спада"},
        RussianCase{"RsAndRwChangedWhileEWasHigh", 1000, false, false, "28\n6\n1\n2\n3\n7\n7\n3\n3\nd0\nDFF\n",
                    WarningKind::kAddressMovedWithEHigh,
                    "RS и R/W изменились при высоком уровне E (в той же записи, что опустила E): по документации RS и "
                    "R/W должны быть неизменны от 40 нс до подъёма E до 10 нс после его спада"},
        RussianCase{"DataSetupTooShort", 30, false, false, Fast("c0\nC38\n"), WarningKind::kDataSetupShort,
                    "линии данных изменились за 30 нс до спада E; по документации они должны быть неизменны за 80 нс "
                    "до него (не хватает 50 нс)"},
        RussianCase{"EFellWithThePortsDataLinesAsInputs", 1000, false, false, "28\n6\n7\n22\n23\n7\n7\n3\n3\nc0\nC38\n",
                    WarningKind::kLatchedOpenBus,
                    "E опустился, когда линии данных порта были переключены на ввод (C5 установлен): контроллер принял "
                    "то, что случайно оказалось на линиях, которыми никто не управлял, так что этот байт потерян"},
        RussianCase{
            "ReadCycleWhileThePortDrivesTheData", 1000, false, false, "28\n6\n7\n0\n3\n7\n7\n3\n3\nc0\nC00\n",
            WarningKind::kBusContention,
            "конфликт на шине: цикл чтения (R/W высокий, E высокий), пока порт сам управляет линиями данных (C5 "
            "сброшен); индикатор и порт одновременно выдают сигналы на DB0-DB7, и это может повредить любой из них; по "
            "документации перед чтением линии данных порта нужно переключить на ввод (C5 установлен)"},
        RussianCase{"SecondResetWaitTooShort", 1000, true, false, Sample("c0\nP4E20\nC30\nP3E8\nC30\nP64\nC30\nC38\n"),
                    WarningKind::kResetWaitShort,
                    "сброс командами: вторая команда выбора режима работы (function set) пришла через 1,09 мс после первой; по документации "
                    "нужно больше 4,1 мс (не хватает 3,01 мс)"},
        RussianCase{"ThirdResetWaitTooShort", 1000, true, false, Sample("c0\nP4E20\nC30\nP1388\nC30\nC30\nC38\n"),
                    WarningKind::kResetWaitShort,
                    "сброс командами: третья команда выбора режима работы (function set) пришла через 85 мкс после второй; по документации "
                    "нужно больше 100 мкс (не хватает 15 мкс)"},
        RussianCase{"FirstWriteDuringTheInternalReset", 1000, true, false, Sample("c0\nC38\n"), WarningKind::kPowerUpWaitShort,
                    "первая запись пришла через 129 мкс после включения питания; по документации нужно больше 15 мс "
                    "(не хватает 14,9 мс); контроллер ещё выполнял внутренний сброс и пропустил её"},
        RussianCase{"FirstWriteBeforeThePowerUpWait", 1000, true, false, Sample("c0\nP2710\nC38\n"), WarningKind::kPowerUpWaitShort,

                    "первая запись пришла через 10,1 мс после включения питания; по документации нужно больше 15 мс "
                    "(не хватает 4,87 мс)"},
        RussianCase{"DdramAddressThat2LineModeLacks", 1000, false, false, Sample("c0\nC38\nCA8\n"),
                    WarningKind::kMissingDdramAddress,
                    "установка адреса DDRAM 0x28: такого адреса нет в двухстрочном режиме (0x00-0x27 и 0x40-0x67), "
                    "поэтому символы, записанные туда, потеряны"},
        RussianCase{"DdramAddressThat1LineModeLacks", 1000, false, false, Sample("c0\nC30\nCD0\n"),
                    WarningKind::kMissingDdramAddress,
                    "установка адреса DDRAM 0x50: такого адреса нет в однострочном режиме (0x00-0x4F), поэтому "
                    "символы, записанные туда, потеряны"},
        RussianCase{"WriteWhileADataByteRuns", 1000, false, false, Fast("d0\nTAB\n"),
                    WarningKind::kStillRunning,
                    "байт данных 0x41 ('A') ещё выполняется: следующая запись пришла через 3 мкс, а контроллеру нужно "
                    "42,6 мкс; контроллер это обращение пропустил"},
        RussianCase{"SecondControllersFinding", 1000, false, true, "28\n6\n7\n3\nB\n7\n7\n3\n3\nc0\nC38\nCA8\n",
                    WarningKind::kMissingDdramAddress,
                    "второй контроллер (E2): установка адреса DDRAM 0x28: такого адреса нет в двухстрочном режиме "
                    "(0x00-0x27 и 0x40-0x67), поэтому символы, записанные туда, потеряны"}),
    [](const ::testing::TestParamInfo<RussianCase>& info) { return std::string(info.param.name); });

TEST(RussianWarnings, TheCountOfWarningsPastTheCapTakesTheNounFormItsNumberNeeds) {
  struct Flood {
    int characters;  // one warning each, all while the clear runs; the first 200 are kept
    const char* summary;
  };
  // The noun follows the Russian rules for numbers: 1 and 21 take "предупреждение", 3 takes
  // "предупреждения", and 11, 13, 25 and 200 take "предупреждений". For example, 211 characters
  // leave 211 - 200 = 11 unshown.
  const Flood floods[] = {
      {201, "не показано ещё 1 предупреждение (сохраняются только первые 200)"},
      {203, "не показано ещё 3 предупреждения (сохраняются только первые 200)"},
      {211, "не показано ещё 11 предупреждений (сохраняются только первые 200)"},
      {213, "не показано ещё 13 предупреждений (сохраняются только первые 200)"},
      {221, "не показано ещё 21 предупреждение (сохраняются только первые 200)"},
      {225, "не показано ещё 25 предупреждений (сохраняются только первые 200)"},
      {400, "не показано ещё 200 предупреждений (сохраняются только первые 200)"},
  };
  for (const Flood& flood : floods) {
    VirtualDisplay display({.geometry = {16, 2}, .fromPowerUp = false});
    // Fast header, select, clear, then one text line of flood.characters letters A.
    Play(display, Fast("c0\nC01\nd0\nT" + std::string(static_cast<size_t>(flood.characters), 'A') + "\n"));
    const std::vector<Warning>& warnings = display.Warnings();
    ASSERT_EQ(warnings.size(), 201u) << flood.characters;
    EXPECT_EQ(app::RussianWarningSentence(warnings.back()), flood.summary) << flood.characters;
    EXPECT_EQ(warnings.back().line, 0);
  }
}

}  // namespace
}  // namespace display::test
