#include "server/common/remote/package_server.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/stream_rest.h"
#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "server/common/remote/event_fd.h"
#include "server/common/remote/transport_errors.h"

namespace kuv {

namespace {

using TClock = std::chrono::steady_clock;

// A client waits 20 s for the receipt, which goes with the first probe.
constexpr int32_t kMaxKeepAliveInterval = 10000;
// A refusal is a few hundred bytes: the socket takes them at once.
constexpr int32_t kRefusalTimeout = 1000;

// A window of the request's temporary stream with a position of its own, so
// that the context and the parameters may be read in any order.
class TBodyWindow : public TStream {
 public:
  TBodyWindow(TStream& body, int64_t start, int64_t size) : body_(body), start_(start), size_(size) {}
  int64_t Read(void* buffer, int64_t count) override {
    count = std::clamp<int64_t>(size_ - position_, 0, count);
    if (count == 0) return 0;
    body_.SetPosition(start_ + position_);
    int64_t n = body_.Read(buffer, count);
    position_ += std::max<int64_t>(n, 0);
    return n;
  }
  int64_t Write(const void*, int64_t) override { throw Exception("A request cannot be written"); }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : size_;
    position_ = std::clamp<int64_t>(base + offset, 0, size_);
    return position_;
  }
  void SetSize(int64_t) override { throw Exception("A request cannot be written"); }
  int64_t GetSize() override { return size_; }
  bool AtEnd() const { return position_ == size_; }

 private:
  TStream& body_;
  int64_t start_;
  int64_t size_;
  int64_t position_ = 0;
};

std::string FormatBytes(int64_t bytes) { return std::to_string(bytes) + " bytes"; }

// A refused call's answer: the receipt, then the error item.
void WriteRefusal(TkuvPackage& package, const TkuvCallHeader& header, const std::string& text) {
  package.WriteRaw(kReceipt.data(), static_cast<int64_t>(kReceipt.size()));
  package.WriteRaw(SignatureBytes(psRequest).data(), 4);
  TkuvPackageWriter writer(package);
  TkuvPackageAnswer answer(writer, header);
  answer.WriteError(text);
  writer.WriteEndAnswer();
  package.Flush();
}

// The writer of a piecewise answer, into memory, kept from piece to piece
// (a compressed frame spans pieces).
class TMemoryPackage {
 public:
  TMemoryPackage() : package_(bytes_), writer_(package_) {}
  TkuvPackageWriter& Writer() { return writer_; }
  // What was written since the last time.
  std::string Take() {
    package_.Flush();
    std::string taken = bytes_.ToString();
    bytes_.Clear();
    return taken;
  }

 private:
  TMemoryStream bytes_;
  TkuvPackage package_;
  TkuvPackageWriter writer_;
};

class TWrittenAnswer : public IkuvAnswerPieces {
 public:
  explicit TWrittenAnswer(const std::function<void(TkuvPackageWriter&)>& write) : write_(write) {}
  bool WriteNext(TkuvPackageWriter& writer) override {
    if (!write_) return false;
    write_(writer);
    write_ = nullptr;
    return true;
  }

 private:
  std::function<void(TkuvPackageWriter&)> write_;
};


}  // namespace

std::string RequestTooLargeText(int64_t size, int64_t limit) {
  return std::string("Requisição de "_w) + FormatBytes(size) + " excede o limite de " + FormatBytes(limit) +
         " ([SERVER] MAX_REQUEST_BYTES)";
}

std::string TooManyConnectionsText(int32_t limit) {
  return std::string("Servidor ocupado: o limite de "_w) + std::to_string(limit) +
         std::string(" conexões está atingido ([SERVER] MAX_CONNECTIONS)"_w);
}

std::string TooManyConnectionsFromAddressText(int32_t limit) {
  return std::string("Servidor ocupado: o limite de "_w) + std::to_string(limit) +
         std::string(" conexões por endereço está atingido ([SERVER] MAX_CONNECTIONS_PER_ADDRESS)"_w);
}

std::unique_ptr<IkuvAnswerPieces> WrittenAnswer(const std::function<void(TkuvPackageWriter& writer)>& write) {
  return std::make_unique<TWrittenAnswer>(write);
}

