// SetExpression of query members: the analysis of a member's expression
// into its object, attribute, aggregate kind, type, qualifiers and the
// members it needs for the names it refers to.
#include <algorithm>

#include "dimmod/md_aggregates.h"
#include "dimmod/md_attribute.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_expr_operands.h"
#include "dimmod/md_field_types.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_qualifiers.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_references.h"
#include "dimmod/md_sql_literal.h"
#include "dimmod/md_universe.h"
#include "dimmod/md_validating_parser.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

using MDExpr::TExprConst;
using MDExpr::TExprFunc;
using MDExpr::TExprNode;
using MDExpr::TExprVar;

namespace {

// Returns an owned string and not a view, so callers can pass a temporary such as SourceText() and
// keep the result.
std::string Trim(std::string_view text) { return std::string(TrimBlanks(text)); }

// A constant as the SQL it stands for: text constants as SQL literals.
std::string ConstantText(const TExprConst& constant) {
  const std::string value = constant.GetValue().ToString();
  return constant.Kind() == MDExpr::ckText ? SqlLiteral(value) : value;
}

// Uses the same type codes as the name table in ReadPromptInfo: 1 string, 3 integer, 5 boolean, 6
// float, 11 datetime. A kind without a code gives 0, which the callers' later type steps treat as
// still undecided.
uint8_t ConstantType(const TExprConst& constant) {
  switch (constant.Kind()) {
    case MDExpr::ckText:
      return 1;
    case MDExpr::ckReal:
      return 6;
    case MDExpr::ckInteger:
      return 3;
    case MDExpr::ckBoolean:
      return 5;
    case MDExpr::ckDateTime:
      return 11;
    default:
      return 0;
  }
}

// The first argument's first node of a "literal" or "prompt" call, which
// must be a constant.
const TExprConst& LiteralArgument(const TExprFunc& call) {
  // A call without arguments leaves the pointer null, and dynamic_cast of null is null again, so a
  // missing argument and a non-constant one end in the same exception.
  const TExprNode* first = call.Count() > 0 ? call.ArgBlock(0).GetNode(0) : nullptr;
  const auto* constant = dynamic_cast<const TExprConst*>(first);
  if (!constant) throw Exception("Literal() function must have a constant parameter");
  return *constant;
}

// Puts the braces back around a node's comments, giving "{a}{b}" for two of them, because
// ReadQualifiers takes its qualifiers as text.
std::string CommentBlocks(const TExprNode& node) {
  std::string text;
  for (const std::string& comment : node.Tokens) text += "{" + comment + "}";
  return text;
}

// The type of a prompt call from its arguments: caption, size, type name.
void ReadPromptInfo(const TExprFunc& call, TMDQueryMember& member) {
  // Integer with size 0 is what remains when the call has no size or type argument, or a type name
  // that the table below does not hold.
  member.DataType = 3;
  member.DataSize = 0;
  // A missing argument reads as an empty string, so an index past the end is harmless.
  auto argument = [&](int index) -> std::string {
    const TExprNode* node = index < call.Count() ? call.ArgBlock(index).GetNode(0) : nullptr;
    return node ? Trim(node->SourceText()) : std::string();
  };
  if (call.Count() > 0) {
    const std::string caption = argument(0);
    // A quoted caption loses its first and last character: 'Year' becomes Year. The length test
    // keeps a lone quote from being cut.
    member.DefaultCaption = caption.size() >= 2 && caption.front() == '\'' ? caption.substr(1, caption.size() - 2) : caption;
  }
  // atoi gives 0 for text that does not start with a number, the same as leaving the size out.
  if (call.Count() > 1) member.DataSize = std::atoi(argument(1).c_str());
  if (call.Count() > 2) {
    // Lower case and no quotes, so that both 'Float' and float match the table and give 6.
    std::string name = LowerCaseAscii(argument(2));
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    static const std::pair<const char*, uint8_t> kTypes[] = {
        {"string", 1}, {"smallint", 2}, {"integer", 3}, {"word", 4}, {"boolean", 5}, {"float", 6},
        {"currency", 7}, {"bcd", 8}, {"date", 9}, {"time", 10}, {"datetime", 11}};
    for (const auto& [type_name, code] : kTypes)
      if (name == type_name) member.DataType = code;
  }
}

// The object and attribute a name splits into (the object by its full
// name); a name the universe does not resolve splits at its last ".".
void SplitName(TMDUniverse& universe, const std::string& name, std::string& objectName, std::string& attributeName) {
  TMDO* object = nullptr;
  TMDOAttribute* attribute = nullptr;
  // A null object afterwards is the sign that the universe did not resolve the name, and the two
  // name strings are then filled again by the split below.
  universe.ResolveAttributePath(name, objectName, attributeName, object, attribute);
  if (object) {
    objectName = object->FullName;
    return;
  }
  SplitLastDot(name, objectName, attributeName);
  // Without a "." there is no attribute, and the whole name counts as the object.
  if (attributeName.empty()) objectName = name;
}

// A dimension groups the rows: an aggregate (or a measure) cannot be one.
void RefuseAggregates(TMDUniverse& universe, const std::string& expanded, const std::string& text) {
  // The search runs over the expanded text, so an aggregate that hides behind a measure's name is
  // found too, while the message quotes the text the caller gave.
  TStringList aggregates;
  universe.CollectAggregates(expanded, aggregates, 0, false);
  if (!aggregates.empty())
    throw Exception(std::string("A expressão \""_w) + text +
                    std::string("\" é uma agregação e não pode ser usada como dimensão"_w));
}

}  // namespace

