// FormatFloat: the platform's number format masks, under the module-wide or a
// display locale's separators.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/values/display_locale.h"
#include "platform/values/float_decimal.h"
#include "platform/values/number_format.h"

namespace kuv {

namespace {
constexpr int kPrecision = 15;
constexpr int kMaxIntegerDigits = 18;  // beyond this the general format is used, as the platform does
constexpr int kMaxExponentDigits = 4;

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Index just past the quoted text that starts at i (or the end when unclosed).
size_t SkipQuoted(std::string_view s, size_t i) {
  size_t close = s.find(s[i], i + 1);
  return close == std::string_view::npos ? s.size() : close + 1;
}

bool IsExponentAt(std::string_view s, size_t i) {
  return (s[i] == 'e' || s[i] == 'E') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

size_t CountZeros(std::string_view s, size_t i) {
  size_t n = 0;
  while (i + n < s.size() && s[i + n] == '0') ++n;
  return n;
}

// What a section asks for: placeholders before and after the point.
struct MaskShape {
  int DigitCount = 0;
  int DecimalIndex = -1;  // placeholders before the point
  int FirstZero = INT_MAX;
  int LastZero = -1;
  bool Thousands = false;
  bool Scientific = false;

  int MinInteger() const { return FirstZero < DecimalIndex ? DecimalIndex - FirstZero : 0; }
  int MaxDecimals() const { return DigitCount - DecimalIndex; }
  int MinDecimals() const { return LastZero >= DecimalIndex ? LastZero - DecimalIndex + 1 : 0; }
};

MaskShape Analyse(std::string_view s) {
  MaskShape m;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (IsQuote(c)) {
      i = SkipQuoted(s, i);
      continue;
    }
    if (c == '0' || c == '#') {
      if (c == '0') {
        m.FirstZero = std::min(m.FirstZero, m.DigitCount);
        m.LastZero = m.DigitCount;
      }
      ++m.DigitCount;
    } else if (c == '.' && m.DecimalIndex < 0) {
      m.DecimalIndex = m.DigitCount;
    } else if (c == ',') {
      m.Thousands = true;
    } else if (!m.Scientific && IsExponentAt(s, i)) {
      m.Scientific = true;
      i += 2 + CountZeros(s, i + 2);  // the exponent's zeros are not digit placeholders
      continue;
    }
    ++i;
  }
  if (m.DecimalIndex < 0) m.DecimalIndex = m.DigitCount;
  return m;
}

// A mask read once: its "positive;negative;zero" sections and what each
// asks for. A table formats thousands of values by a few masks, and reading
// a mask cost as much as writing the value.
struct TReadMask {
  std::string Mask;
  size_t Count = 0;
  // Each section's place in Mask.
  size_t Start[3] = {};
  size_t Length[3] = {};
  MaskShape Shape[3];

  std::string_view Section(size_t k) const { return std::string_view(Mask).substr(Start[k], Length[k]); }
  bool Present(size_t k) const { return Count > k && Length[k] != 0; }
};

void SplitSections(TReadMask& read) {
  std::string_view mask = read.Mask;
  read.Count = 0;
  size_t start = 0;
  for (size_t i = 0; i < mask.size();) {
    if (IsQuote(mask[i])) {
      i = SkipQuoted(mask, i);
    } else if (mask[i] == ';' && read.Count < 2) {
      read.Start[read.Count] = start;
      read.Length[read.Count++] = i - start;
      start = ++i;
    } else {
      ++i;
    }
  }
  read.Start[read.Count] = start;
  read.Length[read.Count++] = mask.size() - start;
  for (size_t k = 0; k < read.Count; ++k) read.Shape[k] = Analyse(read.Section(k));
}

// The masks this thread read last, a few of them, the oldest read again
// when another comes.
const TReadMask& ReadMask(std::string_view mask) {
  constexpr size_t kKept = 8;
  thread_local TReadMask kept[kKept];
  thread_local size_t next = 0;
  for (const TReadMask& read : kept)
    if (read.Count != 0 && read.Mask == mask) return read;
  TReadMask& read = kept[next];
  next = (next + 1) % kKept;
  read.Mask.assign(mask);
  SplitSections(read);
  return read;
}

// The digits that a section shows: integer part, decimals and exponent.
struct Rendered {
  std::string Integer;
  std::string Decimals;
  int Exponent = 0;
  bool Zero = false;
  bool General = false;  // too large for the mask: the general format applies
};

std::string TrimDecimals(std::string frac, const MaskShape& m) {
  frac.resize(std::min<size_t>(frac.size(), m.MaxDecimals()));
  while (static_cast<int>(frac.size()) > m.MinDecimals() && frac.back() == '0') frac.pop_back();
  if (static_cast<int>(frac.size()) < m.MinDecimals()) frac.append(m.MinDecimals() - frac.size(), '0');
  return frac;
}

Rendered RenderFixed(double magnitude, const MaskShape& m) {
  Rendered r;
  TFloatDecimal dec = FloatToDecimal(magnitude, kPrecision);
  RoundDecimals(dec, m.MaxDecimals());
  r.Zero = dec.Digits.empty();
  if (dec.Exponent > kMaxIntegerDigits) {
    r.General = true;
    return r;
  }
  std::string frac;
  if (dec.Exponent > 0) {
    for (int i = 0; i < dec.Exponent; ++i) r.Integer += i < static_cast<int>(dec.Digits.size()) ? dec.Digits[i] : '0';
    if (static_cast<int>(dec.Digits.size()) > dec.Exponent) frac = dec.Digits.substr(dec.Exponent);
  } else if (!r.Zero) {
    frac = std::string(-dec.Exponent, '0') + dec.Digits;
  }
  if (static_cast<int>(r.Integer.size()) < m.MinInteger())
    r.Integer.insert(0, m.MinInteger() - r.Integer.size(), '0');
  r.Decimals = TrimDecimals(std::move(frac), m);
  return r;
}

Rendered RenderScientific(double magnitude, const MaskShape& m) {
  Rendered r;
  TFloatDecimal dec = FloatToDecimal(magnitude, std::clamp(m.DigitCount, 1, kPrecision));
  r.Zero = dec.Digits.empty();
  std::string digits = dec.Digits;
  if (static_cast<int>(digits.size()) < m.DigitCount) digits.append(m.DigitCount - digits.size(), '0');
  size_t int_count = std::min<size_t>(m.DecimalIndex, digits.size());
  r.Integer = digits.substr(0, int_count);
  r.Decimals = TrimDecimals(digits.substr(int_count), m);
  r.Exponent = r.Zero ? 0 : dec.Exponent - m.DecimalIndex;
  return r;
}

// Walks the section, putting the rendered digits where its placeholders stand.
class SectionWriter {
 public:
  SectionWriter(std::string_view section, const MaskShape& m, const Rendered& r, TNumberSeparators separators)
      : s_(section), m_(m), r_(r), separators_(separators) {}

