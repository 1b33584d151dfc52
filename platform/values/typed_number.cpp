#include "platform/values/typed_number.h"

#include <cctype>
#include <charconv>
#include <string>

#include "platform/values/number_format.h"

namespace kuv {

namespace {

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The integer part's digits without its thousands separators; nullopt when
// a group between them is not of three digits.
std::optional<std::string> UngroupedDigits(std::string_view part, char thousand) {
  std::string digits;
  size_t start = 0;
  for (bool first = true;; first = false) {
    const size_t end = part.find(thousand, start);
    const std::string_view group = part.substr(start, end == std::string_view::npos ? end : end - start);
    const bool sized = first ? !group.empty() && (end == std::string_view::npos || group.size() <= 3) : group.size() == 3;
    if (!sized || !AllDigits(group)) return std::nullopt;
    digits += group;
    if (end == std::string_view::npos) return digits;
    start = end + 1;
  }
}

std::optional<double> ReadInSeparators(std::string_view text, TNumberSeparators separators) {
  std::string normal;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    if (text.front() == '-') normal = "-";
    text.remove_prefix(1);
  }
  const size_t point = text.find(separators.Decimal);
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (!AllDigits(decimals) || (whole.empty() && decimals.empty())) return std::nullopt;
  if (!whole.empty()) {
    const std::optional<std::string> digits = UngroupedDigits(whole, separators.Thousand);
    if (!digits) return std::nullopt;
    normal += *digits;
  }
  normal += "." + std::string(decimals);
  if (normal.front() == '.' || normal.starts_with("-.")) normal.insert(normal.find('.'), "0");
  double value = 0;
  const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (error != std::errc() || end != normal.data() + normal.size()) return std::nullopt;
  return value;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<double> ReadTypedNumber(std::string_view text, TNumberSeparators separators) {
  text = Trimmed(text);
  if (std::optional<double> value = ReadInSeparators(text, separators)) return value;
  double value = 0;
  if (TryStrToFloat(text, value)) return value;
  return std::nullopt;
}

}  // namespace kuv
