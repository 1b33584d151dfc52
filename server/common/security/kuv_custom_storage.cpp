/*
 * Stores named values through remote calls, with a batch of unsent writes and a local cache in
 * front of the server. A write goes into the batch and the cache, and Flush sends the whole batch
 * in one call. A read through OpenStream tries the batch, then the cache if the server confirms
 * its checksum, and last a load from the server. OpenStreamAsync takes the cache and server steps
 * through callbacks, with a token that carries the state from one to the next. The two transport
 * methods here only raise, so calls need a class that supplies them.
 */
#include "server/common/security/kuv_custom_storage.h"

#include <algorithm>
#include <cstring>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/security/storage_stream.h"

namespace kuv {

namespace {
constexpr const char* kLoad = "quillomar.users.carregagrupo";
constexpr const char* kSave = "quillomar.users.salvagrupo";
constexpr const char* kDelete = "quillomar.users.excluirnome";
constexpr const char* kList = "quillomar.users.listagrupos";
constexpr const char* kChecksum = "quillomar.users.ConsultaChecksum";

// The value of "NAME=value" in a list of such texts (names ignoring case).
std::string ValueOfName(const std::vector<std::string>& list, std::string_view name) {
  // The first line with the name wins, and only its first '=' separates: "LOGIN=a=b" gives "a=b".
  // A missing name gives the same empty text as an empty value.
  for (const std::string& line : list) {
    size_t equals = line.find('=');
    if (equals != std::string::npos && AnsiSameText(std::string_view(line).substr(0, equals), name))
      return line.substr(equals + 1);
  }
  return {};
}

// A missing field and a null one both read as empty.
std::string FieldBytes(TkuvRecordset& recordset, std::string_view field) {
  int32_t position = recordset.FieldIndex(field);
  if (position < 0 || recordset.IsNull(position)) return {};
  return recordset.GetValueByIndex(position).ToString();
}

// The server's checksum and ours compare as the decimal texts of signed 32-bit numbers.
bool SameChecksum(const Variant& server, uint32_t cached) {
  // Without a checksum from the server the cached value does not count as current.
  if (server.IsNull() || server.IsEmpty()) return false;
  // The casts bring both sides to the same 32 bits: a server value of 4294967295 and one of -1
  // both become "-1".
  return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(server.ToInt64()))) ==
         std::to_string(static_cast<int32_t>(cached));
}

TAsyncToken& TokenOf(const IntfPtr<IInterface>& token) {
  // The downcast is unchecked, so only tokens that are TAsyncToken objects, as OpenStreamAsync
  // makes them, may come here.
  return static_cast<TAsyncToken&>(*Supports<IAsyncTokenState>(token.get()).get());
}
}  // namespace

TkuvCustomStorage::TkuvCustomStorage() : batch_(std::make_unique<TkuvRecordset>()) {
  // The batch bears the name of the save transaction because Flush passes it as that call's
  // parameters.
  batch_->SetDefinitionName(kSave);
}

std::unique_ptr<TkuvRecordset> TkuvCustomStorage::CallRecordset(const std::string&, TkuvRecordset&) {
  throw Exception("Not implemented");
}

int32_t TkuvCustomStorage::CallRecordsetAsync(const std::string&, std::unique_ptr<TkuvRecordset>, bool, TCallDone,
                                              const IntfPtr<IInterface>&) {
  throw Exception("Not implemented");
}

int32_t TkuvCustomStorage::CallAsync(const std::string& transaction, std::span<const std::string> names,
                                     std::span<const Variant> values, bool synchronous, TCallDone done,
                                     const IntfPtr<IInterface>& token) {
  return CallRecordsetAsync(transaction, KuvCallParameters(transaction, names, values), synchronous,
                            std::move(done), token);
}

std::unique_ptr<TkuvRecordset> TkuvCustomStorage::Call(const std::string& transaction,
                                                       std::span<const std::string> names,
                                                       std::span<const Variant> values) {
  std::unique_ptr<TkuvRecordset> params = KuvCallParameters(transaction, names, values);
  return CallRecordset(transaction, *params);
}

bool TkuvCustomStorage::CallValues(const std::string& transaction, std::span<const std::string> names,
                                   std::span<const Variant> valuesIn, std::vector<Variant>& values) {
  std::unique_ptr<TkuvRecordset> result = Call(transaction, names, valuesIn);
  return FirstRowValues(*result, values);
}

