#include "host/script/sql_template.h"

#include "host/script/script_errors.h"
#include "host/script/script_macros.h"
#include "host/script/script_run.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

// SQL's form of a script text literal: single quotes, inner ones doubled.
std::string SqlStringLiteral(const std::string& value) {
  std::string sql = "'";
  for (char c : value) {
    sql += c;
    if (c == '\'') sql += '\'';
  }
  return sql + "'";
}

class TTemplateBuilder {
 public:
  TSqlTemplate Build(std::span<const TScriptToken> tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      const TScriptToken& t = tokens[i];
      switch (t.Kind) {
        case TTokenKind::Comment: AppendText(" "); break;
        case TTokenKind::String:
          AppendText(t.Text[0] == '"' ? SqlStringLiteral(StringTokenValue(t)) : std::string(t.Text));
          break;
        case TTokenKind::Reference:
          result_.Parts.push_back({TSqlPart::TKind::Reference, std::string(ReferenceName(t)),
                                   std::string(ReferenceField(t)), {}});
          break;
        case TTokenKind::Directive: i = Macro(tokens, i); break;
        default: AppendText(t.Text);
      }
    }
    return std::move(result_);
  }

 private:
  void AppendText(std::string_view text) {
    if (drop_next_comma_ && !text.empty()) {
      size_t first = text.find_first_not_of(" \t\r\n");
      if (first != std::string_view::npos) {
        if (text[first] == ',') text.remove_prefix(first + 1);
        drop_next_comma_ = false;
      }
    }
    if (result_.Parts.empty() || result_.Parts.back().Kind != TSqlPart::TKind::Text) result_.Parts.push_back({});
    result_.Parts.back().Text += text;
  }

  // Takes the comma that joins a nested rowset to the select list: the one
  // before it, else the one after it.
  void DropJoiningComma() {
    if (!result_.Parts.empty() && result_.Parts.back().Kind == TSqlPart::TKind::Text) {
      std::string& text = result_.Parts.back().Text;
      size_t last = text.find_last_not_of(" \t\r\n");
      if (last != std::string::npos && text[last] == ',') {
        text.erase(last, 1);
        return;
      }
    }
    drop_next_comma_ = true;
  }

  // "#rowset({select:LABEL ...})" from its parentheses' inside.
  void Rowset(std::span<const TScriptToken> inside) {
    auto body = TrimmedTokens(inside);
    if (body.size() < 2 || !IsSymbol(body.front(), '{') || !IsSymbol(body.back(), '}'))
      throw EScriptError("#rowset espera {select:NOME ...}");
    body = TrimmedTokens(body.subspan(1, body.size() - 2));
    if (body.size() < 3 || body[0].Kind != TTokenKind::Word || body[1].Kind != TTokenKind::Reference ||
        !ReferenceField(body[1]).empty())
      throw EScriptError("#rowset espera {select:NOME ...}");
    std::vector<TScriptToken> inner{body[0]};
    inner.insert(inner.end(), body.begin() + 2, body.end());
    DropJoiningComma();
    result_.Parts.push_back({TSqlPart::TKind::Rowset, std::string(ReferenceName(body[1])), {},
                             {TTemplateBuilder().Build(inner)}});
  }

  // Parses the directive at `at` with its arguments; answers the index of its last token.
  size_t Macro(std::span<const TScriptToken> tokens, size_t at) {
    std::string name(DirectiveName(tokens[at]));
    const TScriptMacro* macro = FindScriptMacro(name);
    if (macro == nullptr && !SameTextAscii(name, "rowset")) throw EScriptError("Diretiva desconhecida: #" + name);
    size_t open = at + 1;
    while (open < tokens.size() && tokens[open].Kind == TTokenKind::Space) ++open;
    if (open >= tokens.size() || !IsSymbol(tokens[open], '('))
      throw EScriptError("A diretiva #" + name + std::string(" precisa de parênteses"_w));
    size_t close = ClosingParenthesis(tokens, open);
    if (SameTextAscii(name, "rowset")) {
      Rowset(tokens.subspan(open + 1, close - open - 1));
      return close;
    }
    TSqlPart part{TSqlPart::TKind::Macro, std::string(macro->Name), {}, {}};
    for (auto arg : SplitArguments(tokens.subspan(open + 1, close - open - 1)))
      part.Args.push_back(TTemplateBuilder().Build(arg));
    if (part.Args.size() < macro->MinArgs || part.Args.size() > macro->MaxArgs)
      throw EScriptError("A diretiva #" + name + " recebeu " + std::to_string(part.Args.size()) +
                         std::string(" argumentos, fora do número esperado"_w));
    result_.Parts.push_back(std::move(part));
    return close;
  }

  TSqlTemplate result_;
  bool drop_next_comma_ = false;
};

}  // namespace

TSqlTemplate BuildSqlTemplate(std::span<const TScriptToken> tokens) { return TTemplateBuilder().Build(tokens); }

void TSqlRender::Bind(Variant value) {
  Sql += '?';
  Values.push_back(std::move(value));
}

void TSqlRender::Render(const TSqlTemplate& sql) {
  for (const TSqlPart& part : sql.Parts) {
    switch (part.Kind) {
      case TSqlPart::TKind::Text: Append(part.Text); break;
      case TSqlPart::TKind::Reference: {
        Variant value = part.Field.empty() ? run_.ParamValue(part.Text) : run_.FieldValue(part.Text, part.Field);
        if (RowsOf(value))
          throw Exception(std::string("O parâmetro "_w) + part.Text +
                          std::string(" é um conjunto de registros, não um valor"_w));
        Bind(std::move(value));
        break;
      }
      case TSqlPart::TKind::Macro: FindScriptMacro(part.Text)->Expand(*this, part.Args); break;
      case TSqlPart::TKind::Rowset: break;  // the statement fills the column (sql_statement.h)
    }
  }
}

}  // namespace kuv
