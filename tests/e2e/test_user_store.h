#pragma once
// Tests only: the security store of a test host. The root key kept for tests
// (tests/keys/root.key, copied with mode 0600) and the security table's
// schema go beside the program before the host starts; the store then gets
// the users ana (group USUARIOS, path root\USUARIOS) and admin (group
// ADMIN, path root\ADMIN) with the passwords below.
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "server/common/security/users/root_key.h"
#include "host/user_store.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"

namespace kuv::test {

inline constexpr const char* kAnaPassword = "ana-senha-1";
inline constexpr const char* kAdminPassword = "admin-senha-1";

// The folder of the keys kept for tests.
inline std::string TestKeysFolder() {
#ifdef KUV_TEST_KEYS
  return KUV_TEST_KEYS;
#else
  const char* source = std::getenv("KUV_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/keys";
#endif
}

// programs: the folder of the built kuvhost, whose schema/ holds the table's script.
inline void InstallUserStoreFiles(const std::string& programs) {
  const std::string folder = ProgramFolder();
  ForceDirectories(folder + "schema");
  WriteFileAtomic(folder + "schema/kuvsys_seguranca.sql", ReadFileBytes(programs + "/schema/kuvsys_seguranca.sql"));
  WriteFileAtomic(RootKeyFile(), ReadFileBytes(TestKeysFolder() + "/root.key"), 0600);
}

// Adds ana and admin to the store of the host unless they are there.
inline void AddTestUsers(THost& host) {
  const std::pair<TNewUser, const char*> users[] = {
      {TNewUser{.Name = "ana", .Group = "USUARIOS", .Recipient = "ana@quillomar.test"}, kAnaPassword},
      {TNewUser{.Name = "admin", .Group = "ADMIN", .Recipient = "admin@quillomar.test"}, kAdminPassword}};
  for (const auto& [user, password] : users) {
    bool stored = false;
    InSecurityStore(host, [&](TkuvStorage& storage) { stored = !UserRecordKeys(storage, user.Name).empty(); });
    if (!stored) AddUser(host, user, password);
  }
}

// Both steps, with a host of its own, over the program folder of the test
// process (host_folder_for_tests.h): call it before the test's host starts.
inline void BuildTestUserStore(const std::string& programs) {
  InstallUserStoreFiles(programs);
  THost host(THostOptions{});
  AddTestUsers(host);
}

}  // namespace kuv::test