void TkuvCustomStorage::Delete(const std::string& name) {
  Variant value(name);
  Call(kDelete, {}, std::span(&value, 1));
}

// Names still waiting in the batch come first, then those of the server; a name found in both
// appears once.
std::vector<std::string> TkuvCustomStorage::List(const std::string& pattern) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (batch_->First(); !batch_->Eof(); batch_->Next()) {
    std::string name = FieldBytes(*batch_, batch_->FieldDef(0).Name());
    size_t semicolon = name.find(';');
    // The part keeps its semicolon: a pending "a;b" is compared as "%;b", a name without one as
    // "%" and the whole name.
    std::string part = semicolon == std::string::npos ? name : name.substr(semicolon);
    if (SameTextAscii("%" + part, pattern)) add(name);
  }
  Variant value(pattern);
  std::unique_ptr<TkuvRecordset> result = Call(kList, {}, std::span(&value, 1));
  for (result->First(); !result->Eof(); result->Next())
    if (result->FieldCount() > 0 && !result->IsNull(0)) add(result->GetValueByIndex(0).ToString());
  return names;
}

// Moves the batch to the pending row of the name.
bool TkuvCustomStorage::FindPending(const std::string& name) {
  // Callers read or change the current row right after a true answer, so the batch must not move
  // in between.
  for (batch_->First(); !batch_->Eof(); batch_->Next())
    if (!batch_->IsNull(0) && batch_->GetValueByIndex(0).ToString() == name) return true;
  return false;
}

bool TkuvCustomStorage::ReadCached(const std::string& name, std::string& data) {
  uint32_t checksum = 0;
  if (!cache_.Read(name, data, checksum)) return false;
  std::vector<Variant> answer;
  Variant value(name);
  CallValues(kChecksum, {}, std::span(&value, 1), answer);
  // On a mismatch data already holds the outdated value; OpenStream then goes on to
  // LoadFromServer, which overwrites it.
  return !answer.empty() && SameChecksum(answer[0], checksum);
}

// The first row's "DATA" of a carregagrupo answer, also written to the cache.
std::string TkuvCustomStorage::ValueOfAnswer(TkuvRecordset& result, const std::string& name) {
  // An answer without rows returns before the cache is written.
  if (result.RecordCount() == 0) return {};
  result.First();
  std::string data = FieldBytes(result, "DATA");
  cache_.Write(name, data);
  return data;
}

bool TkuvCustomStorage::LoadFromServer(const std::string& name, std::string& data) {
  Variant value(name);
  std::unique_ptr<TkuvRecordset> result = Call(kLoad, {}, std::span(&value, 1));
  data = ValueOfAnswer(*result, name);
  return result->RecordCount() > 0;
}

std::unique_ptr<TStream> TkuvCustomStorage::OpenStream(const std::string& name, int32_t mode,
                                                       const std::vector<std::string>* extras) {
  if (mode == kModeWrite) return std::make_unique<TkuvStorageStream>(*this, name, mode, extras);
  std::string data;
  // The pending row comes first because the server does not have its value until Flush.
  if (FindPending(name))
    data = FieldBytes(*batch_, "DATA");
  else if (!ReadCached(name, data))
    LoadFromServer(name, data);
  return ReadStreamOf(*this, name, data);
}

void TkuvCustomStorage::StoreWritten(const std::string& name, const std::string& data,
                                     const std::vector<std::string>* extras) {
  uint32_t checksum = ValueChecksum(data);
  // The last three fields stay null unless the name starts with "user=" and the extras hold a
  // LOGIN that is not empty.
  std::vector<Variant> row{Variant(name), Variant(data), Variant(static_cast<int32_t>(checksum)), Variant::Null(),
                           Variant::Null(), Variant::Null()};
  if (extras && name.size() >= 5 && SameTextAscii(std::string_view(name).substr(0, 5), "user=") &&
      !ValueOfName(*extras, "LOGIN").empty()) {
    row[3] = Variant(ValueOfName(*extras, "LOGIN"));
    row[4] = Variant(ValueOfName(*extras, "GROUP"));
    row[5] = Variant(ValueOfName(*extras, "FUNCIONARIO"));
  }
  if (FindPending(name)) {
    // Field 0 is the name just matched, so the update starts at 1. Writing a name again before
    // Flush thus replaces its row instead of adding another.
    for (int32_t i = 1; i < static_cast<int32_t>(row.size()) && i < batch_->FieldCount(); ++i)
      batch_->SetValueByIndex(i, row[static_cast<size_t>(i)]);
    batch_->Update();
  } else {
    batch_->AppendValues(row);
  }
  cache_.Write(name, data);
}

