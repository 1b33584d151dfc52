#pragma once
// TkuvStorageStream: a value of a TkuvCustomStorage in a temporary file. A
// write stream, when freed, is stored (batch row and cache) unless it was
// cancelled; Store does it at once and raises what fails, where freeing can
// only drop the failure.
#include <string>
#include <vector>

#include "server/common/security/custom_storage.h"

namespace kuv {

class TkuvCustomStorage;

class TkuvStorageStream : public TCustomStorageStream {
 public:
  // extras stay the caller's and must outlive a write stream.
  TkuvStorageStream(TkuvCustomStorage& storage, std::string name, int32_t mode,
                    const std::vector<std::string>* extras);
  ~TkuvStorageStream() override;

  void Cancel() override { cancelled_ = true; }
  // Stores a write stream now (once).
  void Store();
  const std::string& Name() const { return name_; }
  // The whole content.
  std::string Content();

 private:
  TkuvCustomStorage& storage_;
  std::string name_;
  int32_t mode_;
  const std::vector<std::string>* extras_;
  bool cancelled_ = false;
  bool stored_ = false;
};

// A read stream holding bytes, positioned at 0.
std::unique_ptr<TkuvStorageStream> ReadStreamOf(TkuvCustomStorage& storage, const std::string& name,
                                                std::string_view bytes);

}  // namespace kuv
