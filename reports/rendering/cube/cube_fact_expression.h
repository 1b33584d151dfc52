#pragma once
// The expressions of calculated facts that the cube component accepts: the
// small language the cube renderer writes.
//
//   expr    := and { "||" and }
//   and     := compare { "&&" compare }
//   compare := sum [ ("==" | "!=" | ">=" | "<=" | ">" | "<") sum ]
//   sum     := product { ("+" | "-") product }
//   product := unary { ("*" | "/") unary }
//   unary   := "-" unary | primary
//   primary := number | 'text' | "$level" [ "@" name ] | call | name | "(" expr ")"
//   call    := "if(" expr "," expr "," expr ")" | "IsLeaf()" | "abort(" expr ")"
//            | "RANKDOWN(" name ")"
//
// Names are letters (Windows-1252 letters too), digits and "_", not
// starting with a digit; function names compare ignoring ASCII case.
#include <string_view>

namespace kuv::Reports {

// Raises "Expressão de fato inválida: " + text when text is not an expr.
void CheckFactExpression(std::string_view text);

}  // namespace kuv::Reports
