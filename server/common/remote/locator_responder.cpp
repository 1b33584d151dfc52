#include "server/common/remote/locator_responder.h"

#include <unistd.h>

#include "server/common/remote/local_addresses.h"
#include "server/common/remote/locator_texts.h"
#include "server/common/remote/udp.h"

namespace kuv {

namespace {

constexpr uint32_t kStopCheck = 100;  // ms between looks at the stop flag

std::string MachineName() {
  char name[256] = "";
  gethostname(name, sizeof name - 1);
  return name;
}

bool FromThisMachine(const std::string& sender) {
  return sender.compare(0, 4, "127.") == 0 || IsLocalAddress(sender);
}

}  // namespace

std::string TLocatorResponder::Answer(const std::string& query, const std::string& address) const {
  size_t blank = query.find(' ');
  if (blank == std::string::npos || address.empty() || !settings_.Implements) return {};
  if (!settings_.Implements(query.substr(0, blank), query.substr(blank + 1))) return {};
  return LocatorReply(query, address, settings_.Lifetime);
}

std::string TLocatorResponder::AnswerDatagram(const std::string& datagram) const {
  std::optional<std::string> query = ParseLocatorCommand(datagram);
  if (!query) return {};
  std::string address = settings_.Address.empty() ? FormatServerAddress(MachineName(), settings_.ServerPort)
                                                  : settings_.Address;
  return Answer(*query, address);
}

std::string TLocatorResponder::AnswerServerQuery(const std::string& text) const {
  std::optional<std::string> command = ParseLocatorCommand(text);
  if (!command) return {};
  size_t blank = command->rfind(' ');
  if (blank == std::string::npos) return {};
  std::string server = command->substr(blank + 1);
  return Answer(command->substr(0, blank), settings_.Address.empty() ? server : settings_.Address);
}

TLocatorBroadcastListener::TLocatorBroadcastListener(std::shared_ptr<const TLocatorResponder> responder,
                                                     uint16_t port)
    : responder_(std::move(responder)), udp_(std::make_unique<TUdp>(port)) {
  udp_->Bind();
  port_ = udp_->LocalPort();
  udp_->SetReceiveTimeout(kStopCheck);
  thread_ = std::thread([this] { Run(); });
}

TLocatorBroadcastListener::~TLocatorBroadcastListener() {
  stop_ = true;
  thread_.join();
}

void TLocatorBroadcastListener::Run() {
  while (!stop_) {
    try {
      std::optional<TUdpMsg> message = udp_->Receive();
      if (!message || (responder_->Settings().LocalOnly && !FromThisMachine(message->Address))) continue;
      message->Data = responder_->AnswerDatagram(message->Data);
      udp_->Send(*message);  // to the sender; nothing when there is no answer
    } catch (const std::exception&) {
      // A bad datagram or a failed receive ends nothing: the next one may be good.
    }
  }
}

}  // namespace kuv
