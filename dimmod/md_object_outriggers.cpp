// Outriggers: materializing the object behind an outrigger, the implicit
// outriggers of an object and the walk that materializes a dotted path.
#include <set>

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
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

// Turns a cardinality around: 1-n becomes n-1. An empty text gives absent, and one under three
// characters comes back unchanged.
std::string Reversed(const std::string& cardinality, const char* absent) {
  if (cardinality.empty()) return absent;
  if (cardinality.size() < 3) return cardinality;
  return std::string{cardinality[2], '-', cardinality[0]};
}

// The end's attribute key, or its object key without one.
std::string EndText(const TMDORelationField& end) { return end.Name.empty() ? end.ObjectKey : end.Name; }

// Name is cleared because EndText prefers it to the object key and would go on reporting the old
// attribute.
void PointAt(TMDORelationField& end, const TMDO& object, std::string field) {
  end.ObjectKey = object.Key;
  end.AttributeName = std::move(field);
  end.Name.clear();
}

// Text with a $ already carries a key and stays as it is; DateId on an owner with key Sales$Sales
// becomes Sales$Sales.DateId.
std::string QualifiedBy(const TMDO& owner, const std::string& text) {
  return text.find('$') != std::string::npos ? text : owner.Key + "." + text;
}

// Removes an object from the universe's list (which frees it), or frees it
// when the list never took it.
void Discard(TMDUniverse& universe, TMDO* object) {
  // AddMDO can raise on either side of its append: a duplicate key leaves the object outside the
  // list, an alias collision leaves it inside. The search tells the two apart.
  for (int i = 0; i < universe.Objects->Count(); ++i)
    if (&universe.Objects->GetItem(i) == object) return universe.Objects->Delete(i);
  delete object;
}

}  // namespace

// Clones the object behind the outrigger under the owner's dotted name (owner Sales and outrigger
// Date give Sales.Date), adds the clone to the universe, then copies the outrigger's relations
// with the outrigger's ends moved to the clone.
TMDO& TMDO::MaterializeOutrigger(TOutrigger& outrigger) {
  // Raised before the work and lowered again in the handler, so a failed attempt does not leave
  // the outrigger marked as materialized.
  outrigger.MaterializedFlag = true;
  const std::string declaring = outrigger.DeclaringFile;
  TMDO* made = nullptr;
  try {
    LoadIfNeeded();
    TMDO* target = Universe->Objects->FindByAlias(outrigger.FileBase);
    if (!target && declaring.empty())
      target = &Universe->NewObject(outrigger.FileBase + FileExtension, outrigger.FileBase, outrigger.FileBase);
    if (!target) throw Exception("MDO " + outrigger.FileBase + " not found");
    made = target->Clone(outrigger.FileBase, FullName + "." + outrigger.FullName).release();
    made->Outrigger = &outrigger;
    made->MDOType = declaring.empty() ? mtDim : Universe->Objects->ByKey(declaring + "$" + declaring).GetMDOType();
    Universe->Objects->AddMDO(made);
    const std::string outrigger_key = outrigger.FullName + "$" + outrigger.Name;
    for (int i = 0; i < outrigger.Relations->Count(); ++i) {
      TMDORelation& source = outrigger.Relations->Item(i);
      auto relation = std::make_unique<TMDORelation>(Universe->Relations.get());
      relation->Assign(source);
      relation->Temporary = relation->Transient = false;
      TMDORelationField& left = relation->LeftEnd();
      const std::string left_text = EndText(left);
      TMDOAttribute* attribute = Attributes->Find(left_text);
      if (!attribute) attribute = Universe->FindAttribute(left_text, true);
      // With the outrigger on the left the cardinality is turned around: 1-n is stored as n-1, and
      // an empty one as 0-1.
      if (SameTextAscii(attribute->GetMDO().Key, outrigger_key)) {
        PointAt(left, *made, attribute->Name);
        relation->Cardinality = Reversed(source.Cardinality, "0-1");
      } else {
        left.Name = QualifiedBy(*this, left_text);
      }
      TMDORelationField& right = relation->RightEnd();
      const std::string right_text = EndText(right);
      const std::string prefix = outrigger_key + ".";
      // Strictly longer than the prefix, so some attribute name is left: with key Date$Date, the
      // text Date$Date.Id points at Id of the clone. Here the cardinality is kept unreversed and
      // replaces one set for the left end.
      if (right_text.size() > prefix.size() && SameTextAscii(right_text.substr(0, prefix.size()), prefix)) {
        PointAt(right, *made, right_text.substr(prefix.size()));
        relation->Cardinality = source.Cardinality.empty() ? "1-0" : source.Cardinality;
      } else {
        Universe->FindAttribute(right_text, true);
        right.Name = QualifiedBy(*this, right_text);
      }
      // The unique_ptr frees a copy the universe already has, and holds a new one until
      // registration succeeds; only then is it released to the list.
      if (Universe->HasRelation(*relation)) continue;
      Universe->RegisterRelation(*relation);
      Universe->Relations->AppendOwned(relation.release(), true);
    }
    return *made;
  } catch (Exception& e) {
    if (made) Discard(*Universe, made);
    outrigger.MaterializedFlag = false;
    e.PrefixMessage("Erro materializando outrigger " + outrigger.Name + " de " + Name + ":");
    throw;
  }
}

