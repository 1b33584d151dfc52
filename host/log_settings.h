#pragma once
// The logs' settings of kuvhost, section [LOG] of "kuvserver.ini" beside the
// program:
//
//   MAX_SIZE=67108864  bytes one log file may reach; the file is then moved
//                      to its "_BIG.txt" copy and the oldest files of the log
//                      are removed beyond the log's total (0: no maximum)
//
// A bad value raises "Valor inválido em [LOG] MAX_SIZE: <text>".
#include "server/common/log/log_files.h"

namespace kuv {

class TCustomIniFile;

// The host's own log.
inline constexpr const char* kHostLog = "KUVHOST";

inline constexpr int64_t kDefaultLogMaxSize = int64_t{64} << 20;

// settings with what ini holds.
TLogSettings ReadLogSettings(TCustomIniFile& ini, TLogSettings settings);
// Applies the settings file beside the program to the process's logs.
void LoadLogSettings();

}  // namespace kuv