// Spreads the qualifier blocks over the member's fields. Filters are only gathered as text here.
// The fact member's SetExpression parses them later, once ObjectName is settled.
void TMDQueryMember::ReadQualifiers(const std::string& qualifierText) {
  ParseMeasureLevels(qualifierText, MeasureLevels);
  MethodParams.Clear();
  ParseMethodParams(qualifierText, MethodParams);
  ExtractTableItems(qualifierText, Qualifiers);
  Breaks.clear();
  BreakFlag = ExtractRelationItems(qualifierText, Breaks) ? 1 : 0;
  TStringList filters;
  ExtractQualifierItems('f', qualifierText, filters);
  // Filters are appended to what is already pending, so "a" and "b" become "a and b".
  for (const std::string& filter : filters) PendingConditions += (PendingConditions.empty() ? "" : " and ") + filter;
  for (const std::string& table : Qualifiers) Processor().Transforms.push_back(table);
  // The flags are summed up over all levels: one level named "~", one without a direction or one
  // not excluded is enough to set its flag.
  HasTildeLevel = HasOpenLevel = HasIncludedLevels = false;
  for (int i = 0; i < MeasureLevels.Count(); ++i) {
    const TMDMeasureLevel& level = MeasureLevels.Item(i);
    HasTildeLevel = HasTildeLevel || level.LevelName == "~";
    HasOpenLevel = HasOpenLevel || level.Direction.empty();
    HasIncludedLevels = HasIncludedLevels || !level.Exclude;
  }
}

// Rewrites an expression so that it reads the columns of the sub-members. Replacement goes by
// position: the n-th collected name receives the n-th column. Collecting and rewriting must
// therefore use the same mode, aggregates for a nested function and names otherwise. ColumnName
// and SubMembers must be filled before the call.
std::string TMDQueryMember::TranslateExpression(const std::string& text) {
  TMDProcessor& processor = Processor();
  TMDUniverse& universe = *processor.Universe;
  std::string result = RunningKind ? RunningFormat(text, RunningKind) : text;
  // The names are listed as the sub-members were made for them.
  TStringList names;
  if (NestedFunction)
    universe.CollectAggregates(result, names, 1, false);
  else
    universe.CollectNames(result, names, true, false, false);
  // With nothing to replace, the member's own column is the answer and NeedsView stays as it was.
  if (names.empty()) return ColumnName;
  // Column names are compared without regard to case, and the member's own spelling is returned. A
  // name that matches no column still yields "null", which keeps the list in step with the names;
  // skipping it would shift the later columns onto the wrong names.
  auto column_of = [&](const std::string& name) -> std::string {
    const std::string column = processor.Translate(name);
    if (SameTextAscii(column, ColumnName)) return ColumnName;
    for (const TMDQueryMember* sub : SubMembers)
      if (SameTextAscii(sub->ColumnName, column)) return sub->ColumnName;
    return "null";
  };
  TStringList columns;
  for (const std::string& name : names) columns.push_back(column_of(name));
  if (NestedFunction)
    universe.RewriteAggregates(result, columns, 1, false, false, false, false);
  else
    universe.SubstituteNames(result, columns, true, false, false);
  NeedsView = true;
  return RemoveQualifiers(result);
}

