#pragma once
// TkuvPackageServer: the server side of the package protocol. It listens on
// 127.0.0.1 unless told otherwise. Its worker threads wait on the open
// connections themselves (connection_poller.h): the worker that finds a
// whole request on one hands the call to the host's handler and answers it,
// and the connection waits for its next request, costing no thread:
//
//   client                              server
//   "KUV1" 1002 header 1003 context
//   [1001|1006 parameters] 1004   ->    ReadRequest (reads the parameters)
//                                       Execute; meanwhile each interval
//                                 <-    ["RECVOK" before the first] "KUVF"
//   1007                          ->    (one answer per probe)
//                                 <-    ["RECVOK" when still due] "KUV1" items 1005
//   "RECVOK"                      ->
//
// A client whose receipt, and next request, come at once is served by the
// same worker (NextRequestWait); otherwise the connection waits, the receipt
// awaited (ReceiptTimeout) before the next request. A call whose answer is
// held back (IkuvPackageCall::AnswerDelay) gets its receipt at once, waits
// without a worker, then a worker writes the answer.
//
// "KVLS" (a locator query) and "KVFT" (file requests, framed whole, a batch
// included, before a worker takes them) go to the handler too. A file
// answer is written in bounded pieces as the socket takes them: when it
// takes no more, the connection waits for room without a worker, and a
// client that takes nothing for ReceiptTimeout is dropped. A frame that
// breaks the protocol, a link that breaks, a request that arrives too slowly
// and a peer that stalls beyond the read time-out close that connection
// only; the handler is told, and the other connections are served on. A
// client that hangs up while its call runs is noticed within a quarter of a
// second: the call is abandoned (IkuvPackageCall::Abandon) and its
// connection closed when it returns. A call beyond MaxRequestBytes, a call whose parameters the handler refuses,
// and every call of a connection that found no room (MaxConnections,
// MaxConnectionsPerAddress) is answered with an error item
// ("RECVOK" "KUV1" <header, result kind 2> 1000 <text> 1005) and its
// connection closed once the client has read it (connection_poller.h).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/stream.h"
#include "server/common/remote/call_header.h"
#include "server/common/remote/connection_poller.h"
#include "server/common/remote/package_reader.h"
#include "server/common/remote/package_writer.h"
#include "server/common/remote/tcp_listener.h"

namespace kuv {

struct TPackageServerSettings {
  std::string Host = "127.0.0.1";
  uint16_t Port = 0;  // 0: one the system picks (Port() tells it)
  int32_t Workers = 8;
  // Milliseconds between keep-alive probes while a call runs (at most
  // 10000: the receipt of a call goes with its first probe, or with its
  // answer, and a client waits 20 s for it).
  int32_t KeepAliveInterval = 5000;
  // The longest wait for a client's answers to probes.
  int32_t ReadTimeout = 30000;
  // The longest wait for the receipt of an answer, with the watching thread.
  int32_t ReceiptTimeout = 30000;
  // A request has this long from its first byte (or from the connection's
  // opening) plus one second per MinRequestRate bytes that came.
  int32_t RequestTimeout = 30000;
  int64_t MinRequestRate = 65536;
  // A connection back from an answer with no new request for this long is closed.
  int32_t IdleTimeout = 60000;
  // Milliseconds a worker that has answered waits for the same client's
  // next request, while another worker is free, before the connection goes
  // back to be watched (0: at once). A client that calls again at once is
  // served without the hand-off to the watching thread and back.
  int32_t NextRequestWait = 2;
  // Open connections; beyond them a new one closes the idlest, or when none
  // is idle its calls are refused (answered with an error).
  int32_t MaxConnections = 1000;
  // Open connections of one client address (0: no cap); beyond them calls are refused.
  int32_t MaxConnectionsPerAddress = 0;
  // Context and parameter bytes of one call; beyond them it is refused.
  int64_t MaxRequestBytes = 256LL << 20;
  // The longest text block (locator query) taken from a client.
  int32_t MaxTextLength = TkuvPackage::kDefaultMaxTextLength;
};

// The texts of the refusals.
std::string RequestTooLargeText(int64_t size, int64_t limit);
std::string TooManyConnectionsText(int32_t limit);
std::string TooManyConnectionsFromAddressText(int32_t limit);

// The answer to one call: result items, each a copy of the request's header
// with its result kind, record count and running total. Recordsets travel
// compressed when the request asked for it.
class TkuvPackageAnswer {
 public:
  TkuvPackageAnswer(TkuvPackageWriter& writer, const TkuvCallHeader& request);

