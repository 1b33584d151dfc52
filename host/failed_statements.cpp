#include "host/failed_statements.h"

#include <string_view>

namespace kuv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Where the statement standing at `at` of text ends, or npos when it does not
// stand there. A run of blanks matches a run of blanks of any kind (a text
// that went through a client's caption words has its line breaks as spaces),
// and the end of the text ends the statement too (error texts have a limit).
size_t StatementEnd(std::string_view text, size_t at, std::string_view statement) {
  size_t t = at, s = 0;
  while (s < statement.size()) {
    if (t == text.size()) return t;
    if (IsBlank(statement[s]) != IsBlank(text[t])) return std::string_view::npos;
    if (IsBlank(statement[s])) {
      while (IsBlank(statement[s])) ++s;  // the statement is trimmed: a blank run ends before it does
      while (t < text.size() && IsBlank(text[t])) ++t;
    } else if (statement[s++] != text[t++]) {
      return std::string_view::npos;
    }
  }
  return t;
}

// text with the statement, where it begins the text or follows a blank,
// replaced by name.
std::string Replaced(std::string text, std::string_view statement, const std::string& name) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (at > 0 && !IsBlank(text[at - 1])) continue;
    const size_t end = StatementEnd(text, at, statement);
    if (end == std::string_view::npos) continue;
    text.replace(at, end - at, name);
    at += name.size();
  }
  return text;
}

}  // namespace

void TFailedStatements::Add(const std::string& statement, const std::string& method) {
  const std::string trimmed(Trimmed(statement));
  if (trimmed.empty()) return;
  std::lock_guard g(lock_);
  for (const auto& known : statements_)
    if (known.first == trimmed) return;
  statements_.emplace_back(trimmed, method);
}

std::string TFailedStatements::Hidden(std::string text) const {
  std::lock_guard g(lock_);
  for (const auto& [statement, method] : statements_)
    text = Replaced(std::move(text), statement, "(comando de " + method + ")");
  return text;
}

}  // namespace kuv