// Fills the outrigger's relations with copies whose ends are named key.attribute, the form
// MaterializeOutrigger looks for. Ends are matched on the part of the key after the $; if the
// outrigger or the owner is at neither end, errorText is raised. With reverse, an outrigger on the
// left moves to the right, in the copy only.
void TMDO::RewriteOutriggerRelations(TOutrigger& outrigger, TMDORelationsList& source, bool reverse,
                                     const std::string& errorText) {
  const std::string key = outrigger.FullName + "$" + outrigger.Name;
  const std::string outrigger_name = AfterDollar(key);
  const std::string owner_name = AfterDollar(Key);
  auto named = [](const TMDORelationField& end, const std::string& name) {
    return SameTextAscii(AfterDollar(end.ObjectKey), name);
  };
  for (int i = 0; i < source.Count(); ++i) {
    TMDORelation& copy = outrigger.Relations->AddRelation();
    copy.Assign(source.Item(i));
    if (reverse && named(copy.LeftEnd(), outrigger_name)) copy.Reverse();
    TMDORelationField* own_end = named(copy.LeftEnd(), outrigger_name)    ? &copy.LeftEnd()
                                 : named(copy.RightEnd(), outrigger_name) ? &copy.RightEnd()
                                                                          : nullptr;
    if (!own_end) throw Exception(errorText);
    own_end->Name = key + "." + own_end->AttributeName;
    TMDORelationField* owner_end = named(copy.LeftEnd(), owner_name)    ? &copy.LeftEnd()
                                   : named(copy.RightEnd(), owner_name) ? &copy.RightEnd()
                                                                        : nullptr;
    if (!owner_end) throw Exception(errorText);
    owner_end->Name = Key + "." + owner_end->AttributeName;
  }
}

namespace {

// The key at the relation's end that is not key (empty when key is at neither).
std::string OtherEndKey(TMDORelation& relation, const std::string& key) {
  if (SameTextAscii(relation.LeftEnd().ObjectKey, key)) return relation.RightEnd().ObjectKey;
  if (SameTextAscii(relation.RightEnd().ObjectKey, key)) return relation.LeftEnd().ObjectKey;
  return {};
}

// A key not at the left yields the right end, so callers pass one known to be at either.
const TMDORelationField& EndOf(TMDORelation& relation, const std::string& key) {
  return SameTextAscii(relation.LeftEnd().ObjectKey, key) ? relation.LeftEnd() : relation.RightEnd();
}

bool InMainLevel(TMDO& object, const std::string& attributeName) {
  TMDOAttribute* attribute = object.GetAttributes().Find(attributeName);
  return attribute && object.MainLevel && SameTextAscii(attribute->LevelName, object.MainLevel->Name);
}

}  // namespace