// --- answer -----------------------------------------------------------------

TkuvPackageAnswer::TkuvPackageAnswer(TkuvPackageWriter& writer, const TkuvCallHeader& request)
    : writer_(writer), request_(request) {}

TkuvCallHeader TkuvPackageAnswer::ItemHeader(TCallResultKind kind, int32_t recordCount) {
  TkuvCallHeader h = request_;
  h.SetResultKind(kind);
  h.SetRecordCount(recordCount);
  total_ += recordCount;
  h.SetTotal(total_);
  return h;
}

template <class Body>
void TkuvPackageAnswer::WriteItem(TCallResultKind kind, int32_t recordCount, std::string_view text, Body&& body) {
  in_item_ = true;
  writer_.WriteResult(ItemHeader(kind, recordCount), text);
  body();
  writer_.EndCommand();
  ++items_;
  in_item_ = false;
}

void TkuvPackageAnswer::WriteRows(int32_t recordCount, const TRecordsetSaver& save, std::string_view text) {
  WriteItem(crkRows, recordCount, text, [&] { writer_.WriteRecordset(save); });
}

void TkuvPackageAnswer::WriteError(std::string_view errorText) {
  WriteItem(crkError, 0, {}, [&] { writer_.WriteText(errorText); });
}

void TkuvPackageAnswer::WriteNoData(std::string_view text) {
  WriteItem(crkNoData, 0, text, [] {});
}

// --- handler defaults -------------------------------------------------------

std::unique_ptr<IkuvPackageCall> IkuvPackageHandler::ReadRequest(const TkuvCallHeader& header, const std::string&,
                                                                 TStream*) {
  throw Exception("No call was made for " + header.MethodName());
}

std::unique_ptr<IkuvPackageCall> IkuvPackageHandler::ReadRequestFrom(const std::string&, const TkuvCallHeader& header,
                                                                     TStream& context, TStream* parameters) {
  return ReadRequest(header, ReadRestOfStream(context), parameters);
}

std::string IkuvPackageHandler::LocatorQuery(const std::string&) {
  throw Exception("This server answers no locator queries");
}

std::unique_ptr<IkuvAnswerPieces> IkuvPackageHandler::FileTransfer(const std::string&) {
  throw Exception("This server serves no files");
}

void IkuvPackageHandler::ConnectionFailed(const std::string&, const std::string&) {}

// --- keep-alives ------------------------------------------------------------

// A call running on a worker, probed while it runs.
struct TkuvPackageServer::TRunningCall {
  TServerConn& Conn;
  IkuvPackageCall& Call;
  TClock::time_point Last = TClock::now();
  int32_t Sent = 0;
  bool ReceiptSent = false;
  bool Broken = false;
};