  // Kind 1: records follow; save writes the recordset stream.
  void WriteRows(int32_t recordCount, const TRecordsetSaver& save, std::string_view text = {});
  // Kind 2: the error text.
  void WriteError(std::string_view errorText);
  // Kind 3: the call completed without data.
  void WriteNoData(std::string_view text = {});

  int32_t Items() const { return items_; }
  // False while an item is half written (the answer cannot be mended then).
  bool AtItemBoundary() const { return !in_item_; }

 private:
  TkuvCallHeader ItemHeader(TCallResultKind kind, int32_t recordCount);
  template <class Body>
  void WriteItem(TCallResultKind kind, int32_t recordCount, std::string_view text, Body&& body);

  TkuvPackageWriter& writer_;
  TkuvCallHeader request_;
  int32_t total_ = 0;
  int32_t items_ = 0;
  bool in_item_ = false;
};

// An answer written piece by piece as the client takes it (a file request's).
class IkuvAnswerPieces {
 public:
  virtual ~IkuvAnswerPieces() = default;
  // Writes the next piece, a few hundred KB at most; false when all was written.
  virtual bool WriteNext(TkuvPackageWriter& writer) = 0;
  // Not empty: the connection closes after the answer, as failed for this reason.
  virtual std::string CloseReason() const { return {}; }
};

// An answer written whole into memory, for answers of a few KB.
std::unique_ptr<IkuvAnswerPieces> WrittenAnswer(const std::function<void(TkuvPackageWriter& writer)>& write);

// One call as the handler prepared it.
class IkuvPackageCall {
 public:
  virtual ~IkuvPackageCall() = default;
  // Runs the method; keep-alives flow meanwhile. A failure becomes an
  // error item with its message.
  virtual void Execute() = 0;
  virtual void WriteAnswer(TkuvPackageAnswer& answer) = 0;
  // Milliseconds the answer is held back once Execute has returned or
  // raised; the connection waits with the watching thread, not a worker.
  virtual int32_t AnswerDelay() const { return 0; }
  // The client has hung up while Execute runs (called from another thread):
  // nobody will take the answer, so the call may stop at its next
  // cancellation point.
  virtual void Abandon() {}
};

// What the host implements. Runs on the worker threads, several at a time.
class IkuvPackageHandler {
 public:
  virtual ~IkuvPackageHandler() = default;
  // Reads the call's parameters, when the request carries them, exactly to
  // their end from parameters (nullptr without), and answers the call to
  // run. An error meant for the caller belongs in the call's answer: a
  // failure raised here is answered as an error, then the connection closes.
  virtual std::unique_ptr<IkuvPackageCall> ReadRequest(const TkuvCallHeader& header, const std::string& context,
                                                       TStream* parameters);
  // The same with the context as a stream (it may be large: it is read from
  // a temporary file), and the client's address (TServerConn::Peer). The
  // default reads the context whole and calls ReadRequest.
  virtual std::unique_ptr<IkuvPackageCall> ReadRequestFrom(const std::string& peer, const TkuvCallHeader& header,
                                                           TStream& context, TStream* parameters);
  // The reply to a locator query; the default refuses (the connection closes).
  virtual std::string LocatorQuery(const std::string& query);
  // Serves file requests: the request records that followed "KVFT" (a
  // whole batch), each answered with its reply (WriteFileReply,
  // WriteFileRefusal) by the pieces answered; the default refuses.
  virtual std::unique_ptr<IkuvAnswerPieces> FileTransfer(const std::string& requests);
  // A connection closed for a failure, with the peer and the message.
  virtual void ConnectionFailed(const std::string& peer, const std::string& message);
};

struct TPackageServerCounts {
  int64_t Accepted = 0;
  int64_t Calls = 0;  // calls answered
  int64_t Failed = 0;   // connections closed for a failure
  int64_t Refused = 0;  // connections that found no room
  int64_t Evicted = 0;  // idle connections closed to make room for new ones
};

class TkuvPackageServer {
 public:
  // Listens at once (raising when it cannot) and starts its threads.
  TkuvPackageServer(IkuvPackageHandler& handler, TPackageServerSettings settings = {});
  // Stop.
  ~TkuvPackageServer();
  TkuvPackageServer(const TkuvPackageServer&) = delete;
  TkuvPackageServer& operator=(const TkuvPackageServer&) = delete;

