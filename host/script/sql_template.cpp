#include "host/script/sql_template.h"

#include <algorithm>
#include <array>

#include "host/script/script_errors.h"
#include "host/script/script_macros.h"
#include "host/script/script_parser.h"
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

TSqlPart NewPart(TSqlPart::TKind kind, std::string text) {
  TSqlPart part;
  part.Kind = kind;
  part.Text = std::move(text);
  return part;
}

// "select:LABEL" inside a statement: the label goes, "select" stays.
bool IsInnerLabel(std::span<const TScriptToken> tokens, size_t at) {
  return at + 1 < tokens.size() && tokens[at].Kind == TTokenKind::Word && SameTextAscii(tokens[at].Text, "select") &&
         tokens[at + 1].Kind == TTokenKind::Reference && ReferenceField(tokens[at + 1]).empty();
}

size_t NextNonBlank(std::span<const TScriptToken> tokens, size_t at) {
  while (at < tokens.size() && IsBlank(tokens[at])) ++at;
  return at;
}

// The alias after the statement's "#view(...)" ("#view(...) v", "#view(...) as v"); empty without one.
std::string ViewAlias(std::span<const TScriptToken> tokens) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].Kind != TTokenKind::Directive || !SameTextAscii(DirectiveName(tokens[i]), "view")) continue;
    size_t open = NextNonBlank(tokens, i + 1);
    if (open >= tokens.size() || !IsSymbol(tokens[open], '(')) return {};
    size_t alias = NextNonBlank(tokens, ClosingParenthesis(tokens, open) + 1);
    if (alias < tokens.size() && tokens[alias].Kind == TTokenKind::Word && SameTextAscii(tokens[alias].Text, "as"))
      alias = NextNonBlank(tokens, alias + 1);
    return alias < tokens.size() && tokens[alias].Kind == TTokenKind::Word ? std::string(tokens[alias].Text)
                                                                           : std::string();
  }
  return {};
}

// The one name a directive takes: NAME or :NAME.
std::string NameArgument(std::span<const TScriptToken> arg, const std::string& directive) {
  auto name = TrimmedTokens(arg);
  if (name.size() == 1 && name[0].Kind == TTokenKind::Word) return std::string(name[0].Text);
  if (name.size() == 1 && name[0].Kind == TTokenKind::Reference && ReferenceField(name[0]).empty())
    return std::string(ReferenceName(name[0]));
  throw EScriptError("#" + directive + " espera um nome");
}

class TTemplateBuilder {
 public:
  explicit TTemplateBuilder(std::string viewAlias) : viewAlias_(std::move(viewAlias)) {}

  TSqlTemplate Build(std::span<const TScriptToken> tokens) {
    Add(tokens);
    return std::move(result_);
  }

 private:
  using TSpecialForm = void (TTemplateBuilder::*)(const std::string& name, std::span<const TScriptToken> inside);
  struct TSpecial {
    std::string_view Name;
    TSpecialForm Build;
  };

