// The relation graph of the universe: the relations that join two objects,
// found directly, through outriggers, derived through a shared dimension or
// along a chain of relations.
#include <map>
#include <vector>

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_measure_levels.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

// The first FindPath call runs at depth 0, so a search may recurse down to depth 100; the call at
// depth 101 raises the exception.
constexpr int kMaxPathDepth = 100;

// An empty full name falls back to the name: "cliente" alone gives "cliente$cliente", while
// "cliente" with the full name "vendas.cliente" gives "vendas.cliente$cliente".
std::string RelationKeyOf(const std::string& name, const std::string& fullName) {
  return (fullName.empty() ? name : fullName) + "$" + name;
}

// Gives an empty text when there is no dot, unlike NamespaceOf, which then gives the whole name.
// FindRelationPath relies on this so that a name without a dot is not taken as its own root.
std::string BeforeFirstDot(const std::string& text) {
  const auto dot = text.find('.');
  return dot == std::string::npos ? std::string() : text.substr(0, dot);
}

// The key's text before "$", cut before its first ".".
std::string NamespaceOf(const std::string& key) {
  // Without a dot, find gives npos and substr keeps the whole text, so "cli$cli" is in namespace
  // "cli" and "venda.cli$cli" in "venda".
  const std::string full = BeforeDollar(key);
  return full.substr(0, full.find('.'));
}

// An empty result means that neither end names the key. For a relation of an object with itself
// the left end matches first and the result is the key again.
std::string OtherEnd(TMDORelation& relation, const std::string& key) {
  if (SameTextAscii(relation.LeftEnd().ObjectKey, key)) return relation.RightEnd().ObjectKey;
  if (SameTextAscii(relation.RightEnd().ObjectKey, key)) return relation.LeftEnd().ObjectKey;
  return {};
}

bool HasEnd(TMDORelation& relation, const std::string& key) {
  return SameTextAscii(relation.LeftEnd().ObjectKey, key) || SameTextAscii(relation.RightEnd().ObjectKey, key);
}

// The right end is the fallback and is not checked, so the key has to be that of one of the two
// ends. When both ends name it, the left one counts as its own.
TMDORelationField& OwnSide(TMDORelation& relation, const std::string& key) {
  return SameTextAscii(relation.LeftEnd().ObjectKey, key) ? relation.LeftEnd() : relation.RightEnd();
}

// The counterpart of OwnSide: for the same key the two give opposite ends, also when the key names
// both ends or neither.
TMDORelationField& OtherSide(TMDORelation& relation, const std::string& key) {
  return SameTextAscii(relation.LeftEnd().ObjectKey, key) ? relation.RightEnd() : relation.LeftEnd();
}

// Guards against a relation being entered twice when it is met in the lists of both objects it
// joins.
void AppendRelationOnce(TMDORelationsList& out, TMDORelation& relation) {
  if (out.IndexOfSame(relation) < 0) out.Append(&relation);
}

// The key as the derivation compares it: "sales.customer$customer" is
// "customer$customer"; a name without "$" counts as name "$" name.
std::string ReducedKey(const std::string& key) {
  // The segment after the last dot serves as both halves, so whatever followed "$" in a dotted key
  // is dropped: "sales.customer$cust" becomes "customer$customer". A key without a dot that
  // already has "$" passes unchanged.
  if (key.find('.') == std::string::npos) return key.find('$') == std::string::npos ? key + "$" + key : key;
  const std::string last = BeforeDollar(key.substr(key.rfind('.') + 1));
  return last + "$" + last;
}

// Reduces the end but compares s.Key as it stands, so an end at "sales.customer$customer" matches
// the dimension whose key is "customer$customer".
bool Matches(const TMDORelationField& end, const TMDO& s) { return SameTextAscii(ReducedKey(end.ObjectKey), s.Key); }

// The ends of a relation as seen from the dimension s.
TMDORelationField& SSide(TMDORelation& r, const TMDO& s) { return Matches(r.RightEnd(), s) ? r.RightEnd() : r.LeftEnd(); }
// Opposite of SSide when exactly one end matches s. The derivation takes the joining attribute
// from SSide and the surviving end from here, so both must be asked with the same s.
TMDORelationField& NotSSide(TMDORelation& r, const TMDO& s) {
  return Matches(r.LeftEnd(), s) ? r.RightEnd() : r.LeftEnd();
}

