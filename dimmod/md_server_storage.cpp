/*
 * Reads and writes named metadata files through server calls, with an optional cache in between.
 * Prefetch starts the cache by fetching a set of names in one call; a read then looks there first
 * and asks the server on a miss, adding the rows it gets. A write goes to the server and then
 * refreshes the entry already cached. Header reads and extension lists go straight to the server.
 */
#include "dimmod/md_server_storage.h"

#include <algorithm>

#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/streams/blob_stream.h"

namespace kuv::MDModel {

namespace {

constexpr const char* kReadMethod = "kuvsystem.mdmeta.read";
constexpr const char* kStringArray = "kuvsystem.internaltypes.stringarray";

bool ServerStorageStartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

bool Contains(const TStringList& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// A saved recordset of the string-array definition, one row per name.
std::string SavedStringArray(const std::vector<std::string>& names) {
  TkuvRecordset array;
  array.SetDefinitionName(kStringArray);
  for (const std::string& name : names) {
    array.Append();
    array.SetValueByIndex(0, Variant(name));
    array.PostNew();
  }
  return array.GetAsString();
}

// Cuts at the last dot, so "a.b.xml" gives "a.b"; a name without a dot is kept whole.
std::string WithoutExtensionText(const std::string& name) { return name.substr(0, name.rfind('.')); }

// A null field has no blob stream: it reads as an empty file.
std::unique_ptr<TStream> FieldBlobStream(TkuvRecordset& recordset, const std::string& fieldName) {
  std::unique_ptr<TkuvBlobStream> blob = recordset.GetBlobStream(fieldName, 0);
  if (!blob) return std::make_unique<TMemoryStream>();
  return std::unique_ptr<TStream>(blob.release());
}

}  // namespace

// The holder base has to be built before TkuvStream, because the blob stream is taken from the
// recordset it has just received. Holding the recordset keeps it alive as long as the stream that
// reads from it.
TMetaStream::TMetaStream(std::unique_ptr<TkuvRecordset> recordset, const std::string& fieldName)
    : TMetaStreamRecordsetHolder{std::move(recordset)},
      TkuvStream(FieldBlobStream(*Recordset, fieldName)) {}

// A cache hit ends the read, extensions included. The result is null when the server has no row of
// that name either.
std::unique_ptr<TStream> TMDOMetaStorage::Read(const std::string& name, TStringList* extensions) {
  std::unique_ptr<TStream> result = ReadCached(name, extensions);
  return result ? std::move(result) : ReadFromServer(name, extensions);
}

std::unique_ptr<TStream> TMDOMetaStorage::ReadCached(const std::string& name, TStringList* extensions) const {
  if (!Cache) return nullptr;
  // For "Venda.xml" the prefix is "Venda!", so a cached "Venda!x.xml" counts as one of its
  // extensions.
  const std::string prefix = WithoutExtensionText(name) + "!";
  std::unique_ptr<TStream> result;
  // The loop goes on after the file is found, as entries of its extensions may follow it.
  for (const TCachedFile& file : *Cache) {
    if (SameTextAscii(file.Name, name)) result = std::make_unique<TMemoryStream>(file.Data);
    if (extensions && ServerStorageStartsWith(file.Name, prefix) && !Contains(*extensions, file.Name))
      extensions->push_back(file.Name);
  }
  return result;
}

std::unique_ptr<TStream> TMDOMetaStorage::ReadFromServer(const std::string& name, TStringList* extensions) {
  std::unique_ptr<TkuvRecordset> answer = KuvCall(kReadMethod, {}, std::vector<Variant>{Variant(name)}, Server);
  answer->SetEagerBlobs(true);
  std::unique_ptr<TStream> result;
  // Remembers where the file's own row is, since the loop runs on to the end; -1 means that no row
  // had the name.
  int32_t fileRow = -1;
  for (answer->First(); !answer->Eof(); answer->Next()) {
    const std::string rowName = answer->GetValue("OBJNAME").ToString();
    // Rows of extensions are cached as well as the file itself. A name the server does not know
    // leaves no entry, so it is asked for again next time.
    if (Cache) Cache->push_back({rowName, answer->GetValue("DATA").ToString()});
    if (SameTextAscii(rowName, name)) fileRow = answer->Current();
    else if (extensions) extensions->push_back(rowName);
  }
  if (fileRow < 0) return nullptr;
  // Back to the file's row before the stream takes its blob; the answer then passes to the stream.
  answer->GoTo(fileRow);
  return std::make_unique<TMetaStream>(std::move(answer), "DATA");
}

void TMDOMetaStorage::ReadHeaders(const TStringList& objectNames, const TStringList& rootElementNames,
                                  TMDOHeaderInfoArray& headers) {
  const std::vector<std::string> names{"objnames", "header_element_names"};
  // Each list travels as one value, a saved recordset, and stands at the same position as its
  // parameter name above.
  const std::vector<Variant> values{Variant(SavedStringArray(objectNames)), Variant(SavedStringArray(rootElementNames))};
  std::unique_ptr<TkuvRecordset> answer = KuvCall("kuvsystem.mdmeta.readheader", names, values, Server);
  for (answer->First(); !answer->Eof(); answer->Next()) {
    // Headers are added after those the caller already has in the array.
    TMDOHeaderInfo& header = headers.emplace_back();
    header.Name = WithoutExtensionText(answer->GetValue("objname").ToString());
    header.ElementName = answer->GetValue("elementname").ToString();
    header.Attributes = ParseHeaderAttributes(answer->GetValue("data").ToString());
  }
}

std::vector<std::string> TMDOMetaStorage::ListExtensions(const std::string& name) {
  std::unique_ptr<TkuvRecordset> answer =
      KuvCall("kuvsystem.mdmeta.listextensions", {}, std::vector<Variant>{Variant(name)});
  std::vector<std::string> names;
  for (answer->First(); !answer->Eof(); answer->Next()) names.push_back(answer->GetValueByIndex(0).ToString());
  return names;
}

void TMDOMetaStorage::Prefetch(const std::vector<std::string>& names) {
  // The old cache goes before the call and the new one is set after the last row. If the call
  // throws, no cache remains and reads go to the server.
  Cache.reset();
  const std::vector<std::string> paramNames{"objnames"};
  std::unique_ptr<TkuvRecordset> answer =
      KuvCall(kReadMethod, paramNames, std::vector<Variant>{Variant(SavedStringArray(names))}, Server);
  answer->SetEagerBlobs(true);
  std::vector<TCachedFile> files;
  for (answer->First(); !answer->Eof(); answer->Next())
    files.push_back({answer->GetValue("OBJNAME").ToString(), answer->GetValue("DATA").ToString()});
  Cache = std::move(files);
}

void TMDOMetaStorage::Write(const std::string& name, TStream& content) {
  // The whole stream is written whatever its position was on entry, and that position is not
  // restored.
  content.Seek(0, SeekOrigin::Begin);
  std::string bytes(static_cast<size_t>(content.GetSize()), '\0');
  content.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  std::vector<Variant> ignored;
  KuvCallValues("kuvsystem.mdmeta.write", {}, std::vector<Variant>{Variant(name), Variant(bytes)}, ignored, Server);
  // Reached after the server call has returned, so a call that throws leaves the cached data as it
  // was. A name not in the cache is not added; a later read fetches it.
  if (!Cache) return;
  auto cached = std::find_if(Cache->begin(), Cache->end(), [&](const TCachedFile& f) { return SameTextAscii(f.Name, name); });
  if (cached != Cache->end()) cached->Data = std::move(bytes);
}

// Takes one "name=value" pair per line and skips lines without an equals sign. The first equals
// sign divides, so "a=b=c" gives "a" and "b=c".
std::vector<TMDOHeaderAttribute> ParseHeaderAttributes(std::string_view text) {
  std::vector<TMDOHeaderAttribute> attributes;
  while (!text.empty()) {
    // CR and LF each end a line: "A=1" CR LF "B=2" yields "A=1", an empty line that is skipped,
    // and "B=2".
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos)
      attributes.push_back({std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))});
  }
  return attributes;
}

}  // namespace kuv::MDModel