  void Add(std::span<const TScriptToken> tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      const TScriptToken& t = tokens[i];
      switch (t.Kind) {
        case TTokenKind::Comment: AppendText(" "); break;
        case TTokenKind::String:
          AppendText(t.Text[0] == '"' ? SqlStringLiteral(StringTokenValue(t)) : std::string(t.Text));
          break;
        case TTokenKind::Reference:
          result_.Parts.push_back(NewPart(TSqlPart::TKind::Reference, std::string(ReferenceName(t))));
          result_.Parts.back().Field = ReferenceField(t);
          break;
        case TTokenKind::Directive: i = Macro(tokens, i); break;
        case TTokenKind::Symbol:
          if (IsSymbol(t, '[')) {
            i = OptionalClause(tokens, i);
            break;
          }
          [[fallthrough]];
        default:
          AppendText(t.Text);
          if (IsInnerLabel(tokens, i)) ++i;
      }
    }
  }

  // "[ SQL ]" from its "["; answers the index of its "]".
  size_t OptionalClause(std::span<const TScriptToken> tokens, size_t open) {
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
      if (IsSymbol(tokens[i], '[')) ++depth;
      if (IsSymbol(tokens[i], ']') && --depth == 0) {
        TSqlPart part = NewPart(TSqlPart::TKind::Optional, {});
        part.Args.push_back(Inner(tokens.subspan(open + 1, i - open - 1)));
        result_.Parts.push_back(std::move(part));
        return i;
      }
    }
    throw EScriptError("\"[\" sem \"]\"");
  }

  // "#makelist(SET, FIELD)".
  void MakeList(const std::string& name, std::span<const TScriptToken> inside) {
    auto args = SplitArguments(inside);
    auto field = args.size() == 2 ? TrimmedTokens(args[1]) : std::span<const TScriptToken>();
    if (field.size() != 1 || field[0].Kind != TTokenKind::Word) throw EScriptError("#makelist espera (CONJUNTO, CAMPO)");
    TSqlPart part = NewPart(TSqlPart::TKind::MakeList, NameArgument(args[0], name));
    part.Field = std::string(field[0].Text);
    result_.Parts.push_back(std::move(part));
  }

  TSqlTemplate Inner(std::span<const TScriptToken> tokens) const { return TTemplateBuilder(viewAlias_).Build(tokens); }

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

  // "#rowset({SCRIPT})" from its parentheses' inside.
  void Rowset(const std::string&, std::span<const TScriptToken> inside) {
    auto body = TrimmedTokens(inside);
    if (body.size() < 2 || !IsSymbol(body.front(), '{') || !IsSymbol(body.back(), '}'))
      throw EScriptError("#rowset espera {select:NOME ...}");
    const char* from = body.front().Text.data() + 1;
    auto script = std::make_shared<const TScript>(ParseScript(std::string_view(from, body.back().Text.data() - from)));
    std::string label;
    for (const auto& statement : *script)
      if (!statement->Label().empty()) label = statement->Label();
    if (label.empty()) throw EScriptError("#rowset espera {select:NOME ...}");
    DropJoiningComma();
    result_.Parts.push_back(NewPart(TSqlPart::TKind::Rowset, label));
    result_.Parts.back().Script = std::move(script);
  }

  void Replace(const std::string& name, std::span<const TScriptToken> inside) {
    result_.Parts.push_back(NewPart(
        SameTextAscii(name, "replace") ? TSqlPart::TKind::Replace : TSqlPart::TKind::ReplaceValue,
        NameArgument(inside, name)));
  }

  // "#select(P, key:{SQL}, ...)".
  void Choice(const std::string& name, std::span<const TScriptToken> inside) {
    auto args = SplitArguments(inside);
    if (args.size() < 2) throw EScriptError("#select espera um parâmetro e opções chave:{...}"_w.data());
    TSqlPart part = NewPart(TSqlPart::TKind::Choice, NameArgument(args[0], name));
    for (size_t a = 1; a < args.size(); ++a) {
      auto branch = TrimmedTokens(args[a]);
      if (branch.size() < 4 || (branch[0].Kind != TTokenKind::Number && branch[0].Kind != TTokenKind::Word) ||
          !IsSymbol(branch[1], ':') || !IsSymbol(branch[2], '{') || !IsSymbol(branch.back(), '}'))
        throw EScriptError("#select espera opções chave:{...}"_w.data());
      part.Keys.emplace_back(branch[0].Text);
      part.Args.push_back(Inner(branch.subspan(3, branch.size() - 4)));
    }
    result_.Parts.push_back(std::move(part));
  }

  // "#translate(EXPR, KEY: VALUE, ..., else: VALUE)".
  void Translate(const std::string&, std::span<const TScriptToken> inside) {
    auto args = SplitArguments(inside);
    if (args.size() < 2) throw EScriptError(std::string("#translate espera uma expressão e ramos chave: valor"_w));
    TSqlPart part = NewPart(TSqlPart::TKind::Translate, {});
    part.Args.push_back(Inner(args[0]));
    for (size_t a = 1; a < args.size(); ++a) {
      if (!part.Keys.empty() && part.Keys.back() == kElseKey) throw EScriptError("#translate espera else: no fim");
      TranslateBranch(TrimmedTokens(args[a]), part);
    }
    result_.Parts.push_back(std::move(part));
  }

  // "KEY: VALUE", split at the first colon: a reference's own colon counts
  // too, so "else:x" is the key "else" and the value "x" (a parameter as a
  // value comes after a blank: "1: :P").
  void TranslateBranch(std::span<const TScriptToken> branch, TSqlPart& part) const {
    size_t colon = 0;
    while (colon < branch.size() && !IsSymbol(branch[colon], ':') && branch[colon].Kind != TTokenKind::Reference)
      ++colon;
    const auto key = TrimmedTokens(branch.first(colon));
    if (colon == branch.size() || key.empty()) throw EScriptError("#translate espera ramos chave: valor");
    const bool isElse = key.size() == 1 && key[0].Kind == TTokenKind::Word && SameTextAscii(key[0].Text, "else");
    part.Keys.push_back(isElse ? kElseKey : std::string());
    part.Args.push_back(isElse ? TSqlTemplate{} : TranslateOperand(key));
    TSqlTemplate value;
    auto rest = branch.subspan(colon + 1);
    if (branch[colon].Kind == TTokenKind::Reference) {
      value.Parts.push_back(NewPart(TSqlPart::TKind::Text, std::string(branch[colon].Text.substr(1))));
      TSqlTemplate more = Inner(rest);
      for (TSqlPart& piece : more.Parts) value.Parts.push_back(std::move(piece));
    } else if (TrimmedTokens(rest).empty()) {
      throw EScriptError("#translate espera ramos chave: valor");
    } else {
      value = TranslateOperand(TrimmedTokens(rest));
    }
    part.Args.push_back(std::move(value));
  }

  // A quoted text alone is bound; anything else is script text.
  TSqlTemplate TranslateOperand(std::span<const TScriptToken> tokens) const {
    if (tokens.size() != 1 || tokens[0].Kind != TTokenKind::String) return Inner(tokens);
    TSqlTemplate bound;
    bound.Parts.push_back(NewPart(TSqlPart::TKind::BoundText, StringTokenValue(tokens[0])));
    return bound;
  }

  void View(const std::string&, std::span<const TScriptToken> inside) {
    AppendText("(");
    Add(inside);
    AppendText(")");
  }

  void ViewName(const std::string&, std::span<const TScriptToken> inside) {
    if (!TrimmedTokens(inside).empty()) throw EScriptError("#viewname() não recebe argumentos"_w.data());
    if (viewAlias_.empty()) throw EScriptError("#viewname() sem #view(...) seguido de um apelido");
    AppendText(viewAlias_);
  }

  // Parses the directive at `at` with its arguments; answers the index of its last token.
  size_t Macro(std::span<const TScriptToken> tokens, size_t at) {
    static constexpr std::array kSpecials = {
        TSpecial{"rowset", &TTemplateBuilder::Rowset}, TSpecial{"replace", &TTemplateBuilder::Replace},
        TSpecial{"replacet", &TTemplateBuilder::Replace}, TSpecial{"select", &TTemplateBuilder::Choice},
        TSpecial{"view", &TTemplateBuilder::View},       TSpecial{"viewname", &TTemplateBuilder::ViewName},
        TSpecial{"makelist", &TTemplateBuilder::MakeList}, TSpecial{"translate", &TTemplateBuilder::Translate},
    };
    std::string name(DirectiveName(tokens[at]));
    const TScriptMacro* macro = FindScriptMacro(name);
    const TSpecial* special = nullptr;
    for (const TSpecial& s : kSpecials)
      if (SameTextAscii(s.Name, name)) special = &s;
    if (macro == nullptr && special == nullptr) throw EScriptError("Diretiva desconhecida: #" + name);
    size_t open = NextNonBlank(tokens, at + 1);
    if (open >= tokens.size() || !IsSymbol(tokens[open], '('))
      throw EScriptError("A diretiva #" + name + std::string(" precisa de parênteses"_w));
    size_t close = ClosingParenthesis(tokens, open);
    auto inside = tokens.subspan(open + 1, close - open - 1);
    if (special != nullptr) {
      (this->*special->Build)(name, inside);
      return close;
    }
    TSqlPart part = NewPart(TSqlPart::TKind::Macro, std::string(macro->Name));
    for (auto arg : SplitArguments(inside)) part.Args.push_back(Inner(arg));
    if (part.Args.size() < macro->MinArgs || part.Args.size() > macro->MaxArgs)
      throw EScriptError("A diretiva #" + name + " recebeu " + std::to_string(part.Args.size()) +
                         std::string(" argumentos, fora do número esperado"_w));
    result_.Parts.push_back(std::move(part));
    return close;
  }

  std::string viewAlias_;
  TSqlTemplate result_;
  bool drop_next_comma_ = false;
};

}  // namespace

