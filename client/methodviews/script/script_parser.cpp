/*
 * Turns script text into a TScriptProgram in one pass of recursive descent over a token cursor.
 * Names are looked up as they are met: variables become slot numbers, constants become literals,
 * and calls hold pointers to their routines. The symbol tables, the current routine and the loop,
 * handler and nesting counts are shared members that steer what the methods accept. Precedence
 * runs from ParseExpression, the loosest level, through ParseSimple and ParseTerm to ParseFactor.
 * Run moves the finished program out, so a parser serves one script.
 */
#include "client/methodviews/script/script_parser.h"

#include <map>
#include <optional>

#include "client/methodviews/script/script_declaration.h"
#include "client/methodviews/script/script_run.h"
#include "client/methodviews/script/script_standard_units.h"
#include "client/methodviews/script/script_token_cursor.h"
#include "platform/text/ansi_case.h"

namespace kuv::script {

namespace {

// What a name stands for; kind decides which other fields count. Variables use global, slot and
// type, objects use slot and type, constants use value, and routines one of the two pointers. A
// variable's slot indexes globalTypes or the routine's slotTypes, an object's the list of named
// objects.
struct TSymbol {
  enum class Kind : uint8_t { Variable, Constant, Routine, Native, Object } kind = Kind::Variable;
  bool global = true;
  int slot = 0;
  TScriptType type;
  Variant value;
  const TScriptRoutine* routine = nullptr;
  const TNativeRoutine* native = nullptr;
};

using TScope = std::map<std::string, TSymbol, std::less<>>;

template <class T>
std::unique_ptr<T> Node(const TSourcePos& pos) {
  auto n = std::make_unique<T>();
  n->pos = pos;
  return n;
}

class TParser {
 public:
  TParser(std::string_view source, const std::vector<TNamedObjectDecl>& objects)
      : in_(TokenizeScript(source)) {
    units_.push_back(TScriptUnits::Instance().Find("SYSTEM"));
    for (size_t i = 0; i < objects.size(); ++i) {
      TSymbol s;
      s.kind = TSymbol::Kind::Object;
      // The slot is the object's place in the list, so TScriptRun must be given its object values
      // in this same order. The name goes into the global table, where a script's own global of
      // the same name is a redeclaration error.
      s.slot = static_cast<int>(i);
      s.type = TScriptType::ObjectOf(objects[i].cls);
      Declare(globals_, objects[i].name, in_.Peek().pos, std::move(s));
      program_.objectNames.push_back(objects[i].name);
    }
  }

  TScriptProgram Run() {
    if (in_.Accept("PROGRAM")) {
      in_.ExpectIdentifier();
      in_.Expect(";");
    }
    while (!in_.AtEnd()) {
      if (!ParseDeclarationSection(true)) ParseMainStatement();
    }
    return std::move(program_);
  }

 private:
  // ---- declarations ----

  bool ParseDeclarationSection(bool global) {
    if (in_.Accept("USES")) {
      ParseUses();
    } else if (in_.Accept("VAR")) {
      ParseVarSection();
    } else if (in_.Accept("CONST")) {
      ParseConstSection();
    } else if (in_.Is("PROCEDURE") || in_.Is("FUNCTION")) {
      // One locals_ table and one current_ pointer describe the routine being parsed, so a routine
      // inside another would overwrite both.
      if (!global) in_.Fail("Nested routines are not supported");
      ParseRoutine();
    } else {
      return false;
    }
    return true;
  }

  void ParseMainStatement() {
    if (TStmtPtr s = ParseStatement()) program_.main.push_back(std::move(s));
    // A stray word such as END makes ParseStatement return null without moving the cursor; failing
    // here keeps Run from looping on it. The last statement may end with the text instead of a
    // separator, and parsing goes on after a full stop.
    if (!in_.Accept(";") && !in_.Accept(".") && !in_.AtEnd()) in_.Fail("';' expected but " + TTokenCursor::Describe(in_.Peek()) + " found");
  }

  void ParseUses() {
    do {
      const TScriptToken& name = in_.ExpectIdentifier();
      const TScriptUnit* unit = TScriptUnits::Instance().Find(name.upper);
      if (!unit) throw EScriptCompileError(name.pos, "Unit not found: '" + name.text + "'");
      units_.push_back(unit);
    } while (in_.Accept(","));
    in_.Expect(";");
  }

