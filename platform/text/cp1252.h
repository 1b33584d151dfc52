#pragma once
// 8-bit texts of the system are std::string holding Windows-1252 bytes.
// Source files are UTF-8: the literal operator _w turns a UTF-8 literal into
// its Windows-1252 bytes at compile time, so "Implementação"_w is 13 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kuv {

namespace cp1252_detail {
// Unicode code points of the bytes 0x80..0x9F; 0 marks the five unassigned bytes.
inline constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The byte for a code point, or -1 when Windows-1252 has none.
constexpr int ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return 0x80 + i;
  if (cp >= 0x80 && cp < 0xA0) return static_cast<int>(cp);  // C1 controls pass as themselves
  return -1;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns 0xFFFD on a bad sequence.
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return 0xFFFD;
    auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}

template <std::size_t N>
struct Utf8Literal {
  char chars[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <Utf8Literal L>
struct Converted {
  static constexpr std::size_t Length() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < L.view().size();) {
      DecodeUtf8(L.view(), i);
      ++n;
    }
    return n;
  }
  static constexpr std::array<char, Length() + 1> Bytes() {
    std::array<char, Length() + 1> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < L.view().size();) {
      int b = ByteOf(DecodeUtf8(L.view(), i));
      if (b < 0) throw "character without a Windows-1252 byte in a literal";
      out[n++] = static_cast<char>(b);
    }
    return out;
  }
  static constexpr std::array<char, Length() + 1> kBytes = Bytes();
};
}  // namespace cp1252_detail

// "Implementação"_w: the Windows-1252 bytes of a UTF-8 source literal.
template <cp1252_detail::Utf8Literal L>
constexpr std::string_view operator""_w() {
  using C = cp1252_detail::Converted<L>;
  return {C::kBytes.data(), C::Length()};
}

// Edges that speak UTF-8. Characters without a Windows-1252 byte become '?'.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view text);
// Edges that speak UTF-16 (extension modules). A character without a
// Windows-1252 byte, or a lone or paired surrogate, becomes one '?'.
std::u16string Cp1252ToUtf16(std::string_view text);
std::string Utf16ToCp1252(std::u16string_view text);

}  // namespace kuv
