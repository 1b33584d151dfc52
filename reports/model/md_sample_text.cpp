/*
 * Makes placeholder text for a layout item from its checked type, expression and display format.
 * Strings are built directly from their size; for other types a value is made, kept in the item's
 * SampleValue and then formatted, so later calls show the same value. Integer samples are chosen
 * by words found in the lowercased expression.
 */
#include "reports/model/md_sample_text.h"

#include <algorithm>
#include <mutex>
#include <random>

#include "platform/values/date_time.h"
#include "platform/values/display_locale.h"
#include "reports/model/md_layout_item.h"

namespace kuv::Reports {

namespace {

// One source for the process, seeded from the operating system; reports
// are designed on one thread, but the lock keeps any caller safe.
int32_t RandomBetween(int32_t low, int32_t high) {
  static std::mutex lock;
  static std::mt19937 source{std::random_device{}()};
  // Drawing changes the generator's state, so the lock is held through the draw. Both bounds can
  // come up.
  const std::lock_guard<std::mutex> guard(lock);
  return std::uniform_int_distribution<int32_t>(low, high)(source);
}

// Only A to Z change; the bytes of accented letters stay as they are.
std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

constexpr int32_t kLargestSample = 2147483646;

Variant SampleIntegerFor(const std::string& expression) {
  if (expression.find("mes") != std::string::npos) return RandomBetween(1, 11);
  if (expression.find("ano") != std::string::npos) return IntToStr(RandomBetween(2000, 2009));
  if (expression.find("semana") != std::string::npos) return RandomBetween(1, 6);
  return RandomBetween(0, kLargestSample);
}

Variant MakeSampleValue(int32_t dataType, const std::string& expression) {
  switch (dataType) {
    case ftInteger:
      return SampleIntegerFor(LowerAscii(expression));
    case ftFloat:
      return static_cast<double>(RandomBetween(0, kLargestSample));
    case ftDate:
      return Variant::FromDate(Date());
    case ftDateTime:
      return Variant::FromDate(Now());
    default:
      return {};
  }
}

}  // namespace

std::string SampleDataItemText(TMDLayoutItem& item) {
  const TExprInfo info = item.GetExprInfo();
  // The clamp comes before the cast, since a negative size would turn into a huge unsigned one: -1
  // gives no letters, 250 gives 100.
  if (info.DataType == ftString) return std::string(static_cast<size_t>(std::clamp(info.Size, 0, 100)), 'A');
  // A value already present is kept, while the format below is read on each call.
  if (item.SampleValue.IsEmpty()) item.SampleValue = MakeSampleValue(info.DataType, item.GetExpression());
  const Variant& value = item.SampleValue;
  const std::string format = item.GetEffectiveDisplayFormat();
  switch (info.DataType) {
    case ftInteger:
    case ftFloat:
      return ShownNumber(format, value.ToDouble());
    case ftDate:
      return format.empty() ? DateToStr(value.ToDouble()) : FormatDateTime(format, value.ToDouble());
    case ftDateTime:
      return format.empty() ? DateTimeToStr(value.ToDouble()) : FormatDateTime(format, value.ToDouble());
    default:
      return value.ToString();
  }
}

}  // namespace kuv::Reports
