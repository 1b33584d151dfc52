#include "platform/text/ansi_case.h"

#include <array>

#include "platform/text/ascii_fold.h"

namespace kuv {
namespace {

struct Tables {
  std::array<unsigned char, 256> upper{}, lower{}, base{}, ident{};
  Tables() {
    for (int c = 0; c < 256; ++c) upper[c] = lower[c] = base[c] = ident[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c) {
      upper[c] = static_cast<unsigned char>(c - 32);
      lower[c - 32] = static_cast<unsigned char>(c);
    }
    // Latin-1 letters: 0xE0..0xFE map to 0xC0..0xDE, except 0xF7 (division sign).
    for (int c = 0xE0; c <= 0xFE; ++c) {
      if (c == 0xF7) continue;
      upper[c] = static_cast<unsigned char>(c - 32);
      lower[c - 32] = static_cast<unsigned char>(c);
    }
    auto pair = [&](int lo, int up) {
      upper[lo] = static_cast<unsigned char>(up);
      lower[up] = static_cast<unsigned char>(lo);
    };
    pair(0x9A, 0x8A);  // š Š
    pair(0x9C, 0x8C);  // œ Œ
    pair(0x9E, 0x8E);  // ž Ž
    pair(0xFF, 0x9F);  // ÿ Ÿ
    // Base letters for the primary ordering (upper case, accents dropped).
    const char* from = "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDD\x8A\x8E\x9F";
    const char* to = "AAAAAACEEEEIIIINOOOOOOUUUUYSZY";
    for (int c = 0; c < 256; ++c) base[c] = upper[c];
    for (int i = 0; from[i]; ++i) {
      auto f = static_cast<unsigned char>(from[i]);
      base[f] = static_cast<unsigned char>(to[i]);
      base[lower[f]] = static_cast<unsigned char>(to[i]);
    }
  }
};

const Tables& T() {
  static const Tables t;
  return t;
}

int CompareBy(std::string_view a, std::string_view b, const std::array<unsigned char, 256>& map) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    int x = map[static_cast<unsigned char>(a[i])], y = map[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string MapAll(std::string_view s, const std::array<unsigned char, 256>& map) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace

char AnsiUpperChar(char c) { return static_cast<char>(T().upper[static_cast<unsigned char>(c)]); }
char AnsiLowerChar(char c) { return static_cast<char>(T().lower[static_cast<unsigned char>(c)]); }
std::string AnsiUpperCase(std::string_view s) { return MapAll(s, T().upper); }
std::string AnsiLowerCase(std::string_view s) { return MapAll(s, T().lower); }

int AnsiCompareText(std::string_view a, std::string_view b) {
  int r = CompareBy(a, b, T().base);
  return r != 0 ? r : CompareBy(a, b, T().upper);
}

bool AnsiSameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareBy(a, b, T().upper) == 0;
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
  int r = AnsiCompareText(a, b);
  if (r != 0) return r;
  // Same letters ignoring case: lower case sorts first, as the platform does.
  return -CompareBy(a, b, T().ident);
}

char UpperAscii(char c) { return FoldAscii(c); }

std::string UpperCaseAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = FoldAscii(c);
  return out;
}

int CompareTextAscii(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(FoldAscii(a[i])), y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

}  // namespace kuv
