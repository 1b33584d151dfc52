#pragma once
// The default of [SERVER] WORKERS in "kuvserver.ini": the host's threads that
// answer calls, read by the host and by the libraries whose limits follow it.
#include <algorithm>
#include <cstdint>
#include <thread>

namespace kuv {

// Twice the processors, at least 8. A worker holds its call while the call
// waits on the database: a one-row call on a database server spends about
// two thirds of its time waiting on the server's round trip, so one worker
// per processor leaves processors idle while clients queue for a worker; a
// second per processor keeps them busy, and on the embedded database (no
// wait) costs only the extra threads' memory.
inline int32_t DefaultServerWorkers() {
  return std::max<int32_t>(8, 2 * static_cast<int32_t>(std::thread::hardware_concurrency()));
}

}  // namespace kuv
