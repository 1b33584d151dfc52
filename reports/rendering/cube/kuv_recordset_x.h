/*
 * Presents a recordset through the wide rowset interface by sorting its members into four kinds.
 * Navigation, bookmark, field and count members act on the shared recordset; descriptive getters
 * return constants through Fixed. Some setters and the open, close and refresh calls succeed
 * without doing anything. Members that would edit, sort, filter or copy the data return
 * NotImplemented, by way of Refused when there is an output to clear first.
 */
#pragma once
// TkuvRecordsetX: one recordset as a read-only rowset that moves both ways,
// for the cube component to read. The cursor is the recordset's own; the
// before-first state is kept here: MoveFirst sets it, and the first
// MoveNext after it only leaves it, so a reader looping "MoveFirst, while
// not EOF ... MoveNext" sees the first record once.
#include "reports/rendering/cube/kuv_fields_x.h"

namespace kuv::Reports {

inline constexpr TGUID CLASS_kuvRecordsetX{0xF7644119, 0x878F, 0x4614, {0xB9, 0xA3, 0x73, 0xD0, 0xAE, 0xF6, 0x02, 0x0B}};

struct IkuvRecordsetX : ADORecordset {
  static constexpr TGUID IID{0xDBAD9B53, 0xC800, 0x4C07, {0xBE, 0x21, 0x53, 0xB5, 0x93, 0x4A, 0xAF, 0x60}};
};

class TkuvRecordsetX : public TCOMObject, public IkuvRecordsetX {
  KUV_AUTOMATION_INTERFACES(IkuvRecordsetX, IID_ADO, IID_Recordset15, IID_Recordset20, IID_Recordset21,
                            IkuvRecordsetX::IID)
 public:
  // The recordset stays the caller's and must outlive the object.
  explicit TkuvRecordsetX(TkuvRecordset* recordset);

  HRESULT GetAbsolutePosition(int32_t& position) override;
  HRESULT PutAbsolutePosition(int32_t position) override;
  // Reads the flag alone, so a new object answers false until MoveFirst or a position of adPosBOF
  // sets it.
  HRESULT GetBOF(int16_t& bof) override;
  HRESULT GetBookmark(Variant& bookmark) override;
  HRESULT PutBookmark(const Variant& bookmark) override;
  // Reports the whole recordset as the cache, so the size follows the record count and cannot be
  // set.
  HRESULT GetCacheSize(int32_t& size) override { return GetRecordCount(size); }
  HRESULT GetEOF(int16_t& eof) override;
  // The fields read through the same recordset, so a field obtained once shows new values after
  // each move.
  HRESULT GetFields(IntfPtr<ADOFields>& fields) override;
  HRESULT GetRecordCount(int32_t& count) override;
  HRESULT MoveNext() override;
  HRESULT MovePrevious() override;
  HRESULT MoveFirst() override;
  HRESULT MoveLast() override;
  HRESULT CompareBookmarks(const Variant& bookmark1, const Variant& bookmark2, int32_t& compare) override;

  // From here to GetIndex the answers are constants given with success, so a reader that inspects
  // these settings is not stopped by an error.
  HRESULT GetActiveConnection(Variant& connection) override { return Fixed(connection, Variant()); }
  HRESULT GetCursorType(int32_t& type) override { return Fixed(type, 1); }  // keyset
  HRESULT GetLockType(int32_t& type) override { return Fixed(type, 1); }    // read-only
  // The largest int32_t, so no count GetRecordCount can return exceeds it.
  HRESULT GetMaxRecords(int32_t& count) override { return Fixed(count, 2147483647); }
  HRESULT GetSource(Variant& source) override { return Fixed(source, Variant()); }
  // Page number, page count and page size are all 0 and their setters are refused: there is no
  // paging to rely on.
  HRESULT GetAbsolutePage(int32_t& page) override { return Fixed(page, 0); }
  HRESULT GetEditMode(int32_t& mode) override { return Fixed(mode, 0); }
  HRESULT GetFilter(Variant& filter) override { return Fixed(filter, Variant()); }
  HRESULT GetPageCount(int32_t& count) override { return Fixed(count, 0); }
  HRESULT GetPageSize(int32_t& size) override { return Fixed(size, 0); }
  HRESULT GetSort(std::string& sort) override { return Fixed(sort, std::string()); }
  HRESULT GetStatus(int32_t& status) override { return Fixed(status, 0); }
  // Stays 1 even after Close, which changes nothing.
  HRESULT GetState(int32_t& state) override { return Fixed(state, 1); }  // open
  HRESULT GetCursorLocation(int32_t& location) override { return Fixed(location, 2); }  // server
  HRESULT GetDataSource(IntfPtr<IInterface>& source) override { return Fixed(source, IntfPtr<IInterface>()); }
  HRESULT GetActiveCommand(IntfPtr<IInterface>& command) override { return Fixed(command, IntfPtr<IInterface>()); }
  HRESULT GetStayInSync(int16_t& stay) override { return Fixed(stay, int16_t{0}); }
  HRESULT GetDataMember(std::string& member) override { return Fixed(member, std::string()); }
  HRESULT GetIndex(std::string& index) override { return Fixed(index, std::string()); }

