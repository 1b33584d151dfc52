// The kind of an expression and what the universe knows about its value:
// caption, type, size and hints.
#include "dimmod/md_attribute.h"
#include "dimmod/md_expr_walk.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_object.h"
#include "dimmod/md_qualifiers.h"
#include "dimmod/md_universe.h"
#include "dimmod/md_validating_parser.h"
#include "dimmod/mdq_blocks.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"

#include <algorithm>

namespace kuv::MDModel {

using MDExpr::TExprConst;
using MDExpr::TExprNode;
using MDExpr::TExprVar;

namespace {

enum : uint8_t {
  kNothing = 0,
  kAttribute = 1,
  kMeasure = 2,
  kConstant = 3,
  kPrompt = 4,
  kCollection = 6,
  kCalculated = 7,
  kMixed = 8,
  kObject = 9,
};
constexpr int32_t kReferenceType = static_cast<int32_t>(TFieldType::ftReference);

// A variable's kind depends on the universe's measures and objects of the
// moment; every other node's on the text alone.
constexpr uint8_t kName = 255;

uint8_t FixedKind(const TExprNode& node) {
  if (dynamic_cast<const TExprConst*>(&node)) return kConstant;
  if (dynamic_cast<const TExprVar*>(&node)) return kName;
  if (dynamic_cast<const MDExpr::TMDQSubSelectBlock*>(&node)) return kCollection;
  if (IsCallNamed(&node, "prompt")) return kPrompt;
  if (IsCallNamed(&node, "collection")) return kCollection;
  return IsAggregateCall(&node) ? kMeasure : kNothing;
}

// Measures, prompts and collections are classified without their arguments.
bool EndsClassification(uint8_t kind) { return kind == kMeasure || kind == kPrompt || kind == kCollection; }

uint8_t Combine(uint8_t kind, uint8_t child) {
  if (kind == kNothing || kind == kConstant) return child;
  if (kind == kAttribute || child == kAttribute) return kMixed;
  if ((kind >= kAttribute && kind <= kPrompt) || kind == kCalculated) return kCalculated;
  return kind;
}

// The level's caption stands for its key, display and code attributes.
std::string CaptionOf(const TMDOAttribute& attribute) {
  const TMDO* owner = attribute.List() ? attribute.List()->Owner : nullptr;
  const TMDOLevel* level = owner ? owner->Levels->FindLevel(attribute.LevelName) : nullptr;
  if (!level || level->Caption.empty()) return attribute.Caption;
  for (const std::string* identifier : {&level->KeyAttribute, &level->DisplayAttribute, &level->CodeAttribute})
    if (SameTextAscii(*identifier, attribute.FullName)) return level->Caption;
  return attribute.Caption;
}

// The first prompt call, depth first; a prompt call is not searched.
const MDExpr::TExprFunc* FirstPrompt(const TExprNode& node) {
  for (int i = 0; i < node.Count(); ++i) {
    const TExprNode* child = node.GetNode(i);
    if (!child) continue;
    if (IsCallNamed(child, "prompt")) return static_cast<const MDExpr::TExprFunc*>(child);
    if (const MDExpr::TExprFunc* found = FirstPrompt(*child)) return found;
  }
  return nullptr;
}

}  // namespace

const std::vector<TMDUniverse::TKindStep>& TMDUniverse::KindSteps(std::string_view text) {
  if (const std::vector<TKindStep>* found = kind_steps_.Find(text)) return *found;
  TMDExprParser parser(this, "");
  parser.Parse(text);
  std::vector<TKindStep> steps;
  const auto add = [&](const auto& self, const TExprNode& node) -> void {
    const size_t at = steps.size();
    const uint8_t kind = FixedKind(node);
    steps.push_back({kind, 1, kind == kName ? node.GetName() : std::string()});
    if (EndsClassification(kind)) return;
    for (int i = 0; i < node.Count(); ++i)
      if (const TExprNode* child = node.GetNode(i)) self(self, *child);
    steps[at].Size = static_cast<uint32_t>(steps.size() - at);
  };
  add(add, *parser.Root());
  return kind_steps_.Remember(std::string(text), std::move(steps));
}

uint8_t TMDUniverse::KindOfSteps(const std::vector<TKindStep>& steps, size_t at) {
  const TKindStep& step = steps[at];
  uint8_t kind = step.Kind;
  if (kind == kName) {
    const TStringList& objects = GetObjectNames();
    kind = Measures->FindMeasure(step.Name) ? kMeasure
           : std::binary_search(objects.begin(), objects.end(), step.Name, TRelationTextLess()) ? kObject
                                                                                                : kAttribute;
  }
  if (EndsClassification(kind)) return kind;
  for (size_t child = at + 1; child < at + step.Size; child += steps[child].Size)
    kind = Combine(kind, KindOfSteps(steps, child));
  return kind;
}

uint8_t TMDUniverse::ClassifyExpression(std::string_view text) { return KindOfSteps(KindSteps(text), 0); }

void TMDUniverse::CheckExpression(std::string_view text, TExprInfo& info) {
  info = TExprInfo();
  const std::string plain = RemoveQualifiers(text);
  info.Kind = ClassifyExpression(plain);
  std::string caption;
  std::string expanded;
  switch (info.Kind) {
    case kAttribute: {
      TMDOAttribute& attribute = *FindAttribute(plain, true);
      info.Caption = CaptionOf(attribute);
      info.DataType = attribute.GetDataType();
      info.Size = attribute.GetDataSize();
      info.DataHint = attribute.DataHint;
      info.DisplayFormat = attribute.DisplayFormat;
      info.HasOrdering = !attribute.Ordering.empty();
      break;
    }
    case kMeasure:
      if (const TMDOMeasure* measure = Measures->FindMeasure(plain)) {
        info.Caption = measure->Caption;
        info.DataType = measure->DataType;
        info.Size = measure->DataSize;
        if (measure->DataType == 0) {
          ExpandMeasures(measure->Expression, caption, expanded, false);
          ExprType(expanded, info.DataType, info.Size);
        }
        info.DataHint = measure->DataHint;
        info.DisplayFormat = measure->DisplayFormat;
        info.HasOrdering = !measure->Ordering.empty();
      } else {
        ExpandMeasures(plain, info.Caption, expanded, false);
        ExprType(expanded, info.DataType, info.Size);
      }
      break;
    case kConstant:
      ExprType(plain, info.DataType, info.Size);
      break;
    case kPrompt: {
      MDExpr::TExprParser parser;
      parser.Parse(plain);
      if (const MDExpr::TExprFunc* prompt = FirstPrompt(*parser.Root())) ReadPromptCall(*prompt, info);
      break;
    }
    case kCalculated:
      ExpandMeasures(plain, caption, expanded, false);
      ExprType(expanded, info.DataType, info.Size);
      break;
    case kObject:
      info.DataType = kReferenceType;
      info.Size = 0;
      break;
    default:
      break;
  }
  info.Computed = true;
}

}  // namespace kuv::MDModel
