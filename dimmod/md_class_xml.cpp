/*
 * Reads one class of a class file into a TMDO. Load works out which storage document holds the
 * class and opens it through the object's universe; Read then fills the object from the class
 * element. The order matters: an inherited file is loaded into the same object before the class's
 * own tables, levels and attributes, and extension documents are merged last. Helpers not defined
 * by TClassXmlReading come from TObjectFileReader, which also holds the object, the XML and the
 * key field shared by the steps.
 */
#include "dimmod/md_class_xml.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_metadata_document.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_reading.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

struct TClassName {
  std::string Storage;    // what the storage reads
  std::string ClassBase;  // the class within it
  bool Nested;
};

// "container.mdc/class.mdc": the storage reads the container under the
// name's extension; the class is the part after the first "/".
TClassName SplitClassName(const std::string& fileName) {
  const auto slash = fileName.find('/');
  if (slash == std::string::npos) return {fileName, FileBaseOf(fileName), false};
  // The extension is taken from the whole name, so "a.mdc/b.mdc" gives storage "a.mdc" and class
  // name "b.mdc".
  const std::string extension = fileName.substr(WithoutExtension(fileName).size());
  const std::string storage = WithoutExtension(fileName.substr(0, slash)) + extension;
  const std::string name = fileName.substr(slash + 1);
  // A container asked for under its own name, "a.mdc/a.mdc", counts as not nested, and FindClass
  // returns the outer class.
  return {storage, FileBaseOf(name), storage != name};
}

class TClassXmlReading : public TObjectFileReader {
 public:
  TClassXmlReading(TMDO& object, TxpObjModelEx& xml, const std::string& fileName, uint8_t merge)
      : TObjectFileReader(object, xml, fileName, true), merge_(merge) {}

  void Read(const TClassName& name, const TStringList& extensions) {
    const TXmlElement element = FindClass(name);
    ReadType(element);
    const std::string inherited = element.Attribute("inheritedfrom");
    if (!inherited.empty()) {
      Object.LoadFile(AfterDollar(inherited) + ".mdc");
      // Set again because the parent was loaded into this same object; the definition file must
      // name the class asked for.
      Object.DefinitionFile = FileName;
    }
    // A merge without "inheritedfrom" keeps the parent already known; a plain load overwrites it,
    // with an empty name too.
    if (!merge_ || !inherited.empty()) Object.ParentName = inherited;
    if (TMDOAttribute* key = Object.MainLevel ? Object.Attributes->FindIndexed(Object.MainLevel->KeyAttribute) : nullptr) {
      KeyField = key->FieldName;
      KeyTable = key->TableName;
    }
    ReadSizeAndTransforms(element);
    // Cleared after the parent load, so the class's own list replaces the inherited one.
    Object.Implements.clear();
    for (const TXmlElement& e : Xml.ElementsByTagName(element, "implements"))
      AddCommaNames(Object.Implements, e.Attribute("name"));
    if (element.HasAttribute("caption")) Object.SetAlias(NameToCaption(element.Attribute("caption")));
    const std::string base = WithoutExtension(FileName);
    if (const TXmlElement method = Xml.FirstElementByTagName(element, "kuvmethod")) {
      // ParentName is tested rather than this element's attribute, so a merge into an object that
      // already has a parent is refused as well.
      if (!Object.ParentName.empty())
        throw Exception(InheritedMethodMessage());
      AddMethodTable(method.Attribute("name"), base);
    } else {
      ReadTables(element, "designrect.right", base);
      ReadJoins(element);
    }
    for (const TXmlElement& e : Xml.ElementsByTagName(element, "class")) {
      TOutrigger& outrigger = Object.Outriggers->AddOutrigger();
      outrigger.FullName = outrigger.FileBase = e.Attribute("name");
      outrigger.DeclaringFile = base;
    }
    ReadConditions(element, true);
    // The level with the empty name must exist before the attributes are read.
    if (!Object.Levels->FindLevel("")) MakeMainLevel(Object.Levels->AddLevel());
    const TXmlNodeList& attributes = Xml.ElementsByTagName(element, "attribute");
    bool captioned = false;
    if (attributes.empty() && Object.ParentName.empty()) {
      Object.AttributesFromTables = true;
      Object.BuildAttributesFromTables();
    }
    // ReadAttribute stands left of the "||", so each attribute is read even after one was
    // captioned.
    for (const TXmlElement& e : attributes) captioned = ReadAttribute("", "", e).Captioned || captioned;
    if (Object.IsContract) AddContractFields(AddContractTable(base));
    FlagUnnamedLevel(captioned);
    // A sole level becomes the main one only if this element names no parent.
    if (Object.Levels->Count() == 1 && inherited.empty()) {
      TMDOLevel& level = Object.Levels->Item(0);
      MakeMainLevel(level);
      level.HasCaptions = level.CaptionFlag = captioned;
    }
    MergeExtensions(extensions);
  }

 private:
  TXmlElement FindClass(const TClassName& name) {
    const TXmlElement outer = Xml.FirstElementByTagName(Xml.DocumentElement(), "class");
    if (!outer) throw Exception("Invalid MDO structure.");
    if (!name.Nested) return outer;
    for (const TXmlElement& nested : Xml.ElementsByTagName(outer, "class"))
      if (SameTextAscii(nested.Attribute("name"), name.ClassBase)) return nested;
    // No nested class of that name: the outer class is read instead of raising.
    return outer;
  }

  void ReadType(const TXmlElement& element) {
    // A type set earlier is kept, and IsContract is then left as it was.
    if (Object.MDOType != mtUnknown) return;
    for (const TXmlElement& e : Xml.ElementsByTagName(element, "implements")) {
      const std::string kind = e.Attribute("name");
      if (SameTextAscii(kind, "fact")) Object.MDOType = mtFact;
      if (SameTextAscii(kind, "contract")) Object.IsContract = true;
    }
    if (Object.MDOType == mtUnknown) Object.MDOType = mtDim;
  }

  uint8_t merge_;
};

}  // namespace

void TMDClassXMLLoader::Load(const std::string& fileName, TMDO& object, uint8_t merge) {
  object.DefinitionFile = fileName;
  const TClassName name = SplitClassName(fileName);
  TMetadataDocument document(object.Universe->MetaStorage.get(), name.Storage, fileName, "mext.");
  TClassXmlReading(object, document.Xml(), fileName, merge).Read(name, document.Extensions());
}

}  // namespace kuv::MDModel
