/*
 * Builds the from clause by walking the relations from table to table and writing nested joins
 * with their on-conditions. FromClause runs one walk per fact and restarts it until no table
 * remains; JoinFanOut runs the same walk just to count the joins that multiply rows. A walk
 * collects conditions as a list, which WriteConditions turns into text once the tables inside the
 * bracket are written. The relations list is shared and can be changed by a walk, which turns some
 * relations round.
 */
#include "dimmod/md_join_tree.h"

#include <climits>
#include <map>
#include <memory>
#include <utility>

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_operators.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_references.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

// A table key starts with the key of its object, followed by "%"; the object is found by that
// first part.
TMDO* ObjectOfTable(const TMDProcessor& level, std::string_view tableKey) {
  return level.Universe->Objects->FindByKey(BeforePercent(tableKey));
}

TTablesSchema* SchemaOf(const TMDProcessor& level, std::string_view tableKey) {
  TMDO* object = ObjectOfTable(level, tableKey);
  return object ? object->Tables->FindByKey(tableKey) : nullptr;
}

// In "N-1" index 0 is the left side and index 2 the right one. A short or empty cardinality gives
// a blank, which matches none of the tests.
char CardinalityAt(TMDORelation& relation, size_t index) {
  const std::string cardinality = relation.GetCardinality();
  return index < cardinality.size() ? cardinality[index] : ' ';
}

// The data type of an end's column in its table (0 when unknown).
uint8_t ColumnType(const TMDProcessor& level, const TRelationField& end) {
  TTablesSchema* table = SchemaOf(level, end.Table);
  TFieldsSchema* column = table ? table->FindField(end.Field) : nullptr;
  return column ? column->DataType : 0;
}

// The left expression compared with the null stand-in of its column type.
void MakeNullSafe(const TMDProcessor& level, TMDORelation& relation, std::string& left, std::string& op) {
  uint8_t type = ColumnType(level, *relation.Left);
  if (type == 0) type = ColumnType(level, *relation.Right);
  // Text becomes "." and numbers -2000000000 when null. Other types return before the operator is
  // touched, so their comparison stays as it was.
  if (type == 1)
    left = "#null_to_s(" + left + ",\".\")";
  else if (type == 3 || type == 6 || type == 8)
    left = "#null_to_n(" + left + ",-2000000000)";
  else
    return;
  op = "=";
}

// The copy goes in as one nested group, so an "or" inside it stays within its own brackets and
// does not mix with the conditions around it.
void AddGroupCopy(TMDConditionList& conditions, const TMDConditionList& source) {
  TMDCondition& group = conditions.AddCondition();
  group.SetLogical(loAnd);
  group.Conditions().Assign(&source);
}

// The part before the last dot is a table key and is replaced by the table's alias; text without a
// dot, such as a plain constant, is returned unchanged.
std::string WriteSide(const TMDProcessor& level, const std::string& text) {
  std::string head, tail;
  SplitLastDot(text, head, tail);
  if (tail.empty() && head == text) return text;
  return TableAlias(level, head) + "." + tail;
}

// One walk over the relations of a level from a starting table.
class TJoinWalk {
 public:
  // The lists are held by reference: the walk removes the tables it has written from remaining and
  // may reverse relations.
  TJoinWalk(const TMDProcessor& level, TMDORelationsList& relations, TStringList& remaining, std::string_view filter)
      : level_(level), relations_(relations), remaining_(remaining), filter_(filter) {}

  void JoinTree(int depth, const std::string& table, std::string& text);
  // Tables whose join can multiply rows, counted once per table however many of its relations do
  // so; read by the caller after the walk.
  int FanOut = 0;

 private:
  bool Placed(const std::string& table) const { return PlacedDepth(table) >= 0; }
  int PlacedDepth(const std::string& table) const;
  // A relation without an owner serves every walk, and an empty filter lets all relations through.
  bool Skipped(const TMDORelation& relation) const {
    return !filter_.empty() && !relation.OwnerName.empty() && !SameTextAscii(relation.OwnerName, filter_);
  }
  uint8_t JoinCondition(TMDConditionList& conditions, TMDORelation& relation, bool tableIsLeft, bool& crosses);

  const TMDProcessor& level_;
  TMDORelationsList& relations_;
  TStringList& remaining_;
  std::string filter_;
  std::map<std::string, int> placed_;  // upper-cased table -> depth
  // Conditions that could not be written where they were found, each with the depth of the join
  // whose on-clause takes them.
  std::vector<std::pair<int, std::unique_ptr<TMDConditionList>>> pending_;
};