  TTypeNaming Naming() const {
    return {[](std::string_view upper) { return TScriptUnits::Instance().FindClass(upper); }, false};
  }

  void ParseVarSection() {
    // Two tokens are needed to find the end of the section: after 'var N: Integer;' the text 'N :=
    // 5' has ':=' in second place, so it is left for the statement parser.
    while (in_.Peek().kind == TTokenKind::Identifier && (in_.Peek(1).Is(",") || in_.Peek(1).Is(":"))) {
      std::vector<TScriptToken> names;
      do {
        names.push_back(in_.ExpectIdentifier());
      } while (in_.Accept(","));
      in_.Expect(":");
      TScriptType type = ParseType(in_, Naming());
      in_.Expect(";");
      for (const TScriptToken& n : names) DeclareVariable(n, type);
    }
  }

  // The slot is the number of types stored so far, so the type list must grow in step: with two
  // globals present the next one gets slot 2. The returned reference points into a std::map and
  // holds until that name is erased.
  TSymbol& DeclareVariable(const TScriptToken& name, const TScriptType& type) {
    TSymbol s;
    s.type = type;
    s.global = !current_;
    auto& types = current_ ? current_->slotTypes : program_.globalTypes;
    s.slot = static_cast<int>(types.size());
    types.push_back(type);
    return Declare(Scope(), name.text, name.pos, std::move(s));
  }

  void ParseConstSection() {
    while (in_.Peek().kind == TTokenKind::Identifier && (in_.Peek(1).Is("=") || in_.Peek(1).Is(":"))) {
      const TScriptToken name = in_.ExpectIdentifier();
      TScriptType type;
      bool typed = in_.Accept(":");
      if (typed) type = ParseType(in_, Naming());
      in_.Expect("=");
      TSymbol s;
      s.kind = TSymbol::Kind::Constant;
      // The name is declared after its value is read, so its own expression cannot see it, but
      // earlier constants can be used: with A = 2, B = A * 3 stores 6.
      s.value = ParseConstant();
      if (typed) s.value = Coerce(type, s.value);
      in_.Expect(";");
      Declare(Scope(), name.text, name.pos, std::move(s));
    }
  }

  // An expression of constants only, evaluated now.
  Variant ParseConstant() {
    bool was = constOnly_;
    // Makes ParseDesignator refuse names other than constants. The old setting must come back
    // before parsing goes on, or the body of a CASE branch would be held to constants after its
    // labels.
    constOnly_ = true;
    TExprPtr e = ParseExpression();
    constOnly_ = was;
    // An empty program and no objects are enough here, because ParseDesignator has already refused
    // the names of variables, objects and routines.
    TScriptProgram none;
    TScriptRun run(none, {});
    return e->Eval(run);
  }

  void ParseRoutine() {
    auto routine = std::make_unique<TScriptRoutine>();
    TScriptRoutine& r = *routine;
    TSourcePos at = in_.Peek(1).pos;
    r.signature = ParseRoutineHeading(in_, Naming());
    // Parameters take the first slots in order; TScriptRun::Call fills them from args by the same
    // index.
    for (const TScriptParam& p : r.signature.params) r.slotTypes.push_back(p.type);
    TSymbol s;
    s.kind = TSymbol::Kind::Routine;
    s.routine = &r;
    // Declaring the routine before its body is read lets it call itself. The symbol keeps a raw
    // pointer, which stays good because the routine is held through a unique_ptr and does not move
    // when the list grows.
    Declare(globals_, r.signature.name, at, std::move(s));
    program_.routines.push_back(std::move(routine));

    current_ = &r;
    locals_.clear();
    for (size_t i = 0; i < r.signature.params.size(); ++i) {
      TSymbol p;
      p.global = false;
      p.slot = static_cast<int>(i);
      p.type = r.signature.params[i].type;
      Declare(locals_, r.signature.params[i].name, at, std::move(p));
    }
    if (r.signature.isFunction) {
      // The result comes right after the parameters: a function with two of them has those in
      // slots 0 and 1, Result in 2 and its first local in 3. As Result is a local name, a
      // function's parameter cannot be called that.
      r.resultSlot = static_cast<int>(r.slotTypes.size());
      r.slotTypes.push_back(r.signature.result);
      TSymbol result;
      result.global = false;
      result.slot = r.resultSlot;
      result.type = r.signature.result;
      Declare(locals_, "Result", at, std::move(result));
    }
    while (!in_.Is("BEGIN")) {
      if (!ParseDeclarationSection(false)) in_.Fail("'begin' expected but " + TTokenCursor::Describe(in_.Peek()) + " found");
    }
    // The loop above stops at BEGIN, so the body is a compound statement and not null;
    // TScriptRun::Call runs it without a check.
    r.body = ParseStatement();
    in_.Expect(";");
    current_ = nullptr;
    locals_.clear();
  }

