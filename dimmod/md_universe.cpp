/*
 * Holds one model, its objects, relations, measures and the lists around them, which LoadFromFile
 * or MergeFromFile fill and Clear empties. ResolveAttributePath turns a dotted path into an object
 * and an attribute; DecodeExpression and FindAttribute build on it and call MaterializePath around
 * it. A relation is known to the Relations list, to the lists of its end objects and to
 * RelationIndex: RegisterRelation fills the last two, and RemoveRelation undoes them all. The
 * sorted object names are rebuilt on demand after Objects reports a change.
 */
#include "dimmod/md_universe.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_assertion.h"
#include "dimmod/md_functions.h"
#include "dimmod/md_class_xml.h"
#include "dimmod/md_kpi.h"
#include "dimmod/md_namespace_xml.h"
#include "dimmod/md_object_xml.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_meta_storage.h"
#include "dimmod/md_session.h"
#include "dimmod/md_universe_xml.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_object_sets.h"
#include "dimmod/md_viewpoints.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

#include <algorithm>

namespace kuv::MDModel {

namespace {

// The path of a level's display attribute.
std::string DisplayPath(const TMDOLevel& level) {
  // A level Mes with the display attribute NOME gives "Mes.NOME", an unnamed level just "NOME".
  return level.Name.empty() ? level.DisplayAttribute : level.Name + "." + level.DisplayAttribute;
}

}  // namespace

// Returns the one shared set by reference, so replacing a reader here changes it for every
// universe in the process.
TMDFileReaders& MetadataFileReaders() {
  static TMDFileReaders readers{TMDNamespaceXMLLoader::Load, TMDNamespaceXMLSaver::Save, TMDMDOXMLLoader::Load,
                                TMDClassXMLLoader::Load};
  return readers;
}

// Only the text after the last dot counts: "a.b.MDN" has the extension mdn, while a file named
// just "mdn" has none.
bool HasExtension(std::string_view fileName, std::string_view ext) {
  const auto dot = fileName.rfind('.');
  return dot != std::string_view::npos && SameTextAscii(fileName.substr(dot + 1), ext);
}

bool TRelationTextLess::operator()(const std::string& a, const std::string& b) const {
  return AnsiCompareText(a, b) < 0;
}

TMDUniverse::TMDUniverse()
    : Capabilities(std::make_unique<TSqlCapabilities>()),
      Sets(std::make_unique<TMDOSetList>(this)),
      Groups(std::make_unique<TMDOGroupList>(this)),
      Objects(std::make_unique<TMDOList>(true)),
      Relations(std::make_unique<TMDORelationsList>(this, true)),
      Measures(std::make_unique<TMDOMeasureList>(this)),
      KPIs(std::make_unique<TMDKPIList>()),
      KPIGroups(std::make_unique<TMDKPIGroupList>()),
      Functions(std::make_unique<TMDFunctionList>()),
      Tables(std::make_unique<TMDOTablesList>(nullptr, false)),
      Perspectives(std::make_unique<TMDPerspectives>(this)),
      Transforms(std::make_unique<TMDTransformList>()) {
  // Marks the names as stale instead of rebuilding them, so adding many objects costs one sort at
  // the next GetObjectNames.
  Objects->OnChange = [this](TMDOList&) { ObjectNamesDirty = true; };
  BuildFunctionCatalogue();
}

TMDUniverse::~TMDUniverse() {
  RelationIndex.clear();
  // Objects go before Tables: a table being freed removes itself from the universe's Tables, which
  // must still be there.
  Objects.reset();
  Relations.reset();
  ObjectNames.clear();
  Measures.reset();
  KPIGroups.reset();
  KPIs.reset();
  Tables.reset();
  Perspectives.reset();
  Functions.reset();
  Transforms.reset();
  Capabilities.reset();
}

void TMDUniverse::ListDatabaseObjects(TStringList&) {}

// Adds no columns; where this body runs, TTablesSchema::LoadFields caches an empty list and the
// table has no columns.
void TMDUniverse::DescribeTable(const std::string&, TFieldsList&) {}

void TMDUniverse::DoProgress(int32_t) {}

void TMDUniverse::Hook(int32_t, int32_t) {}

// Files ending in mdn go to the replaceable namespace reader, all others to the universe XML
// loader. A merge of 0 is a plain load, 1 a merge into what is there.
void TMDUniverse::ReadFile(const std::string& fileName, uint8_t merge) {
  if (!HasExtension(fileName, "mdn")) return TMDUniverseXMLLoader::Load(fileName, *this, merge);
  MetadataFileReaders().Namespace(fileName, *this, merge);
}

void TMDUniverse::LoadFromFile(const std::string& fileName) {
  // Asking for the file already loaded does nothing; the names are compared exactly, case
  // included.
  if (fileName == FileName) return;
  FileName = fileName;  // before reading: the data source comes from it
  try {
    ReadFile(fileName, 0);
  } catch (...) {
    // A half-read model is dropped, and the name with it: if FileName stayed, the next attempt at
    // the same file would return at the first check without reading.
    Clear();
    FileName.clear();
    throw;
  }
}

void TMDUniverse::MergeFromFile(const std::string& fileName) { ReadFile(fileName, 1); }

void TMDUniverse::SaveToStream(TStream& stream) {
  if (!HasExtension(FileName, "mdn")) return TMDUniverseXMLSaver::Save(*this, 0, stream);
  MetadataFileReaders().NamespaceSaver(*this, 0, stream);
}

// Leaves FileName, Functions and Tables alone: the function catalogue is built only in the
// constructor, and tables leave the registry by themselves as they are freed.
void TMDUniverse::Clear() {
  // The index holds plain pointers to relations, so it is emptied before the relations are.
  RelationIndex.clear();
  Sets->Clear();
  Groups->Clear();
  Objects->Clear();
  Relations->Clear();
  Measures->Clear();
  KPIs->Clear();
  KPIGroups->Clear();
  Perspectives->Clear();
  Transforms->Clear();
  OwnObjectCount = 0;
  RelationCounter = 0;
  CurrentFileName.clear();
}

TMDO& TMDUniverse::NewObject(std::string_view fileName, std::string_view name, std::string_view fullName) {
  auto* object = new TMDO(this, fileName, name, fullName);
  Objects->AddMDO(object);
  return *object;
}

std::unique_ptr<TMDSession> TMDUniverse::NewSession() { return std::make_unique<TMDSession>(this, false); }

const TStringList& TMDUniverse::GetObjectNames() {
  if (ObjectNamesDirty) {
    ObjectNames.clear();
    for (int i = 0; i < Objects->Count(); ++i) ObjectNames.push_back(Objects->GetItem(i).FullName);
    // ObjectsImplementing searches this list by halves with the same comparison, so the two must
    // change together.
    std::sort(ObjectNames.begin(), ObjectNames.end(), TRelationTextLess());
    ObjectNamesDirty = false;
  }
  return ObjectNames;
}

TMDO* TMDUniverse::FindObject(std::string_view name, bool required) {
  // Runs before the lookup and on every call, so FindObject can do more than search; the lookup by
  // alias then sees its result.
  MaterializePath(std::string(name) + ".*", false);
  TMDO* object = Objects->FindByAlias(name);
  if (!object && required) throw Exception("Objeto " + std::string(name) + std::string(" não encontrado"_w));
  return object;
}

// Splits at the first dot after the "$", so dots before it stay in the object key: "a.b$c.d" gives
// "a.b$c" and "d". Without a "$" the first dot splits. Without a dot after it, the "$" itself
// does, so "a$b" gives "a" and "b". A key with neither is all attribute name, with an empty object
// key and a null object.
void TMDUniverse::SplitAttributeKey(std::string_view key, std::string& objectKey, std::string& attributeName,
                                    TMDO*& object) {
  const size_t dollar = key.find('$');
  size_t split = dollar == std::string_view::npos ? key.find('.') : key.find('.', dollar);
  if (split == std::string_view::npos && dollar != std::string_view::npos) split = dollar;
  if (split == std::string_view::npos) {
    objectKey.clear();
    attributeName = std::string(key);
  } else {
    objectKey = std::string(key.substr(0, split));
    attributeName = std::string(key.substr(split + 1));
  }
  object = objectKey.empty() ? nullptr : Objects->FindByKey(objectKey);
}

void TMDUniverse::DecodeExpression(std::string_view path, std::string& objectName, std::string& attributeName,
                                   bool required) {
  MaterializePath(path, false);
  TMDO* object = nullptr;
  TMDOAttribute* attribute = nullptr;
  ResolveAttributePath(path, objectName, attributeName, object, attribute);
  // Without required the caller gets the names as they are and must check for empty ones itself.
  if (required && (objectName.empty() || attributeName.empty()))
    throw Exception(std::string("Não foi possível decodificar expressão:"_w) + std::string(path) +
                    std::string(". O objeto ou atributo não existem."_w));
}

// Returns the first relation of the object whose own end is this attribute; when there is none,
// the two output strings are left as they were.
bool TMDUniverse::FindRelationByAttribute(std::string_view objectName, std::string_view attributeName,
                                          std::string& otherObject, std::string& ownField) {
  TMDO& object = Objects->ByAlias(objectName);
  TMDOAttribute& attribute = object.Attributes->AttributeByName(attributeName);
  TMDORelationsList& relations = object.GetRelations();
  for (int i = 0; i < relations.Count(); ++i) {
    TMDORelation& relation = relations.Item(i);
    // Decides which end is this object's. If both ends name the same object, the left one is taken
    // as its own.
    const bool left = SameTextAscii(relation.LeftEnd().ObjectKey, object.Key);
    const TMDORelationField& own = left ? relation.LeftEnd() : relation.RightEnd();
    // Compares the attributes found, not their names, so any spelling that Find leads to the same
    // attribute matches.
    if (object.Attributes->Find(own.AttributeName) != &attribute) continue;
    otherObject = (left ? relation.RightEnd() : relation.LeftEnd()).ObjectKey;
    ownField = own.AttributeName;
    return true;
  }
  return false;
}

// Also writes to the relation: an end with a Name has its ObjectKey and AttributeName replaced by
// the parts of that name, while an end without one is looked up by the key it already has. An end
// whose object is not found comes back null.
std::pair<TMDO*, TMDO*> TMDUniverse::SplitRelationEnds(TMDORelation& relation) {
  TMDO* ends[2] = {nullptr, nullptr};
  TMDORelationField* fields[2] = {&relation.LeftEnd(), &relation.RightEnd()};
  for (int side = 0; side < 2; ++side) {
    TMDORelationField& end = *fields[side];
    if (!end.Name.empty())
      SplitAttributeKey(end.Name, end.ObjectKey, end.AttributeName, ends[side]);
    else
      ends[side] = Objects->FindByKey(end.ObjectKey);
  }
  return {ends[0], ends[1]};
}

void TMDUniverse::RegisterRelation(TMDORelation& relation) {
  if (relation.Temporary) RaiseAssertion("dimmod\\MDOCore", 7325);
  auto [left, right] = SplitRelationEnds(relation);
  if (left) left->Relations->Append(&relation);
  if (right) right->Relations->Append(&relation);
  // True when either end is the parent of the other by ParentName; a missing end makes it false.
  relation.Inherited = left && right &&
                       (SameTextAscii(left->ParentName, right->FullName) ||
                        SameTextAscii(right->ParentName, left->FullName));
  RelationIndex.emplace(relation.IdentifyingText(), &relation);
}

bool TMDUniverse::HasRelation(TMDORelation& relation) {
  // Called for its effect on the ends, whose keys are filled in as in RegisterRelation before the
  // text is compared; the objects it returns are not needed.
  SplitRelationEnds(relation);
  return RelationIndex.count(relation.IdentifyingText()) > 0;
}

// Appends to list without clearing it, and raises when no MetaStorage is set.
void TMDUniverse::ObjectsImplementing(std::string_view className, TStringList& list) {
  if (!MetaStorage) throw Exception("Sem armazenamento de metadados");
  TMDOHeaderInfoArray headers;
  MetaStorage->ReadHeaders({}, {"fact", "dimension"}, headers);
  const TStringList& names = GetObjectNames();
  for (const TMDOHeaderInfo& header : headers) {
    // Stored headers can name objects that this universe does not hold; those are skipped.
    if (!std::binary_search(names.begin(), names.end(), header.Name, TRelationTextLess())) continue;
    for (const TMDOHeaderAttribute& attribute : header.Attributes) {
      if (!SameTextAscii(attribute.Name, "implements")) continue;
      if (attribute.Value.find(className) != std::string::npos) list.push_back(header.Name);
      // Only the first "implements" attribute of a header is looked at, whether it matched or not.
      break;
    }
  }
}

// Tries ever longer prefixes of the path, cut at its dots, as the object. With an object "a.b"
// that has an attribute C, "a.b.C" fails on "a", finds "a.b", and stops because the rest, "C", is
// one of its attributes. If the rest is unknown, a longer prefix may still replace the object; the
// first prefix that fails after a hit ends the search.
void TMDUniverse::ResolveAttributePath(std::string_view path, std::string& objectName, std::string& attributeName,
                                       TMDO*& object, TMDOAttribute*& attribute) {
  object = nullptr;
  attribute = nullptr;
  // A "$" anywhere makes every prefix a key; otherwise the prefixes are aliases.
  const bool by_key = path.find('$') != std::string_view::npos;
  size_t prefix_length = 0;
  for (size_t from = 0;;) {
    const size_t dot = path.find('.', from);
    const std::string_view prefix = path.substr(0, dot);
    TMDO* found = by_key ? Objects->FindByKey(prefix) : Objects->FindByAlias(prefix);
    if (found) {
      object = found;
      prefix_length = prefix.size();
      if (dot != std::string_view::npos && found->GetAttributes().Find(path.substr(dot + 1))) break;
    } else if (object) {
      break;
    }
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  if (!object) {
    // With no object, a path without dots is still returned as the object name, while a dotted one
    // leaves both names empty.
    objectName = path.find('.') == std::string_view::npos ? std::string(path) : std::string();
    attributeName.clear();
    return;
  }
  objectName = std::string(path.substr(0, prefix_length));
  attributeName = prefix_length < path.size() ? std::string(path.substr(prefix_length + 1)) : std::string();
  const TMDOLevel* named_like_object = object->GetLevels().FindLevel(AfterDollar(objectName));
  if (attributeName.empty()) {
    // A path that names only the object means its display attribute: that of the level named like
    // the object, else that of the unnamed level.
    const TMDOLevel* level = named_like_object ? named_like_object : object->Levels->FindLevel("");
    if (level) attributeName = DisplayPath(*level);
  }
  attribute = object->Attributes->Find(attributeName);
  // An attribute that is not found falls back to the same level's display attribute, but only when
  // a level is named like the object.
  if (!attribute && named_like_object) {
    attributeName = DisplayPath(*named_like_object);
    attribute = object->Attributes->Find(attributeName);
  }
  // An empty name is how DecodeExpression learns that no attribute was found.
  if (!attribute) attributeName.clear();
}

TMDOAttribute* TMDUniverse::FindAttribute(std::string_view path, bool required) {
  std::string object_name;
  std::string attribute_name;
  TMDO* object = nullptr;
  TMDOAttribute* attribute = nullptr;
  ResolveAttributePath(path, object_name, attribute_name, object, attribute);
  // Unlike DecodeExpression, materializes only after a first attempt has failed, and then resolves
  // again from the start.
  if (!object || !attribute) {
    MaterializePath(path, false);
    ResolveAttributePath(path, object_name, attribute_name, object, attribute);
  }
  if (!attribute && required)
    throw Exception("O atributo " + std::string(path) + std::string(" não foi encontrado"_w));
  return attribute;
}

// The relation is deleted last, because its ends and its identifying text are needed to take it
// out of the objects' lists and the index.
void TMDUniverse::RemoveRelation(int index) {
  TMDORelation& relation = Relations->Item(index);
  for (const TMDORelationField* end : {&relation.LeftEnd(), &relation.RightEnd()}) {
    TMDO* object = end->ObjectKey.empty() ? nullptr : Objects->FindByKey(end->ObjectKey);
    if (object) object->Relations->Remove(&relation);
  }
  auto indexed = RelationIndex.find(relation.IdentifyingText());
  // Another relation with the same text may hold the entry, so it is erased only when it points to
  // this one.
  if (indexed != RelationIndex.end() && indexed->second == &relation) RelationIndex.erase(indexed);
  Relations->Delete(index);
}

void TMDUniverse::Purge() {
  // The index moves on only when nothing was deleted, since a deletion shifts the next object into
  // the same place.
  for (int i = 0; i < Objects->Count();) {
    if (Objects->GetItem(i).Temporary)
      Objects->Delete(i);
    else
      ++i;
  }
  // Runs after the objects are gone: RemoveRelation looks up each end by key and skips one whose
  // object no longer exists.
  for (int i = 0; i < Relations->Count();) {
    if (Relations->Item(i).Transient)
      RemoveRelation(i);
    else
      ++i;
  }
}

}  // namespace kuv::MDModel
