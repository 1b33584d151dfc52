#pragma once
// Name rules shared by the model, its metadata readers and the query
// compiler: flattening names, captions, the "$" and "%" halves of keys and
// the split of dotted and "$"-qualified names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kuv::MDModel {

using TStringList = std::vector<std::string>;

// Whether names holds name, ASCII letters folded.
bool Listed(const TStringList& names, std::string_view name);

// Every "." and "/" becomes "_".
std::string NameToIdent(std::string_view text);
// ".", "/" and "_" become blanks; the first character upper case, the rest
// lower case (Windows-1252 case mapping).
std::string NameToCaption(std::string_view text);
std::string AssignIf(std::string_view text, bool flag);
// The scanner kind of the first token: 2 end, 10 string, 8 number,
// 5 identifier, 0 anything else. Only blanks, CR and LF are skipped.
uint8_t FirstTokenKind(std::string_view text);
// "_report", "_top", "_line", "_break" (any case) and exactly "~".
bool IsReservedMemberName(std::string_view name);

// The text after / before the first "$" or "%"; the whole name without one.
std::string AfterDollar(std::string_view name);
std::string BeforeDollar(std::string_view name);
std::string AfterPercent(std::string_view name);
std::string BeforePercent(std::string_view name);

// Splits at the last "." outside parentheses; without one head is the text.
void SplitLastDot(std::string_view text, std::string& head, std::string& tail);

struct TSplitName {
  std::string Name;
  std::string FullName;
  std::string FileBase;
};
// "full $ name": see the object name split rule of the readers.
TSplitName SplitFullName(std::string_view text);

// Items joined by ",\r\n".
std::string StringsToLines(const TStringList& items);
// Same count and pairwise equal ignoring ASCII case.
bool SameStrings(const TStringList& a, const TStringList& b);

}  // namespace kuv::MDModel
