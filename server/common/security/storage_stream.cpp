/*
 * Buffers one value and, for a write stream, passes it to the storage once, through Store or else
 * through the destructor. ReadStreamOf fills a read stream and rewinds it; its mode makes Store
 * return at once. Content reads from the start and leaves the position at the end.
 */
#include "server/common/security/storage_stream.h"

#include "server/common/security/kuv_custom_storage.h"

namespace kuv {

TkuvStorageStream::TkuvStorageStream(TkuvCustomStorage& storage, std::string name, int32_t mode,
                                     const std::vector<std::string>* extras)
    : storage_(storage), name_(std::move(name)), mode_(mode), extras_(extras) {}

TkuvStorageStream::~TkuvStorageStream() {
  try {
    Store();
  } catch (...) {
  }
}

void TkuvStorageStream::Store() {
  if (mode_ != TCustomStorage::kModeWrite || cancelled_ || stored_) return;
  // Set before the call, so that the destructor does not try again when StoreWritten throws.
  stored_ = true;
  storage_.StoreWritten(name_, Content(), extras_);
}

std::string TkuvStorageStream::Content() {
  std::string bytes(static_cast<size_t>(GetSize()), '\0');
  Seek(0, SeekOrigin::Begin);
  ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

std::unique_ptr<TkuvStorageStream> ReadStreamOf(TkuvCustomStorage& storage, const std::string& name,
                                                std::string_view bytes) {
  auto stream = std::make_unique<TkuvStorageStream>(storage, name, TCustomStorage::kModeRead, nullptr);
  stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream->Seek(0, SeekOrigin::Begin);
  return stream;
}

}  // namespace kuv