  std::string Write() {
    for (size_t i = 0; i < s_.size();) i = Step(i);
    EmitIntegerOnce();
    return out_;
  }

 private:
  size_t Step(size_t i) {
    char c = s_[i];
    if (IsQuote(c)) {
      size_t close = s_.find(c, i + 1);
      if (close == std::string_view::npos) close = s_.size();
      out_.append(s_.substr(i + 1, close - i - 1));
      return std::min(close + 1, s_.size());
    }
    if (c == '0' || c == '#') {
      Placeholder();
    } else if (c == '.') {
      if (!point_seen_) DecimalPoint();
    } else if (c == ',') {
      // grouping is placed with the integer digits
    } else if (m_.Scientific && !exponent_done_ && IsExponentAt(s_, i)) {
      return Exponent(i);
    } else {
      out_ += c;
    }
    return i + 1;
  }

  void Placeholder() {
    if (placeholder_ < m_.DecimalIndex) {
      int len = static_cast<int>(r_.Integer.size());
      if (!integer_started_) {
        integer_started_ = true;
        for (int j = 0; j < len - m_.DecimalIndex; ++j) IntegerDigit(j);  // more digits than placeholders
      }
      int j = len - m_.DecimalIndex + placeholder_;
      if (j >= 0) IntegerDigit(j);
    } else {
      EmitIntegerOnce();
      size_t f = placeholder_ - m_.DecimalIndex;
      if (f < r_.Decimals.size()) out_ += r_.Decimals[f];
    }
    ++placeholder_;
  }

  void DecimalPoint() {
    point_seen_ = true;
    EmitIntegerOnce();
    if (!r_.Decimals.empty()) out_ += separators_.Decimal;
  }

  // A mask without integer placeholders still shows the integer digits.
  void EmitIntegerOnce() {
    if (integer_started_) return;
    integer_started_ = true;
    for (size_t j = 0; j < r_.Integer.size(); ++j) IntegerDigit(static_cast<int>(j));
  }

  void IntegerDigit(int j) {
    out_ += r_.Integer[j];
    int right = static_cast<int>(r_.Integer.size()) - 1 - j;
    if (m_.Thousands && right > 0 && right % 3 == 0) out_ += separators_.Thousand;
  }

  size_t Exponent(size_t i) {
    exponent_done_ = true;
    EmitIntegerOnce();
    out_ += s_[i];
    if (r_.Exponent < 0)
      out_ += '-';
    else if (s_[i + 1] == '+')
      out_ += '+';
    size_t zeros = CountZeros(s_, i + 2);
    std::string digits = std::to_string(std::abs(r_.Exponent));
    size_t width = std::min<size_t>(zeros, kMaxExponentDigits);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    out_ += digits;
    return i + 2 + zeros;
  }

  std::string_view s_;
  const MaskShape& m_;
  const Rendered& r_;
  TNumberSeparators separators_;
  std::string out_;
  int placeholder_ = 0;
  bool integer_started_ = false;
  bool point_seen_ = false;
  bool exponent_done_ = false;
};

Rendered Render(double magnitude, const MaskShape& shape) {
  return shape.Scientific ? RenderScientific(magnitude, shape) : RenderFixed(magnitude, shape);
}
}  // namespace

std::string FormatFloat(std::string_view mask, double value) {
  return FormatFloat(mask, value, ModuleSeparators());
}

std::string FormatFloat(std::string_view mask, double value, TNumberSeparators separators) {
  if (mask.empty() || !std::isfinite(value)) return FloatToStr(value);
  const TReadMask& read = ReadMask(mask);
  bool negative = value < 0;
  size_t section = 0;
  bool sign = negative;
  if (negative && read.Present(1)) {
    section = 1;
    sign = false;  // the negative section writes its own sign, if any
  }
  Rendered r = Render(std::fabs(value), read.Shape[section]);
  if (r.General) return FloatToStr(value);
  if (r.Zero) {
    sign = false;
    if (read.Present(2)) {
      section = 2;
      r = Render(0.0, read.Shape[section]);
    }
  }
  std::string out = SectionWriter(read.Section(section), read.Shape[section], r, separators).Write();
  return sign ? "-" + out : out;
}

}  // namespace kuv
