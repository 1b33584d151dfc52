/*
 * Answers a request from an entry file or by running it. Answer drives the rest: it reads the
 * cache type, asks serves_ about the method, has Key turn the request into one text and, for type
 * 2, tries Read before it calls run. The rows of a run are stamped with the date and stored by
 * Write, which ends in DropOldest; a hit is rebuilt from its bytes by OutputOfAnswer. The entries
 * live only in the folder, with no index in memory and no lock here, so Read checks an entry
 * before using it.
 */
#include "host/request_cache.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "host/host.h"
#include "host/host_request.h"
#include "host/host_transactions.h"
#include "host/log_settings.h"
#include "host/script/parsed_scripts.h"
#include "host/script/script_errors.h"
#include "host/script/script_rows.h"
#include "platform/core/istream.h"
#include "platform/core/stream.h"
#include "platform/core/stream_rest.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/overwrite_file.h"
#include "platform/text/ansi_case.h"
#include "platform/values/date_time.h"
#include "platform/values/number_format.h"
#include "server/common/hash/crc32.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/log/log_files.h"
#include "server/common/remote/package_writer.h"
#include "server/common/security/group_cipher.h"
#include "server/common/security/group_data_filter.h"

namespace kuv {

namespace {

constexpr const char* kQueryRoute = "kuvsystem.mdquery.execute";
// The cache type is not among these, so a type 1 call replaces the very entry that type 2 calls
// read.
constexpr const char* kKeyTags[] = {"SERVER_FILTER", "KUVRESULT/REQUESTED/1.0", kCacheTagTag};
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Each part with its length, so no two lists of parts make one text.
void AddPart(std::string& key, std::string_view part) {
  // The parts "ab" and "c" give "2:ab1:c", while "a" and "bc" give "1:a2:bc".
  key += std::to_string(part.size()) + ":";
  key += part;
}

void PutUInt32(std::string& bytes, uint32_t n) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
}

uint32_t GetUInt32(std::string_view bytes) {
  uint32_t n = 0;
  // Needs at least four bytes, which Read checks first. The cast keeps a byte of 0x80 or above
  // from being sign-extended over the higher ones.
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
  return n;
}

// The rows as the package sends them, definitions included.
std::string RowsBytes(TkuvRecordset& rows) {
  TMemoryStream stream;
  rows.SaveToStream(stream, static_cast<uint8_t>(PackageSaveFlags(true, false, false)));
  stream.Seek(0, SeekOrigin::Begin);
  return ReadRestOfStream(stream);
}

std::string AnswerBytes(TkuvRecordset& rows) {
  // The tag is set on the rows themselves, so the answer of a fresh run carries the date just as
  // the stored bytes do.
  rows.Tags().SetTag(kRefreshDateTag, FormatDateTime("yyyy-mm-dd-hh-nn-ss", Now()));
  return RowsBytes(rows);
}

IntfPtr<THostOutput> OutputOfAnswer(const std::string& bytes) {
  auto rows = std::make_unique<TkuvRecordset>();
  TMemoryStream stream(bytes);
  rows->LoadFromStream(stream, true);
  IntfPtr<THostOutput> output(new THostOutput);
  output->SetResult(IntfPtr<IkuvData>(new TkuvRecordsetData(std::move(rows))).get());
  return output;
}

}  // namespace

bool IsCacheableMethod(const std::string& method) {
  if (AnsiSameText(method, kQueryRoute)) return true;
  const uint8_t kind = InterfaceKind(method);
  if (kind != kIntfList && kind != kIntfRead) return false;
  // A read's script may still write: only one that runs in a read-only
  // transaction is answered without running.
  const std::optional<std::string> script = TransactionScript(method);
  try {
    return script && ParsedScript(*script)->Kind == TTransactionKind::ReadOnly;
  } catch (const EScriptError&) {
    return false;  // the call itself reports the script's fault
  }
}

THostRequestCache::THostRequestCache(std::string folder, TServes serves, TCacheBound bound)
    : folder_(std::move(folder)), serves_(std::move(serves)), bound_(bound) {}

