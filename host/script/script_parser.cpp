/*
 * Turns a script into a list of statement objects by recursive descent over the lexer's tokens.
 * All parsing methods share the cursor at_: ParseStatement looks at the current token, hands over
 * to one method per statement form, and that method leaves the cursor after what it consumed.
 * #each, #noerror and the marks call ParseStatement again for the one statement they apply to,
 * while #check parses a script held in a string with a parser of its own. The first error raises
 * EScriptError and ends the whole parse.
 */
#include "host/script/script_parser.h"

#include <array>
#include <charconv>

#include "host/script/call_statement.h"
#include "host/script/check_statement.h"
#include "host/script/describe_statement.h"
#include "host/script/each_statement.h"
#include "host/script/lock_statement.h"
#include "host/script/noerror_statement.h"
#include "host/script/script_errors.h"
#include "host/script/script_lexer.h"
#include "host/script/set_statement.h"
#include "host/script/sql_statement.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

bool IsWord(const TScriptToken& token, std::string_view word) {
  return token.Kind == TTokenKind::Word && SameTextAscii(token.Text, word);
}


// Tries an integer first and accepts it only when the whole text was read: "42" stays an integer,
// "1.5" stops at the dot and is read again as a double. An integer too large for 64 bits also
// becomes a double, and "12abc" fails both ways. The sign comes separately because the lexer makes
// "-" a token of its own.
Variant NumberValue(std::string_view text, bool negative) {
  int64_t whole = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
  if (error == std::errc() && end == text.data() + text.size()) return negative ? -whole : whole;
  double real = 0;
  auto [rend, rerror] = std::from_chars(text.data(), text.data() + text.size(), real);
  if (rerror != std::errc() || rend != text.data() + text.size())
    throw EScriptError(std::string("Número inválido: "_w) + std::string(text));
  return negative ? -real : real;
}

class TScriptParser {
 public:
  // The tokens are views into the script, so the script must stay alive while the parser runs.
  explicit TScriptParser(std::string_view script) : script_(script), tokens_(TokenizeScript(script)) {}

  TScript ParseAll() {
    TScript script;
    while (auto statement = ParseStatement()) script.push_back(std::move(statement));
    return script;
  }

