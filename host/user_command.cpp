/*
 * Carries out the `kuvhost user` verbs: parses the words, reads a password where one is needed and
 * hands the work to the user store. Add and passwd run their store call inside WithNewPassword,
 * which wipes the password whether the call returns or throws. Arguments and passwords are turned
 * into Windows-1252 on the way in, and listed lines back into UTF-8 on the way out.
 */
#include "host/user_command.h"

#include <termios.h>
#include <unistd.h>

#include <cryptopp/misc.h>

#include <iostream>

#include "host/session_revocations.h"
#include "host/user_store.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

const char* const kUserUsage =
    "usage: kuvhost user add NAME --group G [--recipient TEXT] [--hours FIRST-LAST] [--valid-days N]\n"
    "       kuvhost user passwd NAME\n"
    "       kuvhost user del NAME\n"
    "       kuvhost user list";

[[noreturn]] void UserUsage() { throw Exception(kUserUsage); }

// Overwrites the characters before clear(), which by itself only sets the length to zero and
// leaves them in memory.
void Wipe(std::string& text) {
  CryptoPP::SecureWipeBuffer(text.data(), text.size());
  text.clear();
}

// One line of the terminal with echo off, or of the input.
std::string ReadLine(std::istream& in, bool terminal, const char* prompt) {
  termios saved{};
  if (terminal) {
    std::cerr << prompt << std::flush;
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also drops input typed but not yet read, so keys pressed while echo was on do not
    // join the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  std::getline(in, line);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
  }
  // getline removes only the line feed, so a CRLF input would otherwise leave a carriage return in
  // the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string password = Utf8ToCp1252(line);
  Wipe(line);
  return password;
}

// A new password: asked twice on a terminal, else the input's first line.
std::string ReadNewPassword(std::istream& in) {
  // isatty asks about descriptor 0, which says nothing of another stream passed as in, hence the
  // address test.
  const bool terminal = &in == &std::cin && isatty(STDIN_FILENO);
  std::string password = ReadLine(in, terminal, "Senha: ");
  if (terminal) {
    std::string again = ReadLine(in, terminal, "Repita a senha: ");
    const bool same = again == password;
    Wipe(again);
    if (!same) {
      Wipe(password);
      throw Exception("kuvhost: the two passwords differ");
    }
  }
  return password;
}

// The value of an option at args[i], moving i past it.
std::string OptionValue(const std::vector<std::string>& args, size_t& i) {
  if (++i >= args.size()) UserUsage();
  return Utf8ToCp1252(args[i]);
}

TNewUser ParseAdd(const std::vector<std::string>& args) {
  if (args.size() < 2) UserUsage();
  TNewUser user;
  user.Name = Utf8ToCp1252(args[1]);
  bool group = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--group") {
      user.Group = OptionValue(args, i);
      group = true;
    } else if (args[i] == "--recipient") {
      user.Recipient = OptionValue(args, i);
    } else if (args[i] == "--valid-days") {
      user.ValidityDays = OptionValue(args, i);
    } else if (args[i] == "--hours") {
      const std::string hours = OptionValue(args, i);
      const size_t dash = hours.find('-');
      if (dash == std::string::npos) throw Exception("kuvhost: --hours takes FIRST-LAST: " + hours);
      // "8-18" gives "8" and "18"; "8-" leaves the last hour empty, which AddUser refuses.
      user.FirstHour = hours.substr(0, dash);
      user.LastHour = hours.substr(dash + 1);
    } else {
      UserUsage();
    }
  }
  // A flag, not a test for blank text: an empty group that was given goes on to UserGroupPath and
  // its own refusal.
  if (!group) UserUsage();
  return user;
}

// Runs the action with a new password, wiped afterwards.
void WithNewPassword(std::istream& in, const std::function<void(const std::string&)>& action) {
  std::string password = ReadNewPassword(in);
  try {
    action(password);
  } catch (...) {
    Wipe(password);
    throw;
  }
  Wipe(password);
}

}  // namespace

void RunUserCommand(THost& host, const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
  if (args.empty()) UserUsage();
  const std::string& verb = args[0];
  if (verb == "list" && args.size() == 1) {
    for (const std::string& line : ListUsers(host)) out << Cp1252ToUtf8(line) << "\n";
  } else if (verb == "add") {
    const TNewUser user = ParseAdd(args);
    // AddUser checks both again; checked here too, a bad name or group is refused before a
    // password is asked.
    CheckUserName(user.Name);
    UserGroupPath(user.Group);
    WithNewPassword(in, [&](const std::string& password) { AddUser(host, user, password); });
  } else if (verb == "passwd" && args.size() == 2) {
    const std::string name = Utf8ToCp1252(args[1]);
    WithNewPassword(in, [&](const std::string& password) { SetUserPassword(host, name, password); });
    // Reached only when the new password was stored, since a failure throws past it.
    RevokeUserSessions(host, name);
  } else if (verb == "del" && args.size() == 2) {
    const std::string name = Utf8ToCp1252(args[1]);
    DeleteUser(host, name);
    RevokeUserSessions(host, name);
  } else {
    UserUsage();
  }
}

}  // namespace kuv
