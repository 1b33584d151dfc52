#include "host/host_file_server.h"

#include <sys/stat.h>

#include <algorithm>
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
#include "server/common/streams/copy_streams.h"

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

// The replies to the requests, in order; a file's bytes go a piece at a time.
class THostFileServer::TAnswer : public IkuvAnswerPieces {
 public:
  TAnswer(const THostFileServer& server, std::vector<TFileRequest> requests, std::string refusal)
      : server_(server), requests_(std::move(requests)), refusal_(std::move(refusal)) {}

  bool WriteNext(TkuvPackageWriter& writer) override {
    if (file_) {
      SendPiece(writer);
      return true;
    }
    if (next_ == requests_.size()) {
      if (refusal_.empty() || refused_) return false;
      writer.WriteFileRefusal(refusal_);
      refused_ = true;
      return true;
    }
    Start(requests_[next_], writer);
    if (!file_) ++next_;
    return true;
  }
  // The rest of a refused batch stays unread: the connection closes.
  std::string CloseReason() const override { return refusal_; }

 private:
  // What one turn reads of a file: a stalled reader holds about this much, once compressed.
  static constexpr int64_t kPiece = 64 << 10;

  void Start(const TFileRequest& request, TkuvPackageWriter& writer) {
    try {
      switch (request.Command) {
        case fcGetFile:
        case fcBatchItem: size_ = server_.StartFile(request.Name, request.First, writer, file_); break;
        case fcListFiles: size_ = server_.SendList(request.Name, writer); break;
        default: throw EFileRefusal("Comando de arquivo desconhecido: " + std::to_string(request.Command));
      }
    } catch (const EFileRefusal& e) {
      LogRequest(request, 0, e.Message());
      writer.WriteFileRefusal(e.Message());
      return;
    }
    left_ = size_;
    if (!file_) LogRequest(request, size_);
  }

  void SendPiece(TkuvPackageWriter& writer) {
    const int64_t piece = std::min(left_, kPiece);
    CopyStreams(*file_, writer, piece);
    left_ -= piece;
    if (left_ > 0) return;
    writer.EndFileReply();
    file_.reset();
    LogRequest(requests_[next_++], size_);
  }

  const THostFileServer& server_;
  std::vector<TFileRequest> requests_;
  std::string refusal_;  // of the batch, answered after the items before it
  bool refused_ = false;
  size_t next_ = 0;
  std::unique_ptr<TStream> file_;  // being sent
  int64_t size_ = 0;
  int64_t left_ = 0;
};

std::unique_ptr<IkuvAnswerPieces> THostFileServer::Serve(const std::string& requests) const {
  std::vector<TFileRequest> records = DecodeRequests(requests);
  if (records.front().Command != fcBatchItem)
    return std::make_unique<TAnswer>(*this, std::vector<TFileRequest>{records.front()}, std::string());
  // The records end with the batch's end, or with the first one refused.
  const TFileRequest& last = records.back();
  std::string refusal;
  if (last.Command == fcBatchItem)
    refusal = "Lote com mais de " + std::to_string(kMaxFileBatch) + " arquivos";
  else if (last.Command != fcBatchEnd)
    refusal = "Comando de arquivo desconhecido: " + std::to_string(last.Command);
  if (!refusal.empty()) {
    LogRequest(last, 0, refusal);
    return std::make_unique<TAnswer>(*this, std::vector<TFileRequest>{}, refusal);
  }
  records.pop_back();
  return std::make_unique<TAnswer>(*this, std::move(records), std::string());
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

int64_t THostFileServer::StartFile(const std::string& name, int32_t offset, TkuvPackageWriter& writer,
                                   std::unique_ptr<TStream>& file) const {
  if (offset < 0) throw EFileRefusal("Deslocamento negativo: " + std::to_string(offset));
  std::string path = Resolve(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || offset >= st.st_size) {
    SendEmpty(writer);
    return 0;
  }
  int64_t size = st.st_size - offset;
  if (size > INT32_MAX) throw EFileRefusal("Arquivo grande demais para uma resposta: " + name);
  auto opened = std::make_unique<TFileStream>(path, FileMode::OpenRead);
  opened->SetPosition(offset);
  writer.BeginFileReply(0, static_cast<int32_t>(size));
  file = std::move(opened);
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
