#include "server/common/interfaces/interface_lib_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/defs_stream_io.h"
#include "server/common/defs/interface_error.h"
#include "server/common/interfaces/compressed_section.h"
#include "server/common/interfaces/file_watcher.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interface_options.h"
#include "server/common/interfaces/interface_record.h"
#include "server/common/interfaces/intf_index.h"
#include "server/common/interfaces/library_file_header.h"
#include "server/common/interfaces/library_file_name.h"
#include "server/common/interfaces/library_guard.h"
#include "server/common/interfaces/method_name.h"

namespace kuv {

namespace {

constexpr size_t kMaxInterfaces = 0xFFFF;
constexpr size_t kMaxLinkName = TKUVIntfIndexV2::kSlotSize - 1;
constexpr size_t kMaxLongText = 0xFFFF;
constexpr int64_t kMaxFilePosition = 0x7FFFFFFF;

[[noreturn]] void Refuse(std::string_view what, const std::string& name) {
  throw TKUVInterfaceError(std::string(what) + name);
}

int32_t LibraryFilePosition(int64_t position) {
  if (position > kMaxFilePosition) throw TKUVInterfaceError(std::string("Arquivo de interfaces maior que 2 GB"_w));
  return static_cast<int32_t>(position);
}

// The records appended to one prefix file of a split library.
struct TPrefixFile {
  std::string Path;
  int64_t Base = 0;  // the file's size before the append
  TMemoryStream Records;
};

void AppendAndSync(TPrefixFile& file) {
  int fd = ::open(file.Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) RaiseLastOSError("Cannot open file " + file.Path);
  const auto* bytes = reinterpret_cast<const char*>(file.Records.Memory());
  int64_t left = file.Records.GetSize();
  bool ok = true;
  while (ok && left > 0) {
    ssize_t n = ::write(fd, bytes, static_cast<size_t>(left));
    ok = n > 0 || (n < 0 && errno == EINTR);
    if (n > 0) {
      bytes += n;
      left -= n;
    }
  }
  ok = ok && ::fsync(fd) == 0;
  int error = errno;
  ::close(fd);
  errno = error;
  if (!ok) RaiseLastOSError("Cannot write file " + file.Path);
}

}  // namespace

void TKUVInterfaceLib::SaveToFile() { TKUVInterfaceLibWriter(*this).Save(); }

void TKUVInterfaceLib::ReadAllForSave() { TKUVInterfaceLibWriter(*this).ReadAllForSave(); }

bool TKUVInterfaceLibWriter::RewritesAll() const {
  // Records of the other form, or under a version-1 index, cannot be kept where they are.
  return library_.not_split_ || library_.stored_not_split_ != library_.not_split_ || library_.index_kind_ == 1;
}

std::set<std::string> TKUVInterfaceLibWriter::ChangedPrefixes() const {
  std::set<std::string> changed;
  for (const auto& item : library_.interfaces_)
    if (item.Intf->IsNew() || item.Intf->Modified()) changed.insert(InterfaceKey(item.Intf->Prefix()));
  return changed;
}

bool TKUVInterfaceLibWriter::Rewrites(const TKUVInterface& intf, const std::set<std::string>& changed) const {
  return RewritesAll() || changed.count(InterfaceKey(intf.Prefix())) != 0;
}

void TKUVInterfaceLibWriter::ReadAllForSave() {
  TLibraryGuard guard(library_.Mutex());
  std::set<std::string> changed = ChangedPrefixes();
  for (const auto& item : library_.interfaces_) {
    TKUVInterface& intf = *item.Intf;
    if (!intf.has_record_ || !Rewrites(intf, changed)) continue;
    intf.LoadHeader();
    intf.LoadDefs();
    intf.LoadScript();
  }
}

void TKUVInterfaceLibWriter::Validate() const {
  if (library_.interfaces_.size() > kMaxInterfaces)
    throw TKUVInterfaceError(std::string("Mais de 65535 interfaces em um arquivo de interfaces"_w));
  for (const auto& item : library_.interfaces_) {
    const TKUVInterface& intf = *item.Intf;
    if (intf.GetName().size() > TKUVIntfIndexV2::kMaxNameLength)
      Refuse("Nome de interface com mais de 127 caracteres: "_w, intf.GetName());
    if (intf.LinkName().size() > kMaxLinkName)
      Refuse("Nome de ligação com mais de 255 caracteres na interface "_w, intf.GetName());
  }
}

TKUVInterfaceLibWriter::TPlacement TKUVInterfaceLibWriter::WriteRecord(TKUVInterface& intf, TStream& stream,
                                                                       int64_t base) {
  intf.EnsureDefSets();
  if (intf.Kind() == kIntfParamResults) intf.field_defs_->Assign(*intf.param_defs_);
  TInterfaceHeader header = intf.MakeHeader();
  if (header.Remarks.size() > kMaxLongText || header.ResultType.size() > kMaxLongText)
    Refuse("Texto com mais de 65535 caracteres na interface "_w, intf.GetName());
  if (intf.field_defs_->Count() > static_cast<int>(kMaxInterfaces) ||
      intf.param_defs_->Count() > static_cast<int>(kMaxInterfaces) ||
      intf.field_defs_->GroupCount() + intf.param_defs_->GroupCount() > static_cast<int>(kMaxInterfaces))
    Refuse("Mais de 65535 definições na interface "_w, intf.GetName());
  TPlacement placement{};
  placement.RecordPos = base + stream.Position();
  TDefsStreamWriter headerBytes;
  WriteInterfaceHeader(headerBytes, header);
  WriteCompressedSection(headerBytes.Bytes(), stream, library_.Buffers());
  placement.BodyPos = base + stream.Position();
  TDefsStreamWriter bodyBytes;
  WriteInterfaceBody(bodyBytes, *intf.field_defs_, *intf.param_defs_);
  WriteCompressedSection(bodyBytes.Bytes(), stream, library_.Buffers());
  LibraryFilePosition(base + stream.Position());
  return placement;
}

void TKUVInterfaceLibWriter::Save() {
  if (FilterDeleted())
    throw TKUVInterfaceError("Can not save intf file because it was loaded with the glb_FilterDeleted flag!");
  TLibraryGuard guard(library_.Mutex());
  Validate();
  ReadAllForSave();
  std::set<std::string> changed = ChangedPrefixes();
  library_.UnwatchFile();
  std::vector<std::pair<TKUVInterface*, TPlacement>> placed;
  try {
    auto& interfaces = library_.interfaces_;
    TMemoryStream main;
    WriteLibraryFileHeader(main, library_.not_split_, static_cast<uint16_t>(interfaces.size()));
    TKUVIntfIndexV2 index(static_cast<int>(interfaces.size()));
    std::map<std::string, TPrefixFile> prefixFiles;
    for (size_t i = 0; i < interfaces.size(); ++i) {
      TKUVInterface& intf = *interfaces[i].Intf;
      TIndexInfo entry{intf.GetName(),  intf.GetDeleted(), intf.Kind(),    intf.RecordPos(),
                       intf.LinkName(), intf.GetVersion(), intf.LinkKind()};
      if (Rewrites(intf, changed)) {
        TPlacement placement;
        if (library_.not_split_) {
          placement = WriteRecord(intf, main, 0);
        } else {
          std::string prefix = intf.Prefix();
          TPrefixFile& file = prefixFiles[InterfaceKey(prefix)];
          if (file.Path.empty()) {
            file.Path = PrefixFileName(library_.file_name_, prefix);
            file.Base = std::max<int64_t>(FileSize(file.Path), 0);
          }
          placement = WriteRecord(intf, file.Records, file.Base);
        }
        entry.RecordPos = LibraryFilePosition(placement.RecordPos);
        placed.emplace_back(&intf, placement);
      }
      index.PutEntry(static_cast<int>(i), entry);
    }
    for (auto& [key, file] : prefixFiles) AppendAndSync(file);
    index.WriteIndex(main);
    WriteFileAtomic(library_.file_name_, std::string_view(reinterpret_cast<const char*>(main.Memory()),
                                                          static_cast<size_t>(main.GetSize())));
  } catch (...) {
    library_.WatchFile();
    throw;
  }
  library_.version_ = kLibraryFormatVersion;
  library_.index_kind_ = 2;
  library_.stored_not_split_ = library_.not_split_;
  for (auto& [intf, placement] : placed) {
    intf->record_pos_ = static_cast<int32_t>(placement.RecordPos);
    intf->body_pos_ = static_cast<int32_t>(placement.BodyPos);
    intf->has_record_ = true;
    intf->is_new_ = false;
    intf->header_loaded_ = intf->defs_loaded_ = true;
    intf->modified_ = false;
    intf->field_count_ = static_cast<uint16_t>(intf->field_defs_->Count());
    intf->param_count_ = static_cast<uint16_t>(intf->param_defs_->Count());
    intf->group_count_ = static_cast<uint16_t>(intf->field_defs_->GroupCount() + intf->param_defs_->GroupCount());
    intf->field_defs_->SetCustom(false);
    intf->param_defs_->SetCustom(false);
    intf->UpdateDefSetProperties();
  }
  library_.CloseCachedFiles();
  library_.loaded_date_ = FileDateOf(library_.file_name_);
  library_.file_date_ = library_.CurrentDate();
  library_.WatchFile();
}

}  // namespace kuv
