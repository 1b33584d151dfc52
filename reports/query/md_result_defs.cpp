/*
 * Turns the members of a query into column definitions for the server, in two passes over one
 * shared list. The declared definitions go in first, then columns for plain members, then, when
 * asked for, the columns computed for running members. Both passes look a column up by name before
 * adding it, so a definition already in the list is kept. AddRunningValueMembers has its effect
 * only before BuildResultDefs: RankingExpression looks for the member it adds and falls back to an
 * "_aux_" column without one. Column names must be set by then, since the expressions are built
 * from them.
 */
#include "reports/query/md_result_defs.h"

#include <algorithm>
#include <vector>

#include "dimmod/md_processor.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/query/md_field_type_def.h"
#include "server/common/defs/symbol_defs.h"

namespace kuv::MDModel {

namespace {

// Running functions of members: 1 rank, 2 running sum, 3 dense rank,
// 4 an expression over running members, 5 dense running sum.
constexpr uint8_t kRank = 1;
constexpr uint8_t kRunningSum = 2;
constexpr uint8_t kDenseRank = 3;
constexpr uint8_t kExpression = 4;
constexpr uint8_t kDenseRunningSum = 5;
// A MeasureKind, not a RunningKind: it shares the number 5 with kDenseRunningSum, but the two are
// stored in different fields.
constexpr uint8_t kLastAggregate = 5;

// Strips blanks only, not tabs or line ends. In "  sum(x) " the first other character is at 2 and
// the last at 7, so 7 - 2 + 1 = 6 characters are kept; a text of blanks alone gives an empty one.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Hidden(const TMDQueryMember& member) { return member.AutoAdded; }
// AutoAdded outweighs Visible: a member the compiler added is not shown even when its Visible is
// set.
bool Shown(const TMDQueryMember& member) { return member.Visible && !Hidden(member); }

// Gives "[a,b]", and "[]" for no names, so a list argument keeps its place in the expression even
// when it is empty.
std::string Joined(const TStringList& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return "[" + text + "]";
}

// The definition's copy of what the member says of itself.
void Describe(TKUVSymbolDef& def, const TMDQueryMember& member, int index) {
  def.SetAlias(member.Alias);
  def.SetCaption(member.GetCaption());
  // The member's index in the query, not the place in the definition list: the two differ once
  // declared definitions precede it or members are skipped.
  def.Order = static_cast<uint16_t>(index);
  def.Mask = member.Format;
  def.OriginName = AttributePath(member);
  SetDefType(def, member.DataType, member.DataSize);
}

// A dimension member the compiler added hidden for a condition's attribute:
// the condition reads it, the grouped select does not give it as a column.
bool ConditionsOwn(const TMDQueryMember& member) {
  return !member.IsFact() && member.Derived && member.AutoAdded && !member.Visible && !member.IsGroupingMember();
}

// Pass 1: a definition per member that the server answers.
void AddMemberDefs(TMDProcessor& query, TKUVSymbolDefs& defs, bool calcFields, bool inPage) {
  for (int i = 0; i < query.GetMemberCount(); ++i) {
    TMDQueryMember& member = query.GetMember(i);
    // Running members wait for pass 2. A column already in the list, declared or from an earlier
    // member, keeps its definition untouched.
    if (member.RunningKind != 0 || defs.IndexOf(member.ColumnName) >= 0 || ConditionsOwn(member)) continue;
    TKUVSymbolDef& def = defs.AddSymbol(member.ColumnName);
    Describe(def, member, i);
    def.MeasureKind = member.SummaryKind;
    bool visible = Shown(member);
    if (!member.IsFact()) {
      if (!member.OrderAttribute.empty()) def.Flags |= kDefOrdered;
      static constexpr uint8_t kRoles[] = {1, 2, 4, 0};
      // Roles 0, 1 and 2 become 1, 2 and 4; role 3 and those beyond the table become 0.
      def.CubeRole = member.Role < 4 ? kRoles[member.Role] : 0;
      // A dimension member without a cube role is not flagged visible, even if the query shows it.
      // Facts skip this block, so their role does not matter.
      visible = visible && def.CubeRole != 0;
      if (member.LevelKey) def.Flags |= kDefLevelKey;
    }
    if (visible) def.Flags |= kSymbolVisible;
    if (member.SubQuery) {
      // A nested query replaces the type and size Describe has just set: the column is a record
      // whose fields come from the same build run on the subquery, with nothing declared.
      def.SetDataType('R');
      def.SetSize(0);
      def.RecordDefs().Assign(*BuildResultDefs(*member.SubQuery, TKUVSymbolDefs(), calcFields, inPage));
    }
    // Room for the ordering key the server puts in front of the text.
    if ((def.Flags & kDefOrdered) && def.DataType() == 'A') def.SetSize(static_cast<uint16_t>(def.Size() + 11));
  }
}

// Pass 2: the ranking columns, each over its member's "_aux_" column.
void AddRankingDefs(const TMDProcessor& query, TKUVSymbolDefs& defs, bool inPage) {
  for (int i = 0; i < query.GetMemberCount(); ++i) {
    const TMDQueryMember& member = query.GetMember(i);
    if (member.RunningKind == 0) continue;
    // Without a caption of its own, a member whose column is already defined needs nothing more.
    // With one it goes on, so that the caption reaches the "_aux_" column below.
    if (defs.IndexOf(member.ColumnName) >= 0 && member.Caption.empty()) continue;
    if (defs.IndexOf(member.ColumnName) < 0) {
      TKUVSymbolDef& def = defs.AddSymbol(member.ColumnName);
      Describe(def, member, i);
      // An unknown break raises here; the half-built list is then freed by its owner in
      // BuildResultDefs and the caller gets none.
      def.Expression = RankingExpression(query, member, inPage);
      def.MeasureKind = kLastAggregate;
      if (Shown(member)) def.Flags |= kSymbolVisible;
    }
    const std::string aux = "_aux_" + member.ColumnName;
    if (const int at = defs.IndexOf(aux); at >= 0) {
      // An "_aux_" definition already in the list takes only the caption; its type, mask and order
      // stay as they were.
      defs.GetItem(at).SetCaption(member.GetCaption());
      continue;
    }
    TKUVSymbolDef& def = defs.AddSymbol(aux);
    Describe(def, member, i);
    // The auxiliary column keeps the member's real aggregate, while the computed column above
    // carries kLastAggregate. It is not flagged visible here.
    def.MeasureKind = member.SummaryKind;
  }
}

[[noreturn]] void RaiseUnknownBreak(uint8_t running, const std::string& name) {
  // Rank and dense rank share the last name, so a bad break in either is reported as "Rank()".
  const char* function = running == kRunningSum ? "RSum()" : running == kDenseRunningSum ? "DRSum()" : "Rank()";
  throw Exception(std::string("Erro: Função "_w) + function + std::string(" faz referência de quebra a atributo não existente:"_w) + name);
}

// Never comes back without a member: a name that FindQueryMember cannot match ends in the
// exception.
const TMDQueryMember& BreakMember(const TMDProcessor& query, const TMDQueryMember& member, const std::string& name) {
  const TMDQueryMember* found = FindQueryMember(query, name);
  if (!found) RaiseUnknownBreak(member.RunningKind, name);
  return *found;
}

bool Contains(const TStringList& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return SameTextAscii(item, name); });
}