// One thread that sends "KUVF" to every running call each interval, the
// request's receipt in front of the first. It writes straight to the
// connection, which the worker leaves alone while the call runs; the worker
// reads the answers to the probes afterwards. A call that ends before its
// first probe sends its receipt with its answer, in one write: a receipt
// sent alone and an answer soon after it would wait for the client's
// delayed acknowledgement wherever small writes are held back (Nagle).
//
// Between probes it watches the running calls' links for a client that has
// hung up (a client of this protocol answers probes and takes its answer,
// so one that has ended its side is gone): that call is abandoned. The
// thread wakes every kHangUpLook, so that a call is looked at that soon
// after it starts without a wake-up of its own.
class TkuvPackageServer::TKeepAlive {
 public:
  explicit TKeepAlive(int32_t intervalMs)
      : interval_(std::chrono::milliseconds(std::max(intervalMs, 1))), wake_(NewEventFd()), thread_([this] { Loop(); }) {}
  ~TKeepAlive() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    Wake();
    thread_.join();
    close(wake_);
  }

  // The thread is woken only when the call's first probe falls due before
  // it wakes anyway: a short call costs no wake-up.
  void Add(TRunningCall& call) {
    bool wake;
    {
      std::lock_guard<std::mutex> hold(lock_);
      calls_.push_back({&call, ++serial_});
      wake = call.Last + interval_ < wake_at_;
    }
    if (wake) Wake();
  }
  // After this, the call's counts are final.
  void Remove(TRunningCall& call) {
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(calls_, [&](const TListed& listed) { return listed.Call == &call; });
  }

 private:
  // How often the links of running calls are looked at for a hang-up.
  static constexpr auto kHangUpLook = std::chrono::milliseconds(250);
  // A running call; the serial tells it from a later one at the same address.
  struct TListed {
    TRunningCall* Call;
    uint64_t Serial;
  };

  void Wake() { SignalEventFd(wake_); }

  void Loop() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!stop_) {
      TClock::time_point now = TClock::now();
      wake_at_ = now + interval_;
      std::vector<TListed> watched;
      std::vector<pollfd> links;
      for (const TListed& listed : calls_) {
        TRunningCall& call = *listed.Call;
        if (call.Broken) continue;
        if (now - call.Last >= interval_) Probe(call, now);
        wake_at_ = std::min(wake_at_, call.Last + interval_);
        watched.push_back(listed);
        links.push_back({call.Conn.Handle(), POLLRDHUP, 0});
      }
      wake_at_ = std::min(wake_at_, now + kHangUpLook);
      links.push_back({wake_, POLLIN, 0});
      hold.unlock();
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake_at_ - now).count();
      const int ready = poll(links.data(), links.size(), static_cast<int>(std::max<int64_t>(wait, 0)));
      hold.lock();
      if (ready <= 0) continue;
      if (links.back().revents != 0) {
        uint64_t count;
        (void)!read(wake_, &count, sizeof count);
      }
      for (size_t i = 0; i < watched.size(); ++i)
        if ((links[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) Abandon(watched[i]);
    }
  }

  // With the lock: the call is still running (its link, the one looked at, still open).
  void Abandon(const TListed& gone) {
    auto it = std::find_if(calls_.begin(), calls_.end(), [&](const TListed& listed) {
      return listed.Call == gone.Call && listed.Serial == gone.Serial;
    });
    if (it == calls_.end() || it->Call->Broken) return;
    it->Call->Broken = true;
    it->Call->Call.Abandon();
  }

  // Never waits: a client that reads nothing is probed again next time.
  static void Probe(TRunningCall& call, TClock::time_point now) {
    call.Last = now;
    std::string bytes = call.ReceiptSent ? "" : std::string(kReceipt);
    bytes += SignatureBytes(psKeepAlive);
    int32_t previous = call.Conn.SetConnTimeout(0);
    int64_t n = call.Conn.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    call.Conn.SetConnTimeout(previous);
    if (n == static_cast<int64_t>(bytes.size())) {
      ++call.Sent;
      call.ReceiptSent = true;
    } else if (n != 0) {
      call.Broken = true;  // a broken link, or a probe cut short
    }
  }

  const TClock::duration interval_;
  const int wake_;  // eventfd: a call to watch, or stop
  std::mutex lock_;
  std::vector<TListed> calls_;
  uint64_t serial_ = 0;
  TClock::time_point wake_at_ = TClock::time_point::min();
  bool stop_ = false;
  std::thread thread_;
};

// --- server -----------------------------------------------------------------

TkuvPackageServer::TkuvPackageServer(IkuvPackageHandler& handler, TPackageServerSettings settings)
    : handler_(handler),
      settings_(std::move(settings)),
      listener_(settings_.Port, settings_.Host),
      keep_alive_(std::make_unique<TKeepAlive>(std::min(settings_.KeepAliveInterval, kMaxKeepAliveInterval))) {
  TPollerSettings polling;
  polling.Workers = settings_.Workers;
  polling.MaxConnections = settings_.MaxConnections;
  polling.MaxConnectionsPerAddress = settings_.MaxConnectionsPerAddress;
  polling.ReceiptTimeout = settings_.ReceiptTimeout;
  polling.RequestTimeout = settings_.RequestTimeout;
  polling.IdleTimeout = settings_.IdleTimeout;
  polling.MinRequestRate = settings_.MinRequestRate;
  polling.Limits = Limits();
  // Answered before the request is read: there is no header to echo.
  polling.RefusalAnswer = [this](TConnRefusal refusal) {
    TMemoryStream bytes;
    TkuvPackage package(bytes);
    WriteRefusal(package, TkuvCallHeader(), RefusalText(refusal, {}));
    return bytes.ToString();
  };
  poller_ = std::make_unique<TConnectionPoller>(
      listener_, polling,
      [this](TServerConn& conn, TFramedRequest request, TConnRefusal refusal) {
        return Serve(conn, std::move(request), refusal);
      },
      [this](const std::string& peer, const std::string& message) { Failed(peer, message); });
}

