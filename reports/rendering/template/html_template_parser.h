#pragma once
// The macros of an HTML template: "{$" + expression + "}". A second "{$"
// before the closing "}" starts the expression again there; a "{$" that is
// never closed is plain text. The parser keeps the whole text, macros
// included, and one macro per distinct macro text (the page builder
// replaces every occurrence of a macro's text at once).
#include <cstdint>
#include <string>
#include <vector>

namespace kuv::Reports {

struct TMacro {
  std::string Text;        // "{$" + Expression + "}"
  std::string Expression;
  int32_t Start = 0;       // 1-based index of the expression's first character
};

using TMacroList = std::vector<TMacro>;

class THTMLTemplateParser {
 public:
  // Replaces the text and the macros: a text set again has only its own macros.
  void Parse(const std::string& text);
  const TMacroList& Macros() const { return macros_; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  TMacroList macros_;
};

}  // namespace kuv::Reports