  uint16_t Port() const { return listener_.Port(); }
  const TPackageServerSettings& Settings() const { return settings_; }
  TPackageServerCounts Counts() const;
  // Accepts no more connections, lets the running conversations end and
  // joins the threads.
  void Stop();

 private:
  struct TRunningCall;
  class TKeepAlive;
  struct TPieceSending;
  // A call that has run, waiting for its answer to be written.
  struct TExecuted {
    std::unique_ptr<IkuvPackageCall> Call;
    TkuvCallHeader Header;
    bool ReceiptSent = false;
    bool Failed = false;
    std::string Error;
  };

  // On a worker: a whole request, refused at once or served.
  TServed Serve(TServerConn& conn, TFramedRequest request, TConnRefusal refusal);
  void Refuse(TServerConn& conn, const TFramedRequest& request, const std::string& text);
  std::string RefusalText(TConnRefusal refusal, const TFramedRequest& request) const;
  // Sends what the socket takes of a piecewise answer; the rest waits for room.
  TServed SendPieces(TServerConn& conn, const std::shared_ptr<TPieceSending>& sending);
  void Failed(const std::string& peer, const std::string& message);
  // Answers the request (or, with held set, that held answer) and the
  // requests that follow at once on the connection.
  TServed Converse(TServerConn& conn, TFramedRequest request, std::shared_ptr<TExecuted> held);
  // The connection's next whole request, after the receipt when one is due,
  // when it follows at once (see NextRequestWait); false leaves what came
  // pending on the connection.
  bool TakeNextRequest(TServerConn& conn, TFramedRequest& request, bool receiptDue);
  TRequestLimits Limits() const { return {settings_.MaxRequestBytes, settings_.MaxTextLength}; }
  // Answers one whole request; a call whose answer is held back comes back unanswered.
  std::shared_ptr<TExecuted> ServeRequest(TkuvPackage& package, TServerConn& conn, TFramedRequest& request);
  std::unique_ptr<IkuvPackageCall> ReadCall(const std::string& peer, TFramedRequest& request);
  // The call, or its refusal answered to the caller and raised.
  std::unique_ptr<IkuvPackageCall> ReadCallOrRefuse(TkuvPackage& package, const std::string& peer,
                                                    TFramedRequest& request);
  TExecuted RunCall(TkuvPackage& package, TServerConn& conn, std::unique_ptr<IkuvPackageCall> call,
                    const TkuvCallHeader& header);
  void Answer(TkuvPackage& package, TExecuted& executed);

  IkuvPackageHandler& handler_;
  const TPackageServerSettings settings_;
  TTcpListener listener_;
  std::unique_ptr<TKeepAlive> keep_alive_;

  mutable std::mutex lock_;
  std::atomic<bool> stopping_{false};
  TPackageServerCounts counts_;

  std::unique_ptr<TConnectionPoller> poller_;
};

}  // namespace kuv
