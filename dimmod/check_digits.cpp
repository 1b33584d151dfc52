/*
 * Computes bar code check digits by two weighting rules that share one final step and agree on
 * texts of digits.
 */
#include "dimmod/check_digits.h"

#include <string>

#include "platform/values/number_format.h"

namespace kuv {
namespace {

// The outer modulo turns 10 into 0: a sum of 20 gives '0', a sum of 7 gives '3'.
char DigitFor(int weightedSum) { return static_cast<char>('0' + (10 - weightedSum % 10) % 10); }

}  // namespace

char EanCheckDigit(std::string_view digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    int value = StrToInt(std::string(1, digits[i]));  // raises for a character that is not a digit
    sum += value * ((digits.size() - i) % 2 == 1 ? 3 : 1);
  }
  return DigitFor(sum);
}

char TableCheckDigit(std::string_view text) {
  int sum = 0;
  const size_t shift = text.size() % 2;
  for (size_t i = 1; i <= text.size(); ++i) {
    char c = text[i - 1];
    int value = c >= '0' && c <= '9' ? c - '0' : 0;
    sum += value * ((i + shift) % 2 == 1 ? 1 : 3);
  }
  return DigitFor(sum);
}

}  // namespace kuv
