/*
 * Fetches files from a server by remote calls. Download first asks for the file's size, then
 * requests chunks, using the length of the local file as the next position, until a short or empty
 * chunk ends the transfer. ChunkOf checks each answer's byte counts before its data is written. A
 * local file that was not completed is deleted, whether the cause is an error or a cancel.
 */
#include "client/ui/kuv_files.h"

#include <cmath>
#include <vector>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/call_address.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/streams/zlib_chunk.h"

namespace kuv {

namespace {

constexpr const char* kFileInfoMethod = "kuvsystem.files.fileinfo";
constexpr const char* kReadFileMethod = "kuvsystem.files.readfile";

[[noreturn]] void BadChunk(const std::string& why) {
  throw Exception(std::string("Bloco de arquivo inválido: "_w) + why);
}

}  // namespace

// The server's name goes in front of the method, as in "srv:kuvsystem.files.readfile".
std::unique_ptr<TkuvRecordset> TkuvFiles::Call(const std::string& method, TkuvRecordset& params) {
  const std::string address = server_ + ":" + method;
  // The call takes the server part apart; the address keeps the rest.
  return KuvCallWith(address, params, SplitCallAddress(address).ServerAddress);
}

int64_t TkuvFiles::ServerFileSize(const std::string& fileName) {
  // By name: a client without the method's description cannot place it by position.
  const std::string names[] = {"FILENAME"};
  const Variant values[] = {Variant(fileName)};
  std::unique_ptr<TkuvRecordset> params = KuvCallParameters(server_ + ":" + kFileInfoMethod, names, values);
  std::unique_ptr<TkuvRecordset> answer = Call(kFileInfoMethod, *params);
  std::vector<Variant> row;
  // No row, too few columns or a null size all count as "no such file" and give -1, which a real
  // size cannot be; an empty file gives 0.
  if (!FirstRowValues(*answer, row) || row.size() < 2 || row[1].IsNull()) return -1;
  return row[1].ToInt64();
}

std::string TkuvFiles::ChunkOf(TkuvRecordset& answer, int32_t& count) {
  count = answer.GetValue("NBYTES").ToInt();
  // A count of zero or less is not an error: it tells Download that nothing is left.
  if (count <= 0) return {};
  // Checked before inflating, because count also sets how much output is asked for.
  if (count > kChunkBytes) BadChunk("NBYTES " + std::to_string(count));
  Variant buffer = answer.GetValue("BUFFER");
  const std::string bytes = buffer.IsNull() ? std::string() : buffer.ToString();
  // COMPRESS may be absent from the answer; the buffer is then taken as plain bytes.
  if (answer.FieldIndex("COMPRESS") >= 0 && answer.GetValue("COMPRESS").ToBool()) {
    const int32_t packed = answer.GetValue("COMPBYTES").ToInt();
    if (packed <= 0 || static_cast<size_t>(packed) > bytes.size())
      BadChunk("COMPBYTES " + std::to_string(packed) + " de " + std::to_string(bytes.size()) + " bytes");
    // Only the first COMPBYTES bytes of the buffer are the compressed data; the rest is left out.
    std::string plain = ZlibDecompress(std::string_view(bytes).substr(0, static_cast<size_t>(packed)),
                                       static_cast<size_t>(count), static_cast<size_t>(count));
    if (plain.size() != static_cast<size_t>(count))
      BadChunk(std::to_string(plain.size()) + " bytes em vez de " + std::to_string(count));
    return plain;
  }
  if (bytes.size() < static_cast<size_t>(count)) BadChunk("NBYTES " + std::to_string(count) + " além do BUFFER");
  return bytes.substr(0, static_cast<size_t>(count));
}

void TkuvFiles::Download(const std::string& fileName, const std::string& localPath) {
  const int64_t serverSize = ServerFileSize(fileName);
  if (serverSize < 0)
    throw Exception(std::string("Arquivo "_w) + fileName + std::string(" não encontrado no servidor "_w) + server_);
  bool complete = false, cancelled = false;
  try {
    TFileStream local(localPath, FileMode::Create, 0600);
    while (!cancelled) {
      // A cancel does not cut the round short: this chunk is still fetched and written, then the
      // loop ends and the file is deleted below.
      if (OnCancelQuery) OnCancelQuery(*this, cancelled);
      const std::string names[] = {"FILENAME", "POSITION", "NBYTES", "COMPRESS"};
      const Variant values[] = {Variant(fileName), Variant(static_cast<int32_t>(local.GetSize())),
                                Variant(kChunkBytes), Variant(true)};
      std::unique_ptr<TkuvRecordset> params = KuvCallParameters(server_ + ":" + kReadFileMethod, names, values);
      std::unique_ptr<TkuvRecordset> answer = Call(kReadFileMethod, *params);
      int32_t count = 0;
      std::string chunk;
      if (answer->RecordCount() > 0) {
        answer->First();
        chunk = ChunkOf(*answer, count);
      }
      if (count <= 0) break;
      local.WriteBuffer(chunk.data(), count);
      if (OnProgress) {
        // An empty file counts as 100 percent, which avoids dividing by zero.
        const double percent = serverSize > 0 ? 100.0 * static_cast<double>(local.GetSize()) / serverSize : 100.0;
        OnProgress(*this, std::string("Recebendo "_w) + fileName + " do servidor " + server_,
                   static_cast<int32_t>(std::nearbyint(percent)));
      }
      // A chunk shorter than asked for is the last. A file of exactly two full chunks needs a
      // third request, which brings no bytes and ends the loop above.
      if (count < kChunkBytes) break;
    }
    complete = !cancelled;
  } catch (...) {
    // The stream was declared inside the try block, so it is already closed when the file is
    // deleted.
    DeleteFile(localPath);
    throw;
  }
  if (!complete) DeleteFile(localPath);
}

}  // namespace kuv
