// The setup variables: (id, sub-id, value in the variable's type) per protocol, from
// tables; the values that follow the story are named in the table and taken from it. The
// facts name a few rows.
#include <cstdint>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "common/cp1251.h"
#include "encoder.h"
#include "journal_encoder.h"

namespace kalmet::sessiongen {
namespace {

// The width written for a row: integers as 8, 16 or 32 bits, floats as 32-bit, and text converted
// to Cp1251.
enum class TType : uint8_t { kU8, kU16, kU32, kF32, kText };

// Where a setup's value comes from: the table's constant, or the story.
enum class TFrom : uint8_t {
  kTable,
  kStoryUnderload,       // underload setpoint
  kStoryUnderloadDelay,  // underload delay
  kStoryOverload,        // overload setpoint
  kStoryMode,            // work mode
  kStoryAttempts,        // restart attempts
  kStoryNominalCurrent,  // the motor's nominal current
  kStoryAge,             // work and idle seconds
  kStoryPowerUps,        // power-ups since manufacture
  kStoryRunning,         // 1 while the pump runs at the read-out
  kStoryLastTrip,        // the code of the newest protection trip
  kStorySerial,          // the station's serial number
  kStoryLinkMode,        // 2 for protocol 2, else 0
  kStoryMotorHours,      // the motor's hour meter
};

// A row's value: number is the constant for table rows and text the literal for table text. from
// names the story value that replaces them.
struct TSetupValue {
  TType type;
  double number = 0;  // the constant: an integer (taken modulo the width) or a float
  const char* text = nullptr;
  TFrom from = TFrom::kTable;
};

// The double overloads make table constants. Since TFrom is a scoped enum it never converts to
// double, so U8(kStoryMode) always picks the story overload below.
constexpr TSetupValue U8(double v) {
  return {TType::kU8, v};
}
constexpr TSetupValue U16(double v) {
  return {TType::kU16, v};
}
constexpr TSetupValue U32(double v) {
  return {TType::kU32, v};
}
// The float parameter rounds table floats such as 0.65f to single precision before they are kept
// as double, so the float written equals the literal.
constexpr TSetupValue F32(float v) {
  return {TType::kF32, v};
}
constexpr TSetupValue Text(const char* utf8) {
  return {TType::kText, 0, utf8};
}
constexpr TSetupValue U8(TFrom from) {
  return {TType::kU8, 0, nullptr, from};
}
constexpr TSetupValue U16(TFrom from) {
  return {TType::kU16, 0, nullptr, from};
}
constexpr TSetupValue U32(TFrom from) {
  return {TType::kU32, 0, nullptr, from};
}
constexpr TSetupValue F32(TFrom from) {
  return {TType::kF32, 0, nullptr, from};
}
constexpr TSetupValue Text(TFrom from) {
  return {TType::kText, 0, nullptr, from};
}

// One setup variable. sub defaults to 0 and tells apart rows of one id, as with the four 10067
// rows whose subs run from 0 to 3.
struct TSetupRow {
  uint16_t id;
  TSetupValue value;
  uint32_t sub = 0;
};

using enum TFrom;

// Protocol 0, in the order the controller lists them.
constexpr TSetupRow kSetups0[] = {
    {1001, U16(kStoryUnderload)},
    {1002, U16(kStoryUnderloadDelay)},
    {1003, U16(kStoryOverload)},
    {1004, U16(5)},
    {1005, U16(300)},
    {1006, U8(15)},
    {1007, U16(300)},
    {1008, U16(440)},
    {1009, U16(500)},
    {1010, U8(95)},
    {1011, F32(25.0f)},
    {1012, U16(300)},
    {1013, U8(kStoryMode)},
    {1017, U16(480)},
    {1018, U16(120)},
    {1019, F32(kStoryNominalCurrent)},
    {1020, F32(32.0f)},
    {1022, U8(1)},
    {1023, U8(3)},
    {1025, U8(1)},
    {1026, U8(1)},
    {1027, U8(kStoryAttempts)},
    {1028, U16(60)},
    {1029, U8(-3)},
    {1030, U32(kStoryAge)},
};

// Protocols 1 and 2.
constexpr TSetupRow kSetups1[] = {
    {10051, Text(kStorySerial)},
    {10050, Text("150619")},
    {10085, Text("010224")},
    {10090, U32(kStoryAge)},
    {10091, U32(kStoryPowerUps)},
    {10093, U8(kStoryRunning)},
    {10094, U16(kStoryLastTrip)},
    {10001, U16(kStoryUnderload)},
    {10002, U16(kStoryUnderloadDelay)},
    {10003, U8(2)},
    {10004, U16(kStoryOverload)},
    {10005, U16(5)},
    {10006, U8(3)},
    {10007, U8(15)},
    {10008, U8(10)},
    {10009, U16(300)},
    {10010, U16(440)},
    {10011, F32(500.0f)},
    {10012, U16(95)},
    {10013, F32(25.0f)},
    {10014, F32(0.65f)},
    {10015, U8(1)},
    {10016, U8(1)},
    {10017, F32(12.0f)},
    {10020, U8(1)},
    {10021, U32(900)},
    {10022, U8(0)},
    {10023, U32(1800)},
    {10024, U8(1)},
    {10025, U16(60)},
    {10026, U8(kStoryAttempts)},
    {10027, U32(86400)},
    {10030, U8(kStoryMode)},
    {10031, U8(0)},
    {10032, U8(kStoryLinkMode)},
    {10033, U8(0)},
    {10034, U32(7200)},
    {10035, U32(3600)},
    {10036, U16(60)},
    {10040, Text("ПЭД 45-117")},
    {10041, F32(45.0f)},
    {10042, F32(kStoryNominalCurrent)},
    {10043, U16(1000)},
    {10044, U16(2910)},
    {10045, Text("ЭЦН 5-80-1200")},
    {10046, U16(80)},
    {10047, F32(1200.0f)},
    {10048, F32(1850.0f)},
    {10049, F32(2.63f)},
    {10070, U8(2)},
    {10071, U16(110)},
    {10072, F32(20.0f)},
    {10073, U16(-12)},
    {10074, U8(2)},
    {10080, U8(1)},
    {10081, U8(3)},
    {10082, U16(1234)},
    {10083, U8(-3)},
    {10084, U8(0)},
    {10086, U8(1)},
    {10087, U16(0x1F2E)},
};

// Protocol 2 also has these, after those of protocol 1.
constexpr TSetupRow kSetups2[] = {
    {10060, F32(50.0f)},    {10061, F32(35.0f)},    {10062, F32(60.0f)},
    {10063, U16(30)},       {10064, U16(20)},       {10065, F32(4.0f)},
    {10066, U16(380)},      {10067, F32(10.0f), 0}, {10067, F32(20.0f), 1},
    {10067, F32(35.0f), 2}, {10067, F32(50.0f), 3}, {10092, F32(kStoryMotorHours)},
};

}  // namespace

// Setup values: (id, sub-id, bytes) in the variable's type; the facts name a few rows.
void TEncoder::Setups() {
  // Writes every table row of the protocol through add and records the named facts. Protocol 2
  // writes kSetups1 and then kSetups2.
  const int p = o_.protocol;
  const auto fact = [&](int id, const char* name, std::string value) {
    f_.setups.push_back({id, name, std::move(value)});
  };
  static const char* const kModes[] = {"Ручной", "Автоматический", "По программе"};
  // Underload, attempts, mode and age are read once because both the table rows and the facts use
  // them; age is work plus idle seconds.
  const uint32_t underload = story_.Setting(kUnderloadSetpoint);
  const uint32_t attempts = story_.Setting(kRestartAttempts);
  const uint32_t mode = story_.Setting(kWorkMode);
  const uint32_t age = story_.WorkSeconds() + story_.IdleSeconds();
  // The software version fact comes first in every protocol.
  fact(1021, "Версия ПО контроллера", f_.software);

  bool running = false;
  uint32_t powerUps = 0;
  uint16_t lastTrip = 0;
  std::string serial;
  // The story values below are derived only for protocols 1 and 2; no kSetups0 row reads them.
  if (p != 0) {
    running = story_.Measure(story_.ReadoutTime()).state == TPumpState::kRunning;
    // Power-ups start from 100 plus the seed modulo 50 and grow by one for each power-on event.
    // Seed 123 with two power-ons gives 100 + 23 + 2 = 125.
    powerUps = 100 + uint32_t(story_.Options().seed % 50);
    for (const TStoryEvent& e : story_.Events()) {
      if (e.kind == TEventKind::kPowerOn) ++powerUps;
    }
    const std::vector<TEventRecord> records =
        p == 1 ? EventRecords01(story_, 1) : EventRecords2(story_);
    // lastTrip ends as the code of the last trip in record order, and stays 0 when there is none.
    for (const TEventRecord& r : records) {
      if (r.event && IsTrip(r.event->kind)) lastTrip = r.code;
    }
    serial = "СУ-" + std::to_string(story_.SerialNumber());
  }

  // A row's number: the story's value or the table's constant.
  const auto number = [&](const TSetupValue& v) -> double {
    // kStorySerial has no number: add writes its text from serial, so here it falls through to 0.
    switch (v.from) {
      case kTable:
        return v.number;
      case kStoryUnderload:
        return underload;
      case kStoryUnderloadDelay:
        return story_.Setting(kUnderloadDelay);
      case kStoryOverload:
        return story_.Setting(kOverloadSetpoint);
      case kStoryMode:
        return mode;
      case kStoryAttempts:
        return attempts;
      case kStoryNominalCurrent:
        return story_.NominalCurrent();
      case kStoryAge:
        return age;
      case kStoryPowerUps:
        return powerUps;
      case kStoryRunning:
        return running ? 1 : 0;
      case kStoryLastTrip:
        return lastTrip;
      case kStoryLinkMode:
        return p == 2 ? 2 : 0;
      case kStoryMotorHours:
        // Motor hours are the age in hours times 30, so an age of 7200 s gives 60.
        return float(age) / 3600.0f * 30.0f;
      case kStorySerial:
        break;
    }
    return 0;
  };
  const auto add = [&](const TSetupRow& row) {
    const TSetupValue& v = row.value;
    TBytes b;
    switch (v.type) {
      case TType::kU8:
        // Converting through int64_t keeps negative constants defined, since a negative double
        // converted straight to an unsigned type is undefined. Here -3 becomes 4294967293, and the
        // writer takes it by the row's width.
        b.U8(uint32_t(int64_t(number(v))));
        break;
      case TType::kU16:
        b.U16(uint32_t(int64_t(number(v))));
        break;
      case TType::kU32:
        b.U32(uint32_t(int64_t(number(v))));
        break;
      case TType::kF32:
        b.F32(float(number(v)));
        break;
      case TType::kText:
        // Table text and the serial are both stored as Cp1251.
        b.Text(Utf8ToCp1251(v.from == kStorySerial ? serial : std::string(v.text)));
        break;
    }
    // A zero time makes Add stamp the row with the read-out time.
    Add(row.id, b.take(), 0, row.sub);
  };

  // Protocol 0 returns after its own table and facts; everything after this is for protocols 1 and
  // 2.
  if (p == 0) {
    for (const TSetupRow& row : kSetups0) add(row);
    fact(1001, "Уставка защиты от недогруза (%)", std::to_string(underload));
    // mode indexes kModes, so it must be 0, 1 or 2.
    fact(1013, "Режим работы", kModes[mode]);
    fact(1027, "Количество попыток АПВ", std::to_string(attempts));
    fact(1022, "Сетевой адрес контроллера", "1");
    fact(1023, "Скорость обмена (бит/с)", "9600");
    return;
  }
  for (const TSetupRow& row : kSetups1) add(row);
  fact(10001, "Уставка защиты от недогруза (%)", std::to_string(underload));
  fact(10026, "Количество попыток АПВ", std::to_string(attempts));
  fact(10030, "Режим работы", kModes[mode]);
  // This fact, like the 10063 one below, is text matching a table constant. Changing those rows
  // means changing these facts too.
  fact(10040, "Тип двигателя", "ПЭД 45-117");
  fact(10051, "Заводской номер станции", serial);
  fact(10081, "Скорость обмена (бит/с)", "9600");
  // The state fact follows the same running value that is written to 10093.
  fact(10093, "Состояние станции", running ? "Работа" : "Останов");
  if (p == 2) {
    for (const TSetupRow& row : kSetups2) add(row);
    fact(10063, "Время разгона (с)", "30");
  }
}

}  // namespace kalmet::sessiongen
