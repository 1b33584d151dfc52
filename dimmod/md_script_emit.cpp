/*
 * Writes the script that builds a query: preparation tables first, then each level as a view or a
 * filled work table, then the main select. SectionedScript drives the whole and MainScript ends
 * it. TableStatement is the meeting point: levels, grouping levels and lookups reach it, and it
 * calls back into the parts' own build with TargetTable set. Parts of a union are chained through
 * NextUnion and share the first part's column filter when they fill a table. Building changes the
 * levels, so the order of calls matters.
 */
#include "dimmod/md_script_emit.h"

#include <utility>

#include "dimmod/md_level_select.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_table_preparation.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

constexpr const char* kLineBreak = "\r\n";

// A member column as work tables name it: upper case, quoted when the
// database asks for quoted identifiers.
std::string ColumnText(const TMDProcessor& level, const std::string& column) {
  const std::string upper = UpperCaseAscii(column);
  return level.Universe->Capabilities->QuoteIdentifiers ? "\"" + upper + "\"" : upper;
}

// Dimension members first, then fact members.
template <class Visit>
void ForEachColumnMember(const TMDProcessor& level, Visit visit) {
  // Column definitions and insert columns both go through here, so they list shared members in the
  // same order.
  for (bool fact : {false, true})
    for (TMDQueryMember* member : level.Members)
      if (member->IsFact() == fact) visit(*member);
}