  TScope& Scope() { return current_ ? locals_ : globals_; }

  TSymbol& Declare(TScope& scope, const std::string& name, const TSourcePos& pos, TSymbol symbol) {
    // Keys are in upper case, so Total and TOTAL clash. emplace leaves an existing entry alone,
    // and the test covers one scope: a local may hide a global, and either may hide a name from a
    // unit.
    auto [it, added] = scope.emplace(UpperCaseAscii(name), std::move(symbol));
    if (!added) throw EScriptCompileError(pos, "Identifier redeclared: '" + name + "'");
    return it->second;
  }

  // ---- names ----

  TSymbol Resolve(const TScriptToken& name) {
    // The search goes outward: locals, globals, then units with the latest in USES first and
    // System last. Symbols for unit names are built on the spot, which is why the result is a
    // copy.
    if (current_) {
      if (auto it = locals_.find(name.upper); it != locals_.end()) return it->second;
    }
    if (auto it = globals_.find(name.upper); it != globals_.end()) return it->second;
    for (auto u = units_.rbegin(); u != units_.rend(); ++u) {
      TSymbol s;
      if (const TNativeRoutine* native = (*u)->FindRoutine(name.upper)) {
        s.kind = TSymbol::Kind::Native;
        s.native = native;
        return s;
      }
      if (const Variant* value = (*u)->FindConstant(name.upper)) {
        s.kind = TSymbol::Kind::Constant;
        s.value = *value;
        return s;
      }
    }
    throw EScriptCompileError(name.pos, "Undeclared identifier: '" + name.text + "'");
  }

  // ---- statements ----

  TStmtList ParseStatements(std::initializer_list<std::string_view> ends) {
    TStmtList list;
    for (;;) {
      if (TStmtPtr s = ParseStatement()) list.push_back(std::move(s));
      // After a separator the loop tries another statement, which may be empty, so both 'A; end'
      // and 'A end' are accepted. The closing word stays in the cursor for the caller; ParseTry
      // looks at it to tell EXCEPT from FINALLY.
      if (in_.Accept(";")) continue;
      for (std::string_view e : ends) {
        if (in_.Is(e)) return list;
      }
      in_.Fail("';' expected but " + TTokenCursor::Describe(in_.Peek()) + " found");
    }
  }

  // Stored scripts come from customisations: nesting is bounded so a hostile
  // text cannot exhaust the stack.
  struct TNesting {
    TParser& p;
    explicit TNesting(TParser& parser) : p(parser) {
      // ParseStatement and ParseFactor both count, so 'X := ((1))' reaches 4: the statement, two
      // brackets and the number. Level 200 passes and 201 fails.
      if (++p.depth_ > kMaxNesting) p.in_.Fail("Statement or expression nested too deeply");
    }
    ~TNesting() { --p.depth_; }
  };
  static constexpr int kMaxNesting = 200;

  // Returns null for an empty statement and leaves the semicolon or closing word unread, so
  // callers must cope with null: 'if A then else B' has no THEN branch. Keywords are tested before
  // names, and what is left is an assignment or a call.
  TStmtPtr ParseStatement() {
    TNesting nesting(*this);
    const TScriptToken& t = in_.Peek();
    if (t.kind == TTokenKind::Identifier) {
      static const std::map<std::string, TStmtPtr (TParser::*)(), std::less<>> kKeywords = {
          {"BEGIN", &TParser::ParseCompound}, {"IF", &TParser::ParseIf},       {"CASE", &TParser::ParseCase},
          {"FOR", &TParser::ParseFor},        {"WHILE", &TParser::ParseWhile}, {"REPEAT", &TParser::ParseRepeat},
          {"TRY", &TParser::ParseTry},        {"RAISE", &TParser::ParseRaise}, {"EXIT", &TParser::ParseExit},
          {"BREAK", &TParser::ParseLoopFlow}, {"CONTINUE", &TParser::ParseLoopFlow}};
      if (auto it = kKeywords.find(t.upper); it != kKeywords.end()) return (this->*it->second)();
      static const std::string_view kEnders[] = {"END", "UNTIL", "ELSE", "EXCEPT", "FINALLY"};
      for (std::string_view e : kEnders) {
        if (t.upper == e) return nullptr;
      }
      return ParseSimpleStatement();
    }
    if (t.Is(";") || t.kind == TTokenKind::End) return nullptr;
    in_.Fail("Statement expected but " + TTokenCursor::Describe(t) + " found");
  }

