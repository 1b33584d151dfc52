#pragma once
// TSyncTimerServer: the server's current date and time as dashboard items
// use it for the age of their data. It is read from the server on first use
// (never at library load, where a failing call would block loading) and then
// advanced by the monotonic clock, not by timer ticks, which server threads
// never get: 60 s later it is exactly 60/86400 days later. One value per
// process, safe to read from any thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace kuv::Reports {

class TSyncTimerServer {
 public:
  // The server's date-time, and milliseconds of a monotonic clock.
  using TServerReader = std::function<double()>;
  using TMonotonicClock = std::function<uint64_t()>;

  TSyncTimerServer(TServerReader reader, TMonotonicClock clock);
  // The first call reads the server (a failure raises and is asked again
  // next time).
  double ServerNow();

 private:
  TServerReader reader_;
  TMonotonicClock clock_;
  std::mutex lock_;
  std::optional<double> readValue_;
  uint64_t readAt_ = 0;
};

// "KUVSYSTEM.SYSTEM.NOW", field "NOW" of its first row.
double ReadServerNow();
// The process's clock over ReadServerNow and the system's monotonic clock.
double GetServerNow();

}  // namespace kuv::Reports
