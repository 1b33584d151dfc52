#pragma once
// TMetadataPersister: the five recordsets of a data dictionary (".dbd").
//
// | order | recordset   | definition name             | merge key |
// |-------|-------------|-----------------------------|-----------|
// | 1     | Objects     | dbdic.objects.objects       | NAME      |
// | 2     | Views       | dbdic.objects.views         | NAME      |
// | 3     | StoredProcs | dbdic.objects.storedprocs   | NAME      |
// | 4     | Relations   | dbdic.objects.relations     | (never)   |
// | 5     | Checks      | dbdic.objects.checks        | NAME      |
//
// A ".dbd" file is these recordsets in the recordset stream format, one after
// the other in that order, with no header or count; a reader stops at the end
// of the bytes, so a short file leaves the later recordsets empty. Include
// files beside a dictionary B.dbd (B*.dbd.ext, then B!*.dbd, then B_*.dbd,
// each mask in name order ignoring case) are read with their own includes and
// merged into it.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/stream.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

class TMetadataPersister {
 public:
  TMetadataPersister();
  virtual ~TMetadataPersister() = default;
  TMetadataPersister(const TMetadataPersister&) = delete;
  TMetadataPersister& operator=(const TMetadataPersister&) = delete;

  TkuvRecordset& Objects() { return *objects_; }
  TkuvRecordset& Views() { return *views_; }
  TkuvRecordset& StoredProcs() { return *stored_procs_; }
  TkuvRecordset& Relations() { return *relations_; }
  TkuvRecordset& Checks() { return *checks_; }

  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream);
  // Reads the file, then merges its includes (each read with its own first).
  void LoadFromFile(const std::string& path, bool keepExisting);
  // Objects, Views, StoredProcs and Checks by NAME; Relations stay this one's.
  void MergeFrom(TMetadataPersister& other, bool keepExisting);

 private:
  // The recordsets in file order.
  TkuvRecordset* InFileOrder(int index);

  std::unique_ptr<TkuvRecordset> objects_, views_, stored_procs_, relations_, checks_;
};

// The class for dictionaries read from files.
class TMetadataFilePersister : public TMetadataPersister {};

// Merges source's rows into target by the key field (compared ignoring case):
// a new key is appended, a known one overwritten with the source's non-null
// fields unless keepExisting. A nested rowset with a "name" field is merged
// the same way by NAME; one without keeps the target's value.
void MergeRecordsets(TkuvRecordset& target, TkuvRecordset& source, std::string_view keyField, bool keepExisting);

}  // namespace kuv
