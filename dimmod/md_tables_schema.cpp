/*
 * Holds one table's names and columns, and fetches the columns from the universe the first time
 * they are asked for. FieldCount, Field and FindField go through LoadIfNeeded, which calls
 * LoadFields until FieldsLoaded is set. LoadFields borrows the shared description from the object
 * cache, or builds it, and copies it, so a table never points into the cache. The names that
 * decide what is described must therefore be set before the first column access.
 */
#include "dimmod/md_tables_schema.h"

#include "dimmod/md_names.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_cache.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

TTablesSchema::TTablesSchema(TMDO* owner) : Owner(owner) {
  if (Owner) Owner->Universe->Tables->Append(this);
}

// Reaches into the owner's universe, so the universe and its Tables must outlive the table.
TTablesSchema::~TTablesSchema() {
  if (Owner) Owner->Universe->Tables->Remove(this);
}

void TTablesSchema::AddField(std::string_view name, uint8_t dataType, int32_t size, int32_t decimals) {
  TFieldsSchema& field = fields_.AddFieldSchema();
  field.Name = std::string(name);
  field.DataType = dataType;
  field.Size = size;
  field.Decimals = decimals;
}

// Clears first, so source must not be this table's own list. Without allFacts the Caption,
// Description and Visible of the copies keep their defaults.
void TTablesSchema::CopyColumns(const TFieldsList& source, bool allFacts) {
  fields_.Clear();
  for (int i = 0; i < source.Count(); ++i) {
    const TFieldsSchema& from = source.Item(i);
    if (!allFacts) {
      AddField(from.Name, from.DataType, from.Size, from.Decimals);
      continue;
    }
    fields_.AddFieldSchema() = from;
  }
}

void TTablesSchema::Assign(TTablesSchema& source) {
  if (&source == this) return;
  // Loading comes first, so a failing description throws before anything in the copy has changed.
  source.LoadIfNeeded();
  FieldsLoaded = true;
  ContractName = source.ContractName;
  TableName = source.TableName;
  Key = source.Key;
  PhysicalName = source.PhysicalName;
  SourceName = source.SourceName;
  MethodName = source.MethodName;
  NoDescribe = source.NoDescribe;
  CopyColumns(source.fields_, false);
}

void TTablesSchema::LoadIfNeeded() {
  if (!FieldsLoaded) LoadFields();
}

int TTablesSchema::FieldCount() {
  LoadIfNeeded();
  return fields_.Count();
}

TFieldsSchema& TTablesSchema::Field(int index) {
  LoadIfNeeded();
  return fields_.Item(index);
}

TFieldsSchema* TTablesSchema::FindField(std::string_view name) {
  LoadIfNeeded();
  for (int i = 0; i < fields_.Count(); ++i)
    if (SameTextAscii(fields_.Item(i).Name, name)) return &fields_.Item(i);
  return nullptr;
}

TFieldsSchema& TTablesSchema::FieldByName(std::string_view name) {
  TFieldsSchema* field = FindField(name);
  if (!field) throw Exception("Field " + std::string(name) + " not found in table " + TableName);
  return *field;
}

bool TTablesSchema::Describable() const {
  // Columns added by hand with AddField also keep a table from being described.
  return Owner && !TableName.empty() && fields_.Count() == 0 && !NoDescribe && MethodName.empty();
}

std::string TTablesSchema::DescribeName() const {
  return SourceName.empty() ? AfterPercent(TableName) : SourceName;
}

std::string TTablesSchema::CacheName() const {
  const std::string describe = DescribeName();
  const std::string source = Owner ? Owner->Universe->DataSourceName() : std::string();
  return "dbschema.fields." + (source.empty() ? describe : source + "." + describe);
}

void TTablesSchema::LoadFields() {
  if (Describable()) {
    const std::string name = CacheName();
    TObject* cached = CacheAcquire(name);
    auto* fields = static_cast<TFieldsList*>(cached);
    std::unique_ptr<TFieldsList> described;
    try {
      if (!fields) {
        described = std::make_unique<TFieldsList>();
        Owner->Universe->DescribeTable(DescribeName(), *described);
        fields = described.get();
      }
      CopyColumns(*fields, true);
    } catch (...) {
      // Nothing half-described stays cached: the entry is handed back empty.
      TObject* none = cached;
      CacheRelease(name, none);
      throw;
    }
    // A newly described list passes to the cache here, while a borrowed one is handed back. Each
    // acquire needs its release, or other users of the name would keep waiting.
    TObject* keep = described ? described.release() : cached;
    CacheRelease(name, keep);
  }
  // Reached for tables that cannot be described too: one read while TableName is still empty
  // counts as loaded, and LoadIfNeeded will not ask again.
  FieldsLoaded = true;
}

}  // namespace kuv::MDModel