  TStmtPtr ParseCompound() {
    auto s = Node<TCompoundStmt>(in_.Expect("BEGIN").pos);
    s->body = ParseStatements({"END"});
    in_.Expect("END");
    return s;
  }

  TStmtPtr ParseSimpleStatement() {
    TSourcePos at = in_.Peek().pos;
    // The function's own name followed by := has to be caught before ParseDesignator, which would
    // resolve it to the routine and build a call.
    TExprPtr target = ParseFunctionResultTarget();
    if (!target) target = ParseDesignator();
    if (in_.Accept(":=")) {
      if (!target->Assignable()) throw EScriptCompileError(at, "Left side cannot be assigned to");
      auto s = Node<TAssignStmt>(at);
      s->target = std::move(target);
      s->value = ParseExpression();
      return s;
    }
    if (!target->IsCall()) throw EScriptCompileError(at, "Statement expected, but expression found");
    auto s = Node<TCallStmt>(at);
    s->call = std::move(target);
    return s;
  }

  // Inside a function, "Name := value" stores its result.
  TExprPtr ParseFunctionResultTarget() {
    if (!current_ || current_->resultSlot < 0 || !in_.Peek(1).Is(":=")) return nullptr;
    if (in_.Peek().upper != UpperCaseAscii(current_->signature.name)) return nullptr;
    return ResultVariable(in_.Next().pos);
  }

  TExprPtr ResultVariable(const TSourcePos& pos) {
    auto v = Node<TVariableExpr>(pos);
    v->slot = current_->resultSlot;
    v->type = current_->signature.result;
    return v;
  }

  TStmtPtr ParseIf() {
    auto s = Node<TIfStmt>(in_.Expect("IF").pos);
    s->condition = ParseExpression();
    in_.Expect("THEN");
    s->then = ParseStatement();
    // The inner statement has already had its chance at ELSE, so in 'if A then if B then C else D'
    // the ELSE belongs to B. A semicolon before ELSE ends the whole IF.
    if (in_.Accept("ELSE")) s->otherwise = ParseStatement();
    return s;
  }

  TStmtPtr ParseCase() {
    auto s = Node<TCaseStmt>(in_.Expect("CASE").pos);
    s->selector = ParseExpression();
    in_.Expect("OF");
    while (!in_.Is("ELSE") && !in_.Is("END")) {
      TCaseBranch branch;
      do {
        TExprPtr low = ConstantNode();
        TExprPtr high = in_.Accept("..") ? ConstantNode() : nullptr;
        branch.labels.emplace_back(std::move(low), std::move(high));
      } while (in_.Accept(","));
      in_.Expect(":");
      branch.body = ParseStatement();
      s->branches.push_back(std::move(branch));
      // Without a semicolon this was the last branch, and ELSE or END must follow.
      if (!in_.Accept(";")) break;
    }
    if (in_.Accept("ELSE")) {
      auto otherwise = Node<TCompoundStmt>(in_.Peek().pos);
      otherwise->body = ParseStatements({"END"});
      s->otherwise = std::move(otherwise);
    }
    in_.Expect("END");
    return s;
  }

  TExprPtr ConstantNode() {
    auto lit = Node<TLiteralExpr>(in_.Peek().pos);
    lit->value = ParseConstant();
    return lit;
  }

  TStmtPtr ParseFor() {
    auto s = Node<TForStmt>(in_.Expect("FOR").pos);
    const TScriptToken& name = in_.ExpectIdentifier();
    TSymbol sym = Resolve(name);
    if (sym.kind != TSymbol::Kind::Variable) throw EScriptCompileError(name.pos, "For loop control variable must be a variable");
    s->variable = VariableNode(sym, name.pos);
    in_.Expect(":=");
    s->from = ParseExpression();
    s->down = in_.Accept("DOWNTO");
    if (!s->down) in_.Expect("TO");
    s->to = ParseExpression();
    in_.Expect("DO");
    s->body = ParseLoopBody();
    return s;
  }

