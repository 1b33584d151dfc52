#pragma once
// TkuvLoader: the module update loader over the package protocol. It finds
// the service "quillomar" through the locator (3 tries, 1000 ms apart),
// opens a client connection on demand and sends file requests after
// "KVFT" (file_request.h). Each exchange (a file, a batch, a list) must end
// within [CLIENT] LOADER_TIMEOUT (60000 ms), however its bytes trickle in.
// A file list arrives in memory and may not pass 16 MB.
#include <memory>
#include <string>
#include <vector>

#include "server/common/loader/custom_loader.h"

namespace kuv {

class TClientConn;
class TkuvPackage;
class TkuvPackageReader;

class TkuvLoader : public TCustomLoader {
 public:
  static constexpr const char* kService = "quillomar";
  static constexpr int kConnectTries = 3;
  static constexpr uint32_t kConnectPause = 1000;
  static constexpr int64_t kMaxFileList = 16 << 20;

  explicit TkuvLoader(TLoaderProcess& process = TLoaderProcess::Instance());
  ~TkuvLoader() override;

  void GetFileList(const std::string& mask, std::vector<std::string>& strings) override;

 protected:
  void GetConnection() override;
  void FetchRemote(const std::string& remotePath, const std::string& label, TStream& stream,
                   int32_t offset) override;
  void FetchBatch(std::vector<TRemoteFileDef>& items, int last) override;
  void Disconnect() override;

 private:
  // Runs one exchange under the transfer time-out; a failure drops the link.
  template <class Exchange>
  void Transfer(Exchange&& exchange);
  // Each received piece reports the status text and label, unless quiet.
  void ReportPieces(TkuvPackageReader& reader, bool quiet);
  std::vector<std::string> RequestFileList(const std::string& mask);

  const int32_t transfer_timeout_;
  std::unique_ptr<TClientConn> conn_;
  std::unique_ptr<TkuvPackage> package_;
};

}  // namespace kuv
