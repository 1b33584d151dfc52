#pragma once
// The steps that the object file reader and the class file reader share:
// size and transforms, the method and contract tables, tables, joins,
// outrigger relations, conditions, attributes with their object references
// and derived attributes, contract fields and extension files. Class files
// differ in a few rules of attribute reading, which ClassFile selects.
#include <cstdint>
#include <string>

#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_names.h"

namespace kuv::MDModel {

class TMDO;
class TMDOAttribute;
class TMDOLevel;
class TOutrigger;
class TTablesSchema;

class TObjectFileReader {
 public:
  TObjectFileReader(TMDO& object, TxpObjModelEx& xml, std::string fileName, bool classFile)
      : Object(object), Xml(xml), FileName(std::move(fileName)), ClassFile(classFile) {}

  // Clears the has-degenerate flag; "size" (absent: 2147483647), "transforms".
  void ReadSizeAndTransforms(const TXmlElement& root);
  // The table of a method-bound object: "#replace(MTD_" + flattened method
  // + ")", one field per output definition of the method's interface.
  void AddMethodTable(const std::string& method, const std::string& fileBase);
  // "#replace(CONTRACT_" + flattened file name + ")".
  TTablesSchema& AddContractTable(const std::string& fileBase);
  // One field per attribute, in attribute order.
  void AddContractFields(TTablesSchema& table);
  void ReadTables(const TXmlElement& root, std::string_view rightEdge, const std::string& fileBase);
  void ReadJoins(const TXmlElement& root);
  // The "relation" children of element, direct and inside "relations".
  void ReadOutriggerRelations(TOutrigger& outrigger, const TXmlElement& element);
  // The "conditions" text into the plain and the prefixed list; with
  // appendAlways a new AND group is appended to lists that have conditions
  // even without a text.
  void ReadConditions(const TXmlElement& root, bool appendAlways);
  struct TAttributeRead {
    TMDOAttribute& Attribute;
    bool Captioned;
  };
  // Reads one attribute element (owner: its level's name; table: its
  // level's table).
  TAttributeRead ReadAttribute(const std::string& owner, const std::string& table, const TXmlElement& e);
  // The unnamed level gets the captioned flag OR-ed into its two flags.
  void FlagUnnamedLevel(bool captioned);
  void MergeExtensions(const TStringList& extensions);

  TMDO& Object;
  TxpObjModelEx& Xml;
  std::string FileName;
  bool ClassFile;
  // The main level's key field and table before the class's own attributes.
  std::string KeyField;
  std::string KeyTable;

 private:
  TMDOAttribute& FindOrAddAttribute(const std::string& owner, const std::string& name);
  int ReadFieldType(const std::string& text);
  void ReadObjectReference(TMDOAttribute& attribute, std::string value, const TXmlElement& e);
  void ResolveTable(TMDOAttribute& attribute, const std::string& table, const TXmlElement& e);
  void RecordLevelRoles(TMDOAttribute& attribute, const TXmlElement& e);
  void ReadDerivedAttributes(TMDOAttribute& source, const TXmlElement& e);
};

// "Objetos herdados não podem  ter métodos KUV associados": a method-bound
// object may not have an inheritance source.
std::string InheritedMethodMessage();
// Makes the level main and the main level of its object.
void MakeMainLevel(TMDOLevel& level);
// "forced": "always" 1, "connect" 2, anything else 0 (ASCII case-insensitive).
uint8_t ForcedFromText(std::string_view text);
// Sorted names, each once (ASCII case-insensitive), with the comma list's.
void AddCommaNames(TStringList& names, std::string_view text);
// The file name without its extension (folders kept).
std::string WithoutExtension(const std::string& fileName);
// The file name without folder and extension.
std::string FileBaseOf(const std::string& fileName);

}  // namespace kuv::MDModel
