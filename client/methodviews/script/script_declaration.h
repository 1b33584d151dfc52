#pragma once
// Routine headings, parameter lists and type names, as scripts write them and
// as units declare what they lend: "function Copy(const S: string; Index,
// Count: Integer): string;", "property Eof: boolean read TkuvRecordset_GetEof;".
#include <functional>
#include <string_view>

#include "client/methodviews/script/script_host.h"
#include "client/methodviews/script/script_token_cursor.h"

namespace kuv::script {

// Finds a class by its upper-case name; none when there is no such class.
using TClassLookup = std::function<const TScriptHostClass*(std::string_view)>;

struct TTypeNaming {
  TClassLookup classes;
  // Units may name classes they do not lend (their values are objects of no
  // known class); scripts may not.
  bool unknownIsObject = false;
};

TScriptType ParseType(TTokenCursor& in, const TTypeNaming& naming);
// "(a, b: T; var c: U; const d)": parameters without a type are Variants.
std::vector<TScriptParam> ParseParams(TTokenCursor& in, std::string_view close, const TTypeNaming& naming);
// From "procedure" or "function" to the ";" after the heading, inclusive.
TScriptSignature ParseRoutineHeading(TTokenCursor& in, const TTypeNaming& naming);

struct TDeclaration {
  bool isProperty = false;
  TScriptSignature signature;
  TScriptProperty property;  // accessor names upper-case
};

// One declaration text of a unit; its types name the unit's classes or those
// of units registered before it.
TDeclaration ParseDeclaration(std::string_view text, const TScriptUnit& unit);

}  // namespace kuv::script