  TStmtPtr ParseLoopBody() {
    // ParseLoopFlow accepts BREAK and CONTINUE while this count is above zero. Routines cannot
    // start inside a statement, so the count is back at zero when a routine's body begins.
    ++loops_;
    TStmtPtr body = ParseStatement();
    --loops_;
    return body;
  }

  TStmtPtr ParseWhile() {
    auto s = Node<TWhileStmt>(in_.Expect("WHILE").pos);
    s->condition = ParseExpression();
    in_.Expect("DO");
    s->body = ParseLoopBody();
    return s;
  }

  TStmtPtr ParseRepeat() {
    auto s = Node<TRepeatStmt>(in_.Expect("REPEAT").pos);
    ++loops_;
    s->body = ParseStatements({"UNTIL"});
    --loops_;
    in_.Expect("UNTIL");
    s->condition = ParseExpression();
    return s;
  }

  TStmtPtr ParseTry() {
    TSourcePos at = in_.Expect("TRY").pos;
    TStmtList body = ParseStatements({"EXCEPT", "FINALLY"});
    if (in_.Accept("FINALLY")) {
      auto s = Node<TTryFinallyStmt>(at);
      s->body = std::move(body);
      s->final = ParseStatements({"END"});
      in_.Expect("END");
      return s;
    }
    in_.Expect("EXCEPT");
    auto s = Node<TTryExceptStmt>(at);
    s->body = std::move(body);
    // Allows a bare RAISE in the handlers and the ELSE part. The body of the TRY was read before
    // this, so a bare RAISE there is refused unless an outer handler encloses it.
    ++handlers_;
    if (in_.Is("ON")) {
      while (in_.Is("ON")) s->handlers.push_back(ParseOnHandler());
      if (in_.Accept("ELSE")) {
        s->otherwise = ParseStatements({"END"});
        // The flag tells an empty ELSE part from handlers with no ELSE at all, as the list is
        // empty in both cases.
        s->hasOtherwise = true;
      }
    } else {
      s->otherwise = ParseStatements({"END"});
      s->hasOtherwise = true;
    }
    --handlers_;
    in_.Expect("END");
    return s;
  }

  TExceptHandler ParseOnHandler() {
    in_.Expect("ON");
    TExceptHandler h;
    std::optional<TScriptToken> name;
    if (in_.Peek(1).Is(":")) {
      name = in_.ExpectIdentifier();
      in_.Expect(":");
    }
    const TScriptToken& cls = in_.ExpectIdentifier();
    if (cls.upper != "EXCEPTION") throw EScriptCompileError(cls.pos, "Only Exception can be handled: '" + cls.text + "'");
    in_.Expect("DO");
    TScope& scope = Scope();
    if (name) {
      // The variable takes a fresh slot in the enclosing scope, so two handlers in a row may both
      // use E, while an E already declared in that scope is a redeclaration error.
      TSymbol& var = DeclareVariable(*name, TScriptType::ObjectOf(&ScriptExceptionClass()));
      h.variable = VariableNode(var, name->pos);
    }
    h.body = ParseStatement();
    // The slot stays reserved after the name is gone, since h.variable still refers to it.
    if (name) scope.erase(name->upper);  // the variable lives in its handler only
    in_.Accept(";");
    return h;
  }

  TStmtPtr ParseRaise() {
    auto s = Node<TRaiseStmt>(in_.Expect("RAISE").pos);
    if (in_.Is(";") || in_.Is("END") || in_.Is("ELSE")) {
      if (!handlers_) throw EScriptCompileError(s->pos, "Re-raising is allowed only in an exception handler");
      return s;
    }
    // Resolve does not look up classes, so this form has to be recognised by its three tokens
    // before ParseExpression sees the name. Other values, such as 'raise E', take the branch below
    // and fill the same field.
    if (in_.Is("EXCEPTION") && in_.Peek(1).Is(".") && in_.Peek(2).Is("CREATE")) {
      in_.Next();
      in_.Next();
      in_.Next();
      in_.Expect("(");
      s->message = ParseExpression();
      in_.Expect(")");
    } else {
      s->message = ParseExpression();
    }
    return s;
  }

