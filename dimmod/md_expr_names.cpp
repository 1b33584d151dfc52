// The walks that list the names and aggregate calls of an expression and
// the rewrites that put replacements in their place, in the same order.
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_expr_walk.h"
#include "dimmod/md_universe.h"
#include "dimmod/md_validating_parser.h"

namespace kuv::MDModel {

using MDExpr::TExprBlock;
using MDExpr::TExprConst;
using MDExpr::TExprNode;
using MDExpr::TExprVar;

namespace {

bool IsVariable(const TExprNode* node) { return dynamic_cast<const TExprVar*>(node) != nullptr; }
bool IsConstant(const TExprNode* node) { return dynamic_cast<const TExprConst*>(node) != nullptr; }

// Aggregate, "prompt" and "literal" calls: the walks over names stop at them.
bool IsNameBoundary(const TExprNode* node) {
  return IsAggregateCall(node) || IsCallNamed(node, "prompt") || IsCallNamed(node, "literal");
}

// Children with children are blocks (groups, calls and arguments).
TExprBlock* AsBlock(TExprNode* node) { return dynamic_cast<TExprBlock*>(node); }

// The variables and whether aggregate calls nest.
struct TNestingWalk {
  void Walk(TExprNode& node, int level) {
    for (int i = 0; i < node.Count(); ++i) {
      TExprNode* child = node.GetNode(i);
      if (!child) continue;
      if (IsAggregateCall(child)) {
        if (level > 0) {
          HasNested = true;
          continue;
        }
        HasAggregate = true;
        Walk(*child, level + 1);
      } else if (IsVariable(child)) {
        List.push_back(child->GetName());
      } else {
        Walk(*child, level);
      }
    }
  }