std::string WithoutLastComma(std::string text) {
  if (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

// One fact member without a tilde level, or a grand total, rules the view out. So does a level
// with no fact members at all.
bool AllViewable(const TMDProcessor& level) {
  bool any = false;
  for (TMDQueryMember* member : level.Members) {
    if (!member->IsFact()) continue;
    if (!member->HasTildeLevel || member->IsGrandTotal()) return false;
    any = true;
  }
  return any;
}

std::string IndexStatement(const TMDProcessor& level) {
  std::string columns;
  for (TMDQueryMember* member : level.Members)
    if (!member->IsFact() && member->IsGroupingMember() && !IsBlobLike(member->DataType) && !member->Degenerate)
      columns += member->ColumnName + ",";
  // Without an indexable column there is no statement, since an index needs at least one.
  if (columns.empty()) return {};
  const std::string name = level.Name();
  return "#noerror() create index idx_#replace(" + name + ") on #replace(" + name + ")(" + WithoutLastComma(columns) +
         ");" + kLineBreak;
}

}  // namespace

std::string SectionedScript(TMDProcessor& query, TMDProcessor& main, const std::vector<TMDProcessor*>& levels) {
  std::string script;
  // Levels are written in the order given, ahead of the main select.
  for (TMDProcessor* level : levels) {
    if (query.WithComments) script += "//QUERY " + level->Name() + kLineBreak;
    script += LevelScript(query, *level) + kLineBreak + kLineBreak;
  }
  if (query.WithComments) script += std::string("//MAIN ") + kLineBreak;
  return script + MainScript(query, main) + ";" + kLineBreak + kLineBreak;
}

std::string LevelScript(TMDProcessor& query, TMDProcessor& level) {
  std::string text = PreparationChain(query, level);
  text += TablePreparation(query, level);
  return text + (level.AsView ? ViewStatement(level) : TableStatement(query, level, false));
}

std::string MainScript(TMDProcessor& query, TMDProcessor& main) {
  std::string text = PreparationChain(query, main);
  // A level not read yet is selected once: that select fills the tables to
  // prepare and is the level's own part of the main select.
  std::string select = main.Tables.Count() == 0 ? LevelSelect(main) : std::string();
  text += TablePreparation(query, main);
  // The select runs first: it adds the members its conditions need and the lookups.
  select = UnionText(main, std::move(select));
  text += LookupScripts(query, main);
  // With a target table the select becomes the source of an insert; without one it stands as a
  // plain select.
  if (!query.TargetTable.empty())
    text += "insert into #replace(" + query.TargetTable + ") (" + InsertColumns(main) + ")" + kLineBreak;
  return text + select;
}

// The whole union chain goes into one view, so no part needs a target table.
std::string ViewStatement(TMDProcessor& level) {
  return "#private() #set(" + level.Name() + ",{#view(" + UnionText(level) + ")});";
}

std::string TableStatement(TMDProcessor& query, TMDProcessor& level, bool byBuildScript) {
  const int tables = level.Tables.Count();
  // With its own grouping a viewable level may read up to two tables and stay a view; a third
  // makes it a work table. Without it, exactly one table is required.
  if (AllViewable(level) && ((level.OwnGrouping && tables < 3) || tables == 1)) return ViewStatement(level);
  const std::string name = level.Name();
  // Writing the definitions also refills the level's ColumnFilter, which the loop below copies to
  // the other parts, so this has to come first.
  std::string text = "#set(" + name + ",${#createtable(" + ColumnDefinitions(level, true) + ")});" + kLineBreak;
  text += IndexStatement(level) + "#private() ";
  for (TMDProcessor* part = &level; part; part = part->NextUnion.get()) {
    // The target is set only while the part is being built. It is cleared on failure as well, or a
    // later build of the same part would still insert into this table.
    part->TargetTable = name;
    // Every part fills the table's columns, whatever else it reads.
    if (part != &level) part->ColumnFilter = level.ColumnFilter;
    std::string script;
    try {
      if (byBuildScript)
        part->BuildScript(script);
      else
        part->Prepare(script);
    } catch (...) {
      part->TargetTable.clear();
      throw;
    }
    text += script;
    // Each part is a statement of its own, so a semicolon separates them here; nothing is added
    // after the last.
    if (part->NextUnion) {
      text += std::string(";") + kLineBreak;
      if (query.WithComments) text += std::string("//UNION ALL") + kLineBreak;
    }
    part->TargetTable.clear();
  }
  return text;
}

// A select passed in is used for the first part, so LevelSelect isn't run on it again. The other
// parts are selected here.
std::string UnionText(TMDProcessor& level, std::string select) {
  std::string text = select.empty() ? LevelSelect(level) : std::move(select);
  for (TMDProcessor* part = level.NextUnion.get(); part; part = part->NextUnion.get())
    text += std::string(kLineBreak) + " union all " + kLineBreak + LevelSelect(*part);
  return text;
}

std::string PreparationChain(TMDProcessor& query, TMDProcessor& level) {
  std::string text;
  // A level's own build plans it again: its grouping level is written once per build.
  for (TMDProcessor* part = &level; part; part = part->NextUnion.get())
    if (part->Preparation && level.Session->ReserveName(part->Preparation->Name()))
      text += TableStatement(query, *part->Preparation, false) + kLineBreak;
  return text;
}

std::string LookupScripts(TMDProcessor& query, TMDProcessor& level) {
  std::string text;
  // Anonymous lookups are passed over before a name is reserved for them.
  for (const auto& lookup : level.Lookups)
    if (!lookup->Anonymous && level.Session->ReserveName(lookup->Name()))
      text += TableStatement(query, *lookup, true) + kLineBreak + kLineBreak;
  return text;
}

std::string ColumnDefinitions(TMDProcessor& level, bool resetFilter) {
  // Without the reset, new names are added behind those already in the filter.
  if (resetFilter) level.ColumnFilter.clear();
  std::string text;
  ForEachColumnMember(level, [&](TMDQueryMember& member) {
    if (!member.IsGroupingMember()) return;
    text += ColumnText(level, member.ColumnName) + " " + member.SqlType() + ",";
    // The filter keeps the plain column name, not the upper-case or quoted text, because
    // InsertColumns compares it with ColumnName.
    level.ColumnFilter.push_back(member.ColumnName);
  });
  return WithoutLastComma(text);
}

std::string InsertColumns(TMDProcessor& level) {
  // Columns given explicitly win over the members. Otherwise an empty filter lets all members
  // through, while a filter of A and B leaves a third member C out of the insert.
  if (!level.TargetColumns.empty()) return level.TargetColumns;
  std::string text;
  ForEachColumnMember(level, [&](TMDQueryMember& member) {
    if (level.ColumnFilter.empty() || Listed(level.ColumnFilter, member.ColumnName))
      text += ColumnText(level, member.ColumnName) + ",";
  });
  return WithoutLastComma(text);
}

}  // namespace kuv::MDModel
