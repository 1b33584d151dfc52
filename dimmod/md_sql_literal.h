#pragma once
// Text constants written into SQL: single quotes, inner ones doubled.
#include <string>
#include <string_view>

namespace kuv::MDModel {

std::string SqlLiteral(std::string_view text);
// Digits with an optional sign, decimal point and exponent: a number SQL
// reads as one.
bool IsSqlNumber(std::string_view text);
// A prompt name is a plain identifier (a letter or "_", then letters,
// digits and "_"); raises "Nome de prompt inválido: <name>" otherwise.
const std::string& CheckPromptName(const std::string& name);

}  // namespace kuv::MDModel