using TLinks = std::map<std::string, std::vector<TMDORelation*>, TRelationTextLess>;

// True when the end's attribute sits on the main level of a fact. A missing object, another object
// type, a fact without a main level or an unknown attribute all give false. FindPath asks this of
// both ends before it crosses into a foreign namespace.
bool MainLevelEnd(TMDOList& objects, const TMDORelationField& end) {
  TMDO* object = objects.FindByKey(end.ObjectKey);
  if (!object || object->GetMDOType() != mtFact || !object->MainLevel) return false;
  TMDOAttribute* attribute = object->GetAttributes().Find(end.AttributeName);
  return attribute && SameTextAscii(attribute->LevelName, object->MainLevel->Name);
}

// Position of the attribute's level in the dimension's level list. A missing attribute or unknown
// level gives -1, which compares as lower than any real level.
int LevelIndex(TMDO& s, const TMDOAttribute* attribute) {
  if (!attribute) return -1;
  for (int i = 0; i < s.Levels->Count(); ++i)
    if (SameTextAscii(s.Levels->Item(i).Name, attribute->LevelName)) return i;
  return -1;
}

}  // namespace

// Transfers relations between lists, leaving out those the target already holds. A relation with
// the wanted owner name goes over itself; any other is replaced by a temporary copy under that
// owner name, and onCopy, when given, sees just these copies.
void AppendRelations(TMDORelationsList& source, TMDORelationsList& target, const std::string& ownerName,
                     const std::function<void(TMDORelation&)>& onCopy) {
  for (int i = 0; i < source.Count(); ++i) {
    TMDORelation& relation = source.Item(i);
    if (target.IndexOfSame(relation) >= 0) continue;
    if (SameTextAscii(relation.OwnerName, ownerName)) {
      target.AppendOwned(&relation, true);
      continue;
    }
    TMDORelation& copy = target.AddRelation();
    copy.Assign(relation);
    copy.OwnerName = ownerName;
    // Set explicitly so that the copy of a derived relation keeps its -200. Assign cannot be
    // relied on for this, as it leaves the target's Weight alone when the source is a plain table
    // relation.
    copy.Weight = relation.Weight;
    copy.Temporary = true;
    if (onCopy) onCopy(copy);
  }
  // The source ends up empty, which lets FindRelations use one list for several searches in a row.
  source.Clear();
}

