#pragma once
// The stream a package conversation runs over: a link to a peer that cannot
// seek. Read and Write keep the platform's stream signature with the link's
// results:
//   Read   the bytes delivered (0 or more); kConnTimedOut when nothing
//          arrived within the time-out; kConnBroken when the link broke
//   Write  the bytes taken (0 or more) or kConnBroken; a write of 0 bytes
//          tests the link
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/stream.h"

namespace kuv {

inline constexpr int64_t kConnTimedOut = -1;
inline constexpr int64_t kConnBroken = -2;

class TCustomConn : public TStream {
 public:
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
  void SetSize(int64_t) override;  // raises: a link has no size

  // Drops the link so that the next transfer opens a fresh one (value: the
  // longest wait in ms for that connect; 0 the default). Called with 5000
  // after every failure of the link, and with 0 when a call gives up
  // waiting for its answer.
  virtual void Reconnect(int32_t value) = 0;
  // Sets the time-out of transfers; answers the one in force before.
  virtual int32_t SetConnTimeout(int32_t milliseconds) = 0;
  // A trace line; most links keep none (a view: the callers build no text).
  virtual void Trace(std::string_view) {}
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual bool Connected();
  virtual void Disconnect() = 0;
  virtual void Flush() {}
};

}  // namespace kuv
