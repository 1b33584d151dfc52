// Expanding measure expressions: measures replaced by their expressions
// until none is left, "leaf(measure)" by the argument of the measure's
// aggregate and "relation(a, b)" by the attribute that joins the two.
#include <algorithm>
#include <map>

#include "dimmod/md_attribute.h"
#include "dimmod/md_expr_parser.h"
#include "dimmod/md_expr_walk.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

using MDExpr::TExprBlock;
using MDExpr::TExprFunc;
using MDExpr::TExprNode;
using MDExpr::TExprVar;

namespace {

constexpr uint8_t kCalculatedKind = 7;

// A measure that reaches itself through the measures its expression names
// would be expanded forever: it is refused before the first round.
class TMeasureCycleCheck {
 public:
  explicit TMeasureCycleCheck(TMDUniverse& universe) : universe_(universe) {}

  void Check(const TMDOMeasure& measure) {
    int& state = state_[&measure];
    if (state == kDone) return;
    if (state == kVisiting)
      throw Exception(std::string("Referência circular na medida "_w) + measure.FullName);
    state = kVisiting;
    MDExpr::TExprParser parser;
    parser.Parse(measure.Expression);
    CheckNames(*parser.Root());
    state_[&measure] = kDone;
  }

 private:
  static constexpr int kVisiting = 1;
  static constexpr int kDone = 2;

  void CheckNames(const TExprNode& node) {
    for (int i = 0; i < node.Count(); ++i) {
      const TExprNode* child = node.GetNode(i);
      if (!child) continue;
      if (dynamic_cast<const TExprVar*>(child)) {
        if (const TMDOMeasure* named = universe_.Measures->FindMeasure(child->GetName())) Check(*named);
      } else {
        CheckNames(*child);
      }
    }
  }

  TMDUniverse& universe_;
  std::map<const TMDOMeasure*, int> state_;
};

// One round of the expansion over a parsed tree.
class TExpansionRound {
 public:
  TExpansionRound(TMDUniverse& universe, bool translate, std::string& caption, TMeasureCycleCheck& cycles)
      : universe_(universe), translate_(translate), caption_(caption), cycles_(cycles) {}

  // The rewritten text, or text itself when nothing changed.
  std::string Run(std::string_view text) {
    MDExpr::TExprParser parser;
    parser.Parse(text);
    Process(*parser.Root(), {});
    return changed_ ? parser.Root()->ToText() : std::string(text);
  }

  bool MeasureFound = false;

 private:
  void Process(TExprNode& node, std::vector<std::string> handed) {
    auto* block = dynamic_cast<TExprBlock*>(&node);
    if (!block) return;
    if (!AsCall(block)) MergeComments(handed, block->Tokens);
    for (int i = 0; i < block->Count(); ++i) {
      if (block->GetNode(i)) Rewrite(*block, i);
      if (TExprNode* child = block->GetNode(i)) Process(*child, handed);
    }
    if (IsAggregateCall(block) && MergeComments(block->Tokens, handed)) changed_ = true;
  }

  // Appends what into holds that it lacks; true when anything was added.
  static bool MergeComments(std::vector<std::string>& into, const std::vector<std::string>& comments) {
    bool added = false;
    for (const std::string& comment : comments)
      if (std::find(into.begin(), into.end(), comment) == into.end()) {
        into.push_back(comment);
        added = true;
      }
    return added;
  }

  void Rewrite(TExprBlock& block, int index) {
    TExprNode& child = *block.GetNode(index);
    if (IsCallNamed(&child, "leaf")) {
      const TMDOMeasure& measure = universe_.Measures->MeasureByName(ArgumentValueText(*AsCall(&child), 0));
      Replace(block, index, "(" + TMDUniverse::LowestLevelOf(measure.Expression) + ")");
    } else if (IsCallNamed(&child, "relation")) {
      Replace(block, index, JoiningAttribute(*AsCall(&child)));
    } else if (AsCall(&child)) {
      if (translate_ && TranslateCall(*universe_.Functions, block, index)) changed_ = true;
    } else if (dynamic_cast<TExprVar*>(&child)) {
      ExpandMeasure(child);
    }
  }

  void Replace(TExprBlock& block, int index, std::string name) {
    ReplaceByVariable(block, index, std::move(name));
    changed_ = true;
  }

  void ExpandMeasure(TExprNode& variable) {
    const TMDOMeasure* measure = universe_.Measures->FindMeasure(variable.GetName());
    if (!measure) return;
    cycles_.Check(*measure);
    const bool calculated = universe_.ClassifyExpression(measure->Expression) == kCalculatedKind;
    variable.SetName(calculated ? "(" + measure->Expression + ")" : measure->Expression);
    caption_ = measure->Caption;
    MeasureFound = true;
    changed_ = true;
  }

  // relation(a, b): the fact's attribute of the one relation between the two objects.
  std::string JoiningAttribute(const TExprFunc& call) {
    const std::string first = ArgumentValueText(call, 0);
    const std::string second = ArgumentValueText(call, 1);
    TMDO& a = universe_.Objects->ByAlias(first);
    TMDO& b = universe_.Objects->ByAlias(second);
    TMDORelationsList relations(&universe_, false);
    universe_.FindRelations(a.Name, b.Name, a.FullName, b.FullName, relations, nullptr, 0, nullptr);
    if (relations.Count() != 1)
      throw Exception(std::string("A função relation() falhou. Não existe conexão determinística entre "_w) +
                      first + " e " + second);
    const bool firstIsFact = a.GetMDOType() == mtFact;
    const TMDO& fact = firstIsFact ? a : b;
    TMDORelation& relation = relations.Item(0);
    const TMDORelationField& end =
        SameTextAscii(relation.LeftEnd().ObjectKey, fact.Key) ? relation.LeftEnd() : relation.RightEnd();
    return (firstIsFact ? first : second) + "." + end.AttributeName;
  }

  TMDUniverse& universe_;
  bool translate_;
  std::string& caption_;
  TMeasureCycleCheck& cycles_;
  bool changed_ = false;
};

[[noreturn]] void RaiseComplex(std::string_view text) {
  throw Exception(std::string("Não é possível achar o menor nível de "_w) + std::string(text) +
                  std::string(" pois é uma expressão complexa"_w));
}

}  // namespace

void TMDUniverse::ExpandMeasures(std::string_view text, std::string& caption, std::string& result, bool translate) {
  caption.clear();
  // A path names a measure or stays as it is: no parse needed for the latter.
  if (MDExpr::IsDottedPath(text) && !Measures->FindMeasure(text)) {
    result = std::string(text);
    return;
  }
  TMeasureCycleCheck cycles(*this);
  std::string current(text);
  for (;;) {
    TExpansionRound round(*this, translate, caption, cycles);
    current = round.Run(current);
    if (!round.MeasureFound) break;
  }
  result = std::string(TrimBlanks(current));
}

std::string TMDUniverse::LowestLevelOf(std::string_view text) {
  int depth = 0;
  size_t start = std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      if (depth == 0 && start == std::string_view::npos) {
        if (!IsAggregateFunction(LowerCaseAscii(TrimBlanks(text.substr(0, i))))) RaiseComplex(text);
        start = i + 1;
      }
      ++depth;
    } else if (text[i] == ')' && --depth == 0 && start != std::string_view::npos) {
      if (!TrimBlanks(text.substr(i + 1)).empty()) RaiseComplex(text);
      return std::string(TrimBlanks(text.substr(start, i - start)));
    }
  }
  if (start == std::string_view::npos && text.size() <= 1) return std::string(text);
  RaiseComplex(text);
}

}  // namespace kuv::MDModel