// A running sum's partition P and break list B.
std::string RunningSumLists(const TMDProcessor& query, const TMDQueryMember& member, bool inPage) {
  TStringList partition, breaks, levels;
  if (member.Breaks.empty()) {
    // Without breaks the partition is made of the dimension members that were not auto-added,
    // visible or not: two of them give "[1,2],[]". In a page both lists stay empty: "[],[]".
    for (int i = 0; !inPage && i < query.GetMemberCount(); ++i)
      if (!query.GetMember(i).IsFact() && !Hidden(query.GetMember(i))) partition.push_back(query.GetMember(i).ColumnName);
    return Joined(partition) + "," + Joined(breaks);
  }
  for (const std::string& name : member.Breaks) {
    const TMDQueryMember& found = BreakMember(query, member, name);
    // A break on a fact must exist too, but it has no level to contribute.
    if (!found.IsFact()) levels.push_back(found.LevelName);
  }
  const bool relation = member.BreakFlag == 1;
  for (int i = 0; i < query.GetMemberCount(); ++i) {
    const TMDQueryMember& d = query.GetMember(i);
    if (d.IsFact() || Hidden(d)) continue;
    const bool sameLevel = Contains(levels, d.LevelName);
    const bool named = Contains(member.Breaks, AttributePath(d));
    // With BreakFlag 1 a member is taken when it is named and on a named level; otherwise when it
    // is neither. For columns 1 (cliente.uf) and 2 (produto.categoria) with break cliente.uf and
    // another flag, 1 is passed over and 2 goes into both lists.
    if (relation ? (sameLevel && named) : (!sameLevel && !named)) {
      breaks.push_back(d.ColumnName);
      if (!inPage) partition.push_back(d.ColumnName);
    }
  }
  // The named breaks close the partition, so the example above ends as "[2,1],[2]". In a page the
  // partition stays empty and only the break list is filled.
  for (const std::string& name : member.Breaks) {
    const TMDQueryMember& found = BreakMember(query, member, name);
    if (!inPage && !found.IsFact()) partition.push_back(found.ColumnName);
  }
  return Joined(partition) + "," + Joined(breaks);
}

}  // namespace