TkuvPackageServer::~TkuvPackageServer() { Stop(); }

void TkuvPackageServer::Stop() {
  if (stopping_.exchange(true)) return;
  poller_->Stop();
}

TPackageServerCounts TkuvPackageServer::Counts() const {
  TPollerCounts polled = poller_->Counts();
  std::lock_guard<std::mutex> hold(lock_);
  TPackageServerCounts counts = counts_;
  counts.Accepted = polled.Accepted;
  counts.Refused = polled.Refused;
  counts.Evicted = polled.Evicted;
  return counts;
}

std::string TkuvPackageServer::RefusalText(TConnRefusal refusal, const TFramedRequest& request) const {
  return refusal == crServerFull    ? TooManyConnectionsText(settings_.MaxConnections)
         : refusal == crAddressFull ? TooManyConnectionsFromAddressText(settings_.MaxConnectionsPerAddress)
                                    : RequestTooLargeText(request.Size, settings_.MaxRequestBytes);
}

TServed TkuvPackageServer::Serve(TServerConn& conn, TFramedRequest request, TConnRefusal refusal) {
  if (refusal == crNone && !request.TooLarge) return Converse(conn, std::move(request), nullptr);
  std::string text = RefusalText(refusal, request);
  Refuse(conn, request, text);
  Failed(conn.Peer(), text);
  return TServed::Linger();
}

void TkuvPackageServer::Refuse(TServerConn& conn, const TFramedRequest& request, const std::string& text) {
  if (request.Signature != psRequest) return;  // only a call has an answer to carry the text
  try {
    TkuvPackage package(conn);
    package.SetTransferTimeout(kRefusalTimeout);
    WriteRefusal(package, request.Header, text);
  } catch (const std::exception&) {
    // A client that takes no answer is closed all the same.
  }
}

struct TkuvPackageServer::TPieceSending {
  std::unique_ptr<IkuvAnswerPieces> Pieces;
  TMemoryPackage Out;
  std::string Bytes;  // written, and sent up to Sent
  size_t Sent = 0;
  bool Done = false;  // Bytes hold the last piece
};

TServed TkuvPackageServer::SendPieces(TServerConn& conn, const std::shared_ptr<TPieceSending>& sending) {
  TPieceSending& s = *sending;
  auto later = [this, sending] {
    return TServed::Send([this, sending](TServerConn& c) { return SendPieces(c, sending); });
  };
  try {
    conn.SetConnTimeout(0);  // never waits for the client: the poller does
    bool written = false;
    for (;;) {
      if (s.Sent == s.Bytes.size()) {
        if (s.Done || stopping_) break;
        // One piece a turn: the other connections' requests come between.
        if (written) return later();
        s.Done = !s.Pieces->WriteNext(s.Out.Writer());
        s.Bytes = s.Out.Take();
        s.Sent = 0;
        written = true;
        continue;
      }
      int64_t n = conn.Write(s.Bytes.data() + s.Sent, static_cast<int64_t>(s.Bytes.size() - s.Sent));
      if (n < 0) throw ENoConnectionError(std::string(kNoConnectionText));
      if (n == 0) return later();
      s.Sent += static_cast<size_t>(n);
    }
    const std::string reason = s.Pieces->CloseReason();
    if (reason.empty()) return stopping_ ? TServed::Close() : TServed::Watch(false);
    Failed(conn.Peer(), reason);
  } catch (const std::exception& e) {
    Failed(conn.Peer(), e.what());
  }
  return TServed::Close();
}

void TkuvPackageServer::Failed(const std::string& peer, const std::string& message) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ++counts_.Failed;
  }
  try {
    handler_.ConnectionFailed(peer, message);
  } catch (...) {
    // The server serves on whatever the handler does with the news.
  }
}

