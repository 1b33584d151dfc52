#pragma once
// TkuvRecordsetAdapter: a recordset built in the reports library handed out
// as a rowset (the host's rowset adapter, with the reports' own rules):
//
// - updates are append-only (an edited record is rewritten at the end);
// - field type codes follow the data-set field types: 7 money, 10 time,
//   11 date and time, 15 blob or nested rowset, 16 long text;
// - a null field reads as an unassigned value and as an empty text;
// - a nested rowset field reads as a TkuvRetainedRecordsetAdapter, a long
//   text or blob as a stream (empty when the field holds nothing); both keep
//   this adapter, and so its recordset, alive;
// - a failed read by name raises "Error reading field <name>:<message> of <definition>";
// - Locate keeps a temporary hash index until the next change;
// - SetFilter starts again from all records and is what Filter() answers;
//   SetFilterAndReturn narrows the records in view and leaves it alone;
// - Join puts every left column before every right one; a left row meets at
//   most one right row (the first found).
#include <memory>
#include <string>
#include <vector>

#include "server/common/recordset/recordset_data.h"
#include "server/common/streams/stream_adapter.h"

namespace kuv {

class TkuvRecordsetAdapter : public TkuvRecordsetData, public IkuvCloneData {
 public:
  explicit TkuvRecordsetAdapter(std::unique_ptr<TkuvRecordset> recordset);
  // Over a recordset that stays the caller's and must outlive the adapter.
  explicit TkuvRecordsetAdapter(TkuvRecordset& recordset);
  KUV_INTERFACED(TkuvRecordsetAdapter, IkuvWriteData, IkuvData, IkuvCloneData)

  // A second cursor over the same data, which keeps this adapter alive.
  IntfPtr<IkuvWriteData> Clone() override;

  int32_t FieldType(int32_t index) override;
  IntfPtr<IkuvData> NestedRowset(const std::string& field) override;
  Variant ValueByIndex(int32_t index) override;
  Variant Value(const std::string& field) override;
  // Streams (nested rowsets too) read whole; numbers with "." as decimal separator.
  std::string FieldText(const std::string& field) override;

  void PostEdit() override;
  void Delete() override;
  // Writes the record buffer as a new record at the end and makes it current.
  void Post() override;
  // Rows of the other rowset by field name, then back to the first record.
  void AppendRows(IkuvData* other) override;
  // option above 0: only that many leading fields are compared; else all.
  bool Locate(const std::vector<std::string>& fields, int32_t option, const std::vector<Variant>& values) override;
  std::string Filter() override { return filter_text_; }
  void SetFilter(const std::string& filter) override;
  // Narrows the records in view; an empty expression does nothing.
  IntfPtr<IkuvWriteData> SetFilterAndReturn(const std::string& filter) override;
  // options bit 0 keeps the left rows without a match (a left outer join);
  // without it only matched rows come out.
  IntfPtr<IkuvWriteData> Join(IkuvData* other, const std::vector<std::string>& left,
                              const std::vector<std::string>& right, int32_t options) override;
  // Type codes 1 (text of size), 3, 5, 6, 9, 11 (a date), 15 and 16; expression
  // (the interface's caption argument) makes the field calculated.
  void AddField(const std::string& name, const std::string& expression, int32_t size, int32_t type) override;

 private:
  void Prepare();

  std::string filter_text_;
  std::string view_filter_;  // the condition of the records in view
};

// The reference to the adapter a retained object came from. A base listed
// first, so that it goes last: what the object holds (a shared recordset, a
// blob stream) reads from the parent's recordset until it is freed.
struct TkuvParentReference {
  IntfPtr<IInterface> Parent;
};

// An adapter over a recordset made from another adapter's (a nested rowset,
// a clone), owning it and keeping the parent alive. Asked for the system's
// stream interface it answers the recordset in its saved form.
class TkuvRetainedRecordsetAdapter : private TkuvParentReference, public TkuvRecordsetAdapter {
 public:
  TkuvRetainedRecordsetAdapter(IntfPtr<IInterface> parent, std::unique_ptr<TkuvRecordset> recordset)
      : TkuvParentReference{std::move(parent)}, TkuvRecordsetAdapter(std::move(recordset)) {}
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
};

// A stream over a long field that keeps the adapter it came from alive.
class TkuvRetainedStreamAdapter : private TkuvParentReference, public TkuvStreamAdapter {
 public:
  TkuvRetainedStreamAdapter(IntfPtr<IInterface> parent, std::unique_ptr<TStream> stream)
      : TkuvParentReference{std::move(parent)}, TkuvStreamAdapter(std::move(stream)) {}
};

}  // namespace kuv
