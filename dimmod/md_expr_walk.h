#pragma once
// What the universe's expression analysis shares to read and edit parsed
// expression trees: the kinds of calls it tells apart, the "t:" annotation
// the name walks carry along, and the edits that put a variable in place of
// a node or translate a call through the function catalogue.
#include <string>
#include <string_view>

#include "dimmod/md_expr_info.h"
#include "dimmod/md_expr_node.h"
#include "dimmod/md_expr_operands.h"
#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDFunctionList;

// The node as a function call, or nullptr.
MDExpr::TExprFunc* AsCall(MDExpr::TExprNode* node);
// A call whose lower-cased name is an aggregate function name.
bool IsAggregateCall(const MDExpr::TExprNode* node);
// A call named exactly lowerName after lower-casing its name.
bool IsCallNamed(const MDExpr::TExprNode* node, std::string_view lowerName);
// A call whose name is exactly name.
bool IsCallWrittenAs(const MDExpr::TExprNode* node, std::string_view name);
// The first comment of the node holding "t:", as "{" + comment + "}"; empty when none.
std::string Annotation(const MDExpr::TExprNode& node);
// Puts a new variable of that name, without comments, in the node's place.
void ReplaceByVariable(MDExpr::TExprBlock& block, int index, std::string name);
// Translates the call at the index when the catalogue has its name with an
// alternative name: a kind-2 function becomes a variable of that name,
// another call takes it as its name. True when the text changed.
bool TranslateCall(const TMDFunctionList& functions, MDExpr::TExprBlock& block, int index);
// replacements[counter], then counter + 1; raises "List index out of
// bounds (<counter>)" when the replacements run out.
const std::string& NextReplacement(const TStringList& replacements, int& counter);
// The argument's value as text: a single constant gives its value, any
// other argument its source text; empty when the call has no such argument.
std::string ArgumentValueText(const MDExpr::TExprFunc& call, int index);
// What a prompt call says of its value: kind 4, caption (argument 1), size
// (argument 2), type "ft" + argument 3 (-1 when that names no field type;
// integer without it), extra text (argument 4).
void ReadPromptCall(const MDExpr::TExprFunc& call, TExprInfo& info);

}  // namespace kuv::MDModel
