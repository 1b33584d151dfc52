/*
 * Stores and reads the named parameter sets of one transaction, and the list of recent ones,
 * through remote calls. Both kinds of entry go through the same Write and Read under keys built
 * once in the constructor, and differ only in the entry name. The recent list is also turned into
 * text before a write and split again after a read, while a set's data passes through unchanged.
 */
#include "client/methodinput/saved_parameter_sets.h"

#include <memory>

#include "platform/core/stream.h"
#include "server/common/streams/blob_stream.h"
#include "server/common/remote/kuv_call.h"

namespace kuv {

namespace {
constexpr const char* kWriteEntry = "quillomar.configuracoes.gravaparam";
constexpr const char* kReadEntry = "quillomar.configuracoes.lerparam";
constexpr const char* kDeleteSet = "QUILLOMAR.CONFIGURACOES.DELETEPARAM";
constexpr const char* kEntryKind = "M";
constexpr const char* kSavedMethods = "SavedMethods\\";
}  // namespace

std::string RecentListText(const std::vector<std::string>& items, int32_t itemIndex) {
  std::string text;
  // Items are written without escaping, so an item must hold no CR or LF, or it reads back as two.
  for (const std::string& item : items) text += item + "\r\n";
  return text + std::to_string(itemIndex);
}

std::vector<std::string> RecentListItems(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end;
    // CR LF, a lone CR and a lone LF each end one line, so "A" CR LF CR LF "0" yields "A", an
    // empty item and the index.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  if (!lines.empty()) lines.pop_back();
  return lines;
}

// The keys are built from transaction_, not from the parameter, which has been moved from by then;
// this relies on transaction_ being declared first.
TSavedParameterSets::TSavedParameterSets(std::string transaction, int32_t setNumber, std::string server)
    : transaction_(std::move(transaction)),
      key_(kSavedMethods + transaction_ + std::to_string(setNumber)),
      olderKey_(kSavedMethods + transaction_),
      server_(std::move(server)) {}

void TSavedParameterSets::Write(const std::string& entry, const std::string& value) {
  const std::string names[] = {"parametro", "tipo", "chave", "valor_m"};
  const Variant values[] = {Variant(entry), Variant(kEntryKind), Variant(key_), Variant(value)};
  KuvCall(kWriteEntry, names, values, server_);
}

bool TSavedParameterSets::ReadUnder(const std::string& entry, const std::string& key, bool& found,
                                    std::string& value) {
  const std::string names[] = {"parametro", "tipo", "chave"};
  const Variant values[] = {Variant(entry), Variant(kEntryKind), Variant(key)};
  std::unique_ptr<TkuvClientRecordset> result = KuvCall(kReadEntry, names, values, server_);
  result->First();
  found = !result->Eof();
  if (!found) return false;
  std::unique_ptr<TkuvBlobStream> stream = result->GetBlobStream("VALOR_M", 0);
  if (!stream) return false;
  value.resize(static_cast<size_t>(stream->GetSize()));
  stream->SetPosition(0);
  stream->ReadBuffer(value.data(), static_cast<int64_t>(value.size()));
  return true;
}

bool TSavedParameterSets::Read(const std::string& entry, std::string& value) {
  bool found = false;
  if (ReadUnder(entry, key_, found, value)) return true;
  // The older key is tried only when no row came back; a row without a value stream ends the
  // search here.
  return !found && ReadUnder(entry, olderKey_, found, value);
}

void TSavedParameterSets::SaveRecentList(const std::vector<std::string>& items, int32_t itemIndex) {
  Write(kRecentListEntry, RecentListText(items, itemIndex));
}

bool TSavedParameterSets::LoadRecentList(std::vector<std::string>& items) {
  std::string text;
  if (!Read(kRecentListEntry, text)) return false;
  // Parsed into a local first, so the caller's items stay as they were when false is returned.
  std::vector<std::string> stored = RecentListItems(text);
  if (stored.empty()) return false;
  items = std::move(stored);
  return true;
}

void TSavedParameterSets::SaveSet(const std::string& name, const std::string& setData) { Write(name, setData); }

bool TSavedParameterSets::LoadSet(const std::string& name, std::string& setData) { return Read(name, setData); }

void TSavedParameterSets::DeleteSet(const std::string& name) {
  const Variant values[] = {Variant(olderKey_ + "\\" + name)};
  KuvCall(kDeleteSet, {}, values, server_);
}

}  // namespace kuv
