#include "server/common/remote/locator_conversation.h"

#include "server/common/remote/package.h"
#include "server/common/remote/package_reader.h"
#include "server/common/remote/package_writer.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {

constexpr int32_t kSendTimeout = 15000;

void CheckLength(const std::string& text) {
  if (text.size() > static_cast<size_t>(kMaxLocatorText)) throw EPackageError(std::string(kProtocolErrorText));
}

// One step of the conversation: a package over the connection that takes
// no text longer than a locator's and gives the connection's time-out back.
class TLocatorStep {
 public:
  explicit TLocatorStep(TCustomConn& conn) : timeout_(&conn, TkuvPackage::kDefaultTimeout), package_(conn) {
    package_.SetMaxTextLength(kMaxLocatorText);
  }
  TkuvPackage& Package() { return package_; }

  void SendText(const std::string& text) {
    CheckLength(text);
    TkuvPackageWriter(package_).WriteText(text);
    package_.Flush(kSendTimeout);
  }
  std::string ReceiveText() { return TkuvPackageReader(package_).ReadText(); }

 private:
  TConnTimeoutScope timeout_;
  TkuvPackage package_;
};

}  // namespace

void SendLocatorQuery(TCustomConn& conn, const std::string& text) {
  CheckLength(text);
  TLocatorStep step(conn);
  TkuvPackageWriter(step.Package()).WriteLocatorQuery(text);
}

std::string ReceiveLocatorReply(TCustomConn& conn) { return TLocatorStep(conn).ReceiveText(); }

std::string ReceiveLocatorQuery(TCustomConn& conn) {
  TLocatorStep step(conn);
  char signature[4];
  step.Package().ReadExact(signature, sizeof signature);
  if (SignatureOf(std::string_view(signature, sizeof signature)) != psLocator) throw EPackageError(std::string(kProtocolErrorText));
  return step.ReceiveText();
}

void SendLocatorReply(TCustomConn& conn, const std::string& text) { TLocatorStep(conn).SendText(text); }

}  // namespace kuv
