#pragma once
// Tests only: the program folder of a host that runs in the test's process,
// with 200 sample sales unless told, a server on a free port of 127.0.0.1 for user
// "ana", a client timeout of a minute, and the named interface libraries
// copied from beside kuvhost (programs).
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "host/datasource/test_program_folder.h"
#include "platform/os/files.h"

namespace kuv::test {

inline std::string PrepareHostFolder(const std::string& programs, std::initializer_list<const char*> libraries,
                                     int32_t sales = 200) {
  const std::string folder = TestProgramFolder().Path();
  setenv("KUV_REGISTRY_FILE", (TestProgramFolder() / "registry").c_str(), 1);
  WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=" + std::to_string(sales) +
                                                 "\r\n[SERVER]\r\nPORT=0\r\n");
  WriteFileAtomic(folder + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=60000\r\n");
  for (const char* library : libraries)
    WriteFileAtomic(folder + "/" + library, ReadFileBytes(programs + "/" + library));
  return folder;
}

}  // namespace kuv::test