// ExprType writes the type to a 32-bit integer while DataType is one byte, hence the local
// variable. The size goes straight into DataSize.
void TMDQueryMember::InferType(TMDUniverse& universe, const std::string& text) {
  int32_t type = 0;
  universe.ExprType(text, type, DataSize);
  DataType = static_cast<uint8_t>(type);
}

// Belongs at the end of SetExpression, because SummaryKind is derived from the final
// AggregateKind. While the session is busy building a sub-query, the member does not count as top
// level.
void TMDQueryMember::FinishAnalysis() {
  SummaryKind = SummaryKindOf(AggregateKind);
  TopLevel = !Processor().Session->Busy();
}

// Sorts the expression by its tree: a single constant, a single literal or prompt call, or
// anything else, which is handled through its names. The column, type and attribute details are
// then filled in from what that step left in ObjectName, Literal, IsPrompt and Computed.
void TMDDimQueryMember::SetExpression(const std::string& text) {
  if (text.empty()) throw Exception(std::string("Expressão em branco"_w));
  TMDProcessor& processor = Processor();
  TMDUniverse& universe = *processor.Universe;
  if (!processor.AllowDuplicates) {
    // Matches are collected first and removed after the loop, so that removal cannot disturb the
    // iteration. A fact member with the same text stays, and a match on either the expanded or the
    // raw text counts.
    std::vector<TMDQueryMember*> same;
    for (TMDQueryMember* other : processor.Members)
      if (other != this && !other->IsFact() &&
          (SameTextAscii(other->Expression, text) || SameTextAscii(other->RawExpression, text)))
        same.push_back(other);
    for (TMDQueryMember* other : same) processor.RemoveMember(other);
  }
  RawExpression = text;
  universe.ExpandMeasures(text, DefaultCaption, Expression, false);
  RefuseAggregates(universe, Expression, text);
  AggregateKind = 0;
  TMDExprParser parser(&universe, "");
  // Has to be set before Parse, which is where it takes effect.
  parser.Validate = processor.ValidateExpressions;
  parser.Parse(Expression);
  const TExprNode* first = parser.Root()->GetNode(0);
  // Looking at the first node alone is not enough: 1 + x also starts with a constant.
  const bool single = parser.Root()->Count() == 1;
  if (single && dynamic_cast<const TExprConst*>(first)) {
    const auto& constant = static_cast<const TExprConst&>(*first);
    ValueText = ConstantText(constant);
    DataType = ConstantType(constant);
    DataSize = static_cast<int32_t>(Trim(constant.SourceText()).size());
    Literal = true;
  } else if (single && dynamic_cast<const TExprFunc*>(first) &&
             AggregateKindOf(LowerCaseAscii(first->GetName())) == akLiteral) {
    const auto& call = static_cast<const TExprFunc&>(*first);
    // The plain value is kept here, without the SQL quoting that ConstantText gives a text
    // constant.
    ValueText = LiteralArgument(call).GetValue().ToString();
    Literal = true;
    IsPrompt = LowerCaseAscii(call.GetName()) == "prompt";
    // A prompt states its own type in its arguments. A plain literal gets its type from InferType
    // below.
    if (IsPrompt) ReadPromptInfo(call, *this);
  } else {
    TStringList names;
    universe.CollectNames(RawExpression, names, true, false, false);
    // One name that is not wrapped in a call is a direct attribute and is split into object and
    // attribute. A call such as year(t.d) is computed although it holds one name, and so is an
    // expression with two names or none.
    Computed = names.size() != 1 || dynamic_cast<const TExprFunc*>(first);
    if (Computed)
      AggregateKind = 1;
    else
      SplitName(universe, names[0], ObjectName, AttributeName);
    // Every name is materialized, but only a computed expression also needs a member for each. An
    // existing member is reused; otherwise a hidden one is added and analysed by a recursive
    // SetExpression.
    for (const std::string& name : names) {
      try {
        universe.MaterializePath(name, false);
        if (!Computed) continue;
        TMDQueryMember* member = processor.FindMemberByExpression(name);
        if (!member) {
          auto& added = processor.AddDimMember(this);
          added.SetExpression(name);
          added.Origin = 3;
          added.Visible = false;
          member = &added;
        }
        AddSubMember(*member);
      } catch (const Exception& e) {
        // Rethrown with the outer expression, because the inner message may speak of just one name
        // in it.
        throw Exception(std::string("Erro materializando ") + text + ":" + e.Message());
      }
    }
    ValueText = Trim(parser.Root()->SourceText());
  }
  ColumnName = processor.Translate(Expression);
  // Must run before Literal is widened below, since a member that becomes a literal there still
  // needs its TranslatedExpression.
  if (ObjectName.empty() && !Literal) TranslatedExpression = ColumnName;
  // Covers constants and plain literals as well as computed expressions. A prompt is left out so
  // that the type read from its arguments survives.
  if (ObjectName.empty() && !IsPrompt) InferType(universe, RawExpression);
  Literal = Literal || (ObjectName.empty() && !Computed);
  if (!ObjectName.empty()) {
    TMDO* object = universe.Objects->FindByAlias(ObjectName);
    if (!object) throw Exception("Invalid dimension expression:" + RawExpression);
    // An object with transforms skips the attribute lookup, so caption, type, level and format are
    // not taken from an attribute.
    if (!object->HasTransforms) {
      if (AttributeName.empty()) throw Exception("Attribute " + text + " not found in " + ObjectName);
      TMDOAttribute& attribute = object->Attributes->AttributeByName(AttributeName);
      DefaultCaption = attribute.Caption;
      OrderAttribute = attribute.Ordering;
      const TMDOLevel& level = attribute.GetLevel();
      LevelKeyAttribute = level.KeyAttribute;
      LevelKey = attribute.IsLevelKey();
      DataType = attribute.GetDataType();
      DataSize = attribute.GetDataSize();
      DataDecimals = attribute.GetDecimals();
      LevelName = level.Name;
      Format = attribute.DisplayFormat;
      Degenerate = attribute.IsDegenerateNonKey();
      NeedsView = attribute.IsSubSelect();
      // For a blob-like type the references are looked for in the attribute's SQL, for other types
      // in its field name.
      AddReferencedMembers(IsBlobLike(DataType) ? AttributeSQL(attribute) : attribute.GetFieldName());
    }
  }
  OrderKeys = !OrderAttribute.empty() && processor.UseOrderKeys;
  FinishAnalysis();
}