std::string AttributePath(const TMDQueryMember& member) {
  // Both parts are needed; with one missing the path is empty rather than a half such as ".uf".
  return member.ObjectName.empty() || member.AttributeName.empty() ? std::string()
                                                                  : member.ObjectName + "." + member.AttributeName;
}

TMDQueryMember* FindQueryMember(const TMDProcessor& query, const std::string& name) {
  // The first match in member order wins, whether by source text or by path.
  for (int i = 0; i < query.GetMemberCount(); ++i) {
    TMDQueryMember& member = query.GetMember(i);
    if (SameTextAscii(member.RawExpression, name) || SameTextAscii(AttributePath(member), name)) return &member;
  }
  return nullptr;
}

namespace {
// The argument of a running call as written: "rank(sum(x)){b: y}" gives "sum(x)".
std::string RunningValueText(const TMDQueryMember& member) {
  const std::string& text = member.RawExpression;
  const size_t open = text.find('(');
  int depth = 0;
  // Counts the depth from the first parenthesis: in "rank(sum(x)){b: y}" it opens at 4, rises to 2
  // inside sum and returns to 0 at 11, so the 6 characters from 5 on are the value. With no
  // parenthesis, or one never closed, the result is empty.
  for (size_t at = open; open != std::string::npos && at < text.size(); ++at) {
    depth += text[at] == '(' ? 1 : text[at] == ')' ? -1 : 0;
    if (depth == 0) return Trimmed(text.substr(open + 1, at - open - 1));
  }
  return {};
}

// The query's own member (not running, not the compiler's) written as the
// value, or giving its column: a condition's "rank(sum(x))" ranks the
// member "faturamento" stands for.
const TMDQueryMember* ValueMember(const TMDProcessor& query, const std::string& value) {
  // An empty value is never translated and finds no member.
  const std::string column = value.empty() ? std::string() : query.Translate(value);
  for (int i = 0; !value.empty() && i < query.GetMemberCount(); ++i) {
    const TMDQueryMember& member = query.GetMember(i);
    if (member.RunningKind == 0 && !member.AutoAdded &&
        (SameTextAscii(member.RawExpression, value) || SameTextAscii(member.ColumnName, column)))
      return &member;
  }
  return nullptr;
}
}  // namespace

void AddRunningValueMembers(TMDProcessor& query) {
  // The texts are copied out before anything is added, because AddFactMember changes the member
  // list the first loop walks.
  std::vector<std::string> values;
  for (int i = 0; i < query.GetMemberCount(); ++i) {
    const TMDQueryMember& member = query.GetMember(i);
    // Expression members are left out: RankingExpression uses their whole text, not an argument.
    if (member.RunningKind != 0 && member.RunningKind != kExpression && !RunningValueText(member).empty())
      values.push_back(RunningValueText(member));
  }
  for (const std::string& value : values) {
    // Looked up anew for each value, so a member added for rank(sum(x)) also serves rsum(sum(x))
    // and is not added twice.
    if (ValueMember(query, value)) continue;
    TMDQueryMember& added = query.AddFactMember();
    added.SetExpression(value);
    // Hidden through Visible and not through AutoAdded, since ValueMember passes over auto-added
    // members and would not find it.
    added.Visible = false;
  }
}

std::string RankingExpression(const TMDProcessor& query, const TMDQueryMember& member, bool inPage) {
  // The compiled query leaves running members out: they run over the column of their value.
  const TMDQueryMember* value = ValueMember(query, RunningValueText(member));
  const std::string aux = value ? value->ColumnName : "_aux_" + member.ColumnName;
  switch (member.RunningKind) {
    case kRank:
    case kDenseRank: {
      TStringList breaks;
      // Rank breaks are listed in the order written, and inPage has no say in them.
      for (const std::string& name : member.Breaks) breaks.push_back(BreakMember(query, member, name).ColumnName);
      return std::string(member.RunningKind == kRank ? "RANK(" : "DRANK(") + aux + "," + Joined(breaks) + ")";
    }
    case kRunningSum:
    case kDenseRunningSum:
      return std::string(member.RunningKind == kRunningSum ? "RSUM(" : "DRSUM(") + aux + "," +
             RunningSumLists(query, member, inPage) + ")";
    default:
      return member.RawExpression;
  }
}

std::unique_ptr<TKUVSymbolDefs> BuildResultDefs(TMDProcessor& query, const TKUVCustomSymbolDefs& declared,
                                                bool calcFields, bool inPage) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  // The declared definitions must come first: the passes yield to columns they find, so a
  // declaration overrides the member of the same name.
  defs->Assign(declared);
  AddMemberDefs(query, *defs, calcFields, inPage);
  // Without calcFields the running members get no definition at all, neither computed nor
  // auxiliary.
  if (calcFields) AddRankingDefs(query, *defs, inPage);
  return defs;
}

}  // namespace kuv::MDModel