// Works in stages: apply the renames, build the keys, search between the objects or their roots,
// follow dotted names, try a path as a last resort, and finally put the aliases back. Flag 1
// switches off the reduction to roots, the outriggers and the path search; flag 4 leaves grouped
// relations out of the direct search.
void TMDUniverse::FindRelations(const std::string& nameA, const std::string& nameB, std::string fullNameA,
                                std::string fullNameB, TMDORelationsList& out, const TStringList* renames,
                                uint8_t flags, const TMDMeasureLevelList* excludedLevels) {
  // Both the name and the full name must agree, so objects that share a name under different full
  // names are still searched.
  if (SameTextAscii(nameA, nameB) && SameTextAscii(fullNameA, fullNameB)) return;
  std::vector<std::pair<std::string, std::string>> applied;
  // Entries read "alias=real"; one without "=" is skipped. Each entry changes at most one side,
  // the first being tried before the second, and a later entry sees the name an earlier one put
  // in. Entries that were used are remembered so that the aliases can be restored in the results.
  for (const std::string& entry : renames ? *renames : TStringList()) {
    const auto equals = entry.find('=');
    if (equals == std::string::npos) continue;
    const std::string alias = entry.substr(0, equals);
    const std::string real = entry.substr(equals + 1);
    if (SameTextAscii(fullNameA, alias))
      fullNameA = real;
    else if (SameTextAscii(fullNameB, alias))
      fullNameB = real;
    else
      continue;
    applied.emplace_back(alias, real);
  }
  std::string key_a = RelationKeyOf(nameA, fullNameA);
  std::string key_b = RelationKeyOf(nameB, fullNameB);
  bool path_call = false;
  // A dotted full name is searched from its root: "venda.cliente" uses the key of the object with
  // alias "venda". The original full names stay available for the steps below.
  if (!(flags & 1)) {
    if (fullNameA.find('.') != std::string::npos) {
      key_a = Objects->ByAlias(fullNameA.substr(0, fullNameA.find('.'))).Key;
      path_call = true;
    }
    if (fullNameB.find('.') != std::string::npos) {
      key_b = Objects->ByAlias(fullNameB.substr(0, fullNameB.find('.'))).Key;
      path_call = true;
    }
  }
  TMDO* a = &Objects->ByKey(key_a);
  TMDO* b = &Objects->ByKey(key_b);
  // Both names can reduce to one root, as "venda.cliente" and "venda" do. There is then nothing to
  // join between the roots, and the path search further down takes over.
  if (a != b) DirectOrOutriggerRelations(a, b, out, flags, excludedLevels);
  if (path_call && a != b) {
    TMDO* full_a = &Objects->ByKey(fullNameA + "$" + nameA);
    TMDO* full_b = &Objects->ByKey(fullNameB + "$" + nameB);
    if (out.Count() > 0) {
      TMDORelationsList found(this, false);
      const std::pair<const std::string*, const std::string*> sides[] = {{&fullNameB, &nameB}, {&fullNameA, &nameA}};
      for (auto [full, name] : sides) {
        if (full->find('.') == std::string::npos) continue;
        TMDO& root = Objects->ByAlias(full->substr(0, full->find('.')));
        FindRelationPath(root.Name, *name, root.FullName, *full, found, flags | 2);
        // Read from the cardinalities before AppendRelations empties the list. One "N" on either
        // side of any relation is enough to try the derivation between the full objects too.
        bool many = false;
        for (int i = 0; i < found.Count(); ++i)
          many = many || found.Item(i).GetCardinality().find('N') != std::string::npos;
        AppendRelations(found, out, "");
        if (many) {
          DeriveRelations(*full_a, *full_b, found, false, excludedLevels);
          AppendRelations(found, out, "");
        }
      }
    } else if (full_a != full_b) {
      // The roots gave nothing, so the objects under their full dotted names are tried as they
      // stand.
      DirectOrOutriggerRelations(full_a, full_b, out, flags, excludedLevels);
    }
  }
  // Last resort, taken when nothing was found and either no root was substituted or both sides
  // share one. The path is collected in a separate list, so a search that throws halfway adds
  // nothing to out.
  if ((!path_call || a == b) && !(flags & 1) && out.Count() == 0) {
    TMDORelationsList found(this, false);
    try {
      FindRelationPath(nameA, nameB, fullNameA, fullNameB, found, flags | 2);
      AppendRelations(found, out, "");
    } catch (const Exception&) {  // a path that cannot be searched leaves Out as it was
    }
  }
  // Gives the caller back the aliases it asked with. With "c2=cliente" an end at "cliente$cliente"
  // becomes "c2$cliente". The change is made on a copy, because out may hold the very relation
  // objects listed by the model, and editing those would rename the end for everyone.
  for (int i = 0; i < out.Count(); ++i) {
    for (const auto& [alias, real] : applied) {
      // Fetched again for each alias, since the previous pass may have replaced the entry; a
      // second alias then works on the copy and keeps the first change.
      TMDORelation& relation = out.Item(i);
      TMDORelationField* end = SameTextAscii(BeforeDollar(relation.LeftEnd().ObjectKey), real)    ? &relation.LeftEnd()
                               : SameTextAscii(BeforeDollar(relation.RightEnd().ObjectKey), real) ? &relation.RightEnd()
                                                                                                   : nullptr;
      if (!end) continue;
      const bool left = end == &relation.LeftEnd();
      TMDORelation& copy = Relations->AddRelation();
      copy.Assign(relation);
      copy.Transient = true;
      TMDORelationField& copied_end = left ? copy.LeftEnd() : copy.RightEnd();
      copied_end.ObjectKey = alias + "$" + AfterDollar(copied_end.ObjectKey);
      out.Replace(i, &copy);
    }
  }
}

