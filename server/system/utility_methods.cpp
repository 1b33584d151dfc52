/*
 * Answers server methods that ask for the machine's MAC and IP addresses, its library files and
 * the number of a class name. Addresses and class numbers are kept in the shared SystemState,
 * filled under a lock when first asked for and reused afterwards. A class name not yet in the
 * database is inserted on request, so asking for a number can write.
 */
#include "server/system/utility_methods.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/config/registry.h"
#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/text/ansi_case.h"
#include "server/common/remote/local_addresses.h"
#include "server/system/caller_rights.h"
#include "server/system/host_routines.h"
#include "server/system/kuvsystem_impl.h"

namespace kuv {

namespace {

void RemoveFirstNamed(std::vector<std::string>& list, const char* name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const std::string& e) { return AnsiSameText(e, name); });
  if (it != list.end()) list.erase(it);
}

}  // namespace

// Either key failing to open gives an empty string, which UtilsGetMacAddressServer treats as not
// configured, falling back to GetMacAddresses.
std::string ConfiguredMacAddress(TRegistry& settings) {
  if (!settings.OpenKey("\\SOFTWARE\\quillomar", true)) return {};
  if (!settings.OpenKeyReadOnly("System")) return {};
  return settings.ReadString("MacAddress");
}

void PreferServerAddress(std::vector<std::string>& list) {
  RemoveFirstNamed(list, "127.0.0.1");
  RemoveFirstNamed(list, "LOCALHOST");
  for (size_t i = list.size(); i-- > 0 && list.size() > 1;)
    if (list[i].compare(0, 4, "192.") == 0) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  // Leaves at least one entry for UtilsGetIPServer, which answers with the front of the list.
  if (list.empty()) list.push_back("192.168.0.1");
}

void UtilsGetMacAddressServer(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  TSystemState& state = SystemState();
  {
    std::lock_guard<std::mutex> hold(*state.AddressListLock);
    std::vector<std::string>& list = *state.MacAddressList;
    if (list.empty()) {
      TRegistry settings;
      std::string configured = ConfiguredMacAddress(settings);
      if (configured.find_first_not_of(" \t\r\n") != std::string::npos) list.push_back(configured);
    }
    if (list.empty()) GetMacAddresses("", list);
  }
  for (const std::string& mac : *state.MacAddressList) {
    out->NewRow();
    out->SetValue("MAC_ADDRESS", mac);
  }
}

void UtilsGetIPServer(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  TSystemState& state = SystemState();
  {
    std::lock_guard<std::mutex> hold(*state.AddressListLock);
    std::vector<std::string>& list = *state.IpAddressList;
    if (list.empty()) {
      std::string hostName, error;
      GetLocalAddresses(hostName, error, list, false);
      PreferServerAddress(list);
    }
  }
  out->NewRow();
  out->SetValue("IP", state.IpAddressList->front());
}

void UtilsGetLibrariesList(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  for (const std::string& name : ListFiles(in->ServerFolder(), "*.kuv", ListKind::FilesAndDirectories)) {
    out->NewRow();
    out->SetValue("NAME", name);
  }
}

// className must come in upper case, because only the column side of the comparison is folded.
// beforeAdding runs between the failed lookup and the insert, so an exception from it keeps the
// name from being added.
int32_t ClassOidOn(IkuvCommand& command, const std::string& className, const std::function<void()>& beforeAdding) {
  command.SetParam("KUVSYS_CLASS", className);
  command.Run("SELECT OID FROM KUVSYS_CLASS WHERE UPPER(KUVSYS_CLASS)=:KUVSYS_CLASS");
  command.First();
  if (command.Eof()) {
    if (beforeAdding) beforeAdding();
    command.SetParam("KUVSYS_CLASS", className);
    command.Run("INSERT INTO KUVSYS_CLASS(KUVSYS_CLASS) VALUES(:KUVSYS_CLASS) #RETURN(OID);");
    command.First();
  }
  return command.Value("OID").ToInt();
}

void ClassGetClassID(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  TSystemState& state = SystemState();
  int32_t oid = 0;
  {
    // Held through lookup, query and insert, so two calls in this process cannot both find a new
    // name missing and add it twice.
    std::lock_guard<std::mutex> hold(*state.ClassIdLock);
    const std::string name = UpperCaseAscii(in->Text("KUVSYS_CLASS"));
    void* cached = nullptr;
    if (state.ClassIdCache->Find(name, cached)) {
      oid = static_cast<int32_t>(reinterpret_cast<intptr_t>(cached));
    } else {
      // A caller's own new names are counted; administrators and the
      // methods that ask of their own accord are not.
      const bool counted = !IsNestedCall(in) && !CallerIsAdmin(in);
      oid = ClassOidOn(*context->Command(""), name, [&] {
        if (counted) state.ClassNameQuota->Take(in->UserName());
      });
      // A full cache is emptied whole; a dropped name costs one more query when next asked for.
      if (state.ClassIdCache->Count() >= kClassIdCacheLimit) state.ClassIdCache->Clear();
      state.ClassIdCache->Add(name, reinterpret_cast<void*>(static_cast<intptr_t>(oid)));
    }
  }
  out->NewRow();
  out->SetValue("OID", oid);
}

}  // namespace kuv
