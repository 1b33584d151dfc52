/*
 * Carries out the transfers of the module update loader over the package protocol. FetchRemote,
 * FetchBatch and RequestFileList each pass their exchange to Transfer, which connects when needed
 * and gives the whole exchange one deadline. conn_ and package_ are kept between transfers; after
 * a failed exchange the package is dropped and the link reconnected, so that leftovers are not
 * taken for the next reply. GetFileList answers from a cache file while the global version stays
 * the same, and closes the link after asking the server.
 */
#include "server/common/loader/kuv_loader.h"

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "platform/text/text_lines.h"
#include "server/common/defs/debug_output.h"
#include "server/common/loader/file_request.h"
#include "server/common/loader/update_descriptor.h"
#include "server/common/loader/update_names.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/client_settings.h"
#include "server/common/remote/locator.h"
#include "server/common/remote/package.h"
#include "server/common/remote/package_reader.h"
#include "server/common/remote/package_writer.h"

namespace kuv {

namespace {

constexpr const char* kRequestingFiles = "Requisitando arquivos...";

// Memory that refuses to grow past its limit.
class TCappedMemoryStream : public TMemoryStream {
 public:
  explicit TCappedMemoryStream(int64_t limit) : limit_(limit) {}
  int64_t Write(const void* buffer, int64_t count) override {
    // Checked before the write, so a long reply fails at the limit instead of filling memory.
    // Shifting by 20 turns bytes into megabytes: 3145728 gives 3.
    if (Position() + count > limit_)
      throw Exception("Lista de arquivos excede " + std::to_string(limit_ >> 20) + " MB");
    return TMemoryStream::Write(buffer, count);
  }

