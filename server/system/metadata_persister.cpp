/*
 * Loads, saves and merges the five recordsets of a data dictionary. A file load fills them from
 * the dictionary itself, then reads each include into a persister of its own, recursively, and
 * folds that in through MergeFrom. MergeRecordsets matches rows by key and leaves the fields to
 * CopyRow, which comes back to MergeRecordsets for nested rowsets. InFileOrder holds the one
 * sequence that loading and saving share, so changing it changes the file format.
 */
#include "server/system/metadata_persister.h"

#include <map>

#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/text/ansi_case.h"
#include "server/common/recordset/recordset_data.h"

namespace kuv {

namespace {

std::unique_ptr<TkuvRecordset> DictionaryRecordset(const char* definitionName) {
  auto recordset = std::make_unique<TkuvRecordset>();
  // Record types are descriptors: their fields, not parameters, are the schema.
  recordset->SetResultDefinitions(true);
  recordset->SetDefinitionName(definitionName);
  return recordset;
}

// Orders map keys ignoring case, so "Clientes" and "CLIENTES" are the same entry.
struct TCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b) < 0; }
};

std::string KeyText(TkuvRecordset& recordset, int32_t keyPosition) {
  // Empty text stands for "no key". MergeRecordsets never indexes or looks up such rows, so a
  // source row with a null key, or from a source without the key column, is appended.
  if (keyPosition < 0 || recordset.IsNull(keyPosition)) return {};
  return std::string(recordset.FieldText(keyPosition));
}

// The merged nested rowset of a field that has one with a "name" column;
// null when the target's rowset has no such column.
std::unique_ptr<TkuvRecordset> MergedNested(TkuvRecordset& target, TkuvRecordset& source, int32_t position) {
  const std::string name = target.FieldDef(position).Name();
  std::unique_ptr<TkuvRecordset> into = target.GetNestedRecordset(name);
  if (into->FieldIndex("name") < 0) return nullptr;
  std::unique_ptr<TkuvRecordset> from = source.GetNestedRecordset(name);
  MergeRecordsets(*into, *from, "NAME", false);
  return into;
}

// Copies the source's current row onto the target's current row, field by
// field by position; nulls are skipped, nested rowsets merged when overwriting.
void CopyRow(TkuvRecordset& target, TkuvRecordset& source, bool overwriting) {
  // Fields beyond the shorter of the two layouts are left alone.
  int32_t count = std::min(target.FieldCount(), source.FieldCount());
  for (int32_t i = 0; i < count; ++i) {
    if (source.IsNull(i)) continue;
    // A freshly appended row has no nested rows to merge with, so it takes the source's rowset
    // whole through SetFieldRaw.
    if (overwriting && target.FieldLayout(i).Letter == kTypeRecord) {
      if (std::unique_ptr<TkuvRecordset> merged = MergedNested(target, source, i))
        target.SetValueByIndex(i, Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(std::move(merged)))));
      continue;
    }
    target.SetFieldRaw(i, source.FieldData(i));
  }
}

}  // namespace

TMetadataPersister::TMetadataPersister()
    : objects_(DictionaryRecordset("dbdic.objects.objects")),
      views_(DictionaryRecordset("dbdic.objects.views")),
      stored_procs_(DictionaryRecordset("dbdic.objects.storedprocs")),
      relations_(DictionaryRecordset("dbdic.objects.relations")),
      checks_(DictionaryRecordset("dbdic.objects.checks")) {}

TkuvRecordset* TMetadataPersister::InFileOrder(int index) {
  // The index must be 0 to 4; it is not checked, and both callers loop over exactly that range.
  TkuvRecordset* order[] = {objects_.get(), views_.get(), stored_procs_.get(), relations_.get(), checks_.get()};
  return order[index];
}

void TMetadataPersister::LoadFromStream(TStream& stream) {
  // A dictionary comes from a file: its records never name shared files.
  for (int i = 0; i < 5 && stream.Position() < stream.GetSize(); ++i)
    InFileOrder(i)->LoadFromStream(stream, false, TkuvRecordset::TStreamOrigin::Outside);
}

void TMetadataPersister::SaveToStream(TStream& stream) {
  for (int i = 0; i < 5; ++i) InFileOrder(i)->SaveToStream(stream, 0);
}

void TMetadataPersister::LoadFromFile(const std::string& path, bool keepExisting) {
  {
    TFileStream file(path, FileMode::OpenRead);
    LoadFromStream(file);
  }
  const std::string folder = ExtractFilePath(path);
  // For "lib.dbd" the base is "lib"; for its include "lib!a.dbd" it is "lib!a", which then looks
  // for "lib!a!*.dbd". A match is longer than the name it was derived from, so the recursion ends.
  const std::string base = ChangeFileExt(ExtractFileName(path), "");
  for (const std::string& mask : {base + "*.dbd.ext", base + "!*.dbd", base + "_*.dbd"}) {
    for (const std::string& name : ListFiles(folder, mask)) {
      TMetadataFilePersister include;
      include.LoadFromFile(folder + name, keepExisting);
      // Without keepExisting the include merged last wins a shared key; with it, the first holder
      // of the key does.
      MergeFrom(include, keepExisting);
    }
  }
}

void TMetadataPersister::MergeFrom(TMetadataPersister& other, bool keepExisting) {
  MergeRecordsets(*objects_, *other.objects_, "NAME", keepExisting);
  MergeRecordsets(*views_, *other.views_, "NAME", keepExisting);
  MergeRecordsets(*stored_procs_, *other.stored_procs_, "NAME", keepExisting);
  MergeRecordsets(*checks_, *other.checks_, "NAME", keepExisting);
}

void MergeRecordsets(TkuvRecordset& target, TkuvRecordset& source, std::string_view keyField, bool keepExisting) {
  target.SetEagerBlobs(true);
  source.SetEagerBlobs(true);
  const int32_t targetKey = target.FieldIndex(keyField);
  const int32_t sourceKey = source.FieldIndex(keyField);
  std::map<std::string, int32_t, TCaseLess> index;
  // emplace ignores a key already present, so among target rows with equal keys the first one is
  // the one that gets overwritten.
  for (target.First(); !target.Eof(); target.Next())
    if (std::string key = KeyText(target, targetKey); !key.empty()) index.emplace(std::move(key), target.Current());
  for (source.First(); !source.Eof(); source.Next()) {
    std::string key = KeyText(source, sourceKey);
    auto found = key.empty() ? index.end() : index.find(key);
    if (found == index.end()) {
      target.Append();
      CopyRow(target, source, false);
      target.PostNew();
      continue;
    }
    if (keepExisting) continue;
    target.GoTo(found->second);
    // The key field is copied too, so the row takes on the source's spelling of the name.
    CopyRow(target, source, true);
    target.Update();
  }
}

}  // namespace kuv
