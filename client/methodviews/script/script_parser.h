#pragma once
// The parser of behaviour scripts: a Pascal subset, compiled into a tree the
// run evaluates. Names are resolved while parsing (Pascal declares before
// use), so an unknown name is a compile error with its line and column.
//
// The subset:
//   program   = ["program" ident ";"] { uses | var | const | routine | statement (";" | ".") }
//   uses      = "uses" ident {"," ident} ";"          units: system (always), sysutils,
//                                                     dialogs and those the program registers
//   var       = "var" { ident {"," ident} ":" type ";" }
//   const     = "const" { ident [":" type] "=" constant-expression ";" }
//   routine   = ("procedure" | "function") ident ["(" params ")"] [":" type] ";"
//               { var | const } compound ";"            (no nested routines)
//   params    = ["var" | "const"] ident {"," ident} [":" type] {";" ...}
//   type      = Integer | Int64 | Cardinal | Double | Real | Extended | Currency | string
//             | Char | Boolean | TDateTime | Variant | a lent class | "array of" (type | "const")
//   statement = compound | designator ":=" expr | call
//             | "if" expr "then" statement ["else" statement]
//             | "case" expr "of" {labels ":" statement ";"} ["else" statements] "end"
//             | "for" ident ":=" expr ("to" | "downto") expr "do" statement
//             | "while" expr "do" statement | "repeat" statements "until" expr
//             | "try" statements ("except" handlers | "finally" statements) "end"
//             | "raise" [Exception.Create(expr) | expr] | "exit" ["(" expr ")"]
//             | "break" | "continue"
//   handlers  = statements | {"on" [ident ":"] Exception "do" statement ";"} ["else" statements]
//   expr      = simple [("=" | "<>" | "<" | "<=" | ">" | ">=" | "in") simple]
//   simple    = term {("+" | "-" | "or" | "xor") term}
//   term      = factor {("*" | "/" | "div" | "mod" | "and") factor}
//   factor    = number | text | "nil" | "(" expr ")" | "[" [expr {"," expr}] "]"
//             | ("not" | "-" | "+") factor | designator
//   designator= ident {"." ident | "(" args ")" | "[" expr {"," expr} "]"}
// Texts are 'quoted' with '' for a quote, joined with #nn and #$hh codes.
// Identifiers and keywords ignore case. Values are the platform's variants,
// converted to a variable's declared type when stored.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/methodviews/script/script_nodes.h"

namespace kuv::script {

// An object the program hands to the script under a name ("Field", "Frame").
struct TNamedObjectDecl {
  std::string name;
  const TScriptHostClass* cls = nullptr;
};

// Compiles a whole module; raises EScriptCompileError.
TScriptProgram ParseScript(std::string_view source, const std::vector<TNamedObjectDecl>& objects);

}  // namespace kuv::script
