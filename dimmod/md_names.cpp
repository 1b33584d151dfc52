/*
 * Small, stateless text helpers for names: they replace separators, cut keys at "$" or "%", split
 * dotted and qualified names, and compare or join name lists. Each works on its arguments alone,
 * and missing separators or empty text give a defined result instead of an error. Name comparisons
 * fold ASCII case only, while captions use the ANSI case mapping.
 */
#include "dimmod/md_names.h"

#include <algorithm>

#include "platform/text/ansi_case.h"
#include "server/common/expr/custom_scanner.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

namespace {

// from is a set of single characters, not a substring.
std::string Replaced(std::string_view text, std::string_view from, char to) {
  std::string out(text);
  for (char& c : out)
    if (from.find(c) != std::string_view::npos) c = to;
  return out;
}

// Cuts at the first separator: "a$b$c" gives "b$c" here and "a" from Before.
std::string After(std::string_view name, char sep) {
  const auto at = name.find(sep);
  return std::string(at == std::string_view::npos ? name : name.substr(at + 1));
}

std::string Before(std::string_view name, char sep) {
  return std::string(name.substr(0, name.find(sep)));
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string NameToIdent(std::string_view text) { return Replaced(text, "./", '_'); }

std::string NameToCaption(std::string_view text) {
  std::string out = AnsiLowerCase(Replaced(text, "./_", ' '));
  // Only the very first character is raised: "SALES.net_value" becomes "Sales net value", while
  // "_abc" becomes " abc" because its first character is now a blank.
  if (!out.empty()) out[0] = AnsiUpperChar(out[0]);
  return out;
}

std::string AssignIf(std::string_view text, bool flag) { return flag ? std::string(text) : std::string(); }

uint8_t FirstTokenKind(std::string_view text) {
  // A tab is not skipped, so text starting with one answers 0.
  const auto at = text.find_first_not_of(" \r\n");
  if (at == std::string_view::npos) return tkEnd;
  const char c = text[at];
  if (c == '\'' || c == '"') return tkString;
  // Judged by one character only: "-x" also counts as a number.
  if (c == '-' || (c >= '0' && c <= '9')) return tkReal;
  if (IsAsciiLetter(c) || c == '_') return tkIdentifier;
  return 0;
}

bool IsReservedMemberName(std::string_view name) {
  if (name == "~") return true;
  for (std::string_view reserved : {"_report", "_top", "_line", "_break"})
    if (SameTextAscii(name, reserved)) return true;
  return false;
}

std::string AfterDollar(std::string_view name) { return After(name, '$'); }
std::string BeforeDollar(std::string_view name) { return Before(name, '$'); }
std::string AfterPercent(std::string_view name) { return After(name, '%'); }
std::string BeforePercent(std::string_view name) { return Before(name, '%'); }

// Scans from the right, so ")" enters a parenthesis and "(" leaves it. "a.f(b.c)" splits into "a"
// and "f(b.c)", as the dot inside the call is at depth 1.
void SplitLastDot(std::string_view text, std::string& head, std::string& tail) {
  int depth = 0;
  for (size_t i = text.size(); i-- > 0;) {
    const char c = text[i];
    if (c == ')') {
      ++depth;
    } else if (c == '(') {
      --depth;
    } else if (c == '.' && depth == 0) {
      head.assign(text.substr(0, i));
      tail.assign(text.substr(i + 1));
      return;
    }
  }
  head.assign(text);
  tail.clear();
}

TSplitName SplitFullName(std::string_view text) {
  TSplitName out;
  const auto dollar = text.find('$');
  if (dollar == std::string_view::npos) {
    // Without "$" the text is taken untrimmed and FullName stays empty, which callers can test.
    out.Name = out.FileBase = std::string(text);
    return out;
  }
  out.FullName = std::string(TrimBlanks(text.substr(0, dollar)));
  out.Name = std::string(TrimBlanks(text.substr(dollar + 1)));
  out.FileBase = out.Name;
  // A second "$" marks the right half as a file name only: "a.b $ $c" gives FileBase "c", with
  // both Name and FullName "a.b".
  if (!out.Name.empty() && out.Name[0] == '$') {
    out.FileBase = out.Name.substr(1);
    out.Name = out.FullName;
  }
  return out;
}

std::string StringsToLines(const TStringList& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ",\r\n";
    out += items[i];
  }
  return out;
}

bool SameStrings(const TStringList& a, const TStringList& b) {
  if (a.size() != b.size()) return false;
  // Compares by position, so the same names in another order are not equal.
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameTextAscii(a[i], b[i])) return false;
  return true;
}

bool Listed(const TStringList& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameTextAscii(n, name); });
}

}  // namespace kuv::MDModel