// Tries the listed relations first, then the outriggers of both objects, then the derivation, each
// step only while out is empty. The result is true just for relations listed directly between a
// and b; those gained through an outrigger or derived go into out but leave it false.
bool TMDUniverse::DirectOrOutriggerRelations(TMDO* a, TMDO* b, TMDORelationsList& out, uint8_t flags,
                                             const TMDMeasureLevelList* excludedLevels) {
  // Walks the shorter of the two lists. This counts on a relation being listed at both objects it
  // joins.
  if (b->GetRelations().Count() < a->GetRelations().Count()) std::swap(a, b);
  bool found = false;
  TMDORelationsList& relations = a->GetRelations();
  for (int i = 0; i < relations.Count(); ++i) {
    TMDORelation& relation = relations.Item(i);
    if (!SameTextAscii(OtherEnd(relation, a->Key), b->Key) || ((flags & 4) && relation.Grouped)) continue;
    out.Append(&relation);
    found = true;
  }
  if (out.Count() == 0 && !(flags & 1)) {
    for (auto [owner, other] : {std::pair{a, b}, std::pair{b, a}}) {
      if (out.Count() > 0) break;
      TOutriggerList& outriggers = owner->GetOutriggers();
      for (int i = 0; i < outriggers.Count(); ++i) {
        if (outriggers.Item(i).DeclaringFile.empty()) continue;
        TMDO* materialized = outriggers.Item(i).GetObject();
        // The outrigger's object must reach the other object directly. Then the hop from the owner
        // to the outrigger is added as well, so that out holds both halves of the join.
        if (DirectOrOutriggerRelations(materialized, other, out, flags, excludedLevels)) {
          DirectOrOutriggerRelations(owner, materialized, out, flags, excludedLevels);
          break;
        }
      }
    }
  }
  if (out.Count() == 0) DeriveRelations(*a, *b, out, false, excludedLevels);
  return found;
}

// A plain one-step lookup over the shorter list: unlike DirectOrOutriggerRelations it takes
// grouped relations too and tries neither outriggers nor derivation.
bool TMDUniverse::DirectRelations(TMDO& a, TMDO& b, TMDORelationsList& out) {
  const bool a_smaller = a.GetRelations().Count() <= b.GetRelations().Count();
  TMDO& from = a_smaller ? a : b;
  const std::string& other = a_smaller ? b.Key : a.Key;
  bool found = false;
  for (int i = 0; i < from.Relations->Count(); ++i) {
    if (!SameTextAscii(OtherEnd(from.Relations->Item(i), from.Key), other)) continue;
    out.Append(&from.Relations->Item(i));
    found = true;
  }
  return found;
}

