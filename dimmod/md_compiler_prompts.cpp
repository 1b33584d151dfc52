#include "dimmod/md_compiler_prompts.h"

#include "dimmod/md_expr_operands.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "dimmod/md_sql_literal.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

std::string PromptName(const TMDProcessor& level, const std::string& expression, const std::string& caption) {
  MDExpr::TExprParser parser;
  parser.Parse(expression);
  const auto* call = dynamic_cast<const MDExpr::TExprFunc*>(parser.Root()->GetNode(0));
  const MDExpr::TExprNode* argument = call && call->Count() > 0 ? call->ArgBlock(0).GetNode(0) : nullptr;
  if (!argument) return CheckPromptName(level.Translate(caption));
  const auto* constant = dynamic_cast<const MDExpr::TExprConst*>(argument);
  const std::string text = constant ? constant->GetValue().ToString() : argument->SourceText();
  return CheckPromptName(!text.empty() && text[0] == ':' ? text.substr(1) : level.Translate(text));
}

TMDPrompt* FindPrompt(TMDProcessor& level, const std::string& expression, const std::string& caption) {
  const std::string name = PromptName(level, expression, caption);
  return level.EffectivePrompts().FindIf([&](const TMDPrompt& prompt) { return SameTextAscii(prompt.Name, name); });
}

bool AddPrompt(TMDProcessor& level, const std::string& expression, const std::string& caption, bool hasValue,
               const TExprInfo& info, uint8_t kind) {
  TMDPromptList& prompts = level.EffectivePrompts();
  const std::string name = PromptName(level, expression, caption);
  if (TMDPrompt* found = prompts.FindIf([&](const TMDPrompt& p) { return SameTextAscii(p.Name, name); })) {
    // A prompt the caller gave without a type takes the type of what it is compared with.
    if (found->ExprInfo.DataType == 0) found->ExprInfo = info;
    return found->HasValue || prompts.Preparing;
  }
  TMDPrompt& prompt = prompts.AddPrompt();
  prompt.Expression = expression;
  prompt.Caption = caption;
  prompt.Kind = kind;
  prompt.Name = name;
  prompt.ValueFlag = hasValue;
  prompt.AutoAdded = true;
  prompt.ExprInfo = info;
  prompt.DefaultText = info.PromptExtra;
  return true;
}

}  // namespace kuv::MDModel