TServed TkuvPackageServer::Converse(TServerConn& conn, TFramedRequest request, std::shared_ptr<TExecuted> held) {
  struct TWatchable {
    TServerConn& Conn;
    ~TWatchable() { Conn.Watchable(); }
  } watchable{conn};  // however the conversation ends
  std::string failure;
  try {
    bool receiptDue = false;
    do {
      if (!held && request.Signature == psFileTransfer) {
        auto sending = std::make_shared<TPieceSending>();
        sending->Pieces = handler_.FileTransfer(request.Text);
        request = {};
        return SendPieces(conn, sending);
      }
      TkuvPackage package(conn);
      package.SetTransferTimeout(settings_.ReadTimeout);
      package.SetMaxTextLength(settings_.MaxTextLength);
      std::shared_ptr<TExecuted> later;
      if (held) Answer(package, *held);
      else later = ServeRequest(package, conn, request);
      // Only a call's answer has a receipt to come.
      receiptDue = held || (!later && request.Signature == psRequest);
      held.reset();
      request = {};  // the temporary stream goes before the connection waits on
      std::string rest = package.TakeReadAhead() + conn.TakePending();
      conn.SetPending(std::move(rest));
      if (later)
        return TServed::Hold(std::chrono::milliseconds(later->Call->AnswerDelay()),
                             [this, later](TServerConn& c) { return Converse(c, {}, later); });
    } while (!stopping_ && TakeNextRequest(conn, request, receiptDue));
    return stopping_ ? TServed::Close() : TServed::Watch(receiptDue);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "Unknown failure";
  }
  Failed(conn.Peer(), failure);
  return TServed::Close();
}

bool TkuvPackageServer::TakeNextRequest(TServerConn& conn, TFramedRequest& request, bool receiptDue) {
  // Beyond this the request is no quick one: it is framed as it comes, holding no worker.
  constexpr size_t kMostTaken = 65536;
  const bool wait = settings_.NextRequestWait > 0 && poller_->IdleWorkers() > 0;
  const uint64_t deadline = GetTickCount64() + static_cast<uint64_t>(std::max(settings_.NextRequestWait, 0));
  std::string bytes = conn.TakePending();
  TRequestFramer framer(Limits());
  if (receiptDue) framer.ExpectReceipt();
  size_t fed = 0;
  try {
    for (;;) {
      fed += framer.Feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()) + fed, bytes.size() - fed));
      uint64_t now = GetTickCount64();
      if (framer.Done() || !wait || now >= deadline || bytes.size() >= kMostTaken) break;
      char piece[4096];
      // One recv that waits, not a poll and then a recv. Each call's first
      // wait is the whole wait, so the socket's receive time-out is set once
      // per connection, not once per call.
      TConnTimeoutScope waiting(&conn, static_cast<int32_t>(deadline - now));
      // A receipt alone does not wake the worker (a switch to it and back
      // per call, and a wake-up in the client's send): the wait ends with
      // the next request (any is longer than the receipt and a byte), at
      // the peer's close, or at the deadline with the receipt.
      const int32_t wakeAt = framer.ReceiptDue() ? static_cast<int32_t>(kReceipt.size()) + 1 : 1;
      int64_t n = conn.ReadOnceUnread(piece, sizeof piece, wakeAt);
      if (n <= 0) break;  // nothing in time, or a broken link the poller will find
      bytes.append(piece, static_cast<size_t>(n));
    }
  } catch (const std::exception&) {
    // A broken request is the poller's to report.
  }
  if (framer.Done()) {
    TFramedRequest next = framer.Take();
    // Aborted and oversized requests have their handling there too.
    if (!next.Aborted && !next.TooLarge) {
      conn.SetPending(bytes.substr(fed));
      request = std::move(next);
      return true;
    }
  }
  conn.SetPending(std::move(bytes));
  return false;
}

