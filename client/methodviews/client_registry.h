#pragma once
// TkuvClientRegistry: the settings registry of a client program, kept in the
// user configuration store of the server it talks to. It reads and writes
// only the keys of its own session's area, through the server's
// "INTFCUST.ReadKey" and "INTFCUST.WriteKey": the server takes the user and
// group from the session, so the names this registry shows are the ones its
// login answered, and setting others changes only what it shows.
#include <string>

#include "server/system/registry_impl.h"

namespace kuv {

class TkuvClientRegistry : public TkuvRegistryImpl {
 public:
  // server: the address of the server; context: the application's part of the keys.
  TkuvClientRegistry(const std::string& server, const std::string& context);

  TStoredKey ReadAreaKey(int32_t level, const std::string& areaKey) override;
  void WriteAreaKey(int32_t level, const std::string& areaKey, const std::string& text, int32_t type) override;

 private:
  std::string server_;
};

}  // namespace kuv