int TJoinWalk::PlacedDepth(const std::string& table) const {
  auto it = placed_.find(UpperCaseAscii(table));
  if (it != placed_.end()) return it->second;
  // -1 means still waiting. A table that is neither placed nor waiting, such as one written by an
  // earlier walk, counts as placed at INT_MAX, so a condition on it is not deferred.
  return Listed(remaining_, table) ? -1 : INT_MAX;
}

// The kind of the join and its on-condition. The other table is always
// placed when a join is written, so a right join never arises.
uint8_t TJoinWalk::JoinCondition(TMDConditionList& conditions, TMDORelation& relation, bool tableIsLeft,
                                 bool& crosses) {
  const char l = CardinalityAt(relation, 0), r = CardinalityAt(relation, 2);
  // The join crosses when the table being added is the many side: with "N-1" this is so when it is
  // the left end. Two ends that are equal before the "$" do not count as crossing.
  crosses = ((r == 'N' && !tableIsLeft) || (l == 'N' && tableIsLeft)) &&
            !SameTextAscii(BeforeDollar(relation.Left->Table), BeforeDollar(relation.Right->Table));
  bool inner = !crosses;
  // This call can clear inner, so the kind has to be chosen after it.
  JoinExpression(level_, conditions, relation, inner, filter_);
  if (l == '0' && r == '0') return 3;
  if (inner) return 0;
  // A "1-1" relation to a fact may have inner cleared, yet it has no "0" side and does not cross,
  // so it is still written as an inner join.
  return (r == '0' || crosses || l == '0') ? 1 : 0;
}

// First sorts the relations of this table: those to placed tables give on-conditions, those to
// waiting tables give neighbours. Then it writes the table and descends into the neighbours one
// level deeper. The table may be a reference into remaining_, so nothing is removed from that list
// until the end of the outermost call.
void TJoinWalk::JoinTree(int depth, const std::string& table, std::string& text) {
  if (!Listed(remaining_, table) || placed_.count(UpperCaseAscii(table))) return;
  // Marked before the descent, so that neighbours find this table placed and can join to it.
  placed_[UpperCaseAscii(table)] = depth;
  const bool opened = text.empty();
  if (opened) text = TableRef(level_, table);
  TMDConditionList on;
  TStringList neighbours;
  uint8_t kind = 0;
  bool joined = false, crossed = false;
  for (int i = 0; i < relations_.Count(); ++i) {
    TMDORelation& relation = relations_.Item(i);
    if (Skipped(relation)) continue;
    // Turned to "1-0" so that the optional side is on the right. This changes the caller's
    // relation and must come before the ends are compared with the table.
    if (relation.GetCardinality() == "0-1") relation.Reverse();
    std::string other;
    bool tableIsLeft = false;
    if (SameTextAscii(table, relation.Left->Table) && !relation.Right->Table.empty()) {
      other = relation.Right->Table;
      tableIsLeft = true;
    } else if (SameTextAscii(table, relation.Right->Table) && !relation.Left->Table.empty()) {
      other = relation.Left->Table;
    } else if (relation.Conditions->Count() > 0 && SameTextAscii(table, relation.Left->Table)) {
      AddGroupCopy(on, *relation.Conditions);
    }
    if (other.empty() || SameTextAscii(other, table)) continue;
    const int other_depth = PlacedDepth(other);
    if (other_depth >= 0) {
      bool crosses = false;
      // Inside a bracket, tables outside it cannot be named. A table at depth 2 related to one at
      // depth 0 has 0 < 1, so its condition waits for the join at depth 1, whose on-clause sees
      // both.
      if (other_depth < depth - 1) {
        auto list = std::make_unique<TMDConditionList>();
        JoinCondition(*list, relation, tableIsLeft, crosses);
        pending_.emplace_back(other_depth + 1, std::move(list));
        continue;
      }
      // If several relations link the table, the last one decides the kind of join while all their
      // conditions are kept.
      kind = JoinCondition(on, relation, tableIsLeft, crosses);
      crossed = crossed || crosses;
      joined = true;
    } else if (Listed(remaining_, other)) {
      AddTable(neighbours, other);
    }
  }
  if (joined) {
    if (crossed) ++FanOut;
    // A blank and not an empty string, because a nested call takes empty text as a sign that it is
    // to open the from clause.
    std::string nested = " ";
    // Neighbours are written before this table's own on-clause, since they belong inside its
    // bracket and may leave pending conditions for it.
    for (const std::string& neighbour : neighbours) JoinTree(depth + 1, neighbour, nested);
    const bool has_nested = nested != " ";
    text += "\r\n " + std::string(JoinKindName(kind)) + (has_nested ? " join (" : " join ") + TableRef(level_, table) +
            nested + (has_nested ? ") on \r\n" : " on \r\n");
    // Takes the conditions deferred to this depth or deeper; those meant for an outer join stay in
    // the list.
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->first >= depth) {
        for (int c = 0; c < it->second->Count(); ++c) on.AddCondition().Assign(it->second->Item(c));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    text += WriteConditions(level_, on);
  } else if (!opened) {
    // Nothing links this table to what is already written. Its neighbours stay in remaining_, and
    // a later start from one of them finds this table already written and joins to it.
    text += "\r\n inner join " + TableRef(level_, table) + " on 1=1";
  } else {
    // The opening table needs no on-clause, so its neighbours follow it directly, without a
    // bracket.
    for (const std::string& neighbour : neighbours) JoinTree(depth + 1, neighbour, text);
  }
  // Only the outermost call clears up, because deeper calls still need the placed depths and the
  // waiting tables. At least the starting table is removed, so the loop in FromClause ends.
  if (depth == 0) {
    for (const auto& [name, unused] : placed_) RemoveTable(remaining_, name);
    placed_.clear();
    pending_.clear();
  }
}

}  // namespace

