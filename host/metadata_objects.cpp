/*
 * Answers metadata requests with rowsets: the objects of a universe, or the attributes of one
 * object, as the text of the call decides. The universe is loaded from its folder anew for each
 * request and released once the rows are filled, so nothing is cached between calls.
 */
#include "host/metadata_objects.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_meta_storage.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_universe.h"
#include "host/script/script_rows.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

using namespace MDModel;

constexpr const char* kDefaultUniverse = "quillomar";

std::unique_ptr<TMDUniverse> LoadUniverse(const std::string& folder, std::string name) {
  if (name.empty()) throw Exception(std::string("Universo não informado"_w));
  // A name with a dot anywhere is taken as a complete file name: "vendas" becomes "vendas.mdu",
  // while "vendas.v2" stays as it is.
  if (name.find('.') == std::string::npos) name += ".mdu";
  auto universe = std::make_unique<TMDUniverse>();
  // Set before the load, which is given the file name alone; the folder is known only to this
  // storage.
  universe->MetaStorage = std::make_shared<TMDOFolderStorage>(folder);
  universe->LoadFromFile(name);
  return universe;
}

IntfPtr<IkuvData> ObjectRows(TMDUniverse& universe) {
  TScriptRows rows = NewScriptRows({{"NAME", kuvftString, 60}, {"CAPTION", kuvftString, 120}, {"KIND", kuvftInteger, 0}});
  for (int i = 0; i < universe.Objects->Count(); ++i) {
    TMDO& object = universe.Objects->GetItem(i);
    // Values go in by position, so their order must match the columns declared above.
    rows->Recordset().AppendValues(
        std::vector<Variant>{Variant(object.Name), Variant(object.GetAlias()), Variant(int32_t(object.GetMDOType()))});
  }
  return IntfPtr<IkuvData>(rows.get());
}

IntfPtr<IkuvData> AttributeRows(TMDUniverse& universe, const std::string& objectName) {
  TScriptRows rows = NewScriptRows({{"NAME", kuvftString, 60},
                                    {"CAPTION", kuvftString, 120},
                                    {"LEVEL", kuvftString, 60},
                                    {"DATATYPE", kuvftInteger, 0},
                                    {"SIZE", kuvftInteger, 0}});
  TMDOAttributeList& attributes = universe.FindObject(objectName, true)->GetAttributes();
  for (int i = 0; i < attributes.Count(); ++i) {
    TMDOAttribute& attribute = attributes.Item(i);
    rows->Recordset().AppendValues(std::vector<Variant>{Variant(attribute.Name), Variant(attribute.Caption),
                                                        Variant(attribute.LevelName),
                                                        Variant(int32_t(attribute.GetDataType())),
                                                        Variant(attribute.GetDataSize())});
  }
  return IntfPtr<IkuvData>(rows.get());
}

}  // namespace

// The objectId has two roles. When callText contains "getattributes", in upper or lower case, it
// names the object, and the universe is the default one whatever the universe argument says.
// Otherwise it stands in as the universe's name when that argument is absent or empty; if both are
// empty, LoadUniverse throws.
IntfPtr<IkuvData> MetadataObjectRows(const std::string& folder, const std::optional<std::string>& universe,
                                     const std::string& callText, const std::optional<std::string>& objectId) {
  const std::string id = objectId.value_or(std::string());
  if (AnsiLowerCase(callText).find("getattributes") != std::string::npos)
    return AttributeRows(*LoadUniverse(folder, kDefaultUniverse), id);
  const std::string name = universe && !universe->empty() ? *universe : id;
  return ObjectRows(*LoadUniverse(folder, name));
}

}  // namespace kuv