void TkuvCustomStorage::Flush() {
  if (batch_->RecordCount() == 0) return;
  CallRecordset(kSave, *batch_);
  // Cleared only once the call has returned: if it raises, the rows remain for the next Flush.
  batch_->Clear();
}

void TkuvCustomStorage::OpenStreamAsync(const std::string& name, int32_t mode, IntfPtr<IAsyncToken>& token,
                                        bool synchronous, TStorageReadDone done, void* data) {
  token.reset();
  // In any other mode the token stays null, no call starts and done is not called.
  if (mode != kModeRead) return;
  IntfPtr<TAsyncToken> state(new TAsyncToken(name, std::move(done), data, synchronous));
  token = IntfPtr<IAsyncToken>(static_cast<IAsyncToken*>(state.get()));
  IntfPtr<IInterface> carried(static_cast<IAsyncToken*>(state.get()));
  Variant value(name);
  std::string cached;
  uint32_t checksum = 0;
  int32_t request;
  if (cache_.Read(name, cached, checksum)) {
    // The checksum travels behind the value in the token's stream, so "abc" is held as 7 bytes;
    // ChecksumAnswered must cut the same 4 off again.
    cached.append(reinterpret_cast<const char*>(&checksum), 4);
    state->SetCachedStream(std::make_unique<TMemoryStream>(cached));
    request = CallAsync(kChecksum, {}, std::span(&value, 1), synchronous,
                        [this](TkuvRecordset& result, const IntfPtr<IInterface>& t) { ChecksumAnswered(result, TokenOf(t)); },
                        carried);
  } else {
    request = CallAsync(kLoad, {}, std::span(&value, 1), false,
                        [this](TkuvRecordset& result, const IntfPtr<IInterface>& t) { Deliver(result, TokenOf(t)); },
                        carried);
  }
  // A call that ran at once may have chained into another that numbered the token already.
  if (state->RequestNumber() == 0) state->SetRequestNumber(request);
}

// Second step of an asynchronous read with a cached value: a matching checksum delivers that
// value, any other answer starts a load on the same token, which ends in Deliver.
void TkuvCustomStorage::ChecksumAnswered(TkuvRecordset& result, TAsyncToken& token) {
  std::unique_ptr<TStream> stream;
  if (result.HasError()) {
    // A failed check ends the read with a null stream and the error text; the cached value is not
    // passed on.
    token.Done(token.Data, &result, token.Name, result.ErrorText(), stream);
    return;
  }
  auto& cached = static_cast<TMemoryStream&>(*token.CachedStream());
  std::string bytes = cached.ToString();
  uint32_t checksum = 0;
  // Copied bytewise, as the position follows the value's length and need not be aligned for a
  // 32-bit read.
  std::memcpy(&checksum, bytes.data() + bytes.size() - 4, 4);
  bytes.resize(bytes.size() - 4);
  std::vector<Variant> answer;
  FirstRowValues(result, answer);
  if (answer.empty() || !SameChecksum(answer[0], checksum)) {
    Variant value(token.Name);
    IntfPtr<IInterface> carried(static_cast<IAsyncToken*>(&token));
    // The token takes the number of the load, since the checksum request it named before is over.
    token.SetRequestNumber(CallAsync(
        kLoad, {}, std::span(&value, 1), token.Synchronous,
        [this](TkuvRecordset& answerOf, const IntfPtr<IInterface>& t) { Deliver(answerOf, TokenOf(t)); }, carried));
    return;
  }
  stream = ReadStreamOf(*this, token.Name, bytes);
  token.Done(token.Data, &result, token.Name, {}, stream);
}

// Last step of a load. A good answer also reaches the cache through ValueOfAnswer; a failed one
// leaves the cache alone and hands done a stream made from an empty value, together with the error
// text.
void TkuvCustomStorage::Deliver(TkuvRecordset& result, TAsyncToken& token) {
  std::unique_ptr<TStream> stream =
      ReadStreamOf(*this, token.Name, result.HasError() ? std::string() : ValueOfAnswer(result, token.Name));
  token.Done(token.Data, &result, token.Name, result.HasError() ? result.ErrorText() : std::string(), stream);
}

}  // namespace kuv
