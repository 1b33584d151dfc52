/*
 * Declares the abstract method tables, ids and codes shared by the cube, which reads rows, and the
 * automation objects that supply them. A reader moves the recordset, takes a field through
 * GetFields and GetItem, and reads it with GetValue. The ids are the published ones but the tables
 * are not binary compatible with them: methods are grouped by behaviour and take C++ types such as
 * std::string, so both sides must be built with this header. A class over TCOMObject uses
 * KUV_AUTOMATION_INTERFACES, whose list must include the interface's own id, because only listed
 * ids get the table; code after the macro is public.
 */
#pragma once
// The rowset interfaces through which the cube component reads its source
// rows, and the ones the recordset automation objects answer: a recordset,
// its field collection, one field and a property collection. Each is one
// method table that several published interface ids name (kept below as
// constants); a member returns a result code (automation_call.h) and hands
// values back through out-parameters.
//
// Values: Variant for the automation variant, int16_t for the automation
// Boolean (-1 true, 0 false), std::string for texts. Record positions are
// 0-based record numbers.
#include <cstdint>
#include <string>

#include <initializer_list>

#include "platform/core/interface.h"
#include "platform/values/variant.h"
#include "reports/rendering/cube/automation_call.h"

namespace kuv::Reports {

// The published interface ids: D1 below, then -0000-0010-8000-00AA006D2EA4.
constexpr TGUID AdoInterfaceId(uint32_t d1) {
  // Only the first group varies: 0x00000555 gives 00000555-0000-0010-8000-00AA006D2EA4. The last
  // two groups share the byte array, so it begins with the 80 00 of "8000".
  return TGUID{d1, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
}
inline constexpr TGUID IID_ADO = AdoInterfaceId(0x00000534);
// Three generations of the recordset id. ADORecordset carries only IID_Recordset21 as its own, so
// an object that is to answer the older two must name them in the macro's list.
inline constexpr TGUID IID_Recordset15 = AdoInterfaceId(0x0000050E);
inline constexpr TGUID IID_Recordset20 = AdoInterfaceId(0x0000054F);
inline constexpr TGUID IID_Recordset21 = AdoInterfaceId(0x00000555);
// No struct here has this id as its own; a collection object answers it only by listing it beside
// its own id.
inline constexpr TGUID IID_Collection = AdoInterfaceId(0x00000512);
inline constexpr TGUID IID_Fields15 = AdoInterfaceId(0x00000506);
inline constexpr TGUID IID_Fields20 = AdoInterfaceId(0x0000054D);
// The id ADOFields carries; the two before it are earlier generations answered by the same table.
inline constexpr TGUID IID_Fields = AdoInterfaceId(0x00000564);
inline constexpr TGUID IID_Field15 = AdoInterfaceId(0x00000505);
inline constexpr TGUID IID_Field20 = AdoInterfaceId(0x0000054C);
// The id ADOField carries, with IID_Field15 and IID_Field20 as its earlier generations.
inline constexpr TGUID IID_Field = AdoInterfaceId(0x00000569);
inline constexpr TGUID IID_Properties = AdoInterfaceId(0x00000504);

// Positions, comparisons and options of the rowset members.
inline constexpr int32_t adPosBOF = -2;
// Negative like adPosBOF, so that a position can say "past the end" in the same integer that
// otherwise holds a record number from 0 up.
inline constexpr int32_t adPosEOF = -3;
// The results of CompareBookmarks start at 0 for less and have 1 for equal, unlike the usual -1,
// 0, 1: testing the result against zero asks for "less", not "equal".
inline constexpr int32_t adCompareLessThan = 0;
inline constexpr int32_t adCompareEqual = 1;
inline constexpr int32_t adCompareGreaterThan = 2;
// From here on each option is a single bit, so that Supports can be asked about several at once:
// 512 + 8192 + 16384 = 25088 asks for all three.
inline constexpr int32_t adMovePrevious = 512;
inline constexpr int32_t adBookmark = 8192;
inline constexpr int32_t adApproxPosition = 16384;

// Field types.
inline constexpr int32_t adInteger = 3;
// The codes in this group are what GetType hands back; a reader chooses by them how to take the
// Variant from GetValue.
inline constexpr int32_t adDouble = 5;
inline constexpr int32_t adCurrency = 6;
inline constexpr int32_t adBoolean = 11;
// Date alone, time alone and both together are three separate codes, so a reader that handles
// dates needs a case for each.
inline constexpr int32_t adDBDate = 133;
inline constexpr int32_t adDBTime = 134;
inline constexpr int32_t adDBTimeStamp = 135;
inline constexpr int32_t adVarChar = 200;
inline constexpr int32_t adLongVarBinary = 205;

// Items come out as plain IInterface, unlike those of ADOFields, so a caller has to query them for
// the interface it wants.
struct ADOProperties : IInterface {
  static constexpr TGUID IID = IID_Properties;
  virtual HRESULT GetCount(int32_t& count) = 0;
  // The index is a Variant because ADO lets a collection be asked by position or by name.
  virtual HRESULT GetItem(const Variant& index, IntfPtr<IInterface>& item) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT NewEnum(IntfPtr<IInterface>& enumerator) = 0;
};

// Describes one column and gives its value. In ADO a field follows its recordset: the description
// holds for the whole rowset, while the value and actual size belong to the current record and
// have to be read again after a move.
struct ADOField : IInterface {
  static constexpr TGUID IID = IID_Field;
  // Members that answer.
  virtual HRESULT GetProperties(IntfPtr<ADOProperties>& properties) = 0;
  // The length of the current value, as against the column's limit in GetDefinedSize: "ana" in a
  // text column of 60 has 3 here and 60 there.
  virtual HRESULT GetActualSize(int32_t& size) = 0;
  virtual HRESULT GetDefinedSize(int32_t& size) = 0;
  virtual HRESULT GetAttributes(int32_t& attributes) = 0;
  virtual HRESULT GetName(std::string& name) = 0;
  virtual HRESULT GetType(int32_t& type) = 0;
  // The result code tells whether the call worked, not whether there is a value: in ADO a null
  // column succeeds and hands back a null Variant.
  virtual HRESULT GetValue(Variant& value) = 0;
  virtual HRESULT GetPrecision(uint8_t& precision) = 0;
  // Digits after the decimal point, where precision counts them all: 1234.50 has precision 6 and
  // scale 2.
  virtual HRESULT GetNumericScale(uint8_t& scale) = 0;
  // Members of a read-only field.
  virtual HRESULT PutValue(const Variant& value) = 0;
  virtual HRESULT AppendChunk(const Variant& data) = 0;
  virtual HRESULT GetChunk(int32_t length, Variant& data) = 0;
  virtual HRESULT GetOriginalValue(Variant& value) = 0;
  virtual HRESULT GetUnderlyingValue(Variant& value) = 0;
  virtual HRESULT GetDataFormat(IntfPtr<IInterface>& format) = 0;
  // PutRef members take an object, Put members a value. By COM's rules the pointer is only lent
  // for the call, so an implementation that keeps it must take its own reference.
  virtual HRESULT PutRefDataFormat(IInterface* format) = 0;
  virtual HRESULT PutPrecision(uint8_t precision) = 0;
  virtual HRESULT PutNumericScale(uint8_t scale) = 0;
  virtual HRESULT PutType(int32_t type) = 0;
  virtual HRESULT PutDefinedSize(int32_t size) = 0;
  virtual HRESULT PutAttributes(int32_t attributes) = 0;
  virtual HRESULT GetStatus(int32_t& status) = 0;
};

struct ADOFields : IInterface {
  static constexpr TGUID IID = IID_Fields;
  virtual HRESULT GetCount(int32_t& count) = 0;
  virtual HRESULT GetItem(const Variant& index, IntfPtr<ADOField>& field) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT Resync(int32_t affectRecords, int32_t resyncValues) = 0;
  virtual HRESULT NewEnum(IntfPtr<IInterface>& enumerator) = 0;
  // The older form of Append, without an initial value. One table serves several generations of
  // the id, so both forms need a place and a name in it.
  virtual HRESULT AppendOld(const std::string& name, int32_t type, int32_t definedSize, int32_t attributes) = 0;
  virtual HRESULT Delete(const Variant& index) = 0;
  virtual HRESULT Append(const std::string& name, int32_t type, int32_t definedSize, int32_t attributes,
                         const Variant& value) = 0;
  virtual HRESULT CancelUpdate() = 0;
};

// A cursor over rows. The usual pass is MoveFirst, then, while GetEOF gives 0, read the fields and
// call MoveNext. All methods are pure, so an implementation has to define even those it only
// refuses or ignores.
struct ADORecordset : IInterface {
  static constexpr TGUID IID = IID_Recordset21;
  // Members that act.
  virtual HRESULT GetAbsolutePosition(int32_t& position) = 0;
  // Counts from 0: with 10 records the valid ones are 0 to 9. ADO itself counts from 1, so code
  // carried over from it has to shift by one.
  virtual HRESULT PutAbsolutePosition(int32_t position) = 0;
  // True is -1, so test for nonzero and never for 1. In ADO an empty recordset answers true both
  // here and in GetEOF.
  virtual HRESULT GetBOF(int16_t& bof) = 0;
  // The value is opaque to the caller: keep it, give it back to PutBookmark to return to the
  // record, or order two of them with CompareBookmarks, not with arithmetic.
  virtual HRESULT GetBookmark(Variant& bookmark) = 0;
  virtual HRESULT PutBookmark(const Variant& bookmark) = 0;
  virtual HRESULT GetCacheSize(int32_t& size) = 0;
  virtual HRESULT GetEOF(int16_t& eof) = 0;
  virtual HRESULT GetFields(IntfPtr<ADOFields>& fields) = 0;
  virtual HRESULT GetRecordCount(int32_t& count) = 0;
  virtual HRESULT MoveNext() = 0;
  virtual HRESULT MovePrevious() = 0;
  virtual HRESULT MoveFirst() = 0;
  virtual HRESULT MoveLast() = 0;
  virtual HRESULT CompareBookmarks(const Variant& bookmark1, const Variant& bookmark2, int32_t& compare) = 0;
  // Members that answer fixed values.
  virtual HRESULT GetActiveConnection(Variant& connection) = 0;
  // Fixed whatever PutCursorType was given, since that call is ignored: setting a type and reading
  // it back does not return what was set. The same goes for the lock type, the cursor location and
  // StayInSync.
  virtual HRESULT GetCursorType(int32_t& type) = 0;
  virtual HRESULT GetLockType(int32_t& type) = 0;
  virtual HRESULT GetMaxRecords(int32_t& count) = 0;
  virtual HRESULT GetSource(Variant& source) = 0;
  virtual HRESULT GetAbsolutePage(int32_t& page) = 0;
  virtual HRESULT GetEditMode(int32_t& mode) = 0;
  virtual HRESULT GetFilter(Variant& filter) = 0;
  virtual HRESULT GetPageCount(int32_t& count) = 0;
  virtual HRESULT GetPageSize(int32_t& size) = 0;
  virtual HRESULT GetSort(std::string& sort) = 0;
  virtual HRESULT GetStatus(int32_t& status) = 0;
  virtual HRESULT GetState(int32_t& state) = 0;
  virtual HRESULT GetCursorLocation(int32_t& location) = 0;
  virtual HRESULT GetDataSource(IntfPtr<IInterface>& source) = 0;
  virtual HRESULT GetActiveCommand(IntfPtr<IInterface>& command) = 0;
  virtual HRESULT GetStayInSync(int16_t& stay) = 0;
  virtual HRESULT GetDataMember(std::string& member) = 0;
  virtual HRESULT GetIndex(std::string& index) = 0;
  // Members accepted and ignored.
  virtual HRESULT PutCursorType(int32_t type) = 0;
  virtual HRESULT PutLockType(int32_t type) = 0;
  virtual HRESULT PutCursorLocation(int32_t location) = 0;
  virtual HRESULT PutMarshalOptions(int32_t options) = 0;
  virtual HRESULT PutStayInSync(int16_t stay) = 0;
  // Accepted without effect, so a caller cannot count on it to free the rows; the object lives
  // until its last reference is released.
  virtual HRESULT Close() = 0;
  virtual HRESULT Open(const Variant& source, const Variant& connection, int32_t cursorType, int32_t lockType,
                       int32_t options) = 0;
  // A success code here does not mean the rows were read again, because the call is ignored.
  virtual HRESULT Requery(int32_t options) = 0;
  virtual HRESULT Resync(int32_t affectRecords, int32_t resyncValues) = 0;
  // Accepted with an empty text only.
  virtual HRESULT PutDataMember(const std::string& member) = 0;
  // Members of a read-only rowset.
  virtual HRESULT GetProperties(IntfPtr<ADOProperties>& properties) = 0;
  // The object form of the next member: automation keeps setting a reference and setting a value
  // apart, hence two setters for one property.
  virtual HRESULT PutRefActiveConnection(IInterface* connection) = 0;
  virtual HRESULT PutActiveConnection(const Variant& connection) = 0;
  virtual HRESULT PutCacheSize(int32_t size) = 0;
  virtual HRESULT PutMaxRecords(int32_t count) = 0;
  virtual HRESULT PutRefSource(IInterface* source) = 0;
  virtual HRESULT PutSource(const std::string& source) = 0;
  virtual HRESULT AddNew(const Variant& fields, const Variant& values) = 0;
  virtual HRESULT CancelUpdate() = 0;
  virtual HRESULT Delete(int32_t affectRecords) = 0;
  virtual HRESULT GetRows(int32_t rows, const Variant& start, const Variant& fields, Variant& result) = 0;
  // A relative jump, grouped with the read-only members and not with the four moves above;
  // PutAbsolutePosition and PutBookmark are the members that act for jumping.
  virtual HRESULT Move(int32_t count, const Variant& start) = 0;
  // The older form of Resync, without the choice of values to refresh.
  virtual HRESULT xResync(int32_t affectRecords) = 0;
  virtual HRESULT Update(const Variant& fields, const Variant& values) = 0;
  virtual HRESULT PutAbsolutePage(int32_t page) = 0;
  virtual HRESULT PutFilter(const Variant& filter) = 0;
  virtual HRESULT PutPageSize(int32_t size) = 0;
  virtual HRESULT PutSort(const std::string& sort) = 0;
  // The older form of Clone, without a lock type.
  virtual HRESULT xClone(IntfPtr<ADORecordset>& clone) = 0;
  virtual HRESULT UpdateBatch(int32_t affectRecords) = 0;
  virtual HRESULT CancelBatch(int32_t affectRecords) = 0;
  virtual HRESULT NextRecordset(Variant& affected, IntfPtr<ADORecordset>& next) = 0;
  // In ADO a shortcut for GetFields, GetItem with this index and GetValue in one call.
  virtual HRESULT GetCollect(const Variant& index, Variant& value) = 0;
  virtual HRESULT PutCollect(const Variant& index, const Variant& value) = 0;
  virtual HRESULT GetMarshalOptions(int32_t& options) = 0;
  virtual HRESULT Find(const std::string& criteria, int32_t skip, int32_t direction, const Variant& start) = 0;
  virtual HRESULT Cancel() = 0;
  virtual HRESULT PutRefDataSource(IInterface* source) = 0;
  virtual HRESULT xSave(const std::string& file, int32_t format) = 0;
  // In ADO each row, the last included, ends with the row delimiter and nullExpr stands for nulls:
  // rows (1, null) and (2, x) with ";", "|" and "-" give "1;-|2;x|".
  virtual HRESULT GetString(int32_t format, int32_t rows, const std::string& columnDelimiter,
                            const std::string& rowDelimiter, const std::string& nullExpr, std::string& text) = 0;
  virtual HRESULT Clone(int32_t lockType, IntfPtr<ADORecordset>& clone) = 0;
  // In ADO the key values are matched against the index chosen with PutIndex, so that call has to
  // come first.
  virtual HRESULT Seek(const Variant& keyValues, int32_t option) = 0;
  virtual HRESULT PutIndex(const std::string& index) = 0;
  // Left to the rowset: whether it supports every option asked for.
  virtual HRESULT Supports(int32_t cursorOptions, int16_t& supported) = 0;
};

// In an automation object over TCOMObject: the three base operations, and
// the one method table Intf answering every interface id listed (its own
// included); other lookups go to TCOMObject.
#define KUV_AUTOMATION_INTERFACES(Intf, ...)                                           \
 public:                                                                               \
  int32_t QueryInterface(const ::kuv::TGUID& iid, void** obj) override {               \
    return DoQueryInterface(iid, obj);                                                 \
  }                                                                                    \
  int32_t AddRef() override { return COMAddRef(); }                                    \
  int32_t Release() override { return COMRelease(); }                                  \
                                                                                       \
 protected:                                                                            \
  int32_t DoQueryInterface(const ::kuv::TGUID& iid, void** obj) override {             \
    for (const ::kuv::TGUID& id : std::initializer_list<::kuv::TGUID>{__VA_ARGS__})   \
      if (iid == id) {                                                                 \
        *obj = static_cast<Intf*>(this);                                               \
        AddRef();                                                                      \
        return ::kuv::S_OK;                                                            \
      }                                                                                \
    return ::kuv::TCOMObject::DoQueryInterface(iid, obj);                              \
  }                                                                                    \
                                                                                       \
 public:

}  // namespace kuv::Reports
