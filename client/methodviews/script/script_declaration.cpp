/*
 * Recursive-descent parsers that turn the text of routine headings, parameter lists, properties
 * and type names into signature structures. They share one token cursor: each consumes its own
 * tokens and leaves the cursor on the one that follows, so headings and properties can hand over
 * to ParseParams and that to ParseType. ParseDeclaration starts from plain text and builds its own
 * class lookup, while the other parsers take theirs from the caller.
 */
#include "client/methodviews/script/script_declaration.h"

#include "platform/text/ansi_case.h"

namespace kuv::script {

TScriptType ParseType(TTokenCursor& in, const TTypeNaming& naming) {
  if (in.Accept("ARRAY")) {
    in.Expect("OF");
    // The element type is parsed only to consume and check its name. "array of Integer" and "array
    // of const" both come out as OpenArray.
    if (!in.Accept("CONST")) ParseType(in, naming);
    return TScriptType::Of(TScriptTypeKind::OpenArray);
  }
  const TScriptToken& name = in.ExpectIdentifier();
  TScriptType type;
  // Simple types are tried before classes, so a class with the name of a simple type is not found
  // here.
  if (FindSimpleType(name.upper, type)) return type;
  if (const TScriptHostClass* cls = naming.classes(name.upper)) return TScriptType::ObjectOf(cls);
  if (naming.unknownIsObject) return TScriptType::ObjectOf(nullptr);
  throw EScriptCompileError(name.pos, "Undeclared identifier: '" + name.text + "'");
}

std::vector<TScriptParam> ParseParams(TTokenCursor& in, std::string_view close, const TTypeNaming& naming) {
  std::vector<TScriptParam> params;
  if (in.Accept(close)) return params;
  do {
    TParamMode mode = in.Accept("VAR") ? TParamMode::Var : in.Accept("CONST") ? TParamMode::Const : TParamMode::Value;
    // Marks where this group starts, so that its type reaches no earlier one. In "a, b: Integer;
    // c: string" it is 0, then 2.
    size_t first = params.size();
    do {
      params.push_back(TScriptParam{in.ExpectIdentifier().text, mode, {}});
    } while (in.Accept(","));
    if (in.Accept(":")) {
      TScriptType type = ParseType(in, naming);
      for (size_t i = first; i < params.size(); ++i) params[i].type = type;
    }
  } while (in.Accept(";"));
  in.Expect(close);
  return params;
}

TScriptSignature ParseRoutineHeading(TTokenCursor& in, const TTypeNaming& naming) {
  TScriptSignature sig;
  sig.isFunction = in.Accept("FUNCTION");
  if (!sig.isFunction) in.Expect("PROCEDURE");
  sig.name = in.ExpectIdentifier().text;
  if (in.Accept("(")) sig.params = ParseParams(in, ")", naming);
  if (sig.isFunction) {
    in.Expect(":");
    sig.result = ParseType(in, naming);
  }
  in.Expect(";");
  return sig;
}

namespace {

TScriptProperty ParseProperty(TTokenCursor& in, const TTypeNaming& naming) {
  in.Expect("PROPERTY");
  TScriptProperty prop;
  prop.name = in.ExpectIdentifier().text;
  if (in.Accept("[")) prop.index = ParseParams(in, "]", naming);
  in.Expect(":");
  prop.type = ParseType(in, naming);
  // Accessor names are kept upper-case for the later method lookup. A missing clause leaves the
  // name empty, which the expression code tests to refuse the access.
  if (in.Accept("READ")) prop.reader = in.ExpectIdentifier().upper;
  if (in.Accept("WRITE")) prop.writer = in.ExpectIdentifier().upper;
  in.Expect(";");
  return prop;
}

}  // namespace

TDeclaration ParseDeclaration(std::string_view text, const TScriptUnit& unit) {
  TTokenCursor in(TokenizeScript(text));
  TTypeNaming naming{[&unit](std::string_view upper) {
                       // The unit's own classes come first and hide classes of the same name in
                       // registered units.
                       const TScriptHostClass* c = unit.FindClass(upper);
                       return c ? c : TScriptUnits::Instance().FindClass(upper);
                     },
                     true};
  TDeclaration decl;
  decl.isProperty = in.Is("PROPERTY");
  if (decl.isProperty) {
    decl.property = ParseProperty(in, naming);
  } else {
    decl.signature = ParseRoutineHeading(in, naming);
    // Directives after the heading change nothing here.
    while (in.Accept("VIRTUAL") || in.Accept("OVERRIDE") || in.Accept("OVERLOAD")) in.Expect(";");
  }
  if (!in.AtEnd()) in.Fail("Unexpected text after the declaration");
  return decl;
}

}  // namespace kuv::script
