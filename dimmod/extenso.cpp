/*
 * Turns an amount into Portuguese words in steps: extenso reads the text and rounds it to cents,
 * SpellMoney splits off sign, reais and centavos, SpellWhole walks the reais in groups of three
 * digits, and SpellGroup spells one group. Zero is settled in SpellMoney, because the two helpers
 * below it have no word for it.
 */
#include "dimmod/extenso.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"

namespace kuv {
namespace {

// Fifteen digits at most, which are the five groups SpellWhole walks; in cents the amount stays
// near 10^17 and fits an int64_t.
constexpr int64_t kLimitReais = 1'000'000'000'000'000;  // a thousand trillion

const std::array<std::string_view, 20> kUnits = {
    "",       "um",      "dois",     "três"_w,   "quatro",    "cinco",     "seis",
    "sete",   "oito",    "nove",     "dez",      "onze",      "doze",      "treze",
    "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const std::array<std::string_view, 10> kTens = {"",         "",          "vinte",   "trinta",  "quarenta",
                                                "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const std::array<std::string_view, 10> kHundreds = {"",           "cento",      "duzentos",   "trezentos",
                                                    "quatrocentos", "quinhentos", "seiscentos", "setecentos",
                                                    "oitocentos", "novecentos"};
// Groups of three digits above the thousands: one, then many.
const std::array<std::pair<std::string_view, std::string_view>, 3> kScales = {
    {{"milhão"_w, "milhões"_w}, {"bilhão"_w, "bilhões"_w}, {"trilhão"_w, "trilhões"_w}}};

// 1 to 999.
std::string SpellGroup(int n) {
  // Only the exact hundred is "cem"; 101 goes on to "cento e um".
  if (n == 100) return "cem";
  // Below a hundred this is the empty entry 0, so no "e" is put before the rest.
  std::string words(kHundreds[n / 100]);
  int rest = n % 100;
  if (rest == 0) return words;
  if (!words.empty()) words += " e ";
  if (rest < 20) return words += kUnits[rest];
  words += kTens[rest / 10];
  if (rest % 10) (words += " e ") += kUnits[rest % 10];
  return words;
}

// 1 or more. The last group is joined with "e" when it is below a hundred or
// whole hundreds ("mil e cem", "um milhão e duzentos mil", but "mil duzentos
// e dez").
std::string SpellWhole(int64_t n) {
  std::string words;
  int64_t unit = 1'000'000'000'000;
  for (int scale = 4; scale >= 0; --scale, unit /= 1000) {
    int group = static_cast<int>(n / unit % 1000);
    if (group == 0) continue;
    // The remainder is zero when no lower group follows. 1100 ends in group 100 and gives "mil e
    // cem"; 1210 ends in 210 and takes a plain space.
    if (!words.empty()) words += n % unit == 0 && (group < 100 || group % 100 == 0) ? " e " : " ";
    if (scale == 0)
      words += SpellGroup(group);
    else if (scale == 1)
      words += group == 1 ? "mil" : SpellGroup(group) + " mil";
    else
      (words += SpellGroup(group) + " ") += group == 1 ? kScales[scale - 2].first : kScales[scale - 2].second;
  }
  return words;
}

}  // namespace

std::string SpellMoney(int64_t cents) {
  std::string words = cents < 0 ? "menos " : "";
  // Negated as unsigned, since the lowest int64_t has no positive counterpart.
  uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  auto reais = static_cast<int64_t>(magnitude / 100);
  int centavos = static_cast<int>(magnitude % 100);
  if (reais == 0 && centavos == 0) return "zero reais";
  if (reais > 0) {
    words += SpellWhole(reais);
    // The "de" follows a number that ends in a scale word: 1,000,000 gives "um milhão de reais",
    // but 1,200,000 leaves a remainder and gives "um milhão e duzentos mil reais".
    if (reais == 1)
      words += " real";
    else
      words += reais % 1'000'000 == 0 ? " de reais" : " reais";  // "um milhão de reais"
  }
  if (centavos > 0) {
    if (reais > 0) words += " e ";
    words += SpellGroup(centavos) + (centavos == 1 ? " centavo" : " centavos");
  }
  return words;
}

int32_t extenso(const char* number, char* buffer, size_t size) {
  double value = StrToFloat(number);
  // Written as a negated "less than" so that a NaN, which fails every comparison, is refused too.
  if (!(std::fabs(value) < static_cast<double>(kLimitReais)))
    throw Exception(std::string("Valor fora do limite do extenso: ") + number);
  std::string words = SpellMoney(std::llround(value * 100));
  // One byte is kept for the terminator; words that don't fit are cut, and the answer is the
  // length after the cut. With size 0 nothing is written.
  size_t length = size == 0 ? 0 : std::min(words.size(), size - 1);
  std::memcpy(buffer, words.data(), length);
  if (size > 0) buffer[length] = '\0';
  return static_cast<int32_t>(length);
}

}  // namespace kuv