  TStringList& List;
  bool HasNested = false;
  bool HasAggregate = false;
};

}  // namespace

void TMDUniverse::CollectNames(std::string_view text, TStringList& list, bool withFunctions, bool withConstants,
                               bool descendAggregates) {
  std::string key{static_cast<char>('0' + withFunctions * 4 + withConstants * 2 + descendAggregates)};
  key.append(text);
  if (const TStringList* found = collected_names_.Find(key)) {
    list = *found;
    return;
  }
  list.clear();
  TMDExprParser parser(this, "");
  parser.Parse(text);
  const auto walk = [&](const auto& self, TExprNode& node, const std::string& prefix) -> void {
    for (int i = 0; i < node.Count(); ++i) {
      TExprNode* child = node.GetNode(i);
      if (!child) continue;
      bool enter = true;
      if (IsNameBoundary(child)) {
        if (withFunctions) list.push_back(child->SourceText() + prefix);
        enter = descendAggregates;
      } else if (IsVariable(child)) {
        list.push_back(child->GetName() + prefix);
      } else if (IsConstant(child) && withConstants) {
        list.push_back(child->SourceText() + prefix);
      }
      if (enter) self(self, *child, prefix + Annotation(*child));
    }
  };
  walk(walk, *parser.Root(), Annotation(*parser.Root()));
  collected_names_.Remember(std::move(key), list);
}

void TMDUniverse::SubstituteNames(std::string& text, const TStringList& replacements, bool replaceAggregates,
                                  bool translateFunctions, bool withConstants) {
  // Each part with its length in front: no two calls share a key.
  std::string key{static_cast<char>('0' + replaceAggregates * 4 + translateFunctions * 2 + withConstants)};
  const auto append = [&key](const std::string& part) { key += std::to_string(part.size()) + ":" + part; };
  append(text);
  for (const std::string& replacement : replacements) append(replacement);
  if (const std::string* found = substituted_.Find(key)) {
    text = *found;
    return;
  }
  MDExpr::TExprParser parser;
  parser.Parse(text);
  int counter = 0;
  const auto walk = [&](const auto& self, TExprBlock& block) -> void {
    for (int i = 0; i < block.Count(); ++i) {
      TExprNode* child = block.GetNode(i);
      if (!child) continue;
      if (IsNameBoundary(child)) {
        if (replaceAggregates) ReplaceByVariable(block, i, NextReplacement(replacements, counter));
      } else if (IsVariable(child)) {
        child->SetName(NextReplacement(replacements, counter));
      } else if (IsConstant(child)) {
        if (withConstants) ReplaceByVariable(block, i, NextReplacement(replacements, counter));
      } else {
        if (translateFunctions && AsCall(child)) TranslateCall(*Functions, block, i);
        if (TExprBlock* inner = AsBlock(block.GetNode(i))) self(self, *inner);
      }
    }
  };
  walk(walk, *parser.Root());
  text = parser.Root()->ToText();
  substituted_.Remember(std::move(key), text);
}

void TMDUniverse::CollectAggregates(std::string_view text, TStringList& list, int32_t depth, bool includePrompts) {
  list.clear();
  MDExpr::TExprParser parser;
  parser.Parse(text);
  const auto walk = [&](const auto& self, TExprNode& node, int level, const std::string& prefix) -> void {
    for (int i = 0; i < node.Count(); ++i) {
      TExprNode* child = node.GetNode(i);
      if (!child) continue;
      if (IsCallWrittenAs(child, "prompt")) {
        if (includePrompts) list.push_back(child->SourceText() + prefix);
        self(self, *child, level, Annotation(*child));
      } else if (IsAggregateCall(child) && level >= depth) {
        list.push_back(child->SourceText() + prefix);
      } else {
        self(self, *child, IsAggregateCall(child) ? level + 1 : level, Annotation(*child));
      }
    }
  };
  walk(walk, *parser.Root(), 0, Annotation(*parser.Root()));
}

void TMDUniverse::ListVariables(std::string_view text, TStringList& list) {
  bool hasAggregate = false;
  bool hasNested = false;
  FindNestedAggregates(text, list, hasNested, hasAggregate);
}

void TMDUniverse::FindNestedAggregates(std::string_view text, TStringList& list, bool& hasNested,
                                       bool& hasAggregate) {
  hasNested = false;
  list.clear();
  const TNestedAggregates* found = nested_aggregates_.Find(text);
  if (!found) {
    TNestedAggregates walked;
    TMDExprParser parser(this, "");
    parser.Parse(text);
    TNestingWalk walk{walked.Names};
    walk.Walk(*parser.Root(), 0);
    walked.HasNested = walk.HasNested;
    walked.HasAggregate = walk.HasAggregate;
    found = &nested_aggregates_.Remember(std::string(text), std::move(walked));
  }
  list = found->Names;
  hasNested = found->HasNested;
  if (found->HasAggregate) hasAggregate = true;
}

void TMDUniverse::RewriteAggregates(std::string& text, const TStringList& replacements, int32_t depth,
                                    bool stripAnnotations, bool includePrompts, bool dropNames,
                                    bool translateFunctions) {
  MDExpr::TExprParser parser;
  parser.Parse(text);
  int counter = 0;
  const auto walk = [&](const auto& self, TExprBlock& block, int level) -> void {
    for (int i = 0; i < block.Count(); ++i) {
      TExprNode* child = block.GetNode(i);
      if (!child) continue;
      if (IsAggregateCall(child) || (includePrompts && IsCallWrittenAs(child, "prompt"))) {
        if (level >= depth) {
          ReplaceByVariable(block, i, NextReplacement(replacements, counter));
          continue;
        }
        if (dropNames) child->SetName("");
        self(self, *AsBlock(child), level + 1);
        continue;
      }
      if (translateFunctions && AsCall(child)) TranslateCall(*Functions, block, i);
      child = block.GetNode(i);
      if (stripAnnotations) child->Tokens.clear();
      if (TExprBlock* inner = AsBlock(child)) self(self, *inner, level);
    }
  };
  walk(walk, *parser.Root(), 0);
  text = parser.Root()->ToText();
}

std::string TMDUniverse::TranslateFunctions(std::string_view text) {
  MDExpr::TExprParser parser;
  parser.Parse(text);
  bool changed = false;
  const auto walk = [&](const auto& self, TExprBlock& block) -> void {
    for (int i = 0; i < block.Count(); ++i) {
      if (AsCall(block.GetNode(i)) && TranslateCall(*Functions, block, i)) changed = true;
      if (TExprBlock* inner = AsBlock(block.GetNode(i))) self(self, *inner);
    }
  };
  walk(walk, *parser.Root());
  return changed ? parser.Root()->ToText() : std::string(text);
}

}  // namespace kuv::MDModel
