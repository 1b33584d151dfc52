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

uint8_t OwnKind(TMDUniverse& universe, const TExprNode& node) {
  if (dynamic_cast<const TExprConst*>(&node)) return kConstant;
  if (dynamic_cast<const TExprVar*>(&node)) {
    const std::string name = node.GetName();
    if (universe.Measures->FindMeasure(name)) return kMeasure;
    const TStringList& objects = universe.GetObjectNames();
    return std::binary_search(objects.begin(), objects.end(), name, TRelationTextLess()) ? kObject : kAttribute;
  }
  if (dynamic_cast<const MDExpr::TMDQSubSelectBlock*>(&node)) return kCollection;
  if (IsCallNamed(&node, "prompt")) return kPrompt;
  if (IsCallNamed(&node, "collection")) return kCollection;
  return IsAggregateCall(&node) ? kMeasure : kNothing;
}

uint8_t Combine(uint8_t kind, uint8_t child) {
  if (kind == kNothing || kind == kConstant) return child;
  if (kind == kAttribute || child == kAttribute) return kMixed;
  if ((kind >= kAttribute && kind <= kPrompt) || kind == kCalculated) return kCalculated;
  return kind;
}

uint8_t Classify(TMDUniverse& universe, const TExprNode& node) {
  uint8_t kind = OwnKind(universe, node);
  if (kind == kMeasure || kind == kPrompt || kind == kCollection) return kind;  // arguments are not looked at
  for (int i = 0; i < node.Count(); ++i)
    if (const TExprNode* child = node.GetNode(i)) kind = Combine(kind, Classify(universe, *child));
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

uint8_t TMDUniverse::ClassifyExpression(std::string_view text) {
  TMDExprParser parser(this, "");
  parser.Parse(text);
  return Classify(*this, *parser.Root());
}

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
