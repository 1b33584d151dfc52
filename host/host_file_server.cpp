#include "host/host_file_server.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <vector>

#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/os/safe_join.h"
#include "platform/text/cp1252.h"
#include "server/common/log/log_files.h"

namespace kuv {

namespace {

constexpr const char* kFileLog = "KVFT";

// A refusal that goes to the client as a text reply.
class EFileRefusal : public Exception {
 public:
  using Exception::Exception;
};

TFileRequest ReadRequest(TkuvPackage& package) {
  std::array<uint8_t, kFileRequestSize> bytes;
  package.ReadExact(bytes.data(), static_cast<int64_t>(bytes.size()));
  return DecodeFileRequest(bytes);
}

void LogRequest(const TFileRequest& request, int64_t bytes, const std::string& refusal = {}) {
  std::string line = std::to_string(request.Command) + " " + request.Name + " " + std::to_string(request.First) + " " +
                     std::to_string(bytes);
  if (!refusal.empty()) line += " " + refusal;
  LogWrite(0, line, kFileLog);
}

void SendEmpty(TkuvPackageWriter& writer) {
  TMemoryStream none;
  writer.WriteFileReply(0, none, 0);
}

}  // namespace

void THostFileServer::Serve(TkuvPackage& package, TkuvPackageWriter& writer) const {
  TFileRequest first = ReadRequest(package);
  if (first.Command != fcBatchItem) return Answer(first, writer);
  std::vector<TFileRequest> batch{first};
  for (TFileRequest next = ReadRequest(package); next.Command != fcBatchEnd; next = ReadRequest(package)) {
    std::string refusal;
    if (next.Command != fcBatchItem)
      refusal = "Comando de arquivo desconhecido: " + std::to_string(next.Command);
    else if (static_cast<int>(batch.size()) >= kMaxBatch)
      refusal = "Lote com mais de " + std::to_string(kMaxBatch) + " arquivos";
    if (!refusal.empty()) {
      LogRequest(next, 0, refusal);
      writer.WriteFileRefusal(refusal);
      package.Flush();
      throw Exception(refusal);  // the rest of the batch stays unread: the connection closes
    }
    batch.push_back(next);
  }
  for (const TFileRequest& item : batch) Answer(item, writer);
}

void THostFileServer::Answer(const TFileRequest& request, TkuvPackageWriter& writer) const {
  int64_t bytes = 0;
  try {
    switch (request.Command) {
      case fcGetFile:
      case fcBatchItem: bytes = SendFile(request.Name, request.First, writer); break;
      case fcListFiles: bytes = SendList(request.Name, writer); break;
      default: throw EFileRefusal("Comando de arquivo desconhecido: " + std::to_string(request.Command));
    }
  } catch (const EFileRefusal& e) {
    LogRequest(request, 0, e.Message());
    writer.WriteFileRefusal(e.Message());
    return;
  }
  LogRequest(request, bytes);
}

std::string THostFileServer::Resolve(const std::string& name) const {
  std::string_view relative = name;
  if (!relative.empty() && relative.front() == '\\') relative.remove_prefix(1);
  try {
    return ResolveFileCase(folder_, relative);
  } catch (const Exception&) {
    throw EFileRefusal(std::string("Caminho recusado: "_w) + name);
  }
}

int64_t THostFileServer::SendFile(const std::string& name, int32_t offset, TkuvPackageWriter& writer) const {
  if (offset < 0) throw EFileRefusal("Deslocamento negativo: " + std::to_string(offset));
  std::string path = Resolve(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || offset >= st.st_size) {
    SendEmpty(writer);
    return 0;
  }
  int64_t size = st.st_size - offset;
  if (size > INT32_MAX) throw EFileRefusal("Arquivo grande demais para uma resposta: " + name);
  TFileStream file(path, FileMode::OpenRead);
  file.SetPosition(offset);
  writer.WriteFileReply(0, file, static_cast<int32_t>(size));
  return size;
}

int64_t THostFileServer::SendList(const std::string& mask, TkuvPackageWriter& writer) const {
  std::string_view relative = mask;
  if (!relative.empty() && relative.front() == '\\') relative.remove_prefix(1);
  size_t slash = relative.find_last_of("\\/");
  std::string folderPart = slash == std::string_view::npos ? std::string() : std::string(relative.substr(0, slash));
  std::string namePart(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
  std::string folder = Resolve(folderPart);
  // The folder as it is named on disk, relative to the served folder, in the "\" form.
  std::string prefix = folder.size() > folder_.size() ? folder.substr(folder_.size()) : std::string();
  while (!prefix.empty() && prefix.front() == '/') prefix.erase(0, 1);
  for (char& c : prefix)
    if (c == '/') c = '\\';
  if (!prefix.empty()) prefix += '\\';
  std::string text;
  for (const std::string& file : ListFiles(folder, namePart)) text += prefix + file + "\r\n";
  TMemoryStream list(text);
  writer.WriteFileReply(0, list, static_cast<int32_t>(text.size()));
  return static_cast<int64_t>(text.size());
}

}  // namespace kuv