// Adds a hidden member for each attribute that a field's text refers to, of the same sort, fact or
// dimension, as this member. A reference whose translated column the query already has is skipped.
void TMDQueryMember::AddReferencedMembers(const std::string& fieldText) {
  TMDProcessor& processor = Processor();
  for (const std::string& name : AttributeReferences(fieldText)) {
    const std::string expression = ReferenceExpression(name);
    processor.Universe->FindAttribute(expression, true);
    if (processor.FindMember(processor.Translate(expression))) continue;
    TMDQueryMember& added =
        IsFact() ? static_cast<TMDQueryMember&>(processor.AddFactMember()) : processor.AddDimMember();
    // A plain fact column beside the measure would split its groups: the
    // compiler's own (not a grouping column) it only lends its value.
    added.AutoAdded = AutoAdded || IsFact();
    // These flags are set before SetExpression because that call can come back here for the added
    // member, which then passes them on to the members it adds itself.
    added.Derived = Derived;
    added.TopLevel = TopLevel;
    added.SetExpression(expression);
    added.Visible = false;
    if (!IsFact()) added.Origin = 3;
  }
}

// Runs the columns as a query of its own over the same universe. With NoFilter set, columns "a.x,
// a.y" give "#nofilter()", a line break and "select a.x, a.y".
void TMDFactQueryMember::MakeCollection(const std::string& columns) {
  TMDProcessor& processor = Processor();
  SubQuery = std::make_unique<TMDProcessor>();
  SubQuery->SetUniverse(processor.Universe);
  SubQuery->NoFilter = processor.NoFilter;
  SubQuery->SetQueryText(std::string(processor.NoFilter ? "#nofilter()\r\n" : "") + "select " + columns);
  DataType = 29;
  // A collection of one object's attributes is captioned as that object.
  std::string object;
  for (const auto& member : SubQuery->DimMembers) {
    // A column without an object, or two different objects, ends the search, and the caption stays
    // as it is.
    if (member->ObjectName.empty() || (!object.empty() && !SameTextAscii(object, member->ObjectName))) return;
    object = member->ObjectName;
  }
  if (TMDO* found = object.empty() ? nullptr : processor.Universe->Objects->FindByAlias(object))
    SetCaption(found->GetAlias());
}

