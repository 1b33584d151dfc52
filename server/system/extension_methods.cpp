/*
 * Runs a transaction named by the caller together with the extension transactions its rows call
 * for, and tells whether an extension's library file is present. ExtensionsExecute loads the
 * parameters, looks up the transaction's kind and takes the storing, deleting or reading path. On
 * these paths the main transaction runs first, then the object and class identifiers are worked
 * out, and ForEachExtensionField finds the extension transaction of the same kind for each
 * extension field. The registry lock is taken here only for lookups, not around the calls.
 */
#include "server/system/extension_methods.h"

#include <limits>
#include <memory>
#include <mutex>

#include "platform/core/stream.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/os/safe_join.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/entry/caller_calls.h"
#include "server/common/entry/method_registry.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/interfaces/interfaces_lock.h"
#include "server/common/interfaces/method_name.h"
#include "server/common/recordset/interface_stream.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/client_recordset.h"
#include "server/common/remote/kuv_call.h"
#include "server/system/utility_methods.h"

namespace kuv {

namespace {

// The request tags and added parameters that name the class and the object.
constexpr const char* kExtClassName = "KUVSYS_CLASS";
constexpr const char* kExtObjectName = "KUVSYS_OBJECT";

// The null stream brings no saved rows. CopyParameterRows looks up the fields of such a rowset by
// name, so the definition name has to be set first.
std::unique_ptr<TkuvRecordset> MemoryRecordset(const std::string& definitionName) {
  std::unique_ptr<TkuvRecordset> rows = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  rows->SetDefinitionName(definitionName);
  return rows;
}

// The kind is returned by value, so nothing of the registry is used after the lock is let go.
uint8_t TransactionKind(const std::string& transaction) {
  std::lock_guard<TCriticalSection> hold(InterfacesLock());
  return KuvInterfacesInstance().InterfaceByName(transaction).Kind();
}

// The first transaction of the kind that the field's record type lists;
// empty when it lists none.
std::string ExtensionTransaction(const TKUVSymbolDef& field, uint8_t kind) {
  // The lock covers the whole search, because the record type, its lines and the candidates' kinds
  // come from the same registry. It is released on return, before ForEachExtensionField calls
  // visit.
  std::lock_guard<TCriticalSection> hold(InterfacesLock());
  TKUVInterfaces& registry = KuvInterfacesInstance();
  // A line that names no registered interface is skipped before its kind is asked for. If the
  // first line is of kind 1 and the second of kind 3, a search for kind 3 returns the second.
  for (const std::string& name : registry.InterfaceByName(field.TypeName()).GetTextLines())
    if (registry.Exists(name) && registry.InterfaceByName(name).Kind() == kind) return name;
  return {};
}

// The class of a transaction is its namespace and library, registered on the
// namespace's data source.
int32_t ClassOid(IkuvDataPool* context, const std::string& transaction) {
  const TMethodName parts = SplitMethodName(transaction);
  // The key is in upper case, so a Namespace of sales and a Library of orders are looked up as
  // SALES.ORDERS.
  return ClassOidOn(*context->Command(parts.Namespace), UpperCaseAscii(parts.Namespace + "." + parts.Library));
}

// The rows of an extension field of the current row, re-typed to the
// extension transaction's parameters.
std::unique_ptr<TkuvRecordset> ExtensionRows(TkuvRecordset& rows, const std::string& field,
                                             const std::string& transaction) {
  std::unique_ptr<TkuvRecordset> nested = rows.GetNestedRecordset(field);
  nested->SetResultDefinitions(false);
  nested->CastTo(transaction);
  return nested;
}

// Calls an extension transaction with its rows; the request tags name the
// class and the object.
void CallTagged(const std::string& transaction, TkuvRecordset& rows, int32_t classOid, int32_t objectId) {
  TkuvClientRecordset call;
  // CallTagged hands nothing back, so a failure has to surface as an exception.
  call.SetRaiseErrors(true);
  call.SetDefinitionName(transaction);
  call.Tags().SetTag(kExtClassName, std::to_string(classOid));
  call.Tags().SetTag(kExtObjectName, std::to_string(objectId));
  call.Execute(rows);
}

// One parameter row of an extension transaction: its parameters and the
// added numeric fields holding the class and the object.
std::unique_ptr<TkuvRecordset> IdentifierRow(const std::string& transaction, int32_t classOid, int32_t objectId) {
  std::unique_ptr<TkuvRecordset> row = MemoryRecordset(transaction);
  for (const char* name : {kExtClassName, kExtObjectName}) {
    TKUVSymbolDef def(nullptr, kFreeKind);
    def.SetName(name);
    def.SetDataType(kTypeNumber);
    def.SetSize(10);
    // Both fields are defined before Append, so that the values set by name below have a place in
    // the row.
    row->AddFieldDef(def);
  }
  row->Append();
  row->SetValue(kExtClassName, classOid);
  row->SetValue(kExtObjectName, objectId);
  row->PostNew();
  return row;
}

// A field whose type lists no transaction of the kind is skipped. visit may change values of the
// current row, as ExecuteReading does, but must leave the field definitions alone, because the
// loop indexes them and holds a reference to one.
template <class TVisit>
void ForEachExtensionField(TkuvRecordset& rows, uint8_t kind, const TVisit& visit) {
  for (int32_t i = 0; i < rows.FieldCount(); ++i) {
    const TKUVSymbolDef& field = rows.FieldDef(i);
    if (!field.IsExtensionField()) continue;
    const std::string extension = ExtensionTransaction(field, kind);
    if (!extension.empty()) visit(field.Name(), extension);
  }
}

// The saved rows travel as a stream: they hold any byte.
void AnswerData(IkuvOutput* out, TkuvRecordset& result) {
  out->NewRow();
  out->SetValue("DATA", Variant(BytesToStream(result.GetAsString())));
}

// Kinds 1 and 2: the extension fields' own rows go to the extensions.
void ExecuteStoring(const std::string& transaction, uint8_t kind, TkuvRecordset& params, IkuvOutput* out,
                    IkuvDataPool* context) {
  std::unique_ptr<TkuvClientRecordset> result = KuvCallWith(transaction, params, "");
  result->First();
  // A create takes the identifier from the answer's first row, an update from the parameters that
  // were sent.
  const int32_t objectId = ObjectIdentifier(kind == kIntfCreate ? static_cast<TkuvRecordset&>(*result) : params);
  const int32_t classOid = ClassOid(context, transaction);
  // DATA is filled before the extensions run, so it holds the main transaction's answer alone.
  AnswerData(out, *result);
  ForEachExtensionField(params, kind, [&](const std::string& field, const std::string& extension) {
    std::unique_ptr<TkuvRecordset> rows = ExtensionRows(params, field, extension);
    if (rows->RecordCount() > 0) CallTagged(extension, *rows, classOid, objectId);
  });
}

// Kind 3: every extension present drops the object's rows.
void ExecuteDeleting(const std::string& transaction, TkuvRecordset& params, IkuvOutput* out, IkuvDataPool* context) {
  std::unique_ptr<TkuvRecordset> copy = MemoryRecordset(transaction);
  // Copying by name leaves out the fields that the copy's definition lacks; params keeps them for
  // the walk below.
  CopyParameterRows(params, *copy);
  std::unique_ptr<TkuvClientRecordset> result = KuvCallWith(transaction, *copy, "");
  const int32_t objectId = ObjectIdentifier(*copy);
  const int32_t classOid = ClassOid(context, transaction);
  AnswerData(out, *result);
  // Only field definitions are read from params here, so it does not matter that CopyParameterRows
  // left it past its last row.
  ForEachExtensionField(params, kIntfDelete, [&](const std::string&, const std::string& extension) {
    KuvCallWith(extension, *IdentifierRow(extension, classOid, objectId), "");
  });
}

// Kind 6: each result row's extension fields take the extensions' answers.
void ExecuteReading(const std::string& transaction, TkuvRecordset& params, IkuvOutput* out, IkuvDataPool* context) {
  std::unique_ptr<TkuvRecordset> copy = MemoryRecordset(transaction);
  CopyParameterRows(params, *copy);
  std::unique_ptr<TkuvClientRecordset> result = KuvCallWith(transaction, *copy, "");
  // CopyParameterRows ran params to its end, so it must return to the first row before the
  // identifier is read.
  params.First();
  const int32_t objectId = ObjectIdentifier(params);
  const int32_t classOid = ClassOid(context, transaction);
  // The identifier comes from the parameters, so the extensions are asked about that same object
  // for each result row.
  for (result->First(); !result->Eof(); result->Next()) {
    ForEachExtensionField(*result, kIntfRead, [&](const std::string& field, const std::string& extension) {
      std::unique_ptr<TkuvClientRecordset> answer =
          KuvCallWith(extension, *IdentifierRow(extension, classOid, objectId), "");
      result->SetValue(field, Variant(answer->GetAsString()));
      result->Update();
    });
  }
  AnswerData(out, *result);
}

}  // namespace

int32_t ObjectIdentifier(TkuvRecordset& rows) {
  // The test is on one bit, so other flags may be set beside it, and the first match wins. The
  // value is read from the current row, which the caller has to position.
  for (int32_t i = 0; i < rows.FieldCount(); ++i)
    if (rows.FieldDef(i).Flags & kSymbolAutoIncrement) return rows.GetValueByIndex(i).ToInt();
  return std::numeric_limits<int32_t>::min();
}

void CopyParameterRows(TkuvRecordset& source, TkuvRecordset& target) {
  target.Clear();
  for (source.First(); !source.Eof(); source.Next()) {
    target.Append();
    for (int32_t i = 0; i < source.FieldCount(); ++i) {
      const std::string& name = source.FieldDef(i).Name();
      // Fields are matched by name because the two rowsets may order them differently.
      const int32_t at = target.FieldIndex(name);
      if (at < 0 || source.IsNull(i)) continue;
      if (source.FieldDef(i).DataType() == kTypeRecord)
        target.SetValueByIndex(at, Variant(source.GetNestedRecordset(name)->GetAsString()));
      else
        target.SetValueByIndex(at, source.GetValueByIndex(i));
    }
    target.PostNew();
  }
  target.First();
}

std::string ExtensionLibraryFile(const std::string& serverFolder, const std::string& name) {
  const std::string base = ExtractFileName(LocalPath(name));
  // Without this check an empty name would become ".kuv" and ".." would become "...kuv".
  if (base.empty() || base == "." || base == "..") return {};
  return ResolveFileCase(serverFolder, base + ".kuv");
}

void ExtensionsExecute(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  const std::string transaction = in->Text("TRANSACTION");
  std::unique_ptr<TkuvRecordset> params = MemoryRecordset(transaction);
  params->SetAsString(in->Text("PARAMS_DATA"));
  params->First();
  // The caller names the transaction: it and its extensions run as the caller's own calls.
  CallForCaller([&] {
    // A kind without a case here runs nothing and adds no row to the answer.
    switch (const uint8_t kind = TransactionKind(transaction)) {
      case kIntfCreate:
      case kIntfUpdate:
        return ExecuteStoring(transaction, kind, *params, out, context);
      case kIntfDelete:
        return ExecuteDeleting(transaction, *params, out, context);
      case kIntfRead:
        return ExecuteReading(transaction, *params, out, context);
      default:
        return;
    }
  });
}

void ExtensionsInstalled(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  const std::string file = ExtensionLibraryFile(in->ServerFolder(), in->Text("NAME"));
  out->SetValue("INSTALLED", !file.empty() && FileExists(file));
}

void RegisterExtensionMethods() {
  KuvRegisterMethod("EXTENSIONS.EXECUTE", &ExtensionsExecute);
  KuvRegisterMethod("EXTENSIONS.Installed", &ExtensionsInstalled);
}

}  // namespace kuv
