/*
 * Writes a query member as the SQL text it has in a target level and, on the way, gives that level
 * what the text needs. LevelExpression takes the names or aggregate calls out of the member's
 * expression, matches them by column name with the sub-members, and puts a reference to the level
 * that computes each one in its place. When the member is at the top it also adds the operands to
 * the target as fact members and may record a computed column over them. Calling it therefore
 * changes the target, even where the returned text is not used.
 */
#include "dimmod/md_level_expression.h"

#include "dimmod/md_aggregates.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "server/common/expr/expr_text.h"

namespace kuv::MDModel {

namespace {

// Null means that the name belongs to no sub-member; callers then use the name or column as it
// stands.
TMDQueryMember* SubMemberOfColumn(const TMDQueryMember& member, const std::string& column) {
  for (TMDQueryMember* sub : member.SubMembers)
    if (SameTextAscii(sub->ColumnName, column)) return sub;
  return nullptr;
}

bool TargetReadsObject(const TMDProcessor& target, const std::string& object) {
  for (const auto& dim : target.DimMembers)
    if (SameTextAscii(dim->ObjectName, object)) return true;
  return false;
}

// The sub-member's grouping the target lacks becomes its dimensions.
void AddPlannedDimensions(const TMDQueryMember& sub, TMDProcessor& target, bool sameSide) {
  for (int i = 0; i < sub.PlannedLevels.Count(); ++i) {
    const std::string& entry = sub.PlannedLevels.Item(i).LevelName;
    std::string object, attribute;
    target.Universe->DecodeExpression(entry, object, attribute, false);
    // The test is by object, not by attribute: if the target already groups by one attribute of
    // the object, another attribute of it is not added.
    if (TargetReadsObject(target, object)) continue;
    TMDDimQueryMember& added = target.AddDimMember();
    added.SetExpression(entry);
    if (!sameSide) added.AggregateKind = 1;
  }
}

TMDQueryMember& AddTargetFact(TMDProcessor& target, const std::string& expression, const std::string& column,
                              const TMDQueryMember& from) {
  TMDFactQueryMember& added = target.AddFactMember();
  added.SetExpression(expression);
  // Callers look for this column name with FindMember before adding, which is what keeps an
  // operand used twice from being added twice.
  added.ColumnName = column;
  TakeOverPlanned(added, from);
  added.SummaryKind = from.SummaryKind;
  added.TopLevel = from.TopLevel;
  // A copy of a measure computed in a sub-level is combined again into the
  // target's groups; a sub-level at the target's own grain gives one value per group.
  const TMDProcessor* below = from.PlannedInto;
  // Applies only to a value computed in another level that is not part of a union. At the target's
  // own grain there is one value per group, and the minimum of one value is that value.
  if (below && below != &target && !below->NextUnion)
    added.ReaggregateKind = below->OwnGrain ? akMin : ReaggregateKindOf(from.AggregateKind);
  return added;
}

// The member's expression becomes a column of the target over the copies of its operands.
void AddComputedColumn(TMDProcessor& target, const TMDQueryMember& member, const TStringList& columns) {
  // The first computed column of a name wins; later ones are ignored.
  for (const auto& computed : target.ComputedColumns)
    if (SameTextAscii(computed.ColumnName, member.ColumnName)) return;
  TMDProcessor::TComputedColumn& computed = target.ComputedColumns.emplace_back();
  computed.ColumnName = member.ColumnName;
  computed.Expression = member.Expression;
  // Operands keep the order of the names in the expression. The flag tells a column of the target
  // (true) from literal text (false).
  for (const std::string& column : columns) {
    const TMDQueryMember* sub = SubMemberOfColumn(member, column);
    if (sub && sub->Literal)
      computed.Operands.emplace_back(false, sub->RawExpression);
    else
      computed.Operands.emplace_back(true, column);
  }
}

}  // namespace

// Copies what planning decided about a member. Expression, column name, aggregate kind, summary
// kind and top level are left alone; AddTargetFact sets those it needs itself.
void TakeOverPlanned(TMDQueryMember& to, const TMDQueryMember& from) {
  to.RunningKind = from.RunningKind;
  to.Breaks = from.Breaks;
  to.BreakFlag = from.BreakFlag;
  to.MeasureLevels.Assign(from.MeasureLevels);
  to.Visible = from.Visible;
  to.Derived = from.Derived;
  to.MDO = from.MDO;
  to.SourceMDO = from.SourceMDO;
  to.Attribute = from.Attribute;
}

std::string LevelExpression(TMDQueryMember& member, TMDProcessor* sourceLevel, TMDProcessor& target, bool sameSide,
                            bool top) {
  TMDUniverse& universe = *target.Universe;
  // Nothing has to be taken apart when there are no sub-members, or when the source level has
  // already computed the nested aggregate. The member is then its own expression or one column of
  // the source level.
  if (member.SubMembers.empty() || (member.NestedFunction && sourceLevel)) {
    if (!sourceLevel) return universe.TranslateFunctions(member.Expression);
    const std::string column = sourceLevel->GetQueryName("") + "." + member.ColumnName;
    // Counts computed below add up; kinds that cannot be combined again come one per group.
    const uint8_t again = ReaggregateKindOf(member.AggregateKind);
    // On the same side the column is used as it is. Otherwise it is aggregated again, so counts of
    // 3 and 4 from below give 7; a result of 0 from ReaggregateKindOf falls back to the member's
    // own kind.
    return sameSide ? column : AggregateFormat(column, again != 0 ? again : member.AggregateKind);
  }
  // The names in order; with a nested aggregate, the aggregate calls inside it.
  TStringList names;
  if (member.NestedFunction) {
    universe.CollectAggregates(member.Expression, names, 1, false);
    // The caller's value of top is replaced for nested aggregates.
    top = sameSide || member.RunningKind != 0;
  } else {
    universe.CollectNames(member.Expression, names, true, false, false);
  }
  // Both lists run parallel to names, so each pass of the loop must add exactly one entry to each,
  // or later names would get the wrong text.
  TStringList replacements, columns;
  for (const std::string& name : names) {
    const std::string column = target.Translate(name);
    columns.push_back(column);
    TMDQueryMember* sub = SubMemberOfColumn(member, column);
    std::string replacement = name;
    if (sub) {
      // A literal gives its raw text, a planned sub-member its level and column, such as
      // "Q1.VALOR" for a level named Q1, and an unplanned one the bare column.
      replacement = sub->Literal ? sub->RawExpression
                                 : (sub->PlannedInto ? sub->PlannedInto->GetQueryName("") + "." : std::string()) +
                                       sub->ColumnName;
      AddPlannedDimensions(*sub, target, sameSide);
    }
    if (top && !target.FindMember(column)) {
      // For a literal the target member keeps the original name as its expression, while the text
      // being written gets the raw value.
      std::string expression = sub && sub->Literal ? name : replacement;
      if (sub && sub->RunningKind && sub->NestedFunction) {
        // Called for its effect on the target, which receives the operands of the running
        // sub-member; the returned text is dropped and the sub-member's own column holds 0.0.
        LevelExpression(*sub, nullptr, target, sameSide, true);
        replacement = "0.0";
        expression = replacement;
      }
      // A name without a sub-member takes its planned settings from the member itself.
      AddTargetFact(target, expression, column, sub ? *sub : member);
    }
    replacements.push_back(replacement);
  }
  // Adds the sub-members that the expression does not name; those added in the loop above are
  // found and skipped.
  if (top)
    for (TMDQueryMember* sub : member.SubMembers)
      if (!target.FindMember(sub->ColumnName)) AddTargetFact(target, sub->Expression, sub->ColumnName, *sub);
  // Running members have no SQL form: the page's dataset computes them.
  if (top && !member.NestedFunction && !member.RunningKind) AddComputedColumn(target, member, columns);
  // A copy, because the rewriting works in place and the member keeps its expression. Replacements
  // go by position, so the flags must match those of the collecting call above: "A / B" with Q1.A
  // and Q2.B becomes "Q1.A / Q2.B".
  std::string text = member.Expression;
  if (member.NestedFunction)
    universe.RewriteAggregates(text, replacements, 1, false, false, false, false);
  else
    universe.SubstituteNames(text, replacements, true, false, false);
  return std::string(TrimBlanks(text));
}

}  // namespace kuv::MDModel
