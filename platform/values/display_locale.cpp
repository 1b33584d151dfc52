#include "platform/values/display_locale.h"

#include <atomic>
#include <cstdint>

#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"

namespace kuv {

namespace {

struct TLocaleEntry {
  std::string_view Name;
  TNumberSeparators Separators;
};

constexpr TLocaleEntry kLocales[] = {
    {"C", {'.', ','}},     {"POSIX", {'.', ','}}, {"en_US", {'.', ','}}, {"en_GB", {'.', ','}},
    {"pt_BR", {',', '.'}}, {"pt_PT", {',', '.'}}, {"es_ES", {',', '.'}}, {"de_DE", {',', '.'}},
    {"it_IT", {',', '.'}},
};

// Both characters in one word, so that a reader never sees one of them changed alone.
std::atomic<uint16_t> g_display{static_cast<uint16_t>('.' | ',' << 8)};
std::atomic<bool> g_host_display{false};

}  // namespace

TNumberSeparators ModuleSeparators() { return {DecimalSeparator(), ThousandSeparator()}; }

std::optional<TNumberSeparators> LocaleSeparators(std::string_view name) {
  name = name.substr(0, name.find('.'));
  for (const auto& entry : kLocales)
    if (AnsiSameText(entry.Name, name)) return entry.Separators;
  return std::nullopt;
}

TNumberSeparators DisplaySeparators() {
  const uint16_t both = g_display.load(std::memory_order_relaxed);
  return {static_cast<char>(both & 0xFF), static_cast<char>(both >> 8)};
}

std::string ShownNumber(std::string_view format, double value, TNumberSeparators separators) {
  return format.empty() ? FloatToStr(value, separators) : FormatFloat(format, value, separators);
}

void SetDisplaySeparators(TNumberSeparators separators) {
  g_display.store(static_cast<uint16_t>(static_cast<uint8_t>(separators.Decimal) |
                                        static_cast<uint8_t>(separators.Thousand) << 8),
                  std::memory_order_relaxed);
}

void SetHostDisplaySeparators(TNumberSeparators separators) {
  g_host_display.store(true, std::memory_order_relaxed);
  SetDisplaySeparators(separators);
}

void SetClientDisplaySeparators(TNumberSeparators separators) {
  if (!g_host_display.load(std::memory_order_relaxed)) SetDisplaySeparators(separators);
}

}  // namespace kuv
