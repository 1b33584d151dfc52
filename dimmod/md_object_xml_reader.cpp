// The object file reader (layout in md_object_xml.h).
#include <string>

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_mappings.h"
#include "dimmod/md_metadata_document.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_reading.h"
#include "dimmod/md_object_xml.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/hash/delimited_text.h"

namespace kuv::MDModel {

namespace {

// Reads one file into the object. The same steps serve a main file and an extension; merge_ tells
// them apart, and an extension adds to what the main file left instead of resetting it.
class TObjectXmlReading : public TObjectFileReader {
 public:
  // The start base is taken here, before an inheritance source is loaded into the same object, so
  // ReadLevel compares level names with the file that was asked for.
  TObjectXmlReading(TMDO& object, TxpObjModelEx& xml, const std::string& fileName, uint8_t merge)
      : TObjectFileReader(object, xml, fileName, false), merge_(merge), start_base_(FileBaseOf(object.DefinitionFile)) {}

  void Read(const TStringList& extensions) {
    const TXmlElement root = FindRoot();
    const std::string inherited = root.Attribute("inheritedfrom");
    inherited_ = !inherited.empty();
    if (inherited_) {
      if (merge_) throw Exception("Extensions must not have inheritance attribute");
      // The source is loaded into this same object first, so that what this file declares is
      // applied on top of it. DefinitionFile is then set back to this file.
      Object.LoadFile(AfterDollar(inherited) + Object.FileExtension);
      Object.DefinitionFile = FileName;
    }
    // An extension keeps the source the main file gave.
    if (!merge_) Object.ParentName = inherited;
    // Runs after the source is loaded, so inherited interface names and aliases are dropped and
    // the object keeps only those its own file lists. An extension skips this and adds to the
    // lists.
    if (!merge_) {
      ReadSizeAndTransforms(root);
      Object.Implements.clear();
      Object.Aliases.clear();
    }
    AddCommaNames(Object.Implements, root.Attribute("implements"));
    for (const std::string& alias : SplitCommaText(root.Attribute("aliases"))) Object.Aliases.push_back(alias);
    // The caption only fills a gap: once the object has an alias text, a later caption does not
    // replace it.
    if (root.HasAttribute("caption") && Object.AliasText().empty())
      Object.SetAlias(NameToCaption(root.Attribute("caption")));
    ReadTablesAndJoins(root);
    ReadConditions(root, false);
    for (const TXmlElement& e : Xml.ChildNodesOf(root, "kuvmappings")) {
      TkuvMapping& mapping = Object.Mappings->AddMapping();
      mapping.Alias = e.Attribute("alias");
      mapping.Name = e.Attribute("name");
    }
    for (const TXmlElement& e : Xml.ChildNodesOf(root, "recursions")) {
      TRecursionItem& item = Object.Recursions->AddRecursionItem();
      item.Child = e.Attribute("child");
      item.Parent = e.Attribute("parent");
    }
    // Needs the tables read above, because a file without attributes has them built from its
    // tables.
    ReadAttributes(root);
    if (Object.IsContract && Object.Tables->Count() > 0) AddContractFields(Object.Tables->Item(0));
    // From here on the object has at least one level, which the steps below rely on. A sole level
    // becomes the main one unless the levels came from a source.
    if (Object.Levels->Count() == 0) Object.Levels->AddLevel();
    FlagUnnamedLevel(captioned_);
    if (Object.Levels->Count() == 1 && !inherited_) MakeMainLevel(Object.Levels->Item(0));
    MergeExtensions(extensions);
  }

 private:
  // The root's name sets the type only while it is still unknown, so an extension or an inheriting
  // file cannot change it. A contract is a dimension with IsContract set.
  TXmlElement FindRoot() {
    const TXmlElement document = Xml.DocumentElement();
    if (const TXmlElement root = Xml.FirstElementByTagName(document, "dimension")) {
      if (Object.MDOType == mtUnknown) Object.MDOType = mtDim;
      return root;
    }
    if (const TXmlElement root = Xml.FirstElementByTagName(document, "fact")) {
      if (Object.MDOType == mtUnknown) Object.MDOType = mtFact;
      return root;
    }
    if (const TXmlElement root = Xml.FirstElementByTagName(document, "contract")) {
      if (Object.MDOType == mtUnknown) Object.MDOType = mtDim;
      Object.IsContract = true;
      return root;
    }
    throw Exception("Invalid MDO structure.");
  }

