#include "server/common/remote/locator.h"


#include "platform/core/guarded_value.h"
#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "server/common/log/log_files.h"
#include "server/common/remote/client_conn.h"
#include "server/common/remote/client_settings.h"
#include "server/common/remote/locator_cache.h"
#include "server/common/remote/locator_conversation.h"
#include "server/common/remote/locator_texts.h"
#include "server/common/remote/local_addresses.h"
#include "server/common/remote/server_address.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {

TGuardedValue<TLocatorNetwork>& NetworkSetting() {
  static TGuardedValue<TLocatorNetwork> setting;
  return setting;
}

uint64_t ExpiryOf(const TLocatorReply& reply) {
  return reply.Lifetime ? GetTickCount64() + *reply.Lifetime : 0;
}

std::string Before(const std::string& text, char c) { return text.substr(0, text.find(c)); }

std::string After(const std::string& text, char c) {
  size_t at = text.find(c);
  return at == std::string::npos ? text : text.substr(at + 1);
}

// "localhost" for an address of this machine, with its port when it has one.
std::string LocalAsLocalhost(const std::string& address) {
  try {
    TServerAddress server = ParseServerAddress(address);
    return IsLocalAddress(server.Host) ? FormatServerAddress("localhost", server.Port) : address;
  } catch (const Exception&) {
    return address;  // not an address this side can tell; the connection will say so
  }
}

// The pieces of a ";"-separated list, leading blanks skipped, empty ones dropped.
std::vector<std::string> ServerList(const std::string& text) {
  std::vector<std::string> servers;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    piece.erase(0, piece.find_first_not_of(' '));
    if (!piece.empty()) servers.push_back(piece);
    start = end + 1;
  }
  return servers;
}

}  // namespace

TLocatorNetwork LocatorNetwork() { return NetworkSetting().Get(); }

void SetLocatorNetwork(const TLocatorNetwork& network) { NetworkSetting().Set(network); }

TLocatorAnswer AskLocatorServer(const std::string& server, const std::string& query) {
  std::string reply;
  {
    TClientConn conn(server, TClientConn::kModeLocator);
    SendLocatorQuery(conn, LocatorServerQuery(query, server));
    reply = ReceiveLocatorReply(conn);
  }
  TLocatorAnswer answer;
  if (reply.empty()) return answer;
  std::optional<TLocatorReply> parsed = ParseLocatorReply(reply, query);
  if (!parsed) {
    LogWrite(1, "LOCATOR_BAD_REPLY " + server + " " + query, "KUVCLIENT");
    return answer;
  }
  std::string address = parsed->Address;
  size_t percent = address.rfind('%');
  if (percent != std::string::npos) address.erase(0, percent + 1);
  answer.Found = true;
  answer.Address = LocalAsLocalhost(address);
  answer.Expiry = ExpiryOf(*parsed);
  return answer;
}

TLocator::TLocator() : ForceAddress(TkuvClientCfg::ForceAddress()) {}

TLocator::~TLocator() = default;

bool TLocator::Locate(const std::string& query) {
  LogWrite(1, "LOCATOR_START " + query, "KUVCLIENT");
  results_.clear();
  std::string address;
  if (CacheGet(query, address)) {
    results_.insert(address);
    return true;
  }
  if (query.find('@') != std::string::npos) {
    address = After(query, '@');
    CachePut(query, address, 0);
    results_.insert(address);
    return true;
  }
  if (!ServerList(ForceAddress).empty()) return AskServers(query);
  return Broadcast(query);
}

bool TLocator::AskServers(const std::string& query) {
  std::vector<std::string> servers = ServerList(ForceAddress);
  for (const std::string& server : servers) {
    TLocatorAnswer answer;
    try {
      answer = AskLocatorServer(server, query);
    } catch (const Exception& e) {
      // One locator server out of reach must not hide the others.
      LogWrite(1, "LOCATOR_SERVER_FAILED " + server + " " + e.Message(), "KUVCLIENT");
      continue;
    }
    if (!answer.Found) continue;
    CachePut(query, answer.Address, answer.Expiry);
    results_.insert(answer.Address);
    return true;
  }
  throw Exception(std::string("Os servidores de localização \""_w) + servers.back() +
                  std::string("\" não implementam "_w) + query + ".");
}

bool TLocator::Broadcast(const std::string& query) {
  TLocatorNetwork net = LocatorNetwork();
  if (!udp_) udp_ = std::make_unique<TUdp>(net.Port);
  udp_->SetBroadcastAddress(net.BroadcastAddress);
  TUdpMsg message;
  message.Data = LocatorUdpQuery(query);
  udp_->Send(message);
  // Replies are taken until the wait has passed since the broadcast: a
  // stream of stray datagrams cannot hold the caller longer.
  uint64_t deadline = GetTickCount64() + net.ReplyWait;
  uint64_t expiry = 0;
  for (uint64_t now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
    udp_->SetReceiveTimeout(static_cast<uint32_t>(deadline - now));
    std::optional<TUdpMsg> received = udp_->Receive();
    if (!received) break;
    std::optional<TLocatorReply> reply = ParseLocatorReply(received->Data, query);
    if (!reply) continue;
    results_.insert(reply->Address);
    expiry = ExpiryOf(*reply);
  }
  if (results_.empty()) return false;
  CachePut(query, *results_.begin(), expiry);
  return true;
}

std::string LocateService(const std::string& prefix, const std::string& service) {
  if (service.find(':') != std::string::npos) return Before(service, ':');
  std::string name = service.find('!') != std::string::npos ? Before(service, '!') : service;
  TLocator locator;
  if (!locator.Locate(prefix + " " + name))
    throw Exception(std::string("Servidor para serviço "_w) + service + std::string(" não encontrado"_w));
  const std::string& first = *locator.Results().begin();
  return first.find('%') != std::string::npos ? After(first, '%') : first;
}

std::string LocateLibraryServer(const std::string& name) { return LocateService(kLibraryQueryPrefix, name); }

void ForgetLibrary(const std::string& name) {
  std::string library = name.find(':') != std::string::npos ? Before(name, ':') : Before(name, '.');
  CacheRemove(std::string(kLibraryQueryPrefix) + " " + library);
}

}  // namespace kuv
