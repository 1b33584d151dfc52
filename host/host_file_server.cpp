#include "host/host_file_server.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <span>
#include <vector>

#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/file_names.h"
#include "platform/os/safe_join.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/log/log_files.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {

constexpr const char* kFileLog = "KVFT";
// The one folder served: the modules, their descriptors and version files.
constexpr const char* kPublishedFolder = "apps";

// A refusal that goes to the client as a text reply.
class EFileRefusal : public Exception {
 public:
  using Exception::Exception;
};

// The records, one per request.
std::vector<TFileRequest> DecodeRequests(const std::string& records) {
  if (records.empty() || records.size() % kFileRequestSize != 0) RaiseProtocolError();
  std::vector<TFileRequest> requests;
  for (size_t at = 0; at < records.size(); at += kFileRequestSize)
    requests.push_back(DecodeFileRequest(
        std::span<const uint8_t, kFileRequestSize>(reinterpret_cast<const uint8_t*>(records.data()) + at,
                                                   kFileRequestSize)));
  return requests;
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

void THostFileServer::Serve(const std::string& requests, TkuvPackageWriter& writer) const {
  std::vector<TFileRequest> records = DecodeRequests(requests);
  if (records.front().Command != fcBatchItem) return Answer(records.front(), writer);
  // The records end with the batch's end, or with the first one refused.
  const TFileRequest& last = records.back();
  std::string refusal;
  if (last.Command == fcBatchItem)
    refusal = "Lote com mais de " + std::to_string(kMaxFileBatch) + " arquivos";
  else if (last.Command != fcBatchEnd)
    refusal = "Comando de arquivo desconhecido: " + std::to_string(last.Command);
  if (!refusal.empty()) {
    LogRequest(last, 0, refusal);
    writer.WriteFileRefusal(refusal);
    writer.Package().Flush();
    throw Exception(refusal);  // the rest of the batch stays unread: the connection closes
  }
  records.pop_back();
  for (const TFileRequest& item : records) Answer(item, writer);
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
    // These requests carry no session: only the published modules go out,
    // never the uploads and other files the file methods keep beside them.
    const std::vector<std::string> parts = SplitRelativePath(relative);
    if (!parts.empty() && SameTextAscii(parts.front(), kPublishedFolder)) {
      std::string rest;
      for (size_t i = 1; i < parts.size(); ++i) rest += (rest.empty() ? "" : "/") + parts[i];
      return ResolveFileCase(ResolveFileCase(folder_, kPublishedFolder), rest);
    }
  } catch (const Exception&) {
  }
  throw EFileRefusal(std::string("Caminho recusado: "_w) + name);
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
