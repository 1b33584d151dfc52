/*
 * Edits a level's relations and table list in place, in one forward walk by Run. For each relation
 * it first seeks later links to the same dimension column and has JoinFacts relate the two facts
 * directly; a relation that found no partner is then tested for removal. The relation list grows
 * and shrinks meanwhile, so its count is read anew on each pass and an index moves on only when
 * its relation stays. The set of joined pairs lasts for one call of RemoveRedundantLinks.
 */
#include "dimmod/md_redundant_links.h"

#include <set>

#include "dimmod/md_join_tree.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_string_sets.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

class TRedundantLinks {
 public:
  TRedundantLinks(TMDProcessor& level, TMDORelationsList& relations, TStringList& tables)
      : level_(level), relations_(relations), tables_(tables) {}
  void Run();

 private:
  static bool IsLink(TMDORelation& relation);
  // With kinds 1 and 0 this is the end of kind 0. Between two facts (1 and 1) it is the right end
  // and FactEnd the left, so the right fact plays the dimension.
  static TMDORelationField& DimensionEnd(TMDORelation& relation) {
    return relation.LeftEnd().EndKind != 0 ? relation.RightEnd() : relation.LeftEnd();
  }
  static TMDORelationField& FactEnd(TMDORelation& relation) {
    return relation.LeftEnd().EndKind == 1 ? relation.LeftEnd() : relation.RightEnd();
  }
  static std::string EndText(const TMDORelationField& end) { return end.Table + "." + end.Field; }
  bool Suppressed(const std::string& objectKey) const {
    return level_.FactObjects.SingleTable(BeforeDollar(objectKey));
  }
  bool SuppressedByAll(const std::string& objectKey) const {
    return level_.FactObjects.AllHaveTable(BeforeDollar(objectKey));
  }
  bool Published(const std::string& objectKey) const;
  // Whether a relation other than the ones given reads the table.
  bool ReadByOthers(const std::string& table, const TMDORelation* a, const TMDORelation* b) const;
  // Joins R's and S's fact ends; false when the pair was joined before.
  bool JoinFacts(TMDORelation& r, TMDORelation& s);

  TMDProcessor& level_;
  TMDORelationsList& relations_;
  TStringList& tables_;
  std::set<std::string> joined_;
};

bool TRedundantLinks::IsLink(TMDORelation& relation) {
  const uint8_t left = relation.LeftEnd().EndKind;
  const uint8_t right = relation.RightEnd().EndKind;
  const std::string cardinality = relation.GetCardinality();
  // Position 0 of the cardinality is the left side and 2 the right. With a fact on the left and a
  // dimension on the right, "N-1" passes and "1-N" does not; an empty text passes as well.
  auto side_is = [&](size_t at) {
    return cardinality.empty() || (cardinality.size() == 3 && (cardinality[at] == '1' || cardinality[at] == '0'));
  };
  if (left == 1 && right == 0) return side_is(2);
  if (right == 1 && left == 0) return side_is(0);
  return left == 1 && right == 1 && cardinality != "N-N";
}

bool TRedundantLinks::Published(const std::string& objectKey) const {
  TMDO* object = level_.Universe->Objects->FindByKey(objectKey);
  return object && object->Temporary;
}

bool TRedundantLinks::ReadByOthers(const std::string& table, const TMDORelation* a, const TMDORelation* b) const {
  for (int i = 0; i < relations_.Count(); ++i) {
    TMDORelation& relation = relations_.Item(i);
    if (&relation == a || &relation == b) continue;
    if (SameTextAscii(relation.Left->Table, table) || SameTextAscii(relation.Right->Table, table)) return true;
  }
  return false;
}

bool TRedundantLinks::JoinFacts(TMDORelation& r, TMDORelation& s) {
  const std::string left = EndText(FactEnd(r));
  const std::string right = EndText(FactEnd(s));
  // Ordering the two texts gives a pair one key in either direction: VENDA.CLI and META.CLI make
  // "META.CLI<->VENDA.CLI" whichever comes first.
  const std::string pair = left < right ? left + "<->" + right : right + "<->" + left;
  if (!joined_.insert(UpperCaseAscii(pair)).second) return false;
  const std::string owner = FactEnd(s).ObjectKey;
  TMDORelation& join = relations_.AddRelation();
  join.Temporary = true;
  join.Weight = 2;
  join.OwnerName = owner;
  // Set here, so GetCardinality returns it and does not infer one from the objects.
  join.Cardinality = level_.Universe->Capabilities->Joins != 0 ? "1-1" : "1-0";
  auto split = [](TMDORelationField& end, const std::string& text) {
    // Parting at the last dot leaves earlier dots in the table name: "dbo.VENDA.ID" gives
    // "dbo.VENDA" and "ID".
    const size_t dot = text.rfind('.');
    end.Table = text.substr(0, dot);
    end.Field = text.substr(dot + 1);
  };
  split(join.LeftEnd(), left);
  split(join.RightEnd(), right);
  TStringList read;
  for (TMDORelationField* end : {&join.LeftEnd(), &join.RightEnd()}) {
    FieldTables(level_, *end, read);
    for (const std::string& table : read) AddTable(tables_, table);
  }
  return true;
}

void TRedundantLinks::Run() {
  for (int i = 0; i < relations_.Count();) {
    TMDORelation& r = relations_.Item(i);
    const std::string dim_object = DimensionEnd(r).ObjectKey;
    bool paired = false;
    if (IsLink(r) && SuppressedByAll(dim_object)) {
      r.Weight = 1;
      const std::string dim_end = EndText(DimensionEnd(r));
      for (int j = i + 1; j < relations_.Count();) {
        TMDORelation& s = relations_.Item(j);
        // Both links must end on the same table and column, without regard to case. Two facts
        // whose objects are both temporary are not joined.
        const bool same = IsLink(s) && SameTextAscii(EndText(DimensionEnd(s)), dim_end) &&
                          !(Published(FactEnd(r).ObjectKey) && Published(FactEnd(s).ObjectKey));
        if (!same || !JoinFacts(r, s)) {
          ++j;
          continue;
        }
        paired = true;
        const std::string table = DimensionEnd(s).Table;
        // A table that a third relation reads must stay listed, so s stays with it.
        if (ReadByOthers(table, &r, &s)) {
          ++j;
          continue;
        }
        RemoveTable(tables_, table);
        relations_.Delete(j);
      }
    }
    if (paired) {
      ++i;
      continue;
    }
    TMDORelationField& left = r.LeftEnd();
    TMDORelationField& right = r.RightEnd();
    if (left.EndKind == 0 && right.EndKind == 0 && Suppressed(left.ObjectKey) && Suppressed(right.ObjectKey)) {
      // Copied first, since Delete(i) removes the relation that holds the names. The index then
      // stays, as the next relation has moved into its place.
      const std::string left_table = left.Table, right_table = right.Table;
      relations_.Delete(i);
      RemoveTable(tables_, left_table);
      RemoveTable(tables_, right_table);
      continue;
    }
    const std::string table = DimensionEnd(r).Table;
    // The link stays while its dimension is not suppressed, or while another relation still needs
    // the table.
    if (!Suppressed(dim_object) || ReadByOthers(table, &r, nullptr)) {
      ++i;
      continue;
    }
    RemoveTable(tables_, table);
    relations_.Delete(i);
  }
}

}  // namespace

void RemoveRedundantLinks(TMDProcessor& level, TMDORelationsList& relations, TStringList& tables) {
  TRedundantLinks(level, relations, tables).Run();
}

}  // namespace kuv::MDModel
