/*
 * Builds a member's SQL at two depths: MemberSQL gives the expression inside a level's own select,
 * and MemberOutput the one an outer select uses over that level's view. MemberOutput first asks
 * MemberSQL whether the member has text at that level and, unless it is computed or forced, leaves
 * it out when there is none. Both pick an aggregate kind, apply it through AggregateFormat and
 * wrap numeric facts so that nulls become zero.
 */
#include "dimmod/md_member_sql.h"

#include "dimmod/md_aggregates.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"

namespace kuv::MDModel {

bool IsNumericFactType(uint8_t dataType) {
  return dataType == 2 || dataType == 3 || dataType == 6 || dataType == 7 || dataType == 8;
}

std::string MemberSQL(TMDProcessor&, TMDQueryMember& member, bool& grouping, bool plainValues) {
  // A level reading a grand total computed below takes it once per group:
  // the value is the same on every row, so "min" keeps it.
  const bool grand_total_column = member.IsFact() && member.AggregateKind == 0 && member.IsGrandTotal();
  // A fact without its own aggregate falls back to ReaggregateKind; a dimension member keeps its
  // own kind, even 0.
  const uint8_t kind = grand_total_column                          ? 6
                       : member.AggregateKind == 0 && member.IsFact() ? member.ReaggregateKind
                                                                      : member.AggregateKind;
  // Uses grouping as the caller passed it; kinds 0 and 1 leave the SQL bare.
  const bool aggregate = grouping && kind > 1 && !AggregationKind(kind).Format.empty();
  std::string text;
  if (!member.IsFact() && kind == 4 && !grouping) {
    text = member.SQL;
    grouping = true;
  } else {
    // Under grouping, a member that is no grouping member gets no text unless plainValues is set;
    // MemberOutput relies on that empty result.
    if (member.IsGroupingMember() || !grouping || plainValues)
      text = aggregate ? AggregateFormat(member.SQL, kind) : member.SQL;
    // Overwritten only now, because the choice of text above needs the incoming value.
    grouping = !aggregate && (!member.IsAggregateLike() || kind == 4) &&
               (member.IsFact() || (!member.NeedsView && !member.Literal));
  }
  // Empty text stays empty, since a wrapper around nothing would look like a real column to
  // MemberOutput.
  if (member.IsFact() && IsNumericFactType(member.DataType) && !text.empty()) text = "#null_to_z(" + text + ")";
  return text;
}

namespace {

// A dimension member the view does not give as a column: its attribute's
// text over the view's columns of the attributes it refers to.
std::string OverView(TMDQueryMember& member, const std::string& viewName) {
  if (member.AttributeText.empty()) return viewName + "." + member.ColumnName;
  return member.ExpandAttributeRefs(member.AttributeText, nullptr, viewName);
}

}  // namespace

std::string MemberOutput(TMDProcessor& level, TMDQueryMember& member, const std::string& viewName, bool inWrapper,
                         uint8_t& kind, bool force) {
  const std::string column = viewName + "." + member.ColumnName;
  // Leaves before an aggregate is chosen, so the caller's kind stays as it was.
  if (IsBlobLike(member.DataType)) return member.IsFact() ? column : OverView(member, viewName);
  bool grouping = level.Aggregated;
  if (MemberSQL(level, member, grouping, false).empty() && !member.Computed && !force) return {};
  if (!member.IsFact()) {
    if (member.AggregateKind > 1 && member.AggregateKind != akLiteral)
      throw Exception("Error generating top level SQL. Invalid aggregate used in dimension expression:" +
                      AggregateFormat("", member.AggregateKind));
    kind = member.AggregateKind;
    return member.NeedsView && level.FactSide && !inWrapper ? OverView(member, viewName) : column;
  }
  const uint8_t type = member.DataType;
  // The first match wins, so the order matters: an expression whose class is not 2 keeps its own
  // kind even when that is 0. A plain fact of type 3 with no kinds set falls through to 2, one of
  // type 5 to 6.
  if (member.IsExpression && level.Universe->ClassifyExpression(member.RawExpression) != 2)
    kind = member.AggregateKind;
  else if (member.AggregateKind != 0)
    kind = member.AggregateKind;
  else if (member.Literal)
    kind = 0;
  else if (member.ReaggregateKind != 0)
    kind = member.ReaggregateKind;
  else if (type == 1 || type == 5 || type == 9 || type == 10 || type == 11 || member.IsGrandTotal())
    kind = 6;
  else
    kind = 2;
  const std::string value = AggregateFormat(member.Literal ? member.SQL : column, kind);
  return IsNumericFactType(type) ? "#null_to_z(" + value + ")" : value;
}

}  // namespace kuv::MDModel