TSqlTemplate BuildSqlTemplate(std::span<const TScriptToken> tokens) {
  return TTemplateBuilder(ViewAlias(tokens)).Build(tokens);
}

void CollectReplacedNames(const TSqlTemplate& sql, TScriptNames& names) {
  for (const TSqlPart& part : sql.Parts) {
    if (part.Kind == TSqlPart::TKind::Replace || part.Kind == TSqlPart::TKind::ReplaceValue ||
        part.Kind == TSqlPart::TKind::Choice)
      names.Used.push_back(part.Text);
    for (const TSqlTemplate& arg : part.Args) CollectReplacedNames(arg, names);
    if (part.Script)
      for (const auto& statement : *part.Script) statement->CollectNames(names);
  }
}

void TSqlRender::Bind(Variant value) {
  Sql += '?';
  Values.push_back(std::move(value));
}

void TSqlRender::BindValue(Variant value) {
  // A rowset (a nested record) binds as its saved text, which a blob column keeps.
  if (TScriptRows rows = RowsOf(value)) return Bind(Variant(rows->Recordset().SaveToString()));
  Bind(std::move(value));
}

Variant TSqlRender::KnownParam(const std::string& name) const {
  std::optional<Variant> value = FindScriptParam(run_.Environment(), name);
  if (!value) throw Exception(UnknownScriptNameMessage(name));
  return *value;
}