// Gives the attribute's decimals for the listed aggregate kinds over a plain attribute, and 0 in
// all other cases. It tests DataType, so it must be called after the type is settled.
int32_t TMDFactQueryMember::ScaleOfAttribute(TMDUniverse& universe) const {
  static constexpr uint8_t kSameValues[] = {0, 1, akSum, 5, akMin};
  const bool sameValues = std::find(std::begin(kSameValues), std::end(kSameValues), AggregateKind) != std::end(kSameValues);
  if (!sameValues || IsExpression || NestedFunction || Literal || ObjectName.empty() || AttributeName.empty() ||
      !HasDecimals(DataType))
    return 0;
  TMDOAttribute* attribute = universe.FindAttribute(ObjectName + "." + AttributeName, false);
  return attribute ? attribute->GetDecimals() : 0;
}

// Analyses a measure in three stages: classify the expression by its tree, build sub-members for
// the parts of a computed or nested one, then settle column, conditions and type. The resets at
// the top matter because the union branch calls this method again on the same member.
void TMDFactQueryMember::SetExpression(const std::string& text) {
  TMDProcessor& processor = Processor();
  TMDUniverse& universe = *processor.Universe;
  RawExpression = text;
  AggregateKind = 0;
  HasTildeLevel = HasOpenLevel = Computed = NestedFunction = false;
  ObjectName.clear();
  AttributeName.clear();
  // Inside a sub-query's build the names stay as the outer query gave them.
  if (processor.Session->Busy())
    Expression = text;
  else
    universe.ExpandMeasures(text, DefaultCaption, Expression, false);
  TStringList names;
  universe.CollectNames(Expression, names, true, false, false);
  // Not computed means that one name covers the whole text. sum(a.x) is such a name, sum(a.x) * 2
  // is not since the name differs from the text, and sum(a.x) / sum(a.y) is not since there are
  // two.
  Computed = names.size() != 1 || names[0] != Expression;
  IsExpression = Computed;
  TMDExprParser parser(&universe, "");
  parser.Validate = processor.ValidateExpressions && Computed;
  parser.Parse(Expression);
  const TExprNode* first = parser.Root()->GetNode(0);
  if (!Computed && first) {
    if (const auto* constant = dynamic_cast<const TExprConst*>(first)) {
      ValueText = ConstantText(*constant);
      Literal = true;
    } else if (const auto* call = dynamic_cast<const TExprFunc*>(first)) {
      const std::string name = LowerCaseAscii(call->GetName());
      AggregateKind = AggregateKindOf(name);
      if (AggregateKind == akLiteral) {
        IsPrompt = name == "prompt";
        // An empty argument is accepted for a prompt, whose value is then empty. For a plain
        // literal the LiteralArgument call further down still throws.
        ValueText = call->Count() == 0 || call->ArgumentText().empty() ? std::string()
                                                                        : LiteralArgument(*call).GetValue().ToString();
        Literal = true;
        // A literal is no aggregate, so the kind is cleared before later steps test it.
        AggregateKind = 0;
        if (IsPrompt) {
          ReadPromptInfo(*call, *this);
        } else {
          const TExprConst& constant = LiteralArgument(*call);
          DataType = ConstantType(constant);
          if (DataType == 1) DataSize = 1024;
        }
      } else if (AggregateKind == 15) {
        MakeCollection(Trim(call->ArgumentText()));
      } else if (AggregateKind == 9) {
        // union(a, b, ...): this member is the first part, the others its parts.
        const std::string column = processor.Translate(Expression);
        const std::string raw = RawExpression;
        TStringList parts;
        for (int i = 0; i < call->Count(); ++i) parts.push_back(Trim(call->ArgBlock(i).SourceText()));
        // For union(a, b, c) this member becomes a, while b and c become entries of UnionParts.
        // The recursive call runs the complete analysis, so this one only restores column and raw
        // text and returns.
        SetExpression(parts.empty() ? std::string() : parts[0]);
        ColumnName = column;
        RawExpression = raw;
        for (size_t i = 1; i < parts.size(); ++i) {
          auto part = std::make_unique<TMDFactQueryMember>(Query, this);
          part->SetExpression(parts[i]);
          part->ColumnName = column;
          part->UnionPart = true;
          UnionParts.push_back(std::move(part));
        }
        return;
      } else {
        // Indexed by aggregate kind: 8 gives 1, 11 gives 2, 12 gives 3 and 14 gives 5. The value 4
        // is not in the table; it is set below for an expression with a running sub-member.
        static constexpr uint8_t kRunning[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 3, 0, 5, 0};
        RunningKind = AggregateKind < 16 ? kRunning[AggregateKind] : 0;
        ValueText = call->Count() > 0 ? Trim(RemoveQualifiers(Trim(call->ArgBlock(0).SourceText()))) : std::string();
        TStringList inner;
        if (!ValueText.empty()) universe.CollectNames(ValueText, inner, false, false, false);
        TStringList variables;
        bool has_aggregate = false;
        universe.FindNestedAggregates(Expression, variables, NestedFunction, has_aggregate);
        if (!inner.empty()) SplitName(universe, inner[0], ObjectName, AttributeName);
        // The object is kept only if all names in the argument share it; one name from another
        // object clears it.
        for (size_t i = 1; i < inner.size() && !ObjectName.empty(); ++i) {
          std::string object, attribute;
          SplitName(universe, inner[i], object, attribute);
          if (!SameTextAscii(object, ObjectName)) ObjectName.clear();
        }
        CommonObject = ObjectName;
        const auto& argument = call->ArgBlock(0);
        // AttributeName survives only for a bare name. sum(a.x * a.y) keeps object a but loses the
        // attribute and is marked as an expression, so its type is inferred.
        if (!(argument.Count() == 1 && dynamic_cast<const TExprVar*>(argument.GetNode(0)))) {
          AttributeName.clear();
          IsExpression = true;
        }
      }
    } else {
      ValueText = Trim(first->SourceText());
      SplitName(universe, ValueText, ObjectName, AttributeName);
    }
    ReadQualifiers(CommentBlocks(*first));
  }
  if (NestedFunction) {
    // The aggregates inside the outer one are computed as sub-members.
    names.clear();
    // The same call as in TranslateExpression, so the sub-members match the names that are
    // replaced there.
    universe.CollectAggregates(Expression, names, 1, false);
  }
  if (Computed || NestedFunction) {
    SingleObject = true;
    HasAggregates = false;
    std::string previous;
    for (size_t i = 0; i < names.size(); ++i) {
      HasAggregates = HasAggregates || TMDUniverse::StartsWithAggregate(names[i]);
      auto sub = std::make_unique<TMDFactQueryMember>(Query, this);
      sub->SetExpression(names[i]);
      if (NestedFunction && sub->RunningKind)
        throw Exception("Function " + std::string(AggregationKind(sub->AggregateKind).Name) +
                        " can not used inside the aggregated function " +
                        std::string(AggregationKind(AggregateKind).Name));
      // An aggregated part counts as having no object. Thus a.x + a.y has the single object a,
      // sum(a.x) / sum(b.y) also passes with an empty object, and a.x + sum(a.y) does not pass.
      const std::string object = sub->AggregateKind == 0 ? sub->ObjectName : std::string();
      if (i > 0 && !SameTextAscii(object, previous)) SingleObject = false;
      previous = object;
      if (sub->RunningKind) RunningKind = 4;
      // SubMembers holds plain pointers and OwnedSubMembers the ownership, so the pointer is taken
      // before the move empties sub.
      SubMembers.push_back(sub.get());
      OwnedSubMembers.push_back(std::move(sub));
    }
    // Set before TranslateExpression, which compares against ColumnName and may return it.
    ColumnName = processor.Translate(Expression);
    TranslatedExpression = TranslateExpression(Expression);
    ValueText = Trim(Expression);
    if (SingleObject && !SubMembers.empty() && !NestedFunction) ObjectName = previous;
  }
  Conditions.Clear();
  // The conditions are parsed with ObjectName, which can still change up to the step just above.
  if (!PendingConditions.empty()) ParseConditions(Conditions, PendingConditions, ObjectName);
  ColumnName = processor.Translate(Expression);
  if (TranslatedExpression.empty()) TranslatedExpression = ColumnName;
  // Grouping entries filter the facts; they do not change the grouping.
  if (!HasOpenLevel) HasTildeLevel = true;
  // Looked up by the raw text, as Expression already has measures expanded. A measure's own type
  // wins over an inferred one, unless it is 0.
  if (TMDOMeasure* measure = universe.Measures->FindMeasure(RawExpression)) {
    DefaultCaption = measure->Caption;
    Format = measure->DisplayFormat;
    DataType = measure->GetDataType();
    DataSize = measure->GetDataSize();
    if (DataType == 0) InferType(universe, ValueText);
  } else if (IsExpression || NestedFunction) {
    InferType(universe, ValueText);
  } else if (!ObjectName.empty() && !Literal) {
    TMDOAttribute* found = nullptr;
    try {
      found = universe.FindAttribute(ObjectName + "." + AttributeName, true);
      TMDOAttribute& attribute = *found;
      DefaultCaption = attribute.Caption;
      // Kinds 3 and 4 yield an integer whatever type the attribute has.
      if (AggregateKind == 3 || AggregateKind == 4) {
        DataType = 3;
        DataSize = 0;
      } else if (AggregateKind == 13) {
        // The values joined by "," are text whatever their type: its work-table column too.
        DataType = 1;
        DataSize = 0;
      } else {
        DataType = attribute.GetDataType();
        DataSize = attribute.GetDataSize();
      }
      Format = attribute.DisplayFormat;
    } catch (const Exception& e) {
      throw Exception("Error reading datatype from attribute " + ObjectName + "." + AttributeName + e.Message());
    }
    // Kept outside the try block, so an error from an added member is not reported as a failure to
    // read this attribute's type.
    AddReferencedMembers(found->GetFieldName());
  }
  // An average is computed in double precision whatever it averages.
  if (DataType == 0 || AggregateKind == akAvg) {
    // Also catches a type that is still 0 after all the steps above: integer for kinds 3 and 4,
    // float otherwise.
    DataType = (AggregateKind == 3 || AggregateKind == 4) ? 3 : 6;
    DataSize = 0;
  }
  DataDecimals = ScaleOfAttribute(universe);
  // False only for an aggregate-like expression whose parts do not share a single object.
  Aggregatable = SingleObject || !IsExpression || !IsAggregateLike();
  FinishAnalysis();
}

}  // namespace kuv::MDModel