 private:
  int64_t limit_;
};

void SendRequest(TkuvPackageWriter& writer, const TFileRequest& request) {
  writer.WriteFileRequest(EncodeFileRequest(request));
}

}  // namespace

TkuvLoader::TkuvLoader(TLoaderProcess& process)
    : TCustomLoader(process), transfer_timeout_(TkuvClientCfg::Settings().LoaderTimeout) {}

TkuvLoader::~TkuvLoader() { Disconnect(); }

void TkuvLoader::GetConnection() {
  if (package_) return;
  for (int attempt = 1; attempt <= kConnectTries; ++attempt) {
    try {
      // conn_ can still be there without a package after Transfer has reconnected it; then just
      // the package is made anew.
      if (!conn_) conn_ = std::make_unique<TClientConn>(LocateLibraryServer(kService), TClientConn::kModeCall);
      package_ = std::make_unique<TkuvPackage>(*conn_);
      package_->SetTransferTimeout(transfer_timeout_);
      OutputDebugString("Loader Remote Connection");
      return;
    } catch (const std::exception& e) {
      OutputDebugString(std::string("Loader connection failed: ") + e.what());
      // Dropped so that the next try runs LocateLibraryServer again instead of reusing this
      // connection.
      conn_.reset();
      ForgetLibrary(kService);
    }
    if (attempt < kConnectTries) Sleep(kConnectPause);
  }
  throw Exception(std::string("Não foi possível conectar ao servidor"_w));
}

void TkuvLoader::Disconnect() {
  // The package works over *conn_, so it goes first.
  package_.reset();
  if (conn_) conn_->Disconnect();
  conn_.reset();
}

template <class Exchange>
void TkuvLoader::Transfer(Exchange&& exchange) {
  GetConnection();
  TConnTimeoutScope timeout(conn_.get(), transfer_timeout_);
  const uint64_t deadline = GetTickCount64() + static_cast<uint64_t>(transfer_timeout_);
  package_->SetDeadline(deadline);
  try {
    exchange(*package_);
  } catch (...) {
    // What is left of the exchange on the link is lost with it.
    package_.reset();
    conn_->Reconnect(5000);
    // Past the deadline the original error is replaced by one that tells the time limit; before
    // it, the error passes on unchanged.
    if (GetTickCount64() >= deadline)
      throw Exception(std::string("A transferência de arquivos não terminou em "_w) +
                      std::to_string(transfer_timeout_) + " ms");
    throw;
  }
  // The package lives on to the next exchange, which must not inherit this deadline.
  package_->SetDeadline(0);
}

void TkuvLoader::ReportPieces(TkuvPackageReader& reader, bool quiet) {
  if (quiet) return;
  reader.SetOnProgress([this](TkuvPackageReader*, int32_t percent, bool&) { Status(StatusText() + Label(), percent); });
}

void TkuvLoader::FetchRemote(const std::string& remotePath, const std::string& label, TStream& stream,
                             int32_t offset) {
  GetConnection();
  SetTransfer(remotePath, label);
  Transfer([&](TkuvPackage& package) {
    Status(remotePath + label, 0);
    TkuvPackageWriter writer(package);
    SendRequest(writer, {fcGetFile, remotePath, offset, 0});
    TkuvPackageReader reader(package);
    ReportPieces(reader, IsDescriptorName(remotePath));
    // offset tells the server where to start, and the seek appends the answer to the part already
    // received.
    stream.Seek(0, SeekOrigin::End);
    reader.ReadFile(stream);
  });
  Status(StatusText() + label, 100);
}

// Sends the requests before reading a reply, then reads the replies in the same order, which is
// what matches them to their items. last is an index and must be at least 0, since the end command
// repeats items[last]: with last = 1, two items and one end go out and two replies come back.
void TkuvLoader::FetchBatch(std::vector<TRemoteFileDef>& items, int last) {
  Transfer([&](TkuvPackage& package) {
    TkuvPackageWriter writer(package);
    Status(kRequestingFiles, 0);
    writer.BeginFileSection();
    for (int i = 0; i <= last; ++i) {
      SetTransfer(items[i].RemotePath, items[i].Label);
      SendRequest(writer, {fcBatchItem, items[i].RemotePath, items[i].Offset, 0});
    }
    Status(kRequestingFiles, 100);
    SendRequest(writer, {fcBatchEnd, items[last].RemotePath, items[last].Offset, 0});
    writer.EndFileSection();
    TkuvPackageReader reader(package);
    ReportPieces(reader, IsDescriptorName(Name()));
    for (int i = 0; i <= last; ++i) {
      SetTransfer(items[i].RemotePath, items[i].Label);
      items[i].Stream->Seek(0, SeekOrigin::End);
      Status(items[i].RemotePath + items[i].Label, 0);
      reader.ReadFile(*items[i].Stream);
      Status(items[i].RemotePath + items[i].Label, 100);
    }
  });
}

std::vector<std::string> TkuvLoader::RequestFileList(const std::string& mask) {
  TCappedMemoryStream reply(kMaxFileList);
  Transfer([&](TkuvPackage& package) {
    TkuvPackageWriter writer(package);
    SendRequest(writer, {fcListFiles, mask, 0, kListRequestSecond});
    TkuvPackageReader reader(package);
    reader.ReadFile(reply);
  });
  return SplitLines(reply.ToString());
}

void TkuvLoader::GetFileList(const std::string& mask, std::vector<std::string>& strings) {
  // Without a cache folder the server is not asked and strings stays as it was.
  if (!DirectoryExists(CachePath(""))) return;
  std::string version = Process().GlobalVersion();
  TMemIniFile cache(CachePath(EscapedUpdateName(mask)));
  // An empty version says nothing about the cached list, so it leads to the server.
  if (!version.empty() && version == cache.ReadString(kAttributes, "GlobalVersion", "")) {
    strings = cache.ReadSection("files");
    return;
  }
  std::vector<std::string> names;
  try {
    names = RequestFileList(mask);
  } catch (...) {
    Disconnect();
    throw;
  }
  Disconnect();
  // Only a list that arrived is kept: a failure must not stand for the version.
  cache.EraseSection("files");
  // Names are stored as keys with empty values, the form in which ReadSection gives them back
  // above.
  for (const std::string& name : names) cache.WriteString("files", name, "");
  cache.WriteString(kAttributes, "GlobalVersion", version);
  cache.UpdateFile();
  strings = names;
}

}  // namespace kuv