  void ReadTablesAndJoins(const TXmlElement& root) {
    // A contract's main file gets its one table from the file name, without the extension; tables,
    // relations and outriggers written in it are not read.
    if (Object.IsContract && !merge_) {
      AddContractTable(WithoutExtension(FileName));
      return;
    }
    // Only a main file may name a method. An extension gets an empty element, which tests false,
    // and goes on to the tables.
    const TXmlElement method = merge_ ? TXmlElement() : Xml.FirstElementByTagName(root, "kuvmethod");
    if (method) {
      if (!Object.ParentName.empty())
        throw Exception(InheritedMethodMessage());
      return AddMethodTable(method.Attribute("name"), "");
    }
    ReadTables(root, "designrectright", "");
    ReadJoins(root);
    for (const TXmlElement& e : Xml.ChildNodesOf(root, "outriggers")) {
      TOutrigger& outrigger = Object.Outriggers->AddOutrigger();
      const TSplitName split = SplitFullName(e.Attribute("fullname"));
      outrigger.Name = split.Name;
      outrigger.FullName = split.FullName;
      outrigger.FileBase = split.FileBase;
      ReadOutriggerRelations(outrigger, e);
    }
  }

  void ReadAttributes(const TXmlElement& root) {
    const TXmlNodeList& children = Xml.ChildNodesOf(root, "attributes");
    // AttributesFromTables also tells the writer to leave the attributes out, so they are built
    // again at the next reading.
    if (children.empty() && !inherited_ && !merge_) {
      Object.AttributesFromTables = true;
      Object.BuildAttributesFromTables();
      return;
    }
    Object.AttributesFromTables = false;
    for (const TXmlElement& e : children) {
      // ReadAttribute stands before the || on purpose: the other way round, the first captioned
      // attribute would stop the later ones from being read.
      if (SameTextAscii(e.Name(), "attribute"))
        captioned_ = ReadAttribute("", "", e).Captioned || captioned_;
      else if (SameTextAscii(e.Name(), "level"))
        ReadLevel(e);
    }
  }

  void ReadLevel(const TXmlElement& e) {
    const std::string name = e.Attribute("name");
    // An existing level of that name is reused, so an extension or an inheriting file can add
    // attributes to it.
    TMDOLevel* found = Object.Levels->FindLevel(name);
    TMDOLevel& level = found ? *found : Object.Levels->AddLevel();
    if (!found) level.Name = name;
    // Without inheritance the level named like the object's file becomes the main one. An explicit
    // "main" is handled further down and so overrides this choice.
    if (!inherited_) {
      if (SameTextAscii(name, start_base_))
        MakeMainLevel(level);
      else
        level.SetMain(false);
    }
    // The count includes a level just added, so the third new level without a path gets "3".
    level.Path = e.HasAttribute("path") ? e.Attribute("path") : std::to_string(Object.Levels->Count());
    if (e.HasAttribute("caption")) level.Caption = NameToCaption(e.Attribute("caption"));
    if (e.HasAttribute("main")) {
      if (e.Attribute("main") == "1")
        MakeMainLevel(level);
      else
        level.SetMain(false);
    }
    if (e.HasAttribute("tablename")) level.TableName = e.Attribute("tablename");
    // Roles are stored with the level's name: "Code" in level "Product" becomes "Product.Code". An
    // absent attribute leaves the field alone, an empty one clears it.
    auto role = [&](const char* attribute, std::string& field) {
      if (!e.HasAttribute(attribute)) return;
      const std::string value = e.Attribute(attribute);
      field = !name.empty() && !value.empty() ? name + "." + value : value;
    };
    role("keyattribute", level.KeyAttribute);
    role("displayattribute", level.DisplayAttribute);
    role("codeattribute", level.CodeAttribute);
    const std::string table = e.Attribute("tablename");
    for (const TXmlElement& child : Xml.ElementsByTagName(e, "*")) {
      const TAttributeRead read = ReadAttribute(name, table, child);
      level.HasCaptions = level.HasCaptions || read.Captioned;
      // In a dimension a captioned attribute is enough to set the flag; in other objects it must
      // also be degenerate and not a key.
      level.CaptionFlag = level.CaptionFlag || (read.Captioned && (Object.MDOType == mtDim || read.Attribute.IsDegenerateNonKey()));
    }
  }

  uint8_t merge_;
  std::string start_base_;
  bool inherited_ = false;
  bool captioned_ = false;
};

}  // namespace

void TMDMDOXMLLoader::Load(const std::string& fileName, TMDO& object, uint8_t merge) {
  // Must come before the reading object is built, since its constructor takes the start base from
  // DefinitionFile. An extension leaves the main file's name in place.
  if (!merge) object.DefinitionFile = fileName;
  TMetadataDocument document(object.Universe->MetaStorage.get(), fileName, fileName, "mext.");
  TObjectXmlReading(object, document.Xml(), fileName, merge).Read(document.Extensions());
}

}  // namespace kuv::MDModel
