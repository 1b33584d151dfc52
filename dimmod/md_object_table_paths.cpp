// The joins between the tables of one object: a chain of table relations
// between two tables, and every relation needed to read a set of tables.
#include <algorithm>
#include <set>

#include "dimmod/md_object.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

// The first call runs at depth 0, so depths 0 to 100 are searched and a call at 101 raises.
constexpr int kMaxTableDepth = 100;

// A relation with transform X is used when X is empty, X is "none" and no
// transform is asked for, or X is asked for.
bool Allowed(const TRelation& relation, const TStringList& transforms) {
  const std::string& x = relation.Transform;
  return x.empty() || (SameTextAscii(x, "none") && transforms.empty()) || Listed(transforms, x);
}

bool HasTable(const TRelation& relation, std::string_view table) {
  return SameTextAscii(relation.Left->Table, table) || SameTextAscii(relation.Right->Table, table);
}

// Expects a relation that has the table: with the table on neither side it would answer the left
// one.
const std::string& OtherTable(const TRelation& relation, std::string_view table) {
  return SameTextAscii(relation.Left->Table, table) ? relation.Right->Table : relation.Left->Table;
}

void AppendOnce(TTableRelationsList& out, TRelation& relation) {
  if (!out.Holds(&relation)) out.AppendTableRelation(&relation);
}

}  // namespace

// Answers whether b can be reached from a. Relations are appended only once the target is reached,
// so a failed search leaves out as it was.
bool TMDO::FindTablePath(const std::string& a, const std::string& b, TTableRelationsList& out,
                         const TStringList& transforms) {
  TStringList visited;
  return SearchTablePath(a, b, out, transforms, visited, 0);
}

bool TMDO::SearchTablePath(const std::string& a, const std::string& b, TTableRelationsList& out,
                           const TStringList& transforms, TStringList& visited, int depth) {
  if (depth > kMaxTableDepth)
    throw Exception(std::string("Recursão entre tabelas detectada procurando por relações entre "_w) + a + " e " + b +
                    " em MDOCore");
  // A table reaches itself without a relation, so equal names succeed and append nothing.
  if (SameTextAscii(a, b)) return true;
  TTableRelationsList& relations = *TableRelations;
  // Direct relations are tried before a detour through other tables. Only the first match is
  // taken; CollectTableRelations adds the rest of its group.
  for (int i = 0; i < relations.Count(); ++i) {
    TRelation& relation = relations.TableRelationAt(i);
    if (HasTable(relation, a) && HasTable(relation, b) && Allowed(relation, transforms)) {
      AppendOnce(out, relation);
      return true;
    }
  }
  for (int i = 0; i < relations.Count(); ++i) {
    TRelation& relation = relations.TableRelationAt(i);
    if (!HasTable(relation, a) || !Allowed(relation, transforms)) continue;
    const std::string other = OtherTable(relation, a);
    if (Listed(visited, other)) continue;
    // A dead end gives back the tables it marked, so another branch may still pass through them.
    const TStringList remembered = visited;
    visited.push_back(other);
    if (!Listed(visited, a)) visited.push_back(a);
    // The relation is appended after the recursion returns, so the chain comes out from the far
    // end: with A-B and B-C, a search from A to C appends B-C, then A-B.
    if (SearchTablePath(other, b, out, transforms, visited, depth + 1)) {
      AppendOnce(out, relation);
      return true;
    }
    visited = remembered;
  }
  return false;
}

void TMDO::CollectTableRelations(TStringList tableKeys, TMDORelationsList& out, const TStringList* extraTables,
                                 const TStringList& transforms) {
  TTableRelationsList found(false);
  if (extraTables) {
    // The keys come by value because they are cut here: a key that is also an extra table is
    // served as an extra only.
    std::erase_if(tableKeys, [&](const std::string& key) { return Listed(*extraTables, key); });
    for (const std::string& key : tableKeys)
      for (const std::string& extra : *extraTables) FindTablePath(key, extra, found, transforms);
  }
  for (size_t i = 0; i < tableKeys.size(); ++i)
    for (size_t j = i; j < tableKeys.size(); ++j) FindTablePath(tableKeys[i], tableKeys[j], found, transforms);
  // The extras are asked too, since their names were removed from tableKeys above.
  auto present = [&](const std::string& table) {
    return table.empty() || Listed(tableKeys, table) || (extraTables && Listed(*extraTables, table));
  };
  TTableRelationsList& relations = *TableRelations;
  for (int i = 0; i < relations.Count(); ++i) {
    TRelation& relation = relations.TableRelationAt(i);
    const bool taken = relation.Forced == 1 || (relation.Forced == 2 && present(relation.Left->Table) &&
                                                present(relation.Right->Table));
    if (taken && Allowed(relation, transforms)) AppendOnce(found, relation);
  }
  // Relations sharing a nonzero Group belong together. When a path took one of two relations in
  // group 3, the loop over all relations adds the other, so the join keeps both conditions.
  std::set<int32_t> groups;
  for (int i = 0; i < found.Count(); ++i)
    if (found.TableRelationAt(i).Group != 0) groups.insert(found.TableRelationAt(i).Group);
  for (int i = 0; i < relations.Count(); ++i) {
    TRelation& relation = relations.TableRelationAt(i);
    if (groups.count(relation.Group) && Allowed(relation, transforms)) AppendOnce(found, relation);
  }
  for (int i = 0; i < found.Count(); ++i) {
    // The caller gets copies marked Temporary, not the object's own relations. A copy equal to one
    // already in out is freed by the unique_ptr on continue.
    auto copy = std::make_unique<TMDORelation>(&out);
    copy->Assign(found.TableRelationAt(i));
    if (out.IndexOfEqual(*copy) >= 0) continue;
    copy->Temporary = true;
    out.AppendOwned(copy.release(), true);
  }
}

}  // namespace kuv::MDModel
