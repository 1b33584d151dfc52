/*
 * Finds or creates the prompt behind a "prompt" call in a compiled expression. The expression is
 * parsed for its first argument, a checked name is derived from it or from the caption, and that
 * name, compared without ASCII case, is looked up in the level's effective prompt list.
 * PromptName, FindPrompt and AddPrompt share this derivation, so the same call leads to the same
 * prompt in all three.
 */
#include "dimmod/md_compiler_prompts.h"

#include <optional>

#include "dimmod/md_expr_operands.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_sql_literal.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

// The first argument of a "prompt" call as written (P), or nothing.
std::optional<std::string> PromptArgument(const std::string& expression) {
  MDExpr::TExprParser parser;
  parser.Parse(expression);
  const auto* call = dynamic_cast<const MDExpr::TExprFunc*>(parser.Root()->GetNode(0));
  // An expression that is no call, or a call without arguments, yields nothing, and the caption
  // then supplies the name.
  const MDExpr::TExprNode* argument = call && call->Count() > 0 ? call->ArgBlock(0).GetNode(0) : nullptr;
  if (!argument) return std::nullopt;
  const auto* constant = dynamic_cast<const MDExpr::TExprConst*>(argument);
  // A constant gives its value without the quotes, so prompt('uf') yields uf; another expression
  // gives its source text.
  return constant ? constant->GetValue().ToString() : argument->SourceText();
}

std::string NameOf(const TMDProcessor& level, const std::optional<std::string>& argument, const std::string& caption) {
  if (!argument) return CheckPromptName(level.Translate(caption));
  const std::string& text = *argument;
  // ":uf" becomes "uf" as written, while "uf" goes through Translate first; both must then pass
  // CheckPromptName.
  return CheckPromptName(!text.empty() && text[0] == ':' ? text.substr(1) : level.Translate(text));
}

// With the caller's values given, whether the prompt has one; without them
// every prompt counts as given.
bool TakesGivenValues(const TMDPromptList& prompts, TMDPrompt& prompt) {
  if (!prompts.ValueOf) return true;
  prompt.TakeValues(prompts.ValueOf);
  return prompt.HasValue;
}

}  // namespace

std::string PromptName(const TMDProcessor& level, const std::string& expression, const std::string& caption) {
  return NameOf(level, PromptArgument(expression), caption);
}

TMDPrompt* FindPrompt(TMDProcessor& level, const std::string& expression, const std::string& caption) {
  const std::string name = PromptName(level, expression, caption);
  return level.EffectivePrompts().FindIf([&](const TMDPrompt& prompt) { return SameTextAscii(prompt.Name, name); });
}

bool AddPrompt(TMDProcessor& level, const std::string& expression, const std::string& caption, bool hasValue,
               const TExprInfo& info, uint8_t kind, const std::string& attribute) {
  TMDPromptList& prompts = level.EffectivePrompts();
  const std::optional<std::string> argument = PromptArgument(expression);
  const std::string name = NameOf(level, argument, caption);
  // A second use of a name adds no prompt. The existing one keeps its caption, kind and
  // expression, and only gaps in its type and attribute are filled.
  if (TMDPrompt* found = prompts.FindIf([&](const TMDPrompt& p) { return SameTextAscii(p.Name, name); })) {
    // A prompt the caller gave without a type takes the type of what it is compared with.
    if (found->ExprInfo.DataType == 0) found->ExprInfo = info;
    if (found->AttributeName.empty()) found->AttributeName = attribute;
    return TakesGivenValues(prompts, *found);
  }
  TMDPrompt& prompt = prompts.AddPrompt();
  prompt.Expression = expression;
  prompt.Caption = caption;
  prompt.Kind = kind;
  prompt.Name = name;
  prompt.ValueFlag = hasValue;
  // Marks the prompt as one the compilation made, so that RemoveAutoAdded can drop it and leave
  // the caller's own.
  prompt.AutoAdded = true;
  prompt.ExprInfo = info;
  prompt.DefaultText = info.PromptExtra;
  prompt.PromptText = argument.value_or(std::string());
  prompt.AttributeName = attribute;
  return TakesGivenValues(prompts, prompt);
}

}  // namespace kuv::MDModel