  TStmtPtr ParseExit() {
    auto s = Node<TFlowStmt>(in_.Expect("EXIT").pos);
    s->flow = TFlow::Exit;
    if (in_.Accept("(")) {
      if (!current_ || current_->resultSlot < 0) throw EScriptCompileError(s->pos, "Exit with a value outside a function");
      s->resultTarget = ResultVariable(s->pos);
      s->result = ParseExpression();
      in_.Expect(")");
    }
    return s;
  }

  TStmtPtr ParseLoopFlow() {
    const TScriptToken& t = in_.Next();
    if (!loops_) throw EScriptCompileError(t.pos, "'" + t.text + "' outside a loop");
    auto s = Node<TFlowStmt>(t.pos);
    s->flow = t.upper == "BREAK" ? TFlow::Break : TFlow::Continue;
    return s;
  }

  // ---- expressions ----

  TExprPtr ParseExpression() {
    // Relations bind loosest and do not chain, so 'A = 1 and B = 2' is read as A = (1 and B), and
    // the second = is left over for the caller, which rejects it.
    TExprPtr left = ParseSimple();
    static const std::pair<std::string_view, TOperator> kRelations[] = {
        {"=", TOperator::Equal},   {"<>", TOperator::NotEqual},    {"<", TOperator::Less},
        {"<=", TOperator::LessEqual}, {">", TOperator::Greater}, {">=", TOperator::GreaterEqual}};
    if (in_.Is("IN")) {
      auto e = Node<TInExpr>(in_.Next().pos);
      e->type = TScriptType::Of(TScriptTypeKind::Boolean);
      e->value = std::move(left);
      e->set = ParseSimple();
      return e;
    }
    for (const auto& [symbol, op] : kRelations) {
      if (in_.Is(symbol)) {
        TSourcePos at = in_.Next().pos;
        return Binary(at, op, std::move(left), ParseSimple(), TScriptType::Of(TScriptTypeKind::Boolean));
      }
    }
    return left;
  }

  TExprPtr Binary(const TSourcePos& at, TOperator op, TExprPtr l, TExprPtr r, TScriptType type) {
    auto e = Node<TBinaryExpr>(at);
    e->op = op;
    e->type = type;
    e->left = std::move(l);
    e->right = std::move(r);
    return e;
  }

  TExprPtr ParseSimple() {
    static const std::pair<std::string_view, TOperator> kOps[] = {
        {"+", TOperator::Add}, {"-", TOperator::Subtract}, {"OR", TOperator::Or}, {"XOR", TOperator::Xor}};
    return ParseChain(&TParser::ParseTerm, kOps);
  }

  TExprPtr ParseTerm() {
    static const std::pair<std::string_view, TOperator> kOps[] = {{"*", TOperator::Multiply},
                                                                  {"/", TOperator::Divide},
                                                                  {"DIV", TOperator::Div},
                                                                  {"MOD", TOperator::Mod},
                                                                  {"AND", TOperator::And}};
    return ParseChain(&TParser::ParseFactor, kOps);
  }

  template <size_t N>
  TExprPtr ParseChain(TExprPtr (TParser::*operand)(), const std::pair<std::string_view, TOperator> (&ops)[N]) {
    // Folds to the left: '10 - 4 - 3' becomes (10 - 4) - 3, which is 3. Operands come from the
    // next tighter level, so '2 + 3 * 4' is 14 and 'A or B and C' is A or (B and C).
    TExprPtr left = (this->*operand)();
    for (;;) {
      const std::pair<std::string_view, TOperator>* hit = nullptr;
      for (const auto& op : ops) {
        if (in_.Is(op.first)) hit = &op;
      }
      if (!hit) return left;
      TSourcePos at = in_.Next().pos;
      TExprPtr right = (this->*operand)();
      TScriptType type = ResultType(hit->second, left->type, right->type);
      left = Binary(at, hit->second, std::move(left), std::move(right), type);
    }
  }

