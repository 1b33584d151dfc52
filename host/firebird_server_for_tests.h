#pragma once
// Tests and benchmarks only: a Firebird server of the test's own, run from
// the Debian server package's program on 127.0.0.1 at a free port, with a
// settings root, a security database and a SYSDBA password of its own (so
// that it needs no system service and touches no system file), stopped at
// the end. Where it cannot start, Started() is false and Why() says why.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "host/serve_process_for_tests.h"
#include "platform/os/files.h"

namespace kuv::test {

class TFirebirdServerForTests {
 public:
  static constexpr const char* kServerProgram = "/usr/sbin/firebird";
  static constexpr const char* kEngineFolder = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
  static constexpr const char* kUser = "SYSDBA";

  // The server's files go under folder.
  explicit TFirebirdServerForTests(const std::string& folder) : root_(folder + "/firebird-server") {
    if (!FileExists(kServerProgram)) {
      why_ = std::string(kServerProgram) + " is missing (Debian package firebird3.0-server)";
      return;
    }
    port_ = FreePort();
    password_ = NewPassword();
    WriteRoot();
    // The security database, made by the embedded engine before the server runs.
    if (!Isql("create database '" + root_ + "/security3.fdb';", "") ||
        !Isql("create or alter user SYSDBA password '" + password_ + "' using plugin Srp; commit;",
              "-user SYSDBA " + root_ + "/security3.fdb")) {
      why_ = "could not make the security database: " + ReadFileBytes(root_ + "/isql.out");
      return;
    }
    server_ = std::make_unique<TTestProcess>("env " + Env() + kServerProgram + " >" + root_ + "/server.out 2>&1");
    for (int i = 0; i < 600 && !Listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!Listening()) {
      why_ = "the server did not listen on 127.0.0.1:" + std::to_string(port_);
      return;
    }
    // The host's connections speak WIN1252, which the server's character set module must know.
    if (!Isql("select 1 from rdb$database;", "-ch WIN1252 -user " + std::string(kUser) + " -password " + password_ +
                                                 " 127.0.0.1/" + std::to_string(port_) + ":" + root_ + "/security3.fdb"))
      why_ = "the server refuses WIN1252 connections: " + ReadFileBytes(root_ + "/isql.out");
  }
  ~TFirebirdServerForTests() {
    if (server_) server_->Stop(SIGTERM);
  }
  TFirebirdServerForTests(const TFirebirdServerForTests&) = delete;
  TFirebirdServerForTests& operator=(const TFirebirdServerForTests&) = delete;

  bool Started() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  const std::string& Password() const { return password_; }
  // A new database of the character set WIN1252 on the server, under the
  // server's folder; answers its location for the host's settings.
  std::string CreateDatabase(const std::string& name) {
    const std::string location = "127.0.0.1/" + std::to_string(port_) + ":" + root_ + "/" + name + ".fdb";
    if (!Isql("create database '" + location + "' user " + kUser + " password '" + password_ +
                  "' default character set WIN1252;",
              ""))
      throw Exception("Could not create " + location + ": " + ReadFileBytes(root_ + "/isql.out"));
    return location;
  }
  // Ends every other attachment to the database at location, as an
  // administrator does (a restart of the server ends them too): their next
  // operations fail with "connection shutdown".
  void EndAttachments(const std::string& location) const {
    if (!Isql("connect '" + location + "' user " + kUser + " password '" + password_ +
                  "';\ndelete from mon$attachments where mon$attachment_id <> current_connection;\ncommit;",
              ""))
      throw Exception("Could not end the attachments to " + location + ": " + ReadFileBytes(root_ + "/isql.out"));
  }
  // The lines of [DATASOURCE_OPTIONS] that give the host the server's account.
  std::string AccountSettings() const {
    return std::string("SERVER_USER=") + kUser + "\r\nSERVER_PASSWORD=" + password_ + "\r\n";
  }

 private:
  static uint16_t FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
  }
  static std::string NewPassword() {
    std::random_device random;
    return "t" + std::to_string(random()) + std::to_string(random());
  }
  // Its settings, and the engine's files by link (the character sets' module by copy), in its own root.
  void WriteRoot() const {
    ForceDirectories(root_ + "/lock");
    ForceDirectories(root_ + "/tmp");
    for (const char* file : {"plugins", "firebird.msg", "plugins.conf"})
      symlink((std::string(kEngineFolder) + "/" + file).c_str(), (root_ + "/" + file).c_str());
    // The character sets' module by copy: reached through a link, the engine
    // does not load it, and WIN1252 is then an unknown character set.
    ForceDirectories(root_ + "/intl");
    WriteFileAtomic(root_ + "/intl/libfbintl.so", ReadFileBytes(std::string(kEngineFolder) + "/intl/libfbintl.so"));
    WriteFileAtomic(root_ + "/firebird.conf", "RemoteServicePort = " + std::to_string(port_) +
                                                  "\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n"
                                                  "SecurityDatabase = " + root_ + "/security3.fdb\n"
                                                  "AuthServer = Srp\nAuthClient = Srp\nUserManager = Srp\n");
  }
  std::string Env() const {
    return "FIREBIRD=" + root_ + " FIREBIRD_LOCK=" + root_ + "/lock FIREBIRD_TMP=" + root_ + "/tmp ";
  }
  bool Isql(const std::string& statements, const std::string& options) const {
    WriteFileAtomic(root_ + "/isql.sql", statements + "\nexit;\n");
    std::string command = Env() + "isql-fb -q " + options + " -i " + root_ + "/isql.sql >" + root_ + "/isql.out 2>&1";
    return std::system(command.c_str()) == 0 && ReadFileBytes(root_ + "/isql.out").find("Statement failed") ==
                                                     std::string::npos;
  }
  bool Listening() const {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
  }

  std::string root_, why_, password_;
  uint16_t port_ = 0;
  std::unique_ptr<TTestProcess> server_;
};

}  // namespace kuv::test