// Keeps the order of first mention, which decides the table a walk starts from.
void AddTable(TStringList& tables, const std::string& table) {
  if (!Listed(tables, table)) tables.push_back(table);
}

// Ignores case, which the walk relies on since it keeps its placed names in upper case.
void RemoveTable(TStringList& tables, const std::string& table) {
  std::erase_if(tables, [&](const std::string& item) { return SameTextAscii(item, table); });
}

// The index is the kind given by JoinCondition; a number above 3 gives an empty text.
std::string_view JoinKindName(uint8_t kind) {
  static constexpr std::string_view kNames[] = {"inner", "left", "right", "full"};
  return kind < 4 ? kNames[kind] : std::string_view();
}

std::string TableRef(const TMDProcessor& level, const std::string& table) {
  if (SameTextAscii(table, "dual")) return table;
  std::string source = AfterPercent(table);
  if (TTablesSchema* schema = SchemaOf(level, table)) {
    if (!schema->PhysicalName.empty())
      source = schema->MethodName.empty() ? "#replace(" + schema->PhysicalName + ")"
                                          : "#replace(" + schema->PhysicalName + "_" + level.Name() + ")";
    else
      source = AfterPercent(schema->TableName);
  }
  return source + " " + TableAlias(level, table);
}

void FieldTables(const TMDProcessor& level, TMDORelationField& end, TStringList& tables) {
  tables.clear();
  // 2 also serves as the mark for a kind not yet known; the block below replaces it with the type
  // of the table's object where there is one.
  end.EndKind = 2;
  if (!end.AttributeName.empty()) {
    TMDOAttribute* attribute = level.Universe->FindAttribute(end.ObjectKey + "." + end.AttributeName, false);
    if (!attribute) throw Exception("Attribute " + end.ObjectKey + "." + end.AttributeName + " not found in relation");
    end.EndKind = attribute->IsDegenerateNonKey() ? 0 : static_cast<uint8_t>(attribute->GetMDO().GetMDOType());
    end.Table = AttributeTableKey(*attribute);
    end.Field = attribute->GetFieldName();
  }
  // A side without a table or a column, such as a plain value, reads no table and leaves the list
  // empty.
  if (end.Table.empty() || end.Field.empty()) return;
  if (end.EndKind == 2) {
    if (TMDO* object = ObjectOfTable(level, end.Table)) end.EndKind = static_cast<uint8_t>(object->GetMDOType());
    end.ObjectKey = BeforePercent(end.Table);
  }
  // Called for the tables it collects; the expanded text is not needed here.
  ExpandReferences(level, end.Table, end.Field, &tables, end.ObjectKey);
}

