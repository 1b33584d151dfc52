#include "host/workstation_log.h"

#include <unistd.h>

#include <algorithm>

#include "platform/config/ini_file.h"
#include "platform/core/exception.h"
#include "platform/os/named_mutex.h"
#include "platform/os/object_names.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/streams/tag_bag_view.h"

namespace kuv {

std::string ContextTag(const std::string& contextText, const std::string& tag) {
  return TagOfSavedBag(contextText, tag);  // read where it lies: a large context is not copied
}

void CheckWorkstationName(const std::string& name) {
  bool good = name.size() <= kMaxWorkstationName && name.find_first_of("=[]") == std::string::npos &&
              std::none_of(name.begin(), name.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
              });
  if (!good) throw Exception(std::string("Nome de estação de trabalho inválido"_w));
}

std::string ContextWorkstation(const std::string& contextText) {
  std::string workstation = ContextTag(contextText, kContextWorkstationTag);
  CheckWorkstationName(workstation);
  if (!workstation.empty()) return workstation;
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

void LogWorkstationAccess(const std::string& programFolder, const std::string& workstation) {
  const std::string path = programFolder + "workstations.inf";
  TMutex mutex("kuvhost.workstations." + NameHashHex(programFolder));
  TMutexLock hold(mutex);
  TMemIniFile ini(path);
  ini.WriteInteger("accesscount", workstation, ini.ReadInteger("accesscount", workstation, 0) + 1);
  ini.WriteString("lastaccess", workstation, DateTimeToStr(Now()));
  ini.UpdateFile();
}

}  // namespace kuv