void TSqlRender::RenderReplace(const std::string& name) {
  if (const std::string* table = run_.WorkTables().FindTable(name)) return Append(*table);
  Append("(");
  if (const TSqlTemplate* view = run_.WorkTables().FindView(name)) {
    if (std::find(views_.begin(), views_.end(), view) != views_.end())
      throw Exception(std::string("Visão definida sobre si mesma: "_w) + name);
    views_.push_back(view);
    Render(*view);
    views_.pop_back();
  } else if (Variant value = KnownParam(name); TScriptRows rows = RowsOf(value)) {
    // A rowset is a list too: the values of its first field, one per row.
    BindColumn(rows->Recordset(), 0);
  } else if (!value.IsArray()) {
    Bind(std::move(value));
  } else if (value.ArrayHighBound() < value.ArrayLowBound()) {
    Bind(Variant::Null());  // an empty list matches nothing
  } else {
    for (int32_t i = value.ArrayLowBound(); i <= value.ArrayHighBound(); ++i) {
      if (i > value.ArrayLowBound()) Append(",");
      BindValue(value.GetElement(i));
    }
  }
  Append(")");
}

void TSqlRender::RenderChoice(const TSqlPart& choice) {
  Variant value = KnownParam(choice.Text);
  std::string key = value.IsNull() || value.IsEmpty() ? "0" : value.ToString();
  for (size_t i = 0; i < choice.Keys.size(); ++i)
    if (SameTextAscii(choice.Keys[i], key)) return Render(choice.Args[i]);
  throw Exception("#select(" + choice.Text + std::string("): nenhuma opção para o valor "_w) + key);
}

