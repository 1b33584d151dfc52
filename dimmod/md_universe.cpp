#include "dimmod/md_universe.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_functions.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_perspectives.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

// The path of a level's display attribute.
std::string DisplayPath(const TMDOLevel& level) {
  return level.Name.empty() ? level.DisplayAttribute : level.Name + "." + level.DisplayAttribute;
}

}  // namespace

bool TRelationTextLess::operator()(const std::string& a, const std::string& b) const {
  return AnsiCompareText(a, b) < 0;
}

TMDUniverse::TMDUniverse()
    : Capabilities(std::make_unique<TSqlCapabilities>()),
      Objects(std::make_unique<TMDOList>(true)),
      Relations(std::make_unique<TMDORelationsList>(this, true)),
      Measures(std::make_unique<TMDOAttributeList>(nullptr)),
      Functions(std::make_unique<TMDFunctionList>()),
      Tables(std::make_unique<TMDOTablesList>(nullptr, false)),
      Perspectives(std::make_unique<TMDPerspectives>(this)),
      Transforms(std::make_unique<TMDTransformList>()) {
  Objects->OnChange = [this](TMDOList&) { ObjectNamesDirty = true; };
}

TMDUniverse::~TMDUniverse() {
  RelationIndex.clear();
  Objects.reset();
  Relations.reset();
  ObjectNames.clear();
  Measures.reset();
  Tables.reset();
  Perspectives.reset();
  Functions.reset();
  Transforms.reset();
  Capabilities.reset();
}

void TMDUniverse::ListDatabaseObjects(TStringList&) {}

void TMDUniverse::DescribeTable(const std::string&, TFieldsList&) {}

void TMDUniverse::DoProgress(int32_t) {}

void TMDUniverse::Hook(int32_t, int32_t) {}

void TMDUniverse::ResolveAttributePath(std::string_view path, std::string& objectName, std::string& attributeName,
                                       TMDO*& object, TMDOAttribute*& attribute) {
  object = nullptr;
  attribute = nullptr;
  const bool by_key = path.find('$') != std::string_view::npos;
  size_t prefix_length = 0;
  for (size_t from = 0;;) {
    const size_t dot = path.find('.', from);
    const std::string_view prefix = path.substr(0, dot);
    TMDO* found = by_key ? Objects->FindByKey(prefix) : Objects->FindByAlias(prefix);
    if (found) {
      object = found;
      prefix_length = prefix.size();
      if (dot != std::string_view::npos && found->Attributes->Find(path.substr(dot + 1))) break;
    } else if (object) {
      break;
    }
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  if (!object) {
    objectName = path.find('.') == std::string_view::npos ? std::string(path) : std::string();
    attributeName.clear();
    return;
  }
  objectName = std::string(path.substr(0, prefix_length));
  attributeName = prefix_length < path.size() ? std::string(path.substr(prefix_length + 1)) : std::string();
  const TMDOLevel* named_like_object = object->Levels->FindLevel(AfterDollar(objectName));
  if (attributeName.empty()) {
    const TMDOLevel* level = named_like_object ? named_like_object : object->Levels->FindLevel("");
    if (level) attributeName = DisplayPath(*level);
  }
  attribute = object->Attributes->Find(attributeName);
  if (!attribute && named_like_object) {
    attributeName = DisplayPath(*named_like_object);
    attribute = object->Attributes->Find(attributeName);
  }
  if (!attribute) attributeName.clear();
}

TMDOAttribute* TMDUniverse::FindAttribute(std::string_view path, bool required) {
  std::string object_name;
  std::string attribute_name;
  TMDO* object = nullptr;
  TMDOAttribute* attribute = nullptr;
  ResolveAttributePath(path, object_name, attribute_name, object, attribute);
  if (!attribute && required)
    throw Exception("O atributo " + std::string(path) + std::string(" não foi encontrado"_w));
  return attribute;
}

void TMDUniverse::RemoveRelation(int index) {
  TMDORelation& relation = Relations->Item(index);
  for (const TMDORelationField* end : {&relation.LeftEnd(), &relation.RightEnd()}) {
    TMDO* object = end->ObjectKey.empty() ? nullptr : Objects->FindByKey(end->ObjectKey);
    if (object) object->Relations->Remove(&relation);
  }
  auto indexed = RelationIndex.find(relation.IdentifyingText());
  if (indexed != RelationIndex.end() && indexed->second == &relation) RelationIndex.erase(indexed);
  Relations->Delete(index);
}

void TMDUniverse::Purge() {
  for (int i = 0; i < Objects->Count();) {
    if (Objects->GetItem(i).Temporary)
      Objects->Delete(i);
    else
      ++i;
  }
  for (int i = 0; i < Relations->Count();) {
    if (Relations->Item(i).Transient)
      RemoveRelation(i);
    else
      ++i;
  }
}

}  // namespace kuv::MDModel
