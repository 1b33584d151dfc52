#pragma once
// extenso: a number spelled out in Brazilian Portuguese as an amount of money
// ("um real e cinquenta centavos"), in Windows-1252 text. The amount is
// rounded to whole cents; a negative one begins with "menos".
#include <cstddef>
#include <cstdint>
#include <string>

namespace kuv {

// The words of an amount given in cents, whose magnitude is below a thousand
// trillion reais.
std::string SpellMoney(int64_t cents);

// The routine the expression functions call: reads number (a zero-terminated
// text in the platform's number form), writes the words and a zero byte into
// buffer (at most size - 1 characters of words) and answers their length. It
// never answers negative: a text that is not a number raises the platform's
// conversion error, and an amount of a thousand trillion or more raises
// "Valor fora do limite do extenso: <text>".
int32_t extenso(const char* number, char* buffer, size_t size);

}  // namespace kuv