// Works in two passes: it collects the keys of the related objects that qualify, then builds one
// outrigger per key. The set keeps keys distinct, so two relations to Date give one outrigger
// carrying both.
void TMDO::CreateImplicitOutriggers() {
  std::set<std::string> keys;
  TMDORelationsList& relations = GetRelations();
  const bool fact = GetMDOType() == mtFact;
  for (int i = 0; i < relations.Count(); ++i) {
    TMDORelation& relation = relations.Item(i);
    const std::string other_key = OtherEndKey(relation, Key);
    TMDO& other = Universe->Objects->ByKey(other_key);
    const std::string inner = "." + other.FullName + ".";
    // Refuses an object that already stands earlier in this one's dotted name, so paths do not
    // circle back: Sales.Date.Region takes neither Sales nor Date.
    const bool candidate = (other.GetMDOType() == mtDim || fact) && FullName.find(inner) == std::string::npos &&
                           !FullName.starts_with(other.FullName + ".");
    if (!candidate) continue;
    // Unless this object is a dimension, the relation must end on an attribute of the other
    // object's main level.
    const bool linked = InMainLevel(other, EndOf(relation, other_key).AttributeName) || GetMDOType() == mtDim;
    if (linked && other_key.find('.') == std::string::npos && !Outriggers->FindOutrigger(BeforeDollar(other_key)))
      keys.insert(other_key);
  }
  for (const std::string& key : keys) {
    TOutrigger& outrigger = Outriggers->AddOutrigger();
    // Split this way, FullName, $ and Name joined give the key back, as RewriteOutriggerRelations
    // and MaterializeOutrigger rebuild it.
    outrigger.Name = outrigger.FileBase = AfterDollar(key);
    outrigger.FullName = BeforeDollar(key);
    outrigger.Implicit = true;
    TMDORelationsList to_it(Universe, false);
    for (int i = 0; i < relations.Count(); ++i)
      if (SameTextAscii(OtherEndKey(relations.Item(i), Key), key)) to_it.Append(&relations.Item(i));
    RewriteOutriggerRelations(outrigger, to_it, true, "Error materializing dimension " + outrigger.FullName);
  }
}

namespace {

// Without a dot, npos + 1 wraps to 0 and the whole name comes back.
std::string LastSegment(const std::string& name) { return name.substr(name.rfind('.') + 1); }

}  // namespace

// Walks the path segment by segment and materializes objects missing on the way; the last segment
// is left as the attribute. For Sales.Date.Year with Sales resolved, position starts at 6, current
// becomes Sales.Date, rest is Year, and the loop ends for want of another dot.
void TMDUniverse::MaterializePath(std::string_view pathView, bool loadAfter) {
  const std::string path(pathView);
  std::string object_name;
  std::string attribute_name;
  TMDO* start = nullptr;
  TMDOAttribute* attribute = nullptr;
  ResolveAttributePath(path, object_name, attribute_name, start, attribute);
  if (!start || attribute) return;
  std::string current = object_name;
  size_t position = object_name.size() + 1;
  TMDO* previous = nullptr;
  bool found = false;
  while (!found && position < path.size() && path.find('.', position) != std::string::npos) {
    previous = &Objects->ByAlias(current);
    const size_t before = position;
    const size_t dot = path.find('.', position);
    current = path.substr(0, dot);
    position = dot + 1;
    if (Objects->FindByAlias(current)) continue;
    const std::string segment = current.substr(current.rfind('.') + 1);
    if (TOutrigger* outrigger = previous->GetOutriggers().FindOutrigger(segment)) {
      outrigger->GetObject();
      continue;
    }
    // The remainder may be an attribute whose own name contains dots; then no object is needed.
    if (previous->GetAttributes().Find(path.substr(before))) break;
    TMDO* other = Objects->FindByName(segment);
    if (other && other->Name == previous->Name) other = nullptr;
    const std::string rest = path.substr(position);
    if (!other) {
      TMDO& holder = Objects->ByAlias(current.substr(0, current.rfind('.')));
      if (rest == "*" || holder.GetAttributes().Find(rest)) break;
      throw Exception(std::string("Não existe relação entre "_w) + previous->FullName + " e " +
                      path.substr(object_name.size() + 1));
    }
    TMDORelationsList found_relations(this, false);
    FindRelations(previous->Name, other->Name, LastSegment(previous->FullName), LastSegment(other->FullName),
                  found_relations, nullptr, 1, nullptr);
    // No error yet: the loop ends if only the attribute remains, otherwise ByAlias raises on the
    // next turn because current is still unregistered.
    if (found_relations.Count() == 0) continue;
    TOutrigger* outrigger = previous->Outriggers->FindOutrigger(other->FullName);
    if (!outrigger) {
      outrigger = &previous->Outriggers->AddOutrigger();
      outrigger->FullName = other->FullName;
      outrigger->Name = other->Name;
      outrigger->FileBase = other->FileBaseName;
    }
    // Filled only while empty, so a later walk over the same outrigger adds no second set of
    // relations.
    if (outrigger->Relations->Count() == 0)
      previous->RewriteOutriggerRelations(*outrigger, found_relations, false,
                                          "Error materializing dimension " + path + "," + outrigger->FullName);
    // The walk stops early once the whole of rest, dots included, names an attribute of the
    // materialized object.
    found = outrigger->GetObject()->GetAttributes().Find(rest) != nullptr;
  }
  // previous is the object the last turn started from, not the one it made, and is null when the
  // loop never ran.
  if (loadAfter && previous) previous->LoadIfNeeded();
}

}  // namespace kuv::MDModel
