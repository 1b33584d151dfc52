#pragma once
// TkuvFiles: copies one file from a server to a local path in chunks
// through the system library's file methods, with progress and cancelling.
//
// The size comes from "<server>:kuvsystem.files.fileinfo" (the answer's
// value at index 1); the chunks from "<server>:kuvsystem.files.readfile"
// (FILENAME, POSITION = the local size, NBYTES = kChunkBytes, COMPRESS =
// true), each answering NBYTES bytes in BUFFER, compressed to COMPBYTES
// bytes when its COMPRESS is true. An answer shorter than kChunkBytes, or
// empty, ends the download.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/common/recordset/recordset.h"

namespace kuv {

class TkuvFiles {
 public:
  static constexpr int32_t kChunkBytes = 128000;
  using TCancelQueryEvent = std::function<void(TkuvFiles& sender, bool& cancel)>;
  using TProgressEvent = std::function<void(TkuvFiles& sender, const std::string& text, int32_t percent)>;

  explicit TkuvFiles(std::string server) : server_(std::move(server)) {}
  virtual ~TkuvFiles() = default;

  const std::string& Server() const { return server_; }
  TCancelQueryEvent OnCancelQuery;
  TProgressEvent OnProgress;

  // A file the server does not know fails with "Arquivo <name> não
  // encontrado no servidor <server>"; one it lists with size 0 arrives
  // empty. A cancel lets its pass finish, then deletes the local file. A
  // damaged chunk fails the download. The local file is deleted whenever the
  // download does not complete.
  void Download(const std::string& fileName, const std::string& localPath);

 protected:
  // Calls "<server>:" + method with the parameters; answers the result rows.
  virtual std::unique_ptr<TkuvRecordset> Call(const std::string& method, TkuvRecordset& params);

 private:
  // The size FileInfo gives; -1 when the server does not know the file.
  int64_t ServerFileSize(const std::string& fileName);
  // The chunk's bytes from one ReadFile answer; raises when it is damaged.
  static std::string ChunkOf(TkuvRecordset& answer, int32_t& count);

  std::string server_;
};

}  // namespace kuv