  // Known where both sides are texts, or both Booleans; the run knows the rest.
  static TScriptType ResultType(TOperator op, const TScriptType& a, const TScriptType& b) {
    auto both = [&](TScriptTypeKind k) { return a.kind == k && b.kind == k; };
    // Two characters joined make a text, so IndexType can type an index into the result; a text
    // joined with a character is left undetermined here.
    if (op == TOperator::Add && (both(TScriptTypeKind::Text) || both(TScriptTypeKind::Char))) return TScriptType::Of(TScriptTypeKind::Text);
    if ((op == TOperator::And || op == TOperator::Or || op == TOperator::Xor) && both(TScriptTypeKind::Boolean)) return a;
    return {};
  }

  TExprPtr ParseFactor() {
    TNesting nesting(*this);
    const TScriptToken& t = in_.Peek();
    switch (t.kind) {
      case TTokenKind::Integer: {
        in_.Next();
        // Numbers that fit stay 32-bit: 2147483647 is an Integer, 2147483648 an Int64.
        if (t.integer >= INT32_MIN && t.integer <= INT32_MAX) return Literal(t.pos, Variant(static_cast<int32_t>(t.integer)), TScriptTypeKind::Integer);
        return Literal(t.pos, Variant(t.integer), TScriptTypeKind::Int64);
      }
      case TTokenKind::Real: in_.Next(); return Literal(t.pos, Variant(t.real), TScriptTypeKind::Real);
      case TTokenKind::Text: in_.Next(); return Literal(t.pos, Variant(t.text), TScriptTypeKind::Text);
      case TTokenKind::End: in_.Fail("Expression expected but end of file found");
      default: break;
    }
    if (in_.Accept("(")) {
      TExprPtr e = ParseExpression();
      in_.Expect(")");
      return e;
    }
    if (in_.Is("[")) return ParseArray();
    if (in_.Is("NOT") || in_.Is("-") || in_.Is("+")) {
      auto e = Node<TUnaryExpr>(t.pos);
      e->op = in_.Is("NOT") ? TOperator::Not : in_.Is("-") ? TOperator::Negate : TOperator::Plus;
      in_.Next();
      // A sign or NOT applies to the next factor alone, so '-A * B' is (-A) * B and 'not A and B'
      // is (not A) and B.
      e->operand = ParseFactor();
      e->type = e->operand->type;
      return e;
    }
    if (in_.Accept("NIL")) return Literal(t.pos, Variant(), TScriptTypeKind::Variant);
    if (t.kind != TTokenKind::Identifier) in_.Fail("Expression expected but " + TTokenCursor::Describe(t) + " found");
    return ParseDesignator();
  }

  TExprPtr Literal(const TSourcePos& pos, Variant v, TScriptTypeKind kind) {
    auto e = Node<TLiteralExpr>(pos);
    e->value = std::move(v);
    e->type = TScriptType::Of(kind);
    return e;
  }

  TExprPtr ParseArray() {
    auto e = Node<TArrayExpr>(in_.Expect("[").pos);
    if (!in_.Accept("]")) {
      do {
        e->items.push_back(ParseExpression());
      } while (in_.Accept(","));
      in_.Expect("]");
    }
    e->type = TScriptType::Of(TScriptTypeKind::OpenArray);
    return e;
  }

  TExprPtr VariableNode(const TSymbol& s, const TSourcePos& pos) {
    auto v = Node<TVariableExpr>(pos);
    v->global = s.global;
    v->slot = s.slot;
    v->type = s.type;
    return v;
  }

  TExprPtr ParseDesignator() {
    const TScriptToken name = in_.ExpectIdentifier();
    TSymbol s = Resolve(name);
    if (constOnly_ && s.kind != TSymbol::Kind::Constant) throw EScriptCompileError(name.pos, "Constant expression expected");
    TExprPtr e;
    switch (s.kind) {
      case TSymbol::Kind::Variable: e = VariableNode(s, name.pos); break;
      case TSymbol::Kind::Constant: e = Literal(name.pos, s.value, TScriptTypeKind::Variant); break;
      case TSymbol::Kind::Object: {
        auto o = Node<TNamedObjectExpr>(name.pos);
        o->slot = s.slot;
        o->type = s.type;
        e = std::move(o);
        break;
      }
      case TSymbol::Kind::Routine:
      case TSymbol::Kind::Native: e = ParseRoutineCall(name, s); break;
    }
    return ParsePostfix(std::move(e));
  }