  // Accepted and dropped. PutLockType(3) succeeds, for example, yet GetLockType still gives 1.
  HRESULT PutCursorType(int32_t) override { return kSucceeded; }
  HRESULT PutLockType(int32_t) override { return kSucceeded; }
  HRESULT PutCursorLocation(int32_t) override { return kSucceeded; }
  HRESULT PutMarshalOptions(int32_t) override { return kSucceeded; }
  HRESULT PutStayInSync(int16_t) override { return kSucceeded; }
  // The recordset belongs to the caller, so it is left untouched and can still be read through
  // this object.
  HRESULT Close() override { return kSucceeded; }
  // The arguments are ignored; the data was settled by the recordset given to the constructor.
  HRESULT Open(const Variant&, const Variant&, int32_t, int32_t, int32_t) override { return kSucceeded; }
  HRESULT Requery(int32_t) override { return kSucceeded; }
  HRESULT Resync(int32_t, int32_t) override { return kSucceeded; }
  // An empty name agrees with what GetDataMember returns and succeeds; a real name would ask for a
  // selection that is not offered.
  HRESULT PutDataMember(const std::string& member) override {
    return member.empty() ? kSucceeded : NotImplemented();
  }

  // Unlike a field, which hands out an empty property collection, the rowset has none and fails.
  HRESULT GetProperties(IntfPtr<ADOProperties>& properties) override { return Refused(properties); }
  HRESULT PutRefActiveConnection(IInterface*) override { return NotImplemented(); }
  HRESULT PutActiveConnection(const Variant&) override { return NotImplemented(); }
  HRESULT PutCacheSize(int32_t) override { return NotImplemented(); }
  HRESULT PutMaxRecords(int32_t) override { return NotImplemented(); }
  HRESULT PutRefSource(IInterface*) override { return NotImplemented(); }
  HRESULT PutSource(const std::string&) override { return NotImplemented(); }
  HRESULT AddNew(const Variant&, const Variant&) override { return NotImplemented(); }
  HRESULT CancelUpdate() override { return NotImplemented(); }
  HRESULT Delete(int32_t) override { return NotImplemented(); }
  HRESULT GetRows(int32_t, const Variant&, const Variant&, Variant& result) override { return Refused(result); }
  // Relative jumps are refused; movement goes through the four Move members, a position or a
  // bookmark.
  HRESULT Move(int32_t, const Variant&) override { return NotImplemented(); }
  HRESULT xResync(int32_t) override { return NotImplemented(); }
  HRESULT Update(const Variant&, const Variant&) override { return NotImplemented(); }
  HRESULT PutAbsolutePage(int32_t) override { return NotImplemented(); }
  HRESULT PutFilter(const Variant&) override { return NotImplemented(); }
  HRESULT PutPageSize(int32_t) override { return NotImplemented(); }
  HRESULT PutSort(const std::string&) override { return NotImplemented(); }
  HRESULT xClone(IntfPtr<ADORecordset>& clone) override { return Refused(clone); }
  HRESULT UpdateBatch(int32_t) override { return NotImplemented(); }
  HRESULT CancelBatch(int32_t) override { return NotImplemented(); }
  // Refused clears a single output, so the other one is emptied by hand first.
  HRESULT NextRecordset(Variant& affected, IntfPtr<ADORecordset>& next) override {
    affected = Variant();
    return Refused(next);
  }
  // Values are read through GetFields and the field's GetValue instead.
  HRESULT GetCollect(const Variant&, Variant& value) override { return Refused(value); }
  HRESULT PutCollect(const Variant&, const Variant&) override { return NotImplemented(); }
  HRESULT GetMarshalOptions(int32_t& options) override { return Refused(options); }
  HRESULT Find(const std::string&, int32_t, int32_t, const Variant&) override { return NotImplemented(); }
  HRESULT Cancel() override { return NotImplemented(); }
  HRESULT PutRefDataSource(IInterface*) override { return NotImplemented(); }
  HRESULT xSave(const std::string&, int32_t) override { return NotImplemented(); }
  HRESULT GetString(int32_t, int32_t, const std::string&, const std::string&, const std::string&,
                    std::string& text) override {
    return Refused(text);
  }
  HRESULT Clone(int32_t, IntfPtr<ADORecordset>& clone) override { return Refused(clone); }
  HRESULT Seek(const Variant&, int32_t) override { return NotImplemented(); }
  HRESULT PutIndex(const std::string&) override { return NotImplemented(); }
  // True only when every option asked for is among moving back, bookmarks
  // and the absolute position: the only features that act.
  HRESULT Supports(int32_t cursorOptions, int16_t& supported) override;

  // Must not be null: members dereference it directly, and the field collection walks its fields
  // during construction.
  TkuvRecordset* Recordset;  // not owned
  // Made once by the constructor and returned by each GetFields call; it picks up a changed schema
  // only through its own Refresh.
  IntfPtr<TkuvFieldsX> Fields;
  // Marks before-first while the cursor already stands where First() left it; MoveNext and
  // MoveLast clear it.
  bool AtBOF = false;

 private:
  // The value has its own type parameter, so it need not match the output's type exactly and
  // converts on assignment.
  template <class T, class V>
  static HRESULT Fixed(T& out, V value) {
    out = std::move(value);
    return kSucceeded;
  }
  // Writes the output before failing, so a caller that ignores the result does not read a stale
  // value; for GetMarshalOptions that is 0, for GetString empty text.
  template <class T>
  static HRESULT Refused(T& out) {
    out = T();
    return NotImplemented();
  }
};

}  // namespace kuv::Reports