// Replaces two relations that meet in one dimension by a single one between their far ends. With
// venda.regiao and cliente.regiao both related to regiao.id, the result joins venda.regiao to
// cliente.regiao. Unless shared is set, one object must be a fact and the other a dimension;
// objects with dotted full names are left out.
void TMDUniverse::DeriveRelations(TMDO& a, TMDO& b, TMDORelationsList& out, bool shared,
                                  const TMDMeasureLevelList* excludedLevels) {
  const TMDOType type_a = a.GetMDOType();
  const TMDOType type_b = b.GetMDOType();
  const bool fact_and_dimension = (type_a == mtFact && type_b == mtDim) || (type_a == mtDim && type_b == mtFact);
  if (!(shared || fact_and_dimension)) return;
  if (a.FullName.find('.') != std::string::npos || b.FullName.find('.') != std::string::npos) return;
  TLinks links;
  for (TMDO* object : {&a, &b}) {
    if (object->GetMDOType() == mtDim) {
      TOutriggerList& outriggers = object->GetOutriggers();
      for (int i = 0; i < outriggers.Count(); ++i)
        if (!outriggers.Item(i).MaterializedFlag) outriggers.Item(i).GetObject();
    }
    TLinks own;
    TMDORelationsList& relations = object->GetRelations();
    for (int i = 0; i < relations.Count(); ++i) {
      TMDORelation& relation = relations.Item(i);
      const TMDOAttribute* attribute = object->Attributes->Find(OwnSide(relation, object->Key).AttributeName);
      if (!attribute || attribute->Virtual) continue;
      const std::string other_name = BeforeDollar(OtherSide(relation, object->Key).ObjectKey);
      if (excludedLevels && excludedLevels->HasExcluded(other_name)) continue;
      // With shared the dimension's name is enough, so relations to different attributes of it
      // still pair up. Otherwise both objects must reach the same attribute, as in "regiao.id".
      const std::string link =
          shared ? other_name : other_name + "." + OtherSide(relation, object->Key).AttributeName;
      // Keeps the first relation per link for each object. A link with two entries is therefore
      // one that both objects have.
      own.try_emplace(link, std::vector<TMDORelation*>{&relation});
    }
    // The object a is handled first, so in a pair entry 0 comes from a and entry 1 from b.
    for (auto& [link, relations_of_link] : own) links[link].push_back(relations_of_link.front());
  }
  // Gives up when both objects have attributes related to something the other does not reach. If
  // venda.pais and cliente.canal are each left without a partner, the leftover ends belong to two
  // objects and nothing is derived; leftovers of venda alone do no harm. An end that also takes
  // part in a pair does not count.
  if (!shared) {
    std::set<std::string> ends;
    std::set<std::string> paired;
    for (auto& [link, relations] : links) {
      if (relations.size() > 2) continue;
      TMDO* s = &FindAttribute(link, true)->GetMDO();
      for (TMDORelation* relation : relations) {
        const TMDORelationField& end = NotSSide(*relation, *s);
        (relations.size() == 1 ? ends : paired).insert(end.ObjectKey + "." + end.AttributeName);
      }
    }
    for (const std::string& end : paired) ends.erase(end);
    std::set<std::string> objects;
    // Cuts at the last dot to remove the attribute, since the object key in front may contain dots
    // itself.
    for (const std::string& end : ends) objects.insert(end.substr(0, end.rfind('.')));
    if (objects.size() > 1) return;
  }
  for (auto& [link, relations] : links) {
    if (relations.size() != 2) continue;
    // A shared link is an object's name and is found here; a link with an attribute is resolved
    // through that attribute to its object.
    TMDO* s = Objects->FindByAlias(link);
    if (!s) s = &FindAttribute(link, true)->GetMDO();
    if (s->GetMDOType() != mtDim) continue;
    TMDORelation& r1 = *relations[0];
    TMDORelation& r2 = *relations[1];
    auto derived = std::make_unique<TMDORelation>(&out);
    derived->Declared = true;
    derived->RightEnd().ObjectKey = NotSSide(r1, *s).ObjectKey;
    derived->RightEnd().AttributeName = NotSSide(r1, *s).AttributeName;
    derived->LeftEnd().ObjectKey = NotSSide(r2, *s).ObjectKey;
    derived->LeftEnd().AttributeName = NotSSide(r2, *s).AttributeName;
    const std::string f1 = SSide(r1, *s).AttributeName;
    const std::string f2 = SSide(r2, *s).AttributeName;
    // The objects meet the dimension at different attributes, so one end is moved onto the
    // dimension. If a reaches level 0 and b level 1 of tempo, the right end turns from
    // "venda$venda" into "venda.tempo" with b's attribute f2. In the opposite case the left end
    // moves and takes f1.
    if (shared && f1 != f2) {
      const TMDOAttribute* attribute_1 = s->GetAttributes().Find(f1);
      const TMDOAttribute* attribute_2 = s->GetAttributes().Find(f2);
      const bool right_moves = LevelIndex(*s, attribute_1) < LevelIndex(*s, attribute_2) ||
                               (attribute_2 && attribute_2->IsLevelKey());
      TMDORelationField& moved = right_moves ? derived->RightEnd() : derived->LeftEnd();
      moved.ObjectKey = BeforeDollar(moved.ObjectKey) + "." + s->FullName;
      moved.AttributeName = right_moves ? f2 : f1;
      derived->Cardinality = "1-1";
    } else {
      TMDO* left = Objects->FindByKey(derived->LeftEnd().ObjectKey);
      // The left end comes from b. With a dimension there, or no object found, the text is "0-1";
      // a fact gives "1-0".
      derived->Cardinality = left && left->GetMDOType() != mtDim ? "1-0" : "0-1";
    }
    derived->Temporary = true;
    derived->Weight = -200;
    // The pointer is released only when the list takes it; a duplicate is freed on leaving the
    // loop body.
    if (out.IndexOfSame(*derived) < 0) out.AppendOwned(derived.release(), true);
  }
}

