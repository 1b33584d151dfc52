/*
 * Recognises calls in a parsed expression tree and edits the tree in place. Edits go through the
 * block that owns a node and its index there, because replacing a node changes the owner's slot.
 * Names are compared in lower case except where the exact spelling matters, and prompt arguments
 * are read as text before being converted.
 */
#include "dimmod/md_expr_walk.h"

#include "dimmod/md_functions.h"
#include "dimmod/md_item_list.h"
#include "dimmod/md_universe.h"
#include "platform/values/number_format.h"
#include "server/common/defs/field_type.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

using MDExpr::TExprBlock;
using MDExpr::TExprConst;
using MDExpr::TExprFunc;
using MDExpr::TExprNode;
using MDExpr::TExprVar;

namespace {

// The catalogue kind whose calls are rewritten as plain variables.
constexpr uint8_t kVariableFunction = 2;
constexpr uint8_t kPromptKind = 4;
// Applies when a prompt call has no third argument.
constexpr int32_t kPromptDefaultType = 3;

}  // namespace

TExprFunc* AsCall(TExprNode* node) { return dynamic_cast<TExprFunc*>(node); }

bool IsAggregateCall(const TExprNode* node) {
  const auto* call = dynamic_cast<const TExprFunc*>(node);
  return call && TMDUniverse::IsAggregateFunction(LowerCaseAscii(call->GetName()));
}

bool IsCallNamed(const TExprNode* node, std::string_view lowerName) {
  const auto* call = dynamic_cast<const TExprFunc*>(node);
  return call && LowerCaseAscii(call->GetName()) == lowerName;
}

bool IsCallWrittenAs(const TExprNode* node, std::string_view name) {
  const auto* call = dynamic_cast<const TExprFunc*>(node);
  return call && call->GetName() == name;
}

// Later comments with "t:" are ignored once one is found.
std::string Annotation(const TExprNode& node) {
  for (const std::string& comment : node.Tokens)
    if (comment.find("t:") != std::string::npos) return "{" + comment + "}";
  return {};
}

void ReplaceByVariable(TExprBlock& block, int index, std::string name) {
  TExprNode& old = *block.GetNode(index);
  // The new variable is built from the old node before SetNode puts it in that place. After
  // SetNode the reference old must not be used.
  auto variable = TExprNode::CreateFrom<TExprVar>(old);
  variable->SetName(std::move(name));
  block.SetNode(index, std::move(variable));
}

bool TranslateCall(const TMDFunctionList& functions, TExprBlock& block, int index) {
  TExprFunc* call = AsCall(block.GetNode(index));
  const TMDFunction* function = call ? functions.FindFunction(call->GetName(), false) : nullptr;
  if (!function || function->AltName.empty()) return false;
  // Tested before the names are compared, since such a call becomes a variable even when it
  // already bears the alternative name.
  if (function->Kind == kVariableFunction) {
    ReplaceByVariable(block, index, function->AltName);
    return true;
  }
  // A call that already has the translated name is unchanged, so a caller watching the result is
  // not told of a change.
  if (call->GetName() == function->AltName) return false;
  call->SetName(function->AltName);
  return true;
}

// The counter belongs to the caller and carries the position from one call to the next. It
// advances only after the index check has passed, so a failure leaves it alone.
const std::string& NextReplacement(const TStringList& replacements, int& counter) {
  const std::string& name = replacements[CheckedIndex(counter, static_cast<int>(replacements.size()))];
  ++counter;
  return name;
}

std::string ArgumentValueText(const TExprFunc& call, int index) {
  const TExprNode* argument = call.GetNode(index);
  if (!argument) return {};
  // An argument is a block, so a lone constant is its only child. Something like 1 + 2 has two
  // children and falls back to its trimmed source text.
  const auto* constant = argument->Count() == 1 ? dynamic_cast<const TExprConst*>(argument->GetNode(0)) : nullptr;
  return constant ? constant->GetValue().ToString() : std::string(TrimBlanks(argument->SourceText()));
}

// Defaults come first because each argument is read only if present. With arguments 'Year', 4 and
// 'Integer' the size becomes 4 and the type is looked up as "ftInteger".
void ReadPromptCall(const TExprFunc& call, TExprInfo& info) {
  info.Kind = kPromptKind;
  info.DataType = kPromptDefaultType;
  info.Size = 0;
  if (call.Count() > 0) info.Caption = ArgumentValueText(call, 0);
  if (call.Count() > 1) info.Size = StrToInt(ArgumentValueText(call, 1));
  if (call.Count() > 2) info.DataType = FieldTypeByName("ft" + ArgumentValueText(call, 2));
  if (call.Count() > 3) info.PromptExtra = ArgumentValueText(call, 3);
}

}  // namespace kuv::MDModel