void JoinExpression(const TMDProcessor& level, TMDConditionList& conditions, TMDORelation& relation, bool& inner,
                    std::string_view objectFilter) {
  // With "C" on the right, as in "1-C", the right field is a constant and is taken as it stands.
  const bool constant = CardinalityAt(relation, 2) == 'C';
  std::string left = ExpandReferences(level, relation.Left->Table, relation.Left->Field, nullptr, std::string());
  const std::string right =
      constant ? relation.Right->Field
               : ExpandReferences(level, relation.Right->Table, relation.Right->Field, nullptr, std::string());
  std::string op = relation.Operator;
  TMDO* object = ObjectOfTable(level, relation.Right->Table);
  // Passed in and out: inner says how the caller sees the join, and it is cleared here for
  // temporary objects and facts too, unless the Joins capability is 1.
  const bool outer = level.Universe->Capabilities->Joins != 1 && object &&
                     (object->Temporary || object->GetMDOType() == mtFact || !inner);
  if (outer) {
    inner = false;
    if (object->OwnGrouping && objectFilter.find("query") != std::string_view::npos)
      MakeNullSafe(level, relation, left, op);
  } else if (CardinalityAt(relation, 2) == '0') {
    MakeNullSafe(level, relation, left, op);
  }
  TMDCondition& condition = conditions.AddCondition();
  condition.SetLogical(loAnd);
  condition.SetAttribute(left);
  condition.SetValue(right);
  condition.SetComparison(ComparisonOperatorIndex(op));
  if (relation.Conditions->Count() > 0) AddGroupCopy(conditions, *relation.Conditions);
}

// The connector of the first condition is not written. A group of two or more is bracketed, a
// group of one is written bare, and a condition that has a group contributes just that group, not
// its own sides.
std::string WriteConditions(const TMDProcessor& level, const TMDConditionList& conditions) {
  std::string text;
  for (int i = 0; i < conditions.Count(); ++i) {
    const TMDCondition& condition = conditions.Item(i);
    if (i > 0 && condition.Logical() != loNone) text += " " + std::string(LogicalOperatorText(condition.Logical())) + " ";
    const TMDConditionList& group = condition.Conditions();
    if (group.Count() >= 2)
      text += "(" + WriteConditions(level, group) + ")";
    else if (group.Count() == 1)
      text += WriteConditions(level, group);
    else
      text += WriteSide(level, condition.Attribute()) + ComparisonOperatorSQL(condition.Comparison()) +
              WriteSide(level, condition.Value());
  }
  return text;
}

std::string FromClause(const TMDProcessor& level, TMDORelationsList& relations, const TStringList& tableSet,
                       const std::vector<std::string>& factKeys, int& fanOut) {
  // Tables covered by earlier facts. A dimension shared by two facts is thus written once, and the
  // second fact joins to it where it stands.
  TStringList written;
  std::string text;
  for (size_t f = 0; f < factKeys.size(); ++f) {
    const std::string& key = factKeys[f];
    TStringList remaining;
    auto add = [&](const std::string& table) {
      if (!table.empty() && !Listed(written, table)) AddTable(remaining, table);
    };
    for (int i = 0; i < relations.Count(); ++i) {
      TMDORelation& relation = relations.Item(i);
      if (!relation.OwnerName.empty() && !SameTextAscii(relation.OwnerName, key)) continue;
      add(relation.Left->Table);
      add(relation.Right->Table);
    }
    // Tables that no relation mentions wait for the last fact, so that related tables are joined
    // first. Without relations they are all taken in the first round.
    if (relations.Count() == 0 || f + 1 == factKeys.size())
      for (const std::string& table : tableSet) add(table);
    // Has to happen before the walk, which empties remaining.
    for (const std::string& table : remaining) AddTable(written, table);
    TJoinWalk walk(level, relations, remaining, key);
    while (!remaining.empty()) walk.JoinTree(0, remaining.front(), text);
    fanOut += walk.FanOut;
  }
  return text;
}

int JoinFanOut(const TMDProcessor& level, TMDORelationsList& relations, const TStringList& tableSet,
               const std::string& start) {
  // The start table comes first; just the tables reachable from it are counted, as the walk is not
  // restarted for the rest.
  TStringList remaining{start};
  for (const std::string& table : tableSet) AddTable(remaining, table);
  // The walk turns "0-1" relations round; the level's own from clause is
  // written later over the same list and starts from their left tables (a
  // nested level's rows, not every row of the dimension), so they are turned
  // back.
  std::vector<TMDORelation*> turned;
  for (int i = 0; i < relations.Count(); ++i)
    if (relations.Item(i).GetCardinality() == "0-1") turned.push_back(&relations.Item(i));
  TJoinWalk walk(level, relations, remaining, "");
  std::string text;
  walk.JoinTree(0, start, text);
  // The cardinality is checked again so that only relations the walk really turned, now "1-0", are
  // turned back.
  for (TMDORelation* relation : turned)
    if (relation->GetCardinality() == "1-0") relation->Reverse();
  return walk.FanOut;
}

}  // namespace kuv::MDModel