std::optional<std::string> THostRequestCache::Key(const THostRequest& request) {
  std::string key;
  AddPart(key, request.User());
  AddPart(key, request.Group());
  AddPart(key, AnsiLowerCase(request.Method()));
  const auto addValues = [&](const THostValues& values) {
    // The count tells records apart: two records of one value each would otherwise give the same
    // parts as one record of two.
    AddPart(key, std::to_string(values.size()));
    for (const auto& [name, value] : values) {
      AddPart(key, name);
      // The type keeps the number 1 apart from the text "1", and a null from an empty text.
      AddPart(key, std::to_string(value.VarType()));
      if (value.IsArray()) return false;
      if (!value.IsInterface()) {
        AddPart(key, value.IsNull() || value.IsEmpty() ? std::string() : value.ToString());
        continue;
      }
      const IntfPtr<IInterface> object = value.ToInterface();
      if (const IntfPtr<IStream> stream = Supports<IStream>(object.get())) {
        AddPart(key, StreamBytes(*stream));
        // Reading the bytes moved the position; the method, if it runs, must find the stream at
        // its start.
        stream->Seek(0, SeekOrigin::Begin);
        continue;
      }
      const TScriptRows rows = RowsOfData(Supports<IkuvData>(object.get()).get());
      // An object that is neither stream nor rowset leaves the request without a key, so it runs
      // uncached. A null reference goes on and counts as an empty part.
      if (object && !rows) return false;
      AddPart(key, rows ? RowsBytes(rows->Recordset()) : std::string());
    }
    return true;
  };
  if (!addValues(request.Params())) return std::nullopt;
  for (const THostValues& record : request.LaterRecords())
    if (!addValues(record)) return std::nullopt;
  for (const char* tag : kKeyTags) AddPart(key, request.Tags().GetTag(tag));
  // The data filter the call's task carries narrows its model queries.
  AddPart(key, DataFilterOfProgress(request.Host().Tasks().Step(request.Task())));
  return key;
}

std::string THostRequestCache::PathOf(const std::string& key) const { return folder_ + Sha1Text(key); }

std::optional<std::string> THostRequestCache::Read(const std::string& key) const {
  const std::string path = PathOf(key);
  if (!FileExists(path)) return std::nullopt;
  const std::string bytes = ReadFileBytes(path);
  if (bytes.size() < 4) return std::nullopt;
  const uint32_t n = GetUInt32(bytes);
  // The size check above keeps size - 4 from wrapping. A length of 255 in a file of 7 bytes fails
  // here, as 255 > 3, before substr relies on it.
  if (n > bytes.size() - 4 || std::string_view(bytes).substr(4, n) != key) return std::nullopt;
  const std::string_view rest = std::string_view(bytes).substr(4 + n);
  if (rest.size() < 4) return std::nullopt;
  const std::string_view answer = rest.substr(4);
  if (GetUInt32(rest) != StreamCRC32(answer.data(), answer.size())) return std::nullopt;
  return std::string(answer);
}

void THostRequestCache::Write(const std::string& key, std::string_view answer) const {
  if (!DirectoryExists(folder_) && !ForceDirectories(folder_, kFolderMode))
    throw Exception("Cannot create the cache folder " + folder_);
  std::string bytes;
  PutUInt32(bytes, static_cast<uint32_t>(key.size()));
  bytes += key;
  PutUInt32(bytes, StreamCRC32(answer.data(), answer.size()));
  bytes += answer;
  OverwriteFile(PathOf(key), bytes, kFileMode);
  DropOldest();
}

void THostRequestCache::DropOldest() const {
  struct TEntry {
    int64_t Written;
    int64_t Size;
    std::string Name;
  };
  std::vector<TEntry> entries;
  int64_t bytes = 0;
  // Whatever is listed here counts as an entry and may be deleted, so the folder must hold nothing
  // but the cache.
  for (std::string& name : ListFiles(folder_, "*")) {
    const std::optional<TFileInfo> info = GetFileInfo(folder_ + name);
    if (!info) continue;  // dropped meanwhile by another writer
    bytes += info->Size;
    entries.push_back({info->ModifiedNs, info->Size, std::move(name)});
  }
  std::ranges::sort(entries, [](const TEntry& a, const TEntry& b) {
    return std::tie(a.Written, a.Name) < std::tie(b.Written, b.Name);
  });
  // With a bound of 3 entries, 4 files drop one: 4 - 0 > 3, then 4 - 1 is not. Three files of 1009
  // bytes under a bound of 2500 also drop one, 3027 becoming 2018. An entry larger than the byte
  // bound by itself is dropped right after it was written.
  for (size_t i = 0; i < entries.size() && (entries.size() - i > bound_.Entries || bytes > bound_.Bytes); ++i) {
    DeleteFile(folder_ + entries[i].Name);
    bytes -= entries[i].Size;
  }
}

IntfPtr<THostOutput> THostRequestCache::Answer(THostRequest& request, const TRun& run) {
  const int32_t type = StrToIntDef(request.Tags().GetTag(kCacheTypeTag), 0);
  if ((type != 1 && type != 2) || !serves_(request.Method())) return run();
  const std::optional<std::string> key = Key(request);
  if (!key) return run();
  if (type == 2)
    if (const std::optional<std::string> cached = Read(*key)) {
      request.SetAnsweredFromCache();
      return OutputOfAnswer(*cached);
    }
  IntfPtr<THostOutput> output = run();
  // An exception from run has already left this method, so a failed call stores nothing. An answer
  // without rows is not stored either, and the same request runs again next time.
  if (TScriptRows rows = RowsOfData(output->ResultRows().get())) {
    const std::string answer = AnswerBytes(rows->Recordset());
    try {
      Write(*key, answer);
    } catch (const std::exception& e) {
      // An entry not stored (a full disk) is only a later miss: the answer stands.
      LogWrite(0, request.Method() + ": " + e.what(), kHostLog);
    }
  }
  return output;
}

}  // namespace kuv