void TSqlRender::RenderMakeList(const TSqlPart& list) {
  TScriptCursor& cursor = run_.Cursor(list.Text);
  TkuvRecordset& rows = cursor.Rows->Recordset();
  int32_t field = rows.FieldIndex(list.Field);
  if (field < 0) throw Exception("Campo " + list.Field + std::string(" não encontrado em "_w) + list.Text);
  Append("(");
  BindColumn(rows, field);
  Append(")");
}

void TSqlRender::BindColumn(TkuvRecordset& rows, int32_t field) {
  if (rows.RecordCount() == 0 || field >= rows.FieldCount()) return Bind(Variant::Null());  // matches nothing
  for (int32_t row = 0; row < rows.RecordCount(); ++row) {
    if (row > 0) Append(",");
    rows.GoTo(row);
    Bind(rows.GetValueByIndex(field));
  }
}

void TSqlRender::RenderTranslate(const TSqlPart& translate) {
  // Quoted codes compare with the text of the expression's value.
  bool codes = true;
  for (size_t i = 0; i < translate.Keys.size(); ++i) {
    const TSqlTemplate& key = translate.Args[1 + 2 * i];
    codes = codes && (translate.Keys[i] == kElseKey ||
                      (key.Parts.size() == 1 && key.Parts[0].Kind == TSqlPart::TKind::BoundText));
  }
  Append(codes ? "CASE CAST(" : "CASE ");
  Render(translate.Args[0]);
  if (codes) Append(" AS VARCHAR(255))");
  for (size_t i = 0; i < translate.Keys.size(); ++i) {
    if (translate.Keys[i] == kElseKey) {
      Append(" ELSE ");
    } else {
      Append(" WHEN ");
      Render(translate.Args[1 + 2 * i]);
      Append(" THEN ");
    }
    Render(translate.Args[2 + 2 * i]);
  }
  Append(" END");
}

bool TSqlRender::HasEveryParam(const TSqlTemplate& clause) const {
  for (const TSqlPart& part : clause.Parts) {
    if (part.Kind == TSqlPart::TKind::Reference && part.Field.empty()) {
      Variant value = run_.ParamValue(part.Text);
      if (value.IsNull() || value.IsEmpty() || (value.IsText() && value.ToString().empty())) return false;
    }
    for (const TSqlTemplate& arg : part.Args)
      if (!HasEveryParam(arg)) return false;
  }
  return true;
}

void TSqlRender::Render(const TSqlTemplate& sql) {
  for (const TSqlPart& part : sql.Parts) {
    switch (part.Kind) {
      case TSqlPart::TKind::Text: Append(part.Text); break;
      case TSqlPart::TKind::Reference:
        BindValue(part.Field.empty() ? run_.ParamValue(part.Text) : run_.FieldValue(part.Text, part.Field));
        break;
      case TSqlPart::TKind::Macro: FindScriptMacro(part.Text)->Expand(*this, part.Args); break;
      case TSqlPart::TKind::Rowset: break;  // the statement fills the column (sql_statement.h)
      case TSqlPart::TKind::Replace: RenderReplace(part.Text); break;
      case TSqlPart::TKind::ReplaceValue: BindValue(KnownParam(part.Text)); break;
      case TSqlPart::TKind::Choice: RenderChoice(part); break;
      case TSqlPart::TKind::MakeList: RenderMakeList(part); break;
      case TSqlPart::TKind::Translate: RenderTranslate(part); break;
      case TSqlPart::TKind::BoundText:
        Append("CAST(");
        Bind(Variant(part.Text));
        Append(" AS VARCHAR(255))");
        break;
      case TSqlPart::TKind::Optional:
        if (HasEveryParam(part.Args[0])) Render(part.Args[0]);
        break;
    }
  }
}

}  // namespace kuv
