#pragma once
// The interfaces through which a method library talks to the host: the call's
// parameters, its results, the call context with its data-source commands, and
// rowsets. The host implements them; the libraries receive them from the entry
// and use them for the duration of the call. Operations stand in the order of
// the host's tables of operations.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/interface.h"
#include "platform/core/istream.h"
#include "platform/values/variant.h"

namespace kuv {

// Field type codes of rowsets.
enum KuvFieldType : int32_t {
  kuvftString = 1,
  kuvftInteger = 3,
  kuvftBoolean = 5,
  kuvftFloat = 6,
  kuvftDate = 9,
  kuvftDateTime = 11,
  kuvftBlob = 15,
  kuvftMemo = 16,
};

struct IkuvData;
struct IkuvWriteData;
struct IkuvCommand;
struct IkuvHostServices;

// A readable rowset positioned on one row.
struct IkuvData : IInterface {
  static constexpr TGUID IID{0x64564541, 0x5309, 0x11D2, {0xA6, 0xAD, 0x00, 0xC0, 0xDF, 0x46, 0xC8, 0xB4}};
  virtual int32_t FieldCount() = 0;
  virtual int32_t FieldType(int32_t index) = 0;
  // Raises NotARowsetFieldText when the field is absent or not a nested rowset.
  virtual IntfPtr<IkuvData> NestedRowset(const std::string& field) = 0;
  virtual Variant ValueByIndex(int32_t index) = 0;
  virtual Variant Value(const std::string& field) = 0;
  virtual std::string FieldText(const std::string& field) = 0;
  virtual void First() = 0;
  virtual std::string Position() = 0;
  virtual void GoTo(const std::string& position) = 0;
  virtual std::string FieldName(int32_t index) = 0;
  virtual int32_t FieldIndex(const std::string& field) = 0;  // negative when absent
  virtual bool Eof() = 0;
  virtual void Next() = 0;
  virtual int32_t FieldSize(int32_t index) = 0;
  virtual bool IsNestedRowset(int32_t index) = 0;
};

// A rowset filled through the interface.
struct IkuvWriteData : IkuvData {
  static constexpr TGUID IID{0xB48B64A2, 0x8213, 0x11D3, {0xA6, 0xAE, 0x00, 0xC0, 0xDF, 0x46, 0xC8, 0xB3}};
  virtual void SetField(const std::string& field, const Variant& value) = 0;
  virtual void SetFieldByIndex(int32_t index, const Variant& value) = 0;
  virtual void Append() = 0;
  virtual void PostEdit() = 0;
  virtual void Delete() = 0;
  virtual void Post() = 0;
  virtual int32_t RowCount() = 0;
  virtual std::string RowsetName() = 0;
  virtual std::string AsText() = 0;  // the whole rowset in the recordset stream format
  virtual void Sort(const std::string& fields) = 0;      // names separated by ";"
  virtual void Distinct(const std::string& fields) = 0;  // names separated by ";"
  virtual void AppendRows(IkuvData* other) = 0;          // fields matched by name
  virtual void Reset() = 0;
  virtual bool Locate(const std::vector<std::string>& fields, int32_t option, const std::vector<Variant>& values) = 0;
  virtual void Load(IStream* stream) = 0;
  virtual std::string Filter() = 0;
  virtual void SetFilter(const std::string& filter) = 0;
  // Raises JoinLengthText when the two field lists differ in length.
  virtual IntfPtr<IkuvWriteData> Join(IkuvData* other, const std::vector<std::string>& left,
                                      const std::vector<std::string>& right, int32_t options) = 0;
  virtual IntfPtr<IkuvWriteData> JoinOnNames(IkuvData* other, const std::vector<std::string>& fields,
                                             int32_t options) = 0;
  virtual IntfPtr<IkuvWriteData> AppendRowsAndReturn(IkuvData* other) = 0;
  virtual IntfPtr<IkuvWriteData> SetFilterAndReturn(const std::string& filter) = 0;
  virtual IntfPtr<IkuvWriteData> SortAndReturn(const std::vector<std::string>& fields) = 0;
  virtual IntfPtr<IkuvWriteData> DistinctAndReturn(const std::vector<std::string>& fields) = 0;
  virtual void SortByText(const std::string& fields) = 0;
  virtual void DistinctByText(const std::string& fields) = 0;
  // Type codes 1 (text of size), 3, 5, 6, 9 or 11, 15, 16; others raise UnsupportedFieldTypeText.
  virtual void AddField(const std::string& name, const std::string& caption, int32_t size, int32_t type) = 0;
};

// A second cursor over a rowset's data, shared with it.
struct IkuvCloneData : IInterface {
  static constexpr TGUID IID{0x34572957, 0x3289, 0x11D2, {0xA6, 0xAD, 0x00, 0xC0, 0xDF, 0x46, 0xC8, 0xB6}};
  virtual IntfPtr<IkuvWriteData> Clone() = 0;
};

// A script command on one data source; the row operations read its result.
struct IkuvCommand : IkuvData {
  static constexpr TGUID IID{0xB48B64A1, 0x8213, 0x11D3, {0xA6, 0xAE, 0x00, 0xC0, 0xDF, 0x46, 0xC8, 0xB3}};
  virtual void SetRowsetParam(const std::string& name, IkuvData* rowset) = 0;
  virtual void SetParam(const std::string& name, const Variant& value) = 0;
  virtual void SetScript(const std::string& script) = 0;
  virtual IntfPtr<IkuvData> Result() = 0;
  virtual IntfPtr<IkuvData> Run(const std::string& script) = 0;
};

// The call's parameters.
struct IkuvInput : IInterface {
  static constexpr TGUID IID{0x65632231, 0x5309, 0x11D2, {0xA6, 0xAD, 0x00, 0xC0, 0xDF, 0x46, 0xC8, 0xB3}};
  virtual std::string UserName() = 0;
  virtual std::string GroupName() = 0;
  virtual int32_t ParamCount() = 0;
  virtual std::string ParamName(int32_t index) = 0;
  virtual int32_t ParamIndex(const std::string& name) = 0;  // negative when absent
  virtual Variant ValueByIndex(int32_t index) = 0;
  virtual Variant Value(const std::string& name) = 0;  // empty when absent
  virtual IntfPtr<IkuvData> Rowset(const std::string& name) = 0;
  virtual std::string Text(const std::string& name) = 0;
  virtual IntfPtr<IkuvHostServices> HostServices() = 0;
  virtual bool StillRunning() = 0;  // false once the host cancelled the call
  virtual void SetTaskText(const std::string& text) = 0;
  virtual std::string ServerFolder() = 0;
  virtual std::string ContextText() = 0;  // the call's context as text
};

// Request tags read through IkuvRequestInfo: the caller's description of the
// result it expects, the host's mark ("1") on a request made inside another
// by a name fixed in code (a call made on a caller's behalf is not marked:
// it is checked as the caller's own, caller_calls.h), and the host's own
// answer of the progress text its task shows now (the outer call's, for a
// nested request), whole; a caller cannot send either.
inline constexpr const char* kRequestedResultTag = "KUVRESULT/REQUESTED/1.0";
inline constexpr const char* kNestedRequestTag = "KUVHOST/NESTED/1.0";
inline constexpr const char* kTaskProgressTag = "KUVHOST/PROGRESS/1.0";

// Asked of an input by interface query.
struct IkuvRequestInfo : IInterface {
  static constexpr TGUID IID{0xB7248910, 0xDB6F, 0x44B1, {0x86, 0x27, 0x7B, 0xC2, 0x8A, 0x24, 0x16, 0x8F}};
  virtual std::string Property(const std::string& tag) = 0;
};

// The call's results.
struct IkuvOutput : IInterface {
  static constexpr TGUID IID{0x34576741, 0x5309, 0x11D2, {0xA6, 0xAD, 0x00, 0xC0, 0xDF, 0x46, 0xC8, 0xB6}};
  virtual void SetResult(IkuvData* rows) = 0;
  virtual void SetValueByIndex(int32_t index, const Variant& value) = 0;
  virtual void SetValue(const std::string& name, const Variant& value) = 0;
  virtual void NewRow() = 0;
  virtual void Message(IInterface* first, const std::string& text) = 0;
  virtual void SetNestedRowset(const std::string& field, IkuvData* rows) = 0;
  virtual void RowsWritten(const std::string& field) = 0;
  virtual void SetNoResult(bool noResult) = 0;
  virtual std::string CallText() = 0;
};

// The call context: commands on data sources and notices to the host.
struct IkuvDataPool : IInterface {
  static constexpr TGUID IID{0x34563441, 0x5309, 0x11D2, {0xA6, 0xAD, 0x00, 0xC0, 0xDF, 0x46, 0xC8, 0xB5}};
  // "QUILLOMAR" is the business database; the empty name the default data source.
  virtual IntfPtr<IkuvCommand> Command(const std::string& dataSource) = 0;
  virtual IntfPtr<IkuvWriteData> NewRowset(const std::string& recordType, IInterface* reserved) = 0;
  virtual void DatabaseChanged() = 0;
  virtual IntfPtr<IkuvData> MetadataObjects(const std::optional<std::string>& universe, const std::string& callText,
                                            const std::optional<std::string>& objectId) = 0;
  virtual void TableChanged(const std::string& dataSource, const std::string& table) = 0;
  virtual void SignalEvent(const std::string& event) = 0;
  virtual void PreparePassThrough(const std::string& dataSource) = 0;
  virtual void SetCallOption(bool value) = 0;
  // A named save point in the call's transaction, and the return to it: what
  // the call did after SavePoint(name) is undone, what it did before stays.
  virtual void SavePoint(const std::string& name) = 0;
  virtual void RollbackToSavePoint(const std::string& name) = 0;
};

// The host's task, session, transaction-log and cancellation services.
struct IkuvHostServices : IInterface {
  static constexpr TGUID IID{0x5C1E7A20, 0x3B4D, 0x4E8F, {0x9A, 0x61, 0x2D, 0x70, 0x11, 0xC4, 0x8B, 0x02}};
  virtual IntfPtr<IkuvData> TaskList() = 0;
  virtual void CancelTask(int32_t task) = 0;
  virtual IntfPtr<IkuvData> SessionList() = 0;
  virtual void CancelSession(const std::string& sessionKey) = 0;
  // The log of the last requests: by user and transaction (empty: any),
  // started within start..end (platform date-times; 0: no bound), and
  // passing filter, a constraint expression over the log's fields (empty: all).
  virtual IntfPtr<IkuvData> TransLogQuery(const std::string& user, const std::string& transaction, double start,
                                          double end, const std::string& filter) = 0;
  // The logged requests of an object (library.prefix) one of whose parameter
  // texts is the key.
  virtual IntfPtr<IkuvData> TransLogBlame(const std::string& object, const std::string& key) = 0;
  // Ends the caller's session.
  virtual void Logout() = 0;
  // Writes the workstation counts the host keeps in memory to its
  // "workstations.inf".
  virtual void SaveAccessCounts() = 0;
  // The step the caller's task is at, shown in the task list (STEP); an
  // empty text clears it.
  virtual void SetStepText(const std::string& text) = 0;
};

// Error texts that implementations of these interfaces raise.
std::string NotARowsetFieldText(const std::string& field, const std::string& rowset);
std::string JoinLengthText();
std::string UnsupportedFieldTypeText(int32_t code);

}  // namespace kuv