bool TMDUniverse::FindRelationPath(const std::string& nameA, const std::string& nameB, const std::string& fullNameA,
                                   const std::string& fullNameB, TMDORelationsList& out, uint8_t) {
  const std::string key_a = RelationKeyOf(nameA, fullNameA);
  const std::string key_b = RelationKeyOf(nameB, fullNameB);
  // An empty full name stands for the name, as in the keys.
  const std::string full_a = BeforeDollar(Objects->ByKey(key_a).Key);
  const std::string full_b = BeforeDollar(Objects->ByKey(key_b).Key);
  // When one full name is the first segment of the other, as with "venda.cliente" and "venda", the
  // search is confined to that namespace, with the longer name passed first. All other pairs go to
  // the depth-first search.
  if (SameTextAscii(BeforeFirstDot(full_a), full_b)) return FindPathAlongNamespace(full_a, full_b, out);
  if (SameTextAscii(BeforeFirstDot(full_b), full_a)) return FindPathAlongNamespace(full_b, full_a, out);
  std::set<std::string, TRelationTextLess> visited;
  return FindPath(key_a, key_b, out, visited, 0);
}

bool TMDUniverse::FindPathAlongNamespace(const std::string& path, const std::string& root, TMDORelationsList& out) {
  TMDORelationsList found(this, false);
  std::string previous = root;
  for (size_t dot = path.find('.', root.size());; dot = path.find('.', dot + 1)) {
    const std::string prefix = path.substr(0, dot);
    if (!DirectRelations(Objects->ByAlias(previous), Objects->ByAlias(prefix), found)) return false;
    previous = prefix;
    if (dot == std::string::npos) break;
  }
  // Reached only when every step had a relation; an early false leaves out as it was.
  AppendRelations(found, out, "");
  return true;
}

// Depth-first search from keyA to keyB. Relations are appended while the calls return, so out
// receives the hop nearest keyB first. A failed branch appends nothing.
bool TMDUniverse::FindPath(const std::string& keyA, const std::string& keyB, TMDORelationsList& out,
                           std::set<std::string, TRelationTextLess>& visited, int depth) {
  if (depth > kMaxPathDepth)
    throw Exception(std::string("Recursão entre tabelas detectada procurando por relações entre "_w) + keyA + " e " +
                    keyB + " em MDOCore");
  if (SameTextAscii(keyA, keyB)) return true;
  TMDO& a = Objects->ByKey(keyA);
  if (SameTextAscii(NamespaceOf(keyA), NamespaceOf(keyB))) {
    for (TMDO* object : {&a, &Objects->ByKey(keyB)}) {
      TMDORelationsList& relations = object->GetRelations();
      for (int i = 0; i < relations.Count(); ++i)
        if (HasEnd(relations.Item(i), keyA) && HasEnd(relations.Item(i), keyB)) AppendRelationOnce(out, relations.Item(i));
    }
    // Any entry counts as a hit, so the search has to start with an empty out.
    if (out.Count() > 0) return true;
  }
  // The set is shared by all branches and not undone on the way back, so an object that led
  // nowhere is not tried again and cycles end.
  visited.insert(keyA);
  TMDORelationsList& relations = a.GetRelations();
  for (int i = 0; i < relations.Count(); ++i) {
    TMDORelation& relation = relations.Item(i);
    const std::string other = OtherEnd(relation, keyA);
    if (other.empty()) continue;
    // A neighbour is foreign when it lies in neither the target's namespace nor the current one.
    // It is entered only if both ends are main level attributes of facts, which keeps the path
    // from wandering through unrelated objects.
    const bool foreign = !SameTextAscii(NamespaceOf(other), NamespaceOf(keyB)) &&
                         !SameTextAscii(NamespaceOf(other), NamespaceOf(keyA));
    if (foreign && !(MainLevelEnd(*Objects, relation.LeftEnd()) && MainLevelEnd(*Objects, relation.RightEnd())))
      continue;
    if (visited.count(other)) continue;
    visited.insert(other);
    if (!FindPath(other, keyB, out, visited, depth + 1)) continue;
    // Two objects may be joined by several relations, and the hop needs all of them, not just the
    // one that led here. Starting at i suffices for the first that was followed.
    for (int j = i; j < relations.Count(); ++j)
      if (SameTextAscii(OtherEnd(relations.Item(j), keyA), other)) AppendRelationOnce(out, relations.Item(j));
    return true;
  }
  return false;
}

}  // namespace kuv::MDModel