std::unique_ptr<IkuvPackageCall> TkuvPackageServer::ReadCall(const std::string& peer, TFramedRequest& request) {
  TMemoryStream empty;
  TStream& body = request.Body ? *request.Body : empty;
  TBodyWindow context(body, 0, request.ContextSize);
  if (!request.HasParameters) return handler_.ReadRequestFrom(peer, request.Header, context, nullptr);
  TBodyWindow parameters(body, request.ContextSize, body.GetSize() - request.ContextSize);
  std::unique_ptr<IkuvPackageCall> call = handler_.ReadRequestFrom(peer, request.Header, context, &parameters);
  // Parameters read short: the handler and the frame disagree on their end.
  if (!parameters.AtEnd()) RaiseProtocolError();
  return call;
}

std::shared_ptr<TkuvPackageServer::TExecuted> TkuvPackageServer::ServeRequest(TkuvPackage& package,
                                                                             TServerConn& conn,
                                                                             TFramedRequest& request) {
  switch (request.Signature) {
    case psRequest: {
      std::unique_ptr<IkuvPackageCall> call = ReadCallOrRefuse(package, conn.Peer(), request);
      TExecuted executed = RunCall(package, conn, std::move(call), request.Header);
      if (executed.Call->AnswerDelay() > 0) {
        // The client waits 20 s for the receipt, and a held answer may come later.
        if (!executed.ReceiptSent) {
          package.WriteRaw(kReceipt.data(), static_cast<int64_t>(kReceipt.size()));
          package.Flush();
          executed.ReceiptSent = true;
        }
        return std::make_shared<TExecuted>(std::move(executed));
      }
      Answer(package, executed);
      return nullptr;
    }
    case psLocator: {
      std::string reply = handler_.LocatorQuery(request.Text);
      TkuvPackageWriter writer(package);
      writer.WriteText(reply);
      package.Flush();
      return nullptr;
    }
    default: RaiseProtocolError();
  }
}

TkuvPackageServer::TExecuted TkuvPackageServer::RunCall(TkuvPackage& package, TServerConn& conn,
                                                        std::unique_ptr<IkuvPackageCall> call,
                                                        const TkuvCallHeader& header) {
  TExecuted executed;
  executed.Call = std::move(call);
  executed.Header = header;
  TRunningCall running{conn, *executed.Call};
  keep_alive_->Add(running);
  try {
    executed.Call->Execute();
  } catch (const std::exception& e) {
    executed.Failed = true;
    executed.Error = e.what();
  } catch (...) {
    executed.Failed = true;
    executed.Error = "Unknown failure";
  }
  keep_alive_->Remove(running);
  if (running.Broken) throw ENoConnectionError(std::string(kNoConnectionText));
  for (int32_t i = 0; i < running.Sent; ++i) package.ExpectMarker(pmKeepAlive);
  executed.ReceiptSent = running.ReceiptSent;
  return executed;
}

std::unique_ptr<IkuvPackageCall> TkuvPackageServer::ReadCallOrRefuse(TkuvPackage& package, const std::string& peer,
                                                                     TFramedRequest& request) {
  try {
    std::unique_ptr<IkuvPackageCall> call = ReadCall(peer, request);
    if (!call) throw Exception("No call was made for " + request.Header.MethodName());
    return call;
  } catch (const std::exception& e) {
    // The caller learns why before the connection closes.
    TExecuted refused;
    refused.Header = request.Header;
    refused.Failed = true;
    refused.Error = e.what();
    Answer(package, refused);
    throw;
  }
}

void TkuvPackageServer::Answer(TkuvPackage& package, TExecuted& executed) {
  const TkuvCallHeader& header = executed.Header;
  if (!executed.ReceiptSent) package.WriteRaw(kReceipt.data(), static_cast<int64_t>(kReceipt.size()));
  package.WriteRaw(SignatureBytes(psRequest).data(), 4);
  TkuvPackageWriter writer(package);
  writer.SetCompress(header.Compression());
  TkuvPackageAnswer answer(writer, header);
  if (executed.Failed) {
    answer.WriteError(executed.Error);
  } else {
    try {
      executed.Call->WriteAnswer(answer);
    } catch (const std::exception& e) {
      if (!answer.AtItemBoundary()) throw;  // half an item is out: only closing is left
      answer.WriteError(e.what());
    }
  }
  writer.WriteEndAnswer();
  package.Flush();
  std::lock_guard<std::mutex> hold(lock_);
  ++counts_.Calls;
}

}  // namespace kuv
