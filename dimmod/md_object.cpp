/*
 * Builds one model object from its file on first use and hands out its parts. The constructor
 * derives the names and makes the lists; the loading getters call LoadIfNeeded, which picks the
 * class or object reader by file extension and lets it fill those same lists.
 * BuildAttributesFromTables makes attributes out of table columns and works on the member lists
 * directly, not through the getters. Loaded and LoadError together decide whether a file is read,
 * skipped or refused.
 */
#include "dimmod/md_object.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_destroy_notifier.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_mappings.h"
#include "dimmod/md_object_xml.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/hash/hash_list.h"

namespace kuv::MDModel {

namespace {

// The name without folder ("/" or "\") and extension, and the extension with its dot.
std::string_view BaseName(std::string_view fileName) {
  // "dir/vendas.mdo" is cut to "vendas.mdo" and then to "vendas"; without a dot, rfind gives npos
  // and substr keeps the whole name.
  const auto slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  return fileName.substr(0, fileName.rfind('.'));
}

std::string_view Extension(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  const auto slash = fileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder, so "v1.2/vendas" has no extension while
  // "v1.2/vendas.mdo" has ".mdo".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) return {};
  return fileName.substr(dot);
}

}  // namespace

TMDO::TMDO(TMDUniverse* universe, std::string_view fileName, std::string_view name, std::string_view fullName)
    : Universe(universe) {
  FileExtension = std::string(Extension(fileName));
  Relations = std::make_unique<TMDORelationsList>(universe, false, this);
  Conditions = std::make_unique<TMDConditionList>();
  QualifiedConditions = std::make_unique<TMDConditionList>();
  Outriggers = std::make_unique<TOutriggerList>(this);
  DestroyNotifiers = std::make_unique<TDestroyNotifierList>();
  Mappings = std::make_unique<TkuvMappingsList>();
  Tables = std::make_unique<TMDOTablesList>(this, true);
  TableRelations = std::make_unique<TTableRelationsList>(true);
  Attributes = std::make_unique<TMDOAttributeList>(this);
  Levels = std::make_unique<TMDOLevelList>(this);
  Recursions = std::make_unique<TRecursion>();
  // Each default builds on the one before, so the order matters: "vendas.mdo" with no names given
  // yields Name and FullName "vendas" and Key "vendas$vendas".
  FileBaseName = std::string(BaseName(fileName));
  Name = name.empty() ? FileBaseName : std::string(name);
  FullName = fullName.empty() ? Name : std::string(fullName);
  Key = FullName + "$" + Name;
  FileName = std::string(fileName);
}

TMDO::~TMDO() {
  // The notifiers receive this object, so they must run while its lists still exist.
  DestroyNotifiers->Run(this);
  Relations.reset();
  Conditions.reset();
  QualifiedConditions.reset();
  DestroyNotifiers.reset();
  Mappings.reset();
  Tables.reset();
  TableRelations.reset();
  Attributes.reset();
  Levels.reset();
  Recursions.reset();
  Outriggers.reset();
}

void TMDO::LoadIfNeeded() {
  if (!LoadError.empty()) throw Exception(LoadError);
  if (Loaded) return;
  // Set before the read, so that a getter called while the file is being read returns the lists as
  // far as they are filled instead of starting a second read.
  Loaded = true;
  try {
    if (!FileName.empty()) LoadFile(FileName);
  } catch (const Exception& e) {
    // Loaded stays true after a failure, so this message, tested first, is what keeps later calls
    // from handing out half-read lists.
    LoadError = e.Message();
    throw;
  }
  if (!Levels->FindLevel("")) Levels->AddLevel();
}

std::unique_ptr<TMDO> TMDO::Clone(std::string_view name, std::string_view fullName) {
  // The clone gets its own lists and starts with Loaded false, so it reads the file for itself;
  // content already held here is not copied.
  auto clone = std::make_unique<TMDO>(Universe, FileName, name, fullName);
  clone->FileName = FileName;
  return clone;
}

void TMDO::ReadFile(const std::string& fileName, uint8_t merge) {
  const TMDFileReaders& readers = MetadataFileReaders();
  (HasExtension(fileName, "mdc") ? readers.Class : readers.Object)(fileName, *this, merge);
}

void TMDO::LoadFile(const std::string& fileName) { ReadFile(fileName, 0); }

void TMDO::SaveToStream(TStream& stream) {
  if (!HasExtension(DefinitionFile, "mdc")) TMDMDOXMLSaver::Save(*this, 0, stream);
}

void TMDO::MergeFile(const std::string& fileName) { ReadFile(fileName, 1); }

TMDOTablesList& TMDO::GetTables() {
  LoadIfNeeded();
  return *Tables;
}

TTableRelationsList& TMDO::GetTableRelations() {
  LoadIfNeeded();
  return *TableRelations;
}

TMDOAttributeList& TMDO::GetAttributes() {
  LoadIfNeeded();
  return *Attributes;
}

TMDOLevelList& TMDO::GetLevels() {
  LoadIfNeeded();
  return *Levels;
}

TOutriggerList& TMDO::GetOutriggers() {
  LoadIfNeeded();
  return *Outriggers;
}

TMDOType TMDO::GetMDOType() {
  LoadIfNeeded();
  return MDOType;
}

int32_t TMDO::GetSize() {
  LoadIfNeeded();
  return Size;
}

TMDORelationsList& TMDO::GetRelations() {
  ResolveInheritance();
  return *Relations;
}

TMDOAttribute* TMDO::GetKeyAttribute() {
  LoadIfNeeded();
  return MainLevel ? Attributes->FindIndexed(MainLevel->KeyAttribute) : nullptr;
}

TMDOAttribute* TMDO::GetOwnerAttribute() {
  LoadIfNeeded();
  return MainLevel ? Attributes->FindIndexed(MainLevel->OwnerAttribute) : nullptr;
}

std::string TMDO::GetAlias() {
  LoadIfNeeded();
  return AliasText();
}

std::string TMDO::AliasText() const {
  if (!Alias.empty()) return Alias;
  // Only the first dot counts: "a.b.c" passes "b.c" on to NameToCaption.
  const auto dot = FullName.find('.');
  return NameToCaption(dot == std::string::npos ? std::string_view(FullName) : std::string_view(FullName).substr(dot + 1));
}

// For the full name "prod" the value "Prod" is stored as an empty alias, and AliasText goes on
// deriving the caption from the name.
void TMDO::SetAlias(std::string_view value) { Alias = SameTextAscii(value, FullName) ? std::string() : std::string(value); }

bool TMDO::IsManyOutrigger() const { return Outrigger && Outrigger->HasManySide(); }

bool TMDO::HasAttributes(const TStringList& names, bool skipVirtual) {
  TMDOAttributeList& attributes = GetAttributes();
  for (const std::string& name : names) {
    if (name == "*") continue;
    const TMDOAttribute* attribute = attributes.Find(name);
    if (!attribute || (skipVirtual && attribute->Virtual)) return false;
  }
  return true;
}

void TMDO::BuildAttributesFromTables() {
  // Clearing first makes a second run rebuild the attributes instead of adding to them.
  Attributes->Clear();
  THashList given(1000);  // adding a name given already raises "Duplicated item: "
  given.SetCompareMode(THashCompare::IgnoreCase);
  given.SetDuplicates(THashDuplicates::Error);
  for (int t = 0; t < Tables->Count(); ++t) {
    TTablesSchema& table = Tables->Item(t);
    std::unique_ptr<TKUVSymbolDefs> definitions;
    const TkuvMapping* mapping = nullptr;
    // There is no early exit, so when several mappings name the same table the last one counts.
    for (int m = 0; m < Mappings->Count(); ++m)
      if (SameTextAscii(Mappings->Item(m).Alias, table.TableName)) mapping = &Mappings->Item(m);
    if (mapping) definitions = TKUVSymbolDefs::CreateForInterface(mapping->Name, 1, true);
    // A single table gives unprefixed attributes; with two or more, the column NOME of "cli"
    // becomes "cli.NOME".
    const std::string prefix = Tables->Count() < 2 ? std::string() : table.TableName;
    for (int c = 0; c < table.FieldCount(); ++c) {
      const TFieldsSchema& column = table.Field(c);
      // With CODIGO in both "cli" and "ven", the second is named "ven_CODIGO", while its field
      // name below stays "CODIGO" to match the column.
      const bool repeated = given.Contains(column.Name);
      TMDOAttribute& attribute =
          Attributes->AddAttribute(prefix, repeated ? table.TableName + "_" + column.Name : column.Name, true);
      attribute.Order = c;
      attribute.SetFieldName(column.Name);
      attribute.TableName = table.TableName;
      attribute.TableKey = Key + "%" + table.TableName;
      attribute.CanGroup = true;
      attribute.TypeText.clear();
      // This runs per column, so a table without columns gets no level.
      if (!Levels->FindLevel(table.TableName)) Levels->AddLevel().Name = table.TableName;
      if (!HasTransforms) attribute.Caption = column.Caption.empty() ? attribute.Name : column.Caption;
      const int index = definitions ? definitions->IndexOf(column.Name) : -1;
      if (index >= 0) {
        const TKUVSymbolDef& definition = definitions->GetItem(index);
        // A parameter overrides the column's caption and order only if it has no type name or a
        // "list:" one, and has flag bit 0x0001 set.
        const bool listed = definition.TypeName().empty() ||
                            (definition.TypeName().size() >= 5 && SameTextAscii(definition.TypeName().substr(0, 5), "list:"));
        if (listed && (definition.Flags & 0x0001)) {
          attribute.Caption = definition.GetCaption();
          attribute.Order = definition.Order;
        }
      }
      given.Add(attribute.Name, nullptr);
    }
  }
  Attributes->SortByTable();
}

}  // namespace kuv::MDModel