  TExprPtr ParseRoutineCall(const TScriptToken& name, const TSymbol& s) {
    auto call = Node<TCallExpr>(name.pos);
    call->routine = s.routine;
    call->native = s.native;
    const TScriptSignature& sig = s.routine ? s.routine->signature : s.native->signature;
    call->type = sig.result;
    call->args = ParseArguments();
    CheckArguments(name, sig, call->args);
    return call;
  }

  TExprList ParseArguments() {
    TExprList args;
    // No brackets and '()' both mean no arguments, so 'Now' and 'Now()' call alike.
    if (!in_.Accept("(")) return args;
    if (in_.Accept(")")) return args;
    do {
      args.push_back(ParseExpression());
    } while (in_.Accept(","));
    in_.Expect(")");
    return args;
  }

  void CheckArguments(const TScriptToken& name, const TScriptSignature& sig, const TExprList& args) {
    if (args.size() < sig.params.size()) throw EScriptCompileError(name.pos, "Not enough actual parameters: '" + name.text + "'");
    if (args.size() > sig.params.size()) throw EScriptCompileError(name.pos, "Too many actual parameters: '" + name.text + "'");
    for (size_t i = 0; i < args.size(); ++i) {
      // TScriptRun::Call writes var parameters back into args, so the actual parameter must be
      // something that can be assigned to.
      if (sig.params[i].mode == TParamMode::Var && !args[i]->Assignable()) {
        throw EScriptCompileError(args[i]->pos, "Variable required");
      }
    }
  }

  TExprPtr ParsePostfix(TExprPtr e) {
    for (;;) {
      if (in_.Accept(".")) {
        e = ParseMember(std::move(e));
      } else if (in_.Is("[")) {
        auto ix = Node<TIndexExpr>(in_.Next().pos);
        do {
          ix->index.push_back(ParseExpression());
        } while (in_.Accept(","));
        in_.Expect("]");
        // IndexType reads e, so it has to come before the move on the next line.
        ix->type = IndexType(*e);
        ix->base = std::move(e);
        e = std::move(ix);
      } else if (in_.Is("(")) {
        in_.Fail("Too many actual parameters");
      } else {
        return e;
      }
    }
  }

  static TScriptType IndexType(const TExpr& base) {
    if (base.type.kind == TScriptTypeKind::Text) return TScriptType::Of(TScriptTypeKind::Char);
    return {};
  }

  TExprPtr ParseMember(TExprPtr object) {
    const TScriptToken name = in_.ExpectIdentifier();
    // When the object's class is known, a wrong member name is a compile error; otherwise cls is
    // null, the type stays undetermined and the name is left for the run to settle.
    const TScriptHostClass* cls = object->type.kind == TScriptTypeKind::Object ? object->type.cls : nullptr;
    const TNativeRoutine* method = nullptr;
    TScriptType type;
    if (cls) {
      if (const TScriptProperty* prop = cls->FindProperty(name.upper)) {
        type = prop->type;
      } else if ((method = cls->FindMethod(name.upper))) {
        type = method->signature.result;
      } else {
        throw EScriptCompileError(name.pos, "Undeclared identifier: '" + name.text + "'");
      }
    }
    // A method that needs parameters goes this way even without brackets, so that CheckArguments
    // can report them missing. A method with neither parameters nor brackets becomes a
    // TMemberExpr, the same node as a property.
    if (in_.Is("(") || (method && !method->signature.params.empty())) {
      auto call = Node<TCallExpr>(name.pos);
      call->object = std::move(object);
      call->memberName = name.upper;
      call->type = type;
      call->args = ParseArguments();
      if (method) CheckArguments(name, method->signature, call->args);
      return call;
    }
    auto m = Node<TMemberExpr>(name.pos);
    m->object = std::move(object);
    m->name = name.upper;
    m->type = type;
    return m;
  }

  TTokenCursor in_;
  TScriptProgram program_;
  std::vector<const TScriptUnit*> units_;
  TScope globals_, locals_;
  TScriptRoutine* current_ = nullptr;
  int loops_ = 0;
  int handlers_ = 0;
  int depth_ = 0;
  bool constOnly_ = false;
};

}  // namespace

// The order of objects fixes their slots. The program returned keeps TScriptHostClass pointers in
// its types, so the classes named in objects must outlive it.
TScriptProgram ParseScript(std::string_view source, const std::vector<TNamedObjectDecl>& objects) {
  return TParser(source, objects).Run();
}

}  // namespace kuv::script