 private:
  using TDirectiveParser = std::unique_ptr<TScriptStatement> (TScriptParser::*)(size_t start);
  // A handler is entered with at_ still on the directive token and `start` holding the same index,
  // so it has to step past that token itself.
  struct TStatementDirective {
    std::string_view Name;
    TDirectiveParser Parse;
  };
  bool AtEnd() const { return at_ >= tokens_.size(); }
  const TScriptToken& Current() const { return tokens_[at_]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Current())) ++at_;
  }
  [[noreturn]] void Fail(const std::string& what) const {
    size_t position = AtEnd() ? script_.size() : Current().Position;
    throw EScriptError(what + std::string(" na posição "_w) + std::to_string(position));
  }
  // The script's text of tokens [start, end), trimmed.
  std::string Source(size_t start, size_t end) const { return Source(std::span(tokens_).subspan(start, end - start)); }
  // The text is cut from the script by position instead of joined from tokens, so blanks and
  // comments between the first and last token stay in it.
  std::string Source(std::span<const TScriptToken> tokens) const {
    tokens = TrimmedTokens(tokens);
    if (tokens.empty()) return {};
    size_t from = tokens.front().Position;
    return std::string(script_.substr(from, tokens.back().Position + tokens.back().Text.size() - from));
  }
  // The index of the ";" that ends the statement starting at `start` (outside parentheses), or the end.
  size_t StatementEnd(size_t start) const {
    int depth = 0;
    for (size_t i = start; i < tokens_.size(); ++i) {
      if (IsSymbol(tokens_[i], '(')) ++depth;
      if (IsSymbol(tokens_[i], ')')) --depth;
      // The test is "<= 0" so that a surplus ")" does not swallow the rest of the script: with
      // depth at -1 the next ";" still ends the statement.
      if (depth <= 0 && IsSymbol(tokens_[i], ';')) return i;
    }
    return tokens_.size();
  }
  const TScriptToken& Expect(TTokenKind kind, const char* what) {
    SkipBlanks();
    if (AtEnd() || Current().Kind != kind) Fail(std::string("Esperado ") + what);
    return tokens_[at_++];
  }
  void ExpectSymbol(char c) {
    SkipBlanks();
    if (AtEnd() || !IsSymbol(Current(), c)) Fail(std::string("Esperado \"") + c + "\"");
    ++at_;
  }
  // Skips blanks; true when they held a line break.
  bool SkipBlanksAcrossLines() {
    bool lineBreak = false;
    // A "//" comment stops before its line break, which then counts through the space token after
    // it; a block comment counts when it spans lines.
    for (; !AtEnd() && IsBlank(Current()); ++at_) lineBreak = lineBreak || Current().Text.find('\n') != std::string_view::npos;
    return lineBreak;
  }
  // After a directive statement: its ";" when there is one.
  void EndDirective() {
    SkipBlanks();
    if (!AtEnd() && IsSymbol(Current(), ';')) ++at_;
  }

  // Returns null only at the end of the script, which ends ParseAll and which the callers needing
  // a body report as an error. Empty statements such as ";;" are skipped here, so a method may
  // leave its closing ";" unread.
  std::unique_ptr<TScriptStatement> ParseStatement() {
    while (!AtEnd() && (IsBlank(Current()) || IsSymbol(Current(), ';'))) ++at_;
    if (AtEnd()) return nullptr;
    // The statement directives; those of compiled multidimensional queries are further rows.
    static constexpr std::array kDirectives = {
        TStatementDirective{"each", &TScriptParser::ParseEach},
        TStatementDirective{"call", &TScriptParser::ParseCall},
        TStatementDirective{"check", &TScriptParser::ParseCheck},
        TStatementDirective{"set", &TScriptParser::ParseSet},
        TStatementDirective{"noerror", &TScriptParser::ParseNoError},
        TStatementDirective{"private", &TScriptParser::ParseMarked},
        TStatementDirective{"nofilter", &TScriptParser::ParseMarked},
        TStatementDirective{"rpl", &TScriptParser::ParseMarked},
        TStatementDirective{"lock", &TScriptParser::ParseLock},
    };
    size_t start = at_;
    // A directive without a row in the table falls through to ParseSql and becomes the start of an
    // SQL statement.
    if (Current().Kind == TTokenKind::Directive) {
      for (const TStatementDirective& d : kDirectives)
        if (SameTextAscii(d.Name, DirectiveName(Current()))) return (this->*d.Parse)(start);
    }
    if (IsWord(Current(), "describe")) return ParseDescribe(start);
    return ParseSql(start);
  }

  std::unique_ptr<TScriptStatement> ParseSql(size_t start) {
    size_t end = StatementEnd(start);
    // The tokens are copied because the label is erased from them below, while Source still needs
    // the full list to give the statement as written.
    std::vector<TScriptToken> body(tokens_.begin() + static_cast<std::ptrdiff_t>(start),
                             tokens_.begin() + static_cast<std::ptrdiff_t>(end));
    std::string label;
    // The label must touch the first word: "select:t * from x" has label t and runs as "select *
    // from x". In "select :t" a space token lies between, and ":t.f" has a field, so both stay
    // ordinary references.
    if (body.size() >= 2 && body[0].Kind == TTokenKind::Word && body[1].Kind == TTokenKind::Reference &&
        ReferenceField(body[1]).empty()) {
      label = std::string(ReferenceName(body[1]));
      body.erase(body.begin() + 1);
    }
    at_ = end;
    return std::make_unique<TSqlStatement>(Source(start, end), std::move(label), BuildSqlTemplate(body));
  }

  std::unique_ptr<TScriptStatement> ParseDescribe(size_t start) {
    size_t end = StatementEnd(start);
    // Blanks and comments are dropped so that the words can be told apart by count and place: two
    // for "describe objects", three for "describe table NAME".
    std::vector<const TScriptToken*> words;
    for (size_t i = start; i < end; ++i)
      if (!IsBlank(tokens_[i])) words.push_back(&tokens_[i]);
    at_ = end;
    if (words.size() == 2 && IsWord(*words[1], "objects"))
      return std::make_unique<TDescribeObjects>(Source(start, end));
    if (words.size() == 3 && IsWord(*words[1], "table"))
      return std::make_unique<TDescribeTable>(Source(start, end), std::string(words[2]->Text));
    throw EScriptError(std::string("Comando describe inválido: "_w) + Source(start, end));
  }

  // For "#each() a.b as c;" the path is a, b and the alias c; without "as" the alias is the last
  // path element, b. The statement after the header is the body.
  std::unique_ptr<TScriptStatement> ParseEach(size_t start) {
    ++at_;
    ExpectSymbol('(');
    ExpectSymbol(')');
    std::vector<std::string> path{std::string(Expect(TTokenKind::Word, "o nome de um conjunto").Text)};
    while (!AtEnd() && IsSymbol(Current(), '.')) {
      ++at_;
      path.emplace_back(Expect(TTokenKind::Word, "o nome de um campo").Text);
    }
    bool lineBreak = SkipBlanksAcrossLines();
    std::string alias = path.back();
    if (!AtEnd() && IsWord(Current(), "as")) {
      ++at_;
      alias = std::string(Expect(TTokenKind::Word, "o nome depois de \"as\"").Text);
      // The break before "as" no longer counts once an alias is read; only what follows the alias
      // can end the header.
      lineBreak = SkipBlanksAcrossLines();
    }
    // The line break ends the header as ";" does (scripts written one line per part).
    if (!lineBreak || (!AtEnd() && IsSymbol(Current(), ';'))) ExpectSymbol(';');
    // Taken before the body is parsed, since that moves at_; the source is therefore the header
    // alone.
    std::string source = Source(start, at_);
    std::unique_ptr<TScriptStatement> body = ParseStatement();
    if (!body) Fail("#each sem comando a repetir");
    return std::make_unique<TEachStatement>(std::move(source), std::move(path), std::move(alias), std::move(body));
  }

  std::unique_ptr<TScriptStatement> ParseCall(size_t start) {
    ++at_;
    std::string label;
    // A label has to follow "#call" without a blank, as in "#call:r"; a lone ":" is accepted and
    // gives no label.
    if (!AtEnd() && Current().Kind == TTokenKind::Reference) {
      label = std::string(ReferenceName(Current()));
      ++at_;
    } else if (!AtEnd() && IsSymbol(Current(), ':')) {
      ++at_;
    }
    SkipBlanks();
    std::string method;
    // The name is joined from adjacent words, dots and "!", so a blank ends it and the next token
    // must then be "(".
    while (!AtEnd() && (Current().Kind == TTokenKind::Word || IsSymbol(Current(), '.') || IsSymbol(Current(), '!')))
      method += tokens_[at_++].Text;
    if (method.empty()) Fail("Esperado o nome do método em #call"_w.data());
    SkipBlanks();
    if (AtEnd() || !IsSymbol(Current(), '(')) Fail("Esperado \"(\" em #call");
    size_t close = ClosingParenthesis(tokens_, at_);
    std::vector<TCallArgumentSource> args;
    for (auto arg : SplitArguments(std::span(tokens_).subspan(at_ + 1, close - at_ - 1)))
      args.push_back(CallArgument(TrimmedTokens(arg)));
    at_ = close + 1;
    // The source is taken before EndDirective moves past the ";", which keeps the separator out of
    // it.
    std::string source = Source(start, at_);
    EndDirective();
    return std::make_unique<TCallStatement>(std::move(source), std::move(label), std::move(method), std::move(args));
  }

  // The parentheses after the directive at the current token; at_ moves past them.
  std::span<const TScriptToken> DirectiveInside() {
    std::string directive(DirectiveName(Current()));
    ++at_;
    SkipBlanks();
    if (AtEnd() || !IsSymbol(Current(), '(')) Fail("Esperado \"(\" em #" + directive);
    size_t open = at_;
    at_ = ClosingParenthesis(tokens_, open) + 1;
    // at_ is already one past the ")", hence the 2: with "(" at 5 and ")" at 7, at_ is 8 and one
    // token lies inside.
    return std::span(tokens_).subspan(open + 1, at_ - open - 2);
  }

  // "#private()", "#nofilter()", "#rpl(no)": marks of compiled queries with
  // no effect here; the statement after them is what runs.
  std::unique_ptr<TScriptStatement> ParseMarked(size_t) {
    // The arguments are dropped and the marked statement is returned without a wrapper, so its
    // source does not include the mark.
    DirectiveInside();
    std::unique_ptr<TScriptStatement> marked = ParseStatement();
    if (!marked) Fail("Esperado um comando depois da marca");
    return marked;
  }

  // "#lock(NAME)".
  std::unique_ptr<TScriptStatement> ParseLock(size_t start) {
    auto name = TrimmedTokens(DirectiveInside());
    if (name.size() != 1 || name[0].Kind != TTokenKind::Word) Fail("#lock espera um nome");
    std::string source = Source(start, at_);
    EndDirective();
    return std::make_unique<TLockStatement>(std::move(source), std::string(name[0].Text));
  }

  std::unique_ptr<TScriptStatement> ParseNoError(size_t start) {
    if (!TrimmedTokens(DirectiveInside()).empty()) Fail("#noerror() não recebe argumentos"_w.data());
    std::string source = Source(start, at_);
    std::unique_ptr<TScriptStatement> body = ParseStatement();
    if (!body) Fail("#noerror() sem comando"_w.data());
    // Reading body->Source() beside std::move(body) works because the move is only a cast here;
    // the pointer is taken inside make_unique, after both arguments are evaluated.
    return std::make_unique<TNoErrorStatement>(source + " " + body->Source(), std::move(body));
  }

  // "#set(NAME,${#createtable(COLUMNS)})" or "#set(NAME,{#view(SELECT)})".
  std::unique_ptr<TScriptStatement> ParseSet(size_t start) {
    auto args = SplitArguments(DirectiveInside());
    std::string source = Source(start, at_);
    EndDirective();
    // With a wrong number of arguments both spans stay empty, so the shape test below reports it
    // with the other mistakes.
    auto name = args.size() == 2 ? TrimmedTokens(args[0]) : std::span<const TScriptToken>();
    auto value = args.size() == 2 ? TrimmedTokens(args[1]) : std::span<const TScriptToken>();
    // The lexer counts "$" as a word character and "{" as a symbol, so "${" arrives as the word
    // "$" and then the brace.
    bool table = !value.empty() && IsWord(value[0], "$");
    if (table) value = TrimmedTokens(value.subspan(1));
    // At least two tokens are required so that the two braces are distinct and size() - 2 below
    // cannot wrap around.
    if (name.size() != 1 || name[0].Kind != TTokenKind::Word || value.size() < 2 || !IsSymbol(value.front(), '{') ||
        !IsSymbol(value.back(), '}'))
      throw EScriptError(source + std::string(": esperado #set(NOME,${#createtable(...)}) ou #set(NOME,{#view(...)})"_w));
    auto body = TrimmedTokens(value.subspan(1, value.size() - 2));
    const char* form = table ? "createtable" : "view";
    size_t open = 1;
    while (open < body.size() && IsBlank(body[open])) ++open;
    // The emptiness test must come first because body[0] is read next. The parenthesis has to
    // close on the last token, so nothing may follow the form inside the braces.
    if (body.empty() || body[0].Kind != TTokenKind::Directive || !SameTextAscii(DirectiveName(body[0]), form) ||
        open >= body.size() || !IsSymbol(body[open], '(') || ClosingParenthesis(body, open) != body.size() - 1)
      throw EScriptError(source + ": esperado #" + form + "(...)");
    auto inside = body.subspan(open + 1, body.size() - open - 2);
    if (TrimmedTokens(inside).empty()) throw EScriptError(source + std::string(": #set sem conteúdo"_w));
    // A table keeps its column list as plain source text, while a view's SELECT becomes a template
    // like any SQL statement.
    if (table) return std::make_unique<TCreateTableStatement>(source, std::string(name[0].Text), Source(inside));
    return std::make_unique<TViewDefinition>(source, std::string(name[0].Text), BuildSqlTemplate(inside));
  }

  std::unique_ptr<TScriptStatement> ParseCheck(size_t start) {
    ++at_;
    SkipBlanks();
    if (AtEnd() || !IsSymbol(Current(), '(')) Fail("Esperado \"(\" em #check");
    size_t close = ClosingParenthesis(tokens_, at_);
    std::vector<std::string> texts;
    for (auto arg : SplitArguments(std::span(tokens_).subspan(at_ + 1, close - at_ - 1))) {
      auto text = TrimmedTokens(arg);
      // at_ stays on the "(" until all arguments are accepted, so this error and the count error
      // below point there.
      if (text.size() != 1 || text[0].Kind != TTokenKind::String) Fail(std::string("Argumento inválido em #check"_w));
      texts.push_back(StringTokenValue(text[0]));
    }
    if (texts.size() != 3) Fail(std::string("#check espera consulta, condição e mensagem"_w));
    at_ = close + 1;
    std::string source = Source(start, at_);
    EndDirective();
    // The first string is a script itself, with its doubled quotes already undone; positions in
    // errors raised while parsing it count from the start of that text.
    return std::make_unique<TCheckStatement>(std::move(source), ParseScript(texts[0]), std::move(texts[1]),
                                             std::move(texts[2]));
  }

  TCallArgumentSource CallArgument(std::span<const TScriptToken> arg) const {
    TCallArgumentSource source;
    // Element 0 exists because the caller trimmed the argument: its last token is not blank, so
    // something remains after the first. For "n = -5" the name is n, and "-" and "5" are left as
    // the value.
    if (arg.size() >= 2 && arg[0].Kind == TTokenKind::Word && IsSymbol(TrimmedTokens(arg.subspan(1))[0], '=')) {
      source.Name = std::string(arg[0].Text);
      arg = TrimmedTokens(TrimmedTokens(arg.subspan(1)).subspan(1));
    }
    // The minus must touch its number: "- 5" is three tokens and is refused by the size test, as
    // is an empty argument. A minus before a reference or a string matches no branch and ends in
    // the last error.
    bool negative = arg.size() == 2 && IsSymbol(arg[0], '-');
    if (negative) arg = arg.subspan(1);
    if (arg.size() != 1) throw EScriptError(std::string("Argumento inválido em #call"_w));
    const TScriptToken& value = arg[0];
    if (value.Kind == TTokenKind::Reference && !negative) {
      source.IsReference = true;
      source.Reference = std::string(ReferenceName(value));
      source.Field = std::string(ReferenceField(value));
    } else if (value.Kind == TTokenKind::Number) {
      source.Literal = NumberValue(value.Text, negative);
    } else if (value.Kind == TTokenKind::String && !negative) {
      source.Literal = StringTokenValue(value);
    } else if (IsWord(value, "true") || IsWord(value, "false")) {
      source.Literal = IsWord(value, "true");
    } else if (IsWord(value, "null")) {
      source.Literal = Variant::Null();
    } else {
      throw EScriptError(std::string("Argumento inválido em #call: "_w) + std::string(value.Text));
    }
    return source;
  }

  std::string_view script_;
  std::vector<TScriptToken> tokens_;
  size_t at_ = 0;
};

}  // namespace

TScript ParseScript(std::string_view script) { return TScriptParser(script).ParseAll(); }

}  // namespace kuv
