// kuvhost: the host of our own. Loads method libraries and runs their methods
// and the business transactions of its interface libraries.
//
//   kuvhost [options] call METHOD [name=value ...] [--rowset NAME=FILE] [--stream NAME=FILE]
//                              [--out FILE] [--save FIELD=FILE]
//   kuvhost [options] script DATASOURCE TEXT [--out FILE] [--save FIELD=FILE]
//   kuvhost [options] serve
//   kuvhost [options] send-mail
//   kuvhost [options] user add|passwd|del|list ... (user_command.h)
//   kuvhost --server HOST:PORT --user NAME [--password-file FILE] call METHOD [name=value ...]
//                              [--out FILE] [--save FIELD=FILE]
//   kuvhost rows FILE
//   options: [--lib PATH]... [--user NAME] [--group NAME] [--context TEXT] [--log-level N] [--log-mode N]
//            [-worker N]
//
// --user and --group name the caller of call and script; serve takes
// neither: its callers log in, and each call is its session's (host_server.h).
// With --server, call is made to a served kuvhost, logged in as --user
// (remote_call.h); nothing of this machine's host is loaded. rows prints a
// recordset stream file (as --out and --save write one) as a table.
//
// Values are typed by their look (see argument_values.h); --rowset passes a
// recordset stream file as a rowset parameter, --stream a file's bytes as a
// stream value; --out writes the result rows as a recordset stream instead
// of printing them; --save writes the first row's stream, blob or text field
// into a file; --context is the call's context text. Each request runs on a
// worker thread, as the application server runs requests, while the main
// thread runs the calls the libraries hand to it (host_main_loop.h); a
// failure prints its error text and exits with 1. serve answers the package protocol (see
// host_server.h) until SIGINT or SIGTERM, after printing where it listens.
// send-mail runs one pass of the mail sender (mail/mail_sender.h) and prints
// each message's outcome, exiting with 1 when any failed; it needs the
// system library (--lib). A --lib without a folder names a library beside
// the program when one is there (method_library.h).
#include <malloc.h>
#include <signal.h>

#include <charconv>
#include <string_view>
#include <iostream>

#include "host/argument_values.h"
#include "host/datasource/firebird_client.h"
#include "server/common/entry/display_locale_settings.h"
#include "host/host.h"
#include "host/host_main_loop.h"
#include "host/host_server.h"
#include "host/log_settings.h"
#include "host/mail/mail_sender.h"
#include "host/remote_call.h"
#include "host/result_printer.h"
#include "host/server_folder_check.h"
#include "host/store_logins.h"
#include "host/group_command.h"
#include "host/user_command.h"
#include "platform/core/large_block_allocator.h"
#include "host/user_login.h"
#include "platform/values/stored_value.h"
#include "host/script/script_environment.h"
#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/os/atomic_file.h"
#include "platform/os/command_help.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/log/log_files.h"
#include "server/common/objects/stream_istream_adapter.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"


namespace {

constexpr const char* kUsage =
    "usage: kuvhost [options] call METHOD [name=value ...] [--rowset NAME=FILE] [--stream NAME=FILE]\n"
    "                            [--out FILE] [--save FIELD=FILE]\n"
    "       kuvhost [options] script DATASOURCE TEXT [--out FILE] [--save FIELD=FILE]\n"
    "       kuvhost [options] serve\n"
    "       kuvhost [options] send-mail\n"
    "       kuvhost [options] user add NAME --group G [--recipient TEXT] [--hours FIRST-LAST]\n"
    "                              [--valid-days N]\n"
    "       kuvhost [options] user passwd NAME | user del NAME | user list\n"
    "       kuvhost [options] group add PATH [--filter NAME=TEXT]...\n"
    "       kuvhost --server HOST:PORT --user NAME [--password-file FILE] call METHOD [name=value ...]\n"
    "                              [--out FILE] [--save FIELD=FILE]\n"
    "       kuvhost rows FILE\n"
    "options: [--lib PATH]... [--user NAME] [--group NAME] [--context TEXT] [--log-level N] [--log-mode N]\n"
    "         [-worker N]\n";

[[noreturn]] void Usage() {
  std::cerr << kUsage;
  std::exit(2);
}

struct CommandLine {
  kuv::THostOptions options;
  std::vector<std::string> libraries;
  std::string command;  // "call", "script", "serve", "send-mail", "user", "group" or "rows"
  std::string method, dataSource, script, outFile, context;
  std::string saveField, saveFile;
  kuv::THostValues params;
  std::vector<std::string> userArgs;
  kuv::TRemoteLogin server;  // Address set: call goes to a served kuvhost
  bool callerGiven = false;  // --user or --group
};

// A recordset stream file as a rowset value.
kuv::Variant RowsetFromFile(const std::string& path) {
  return kuv::RowsValue(kuv::RowsFromSavedText(kuv::ReadFileBytes(path)));
}

// A file's bytes as a stream value.
kuv::Variant StreamFromFile(const std::string& path) {
  return kuv::Variant(kuv::IntfPtr<kuv::IInterface>(
      kuv::StreamToIStream(std::make_unique<kuv::TMemoryStream>(kuv::ReadFileBytes(path)))));
}

// The number an option gives, or an error that names the option and the text.
int32_t NumberOption(const std::string& option, const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  std::string shown = kuv::Utf8ToCp1252(text);
  if (error == std::errc::result_out_of_range) throw kuv::Exception("kuvhost: " + option + ": out of range: " + shown);
  if (error != std::errc() || stop != end) throw kuv::Exception("kuvhost: " + option + ": not a number: " + shown);
  return value;
}

CommandLine Parse(int argc, char** argv) {
  CommandLine cl;
  int i = 1;
  auto next = [&]() -> std::string {
    if (i + 1 >= argc) Usage();
    return argv[++i];
  };
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--lib") cl.libraries.push_back(next());
    else if (a == "--user" || a == "--group") {
      (a == "--user" ? cl.options.User : cl.options.Group) = kuv::Utf8ToCp1252(next());
      cl.callerGiven = true;
    }
    else if (a == "--context") cl.context = kuv::Utf8ToCp1252(next());
    else if (a == "--server") cl.server.Address = next();
    else if (a == "--password-file") cl.server.PasswordFile = next();
    else if (a == "--log-level") cl.options.Log.LogLevel = NumberOption(a, next());
    else if (a == "--log-mode") cl.options.Log.LogMode = NumberOption(a, next());
    // The worker number the application server gives its processes; the
    // libraries read it from the command line (MODULE.Initialize).
    else if (kuv::AnsiSameText(a, "-worker")) next();
    else if (a == "call" || a == "script" || a == "serve" || a == "send-mail" || a == "user" ||
             a == "group" || a == "rows")
      break;
    else Usage();
  }
  if (i >= argc) Usage();
  cl.command = argv[i];
  if (!cl.server.Address.empty() && cl.command != "call")
    throw kuv::Exception("kuvhost: --server serves call only");
  cl.server.User = cl.options.User;
  if (cl.command == "user" || cl.command == "group") {
    cl.userArgs.assign(argv + i + 1, argv + argc);
    return cl;
  }
  if (cl.command == "rows") {
    if (i + 2 != argc) Usage();
    cl.outFile = argv[i + 1];
    return cl;
  }
  if (cl.command == "serve" || cl.command == "send-mail") {
    if (i + 1 != argc) Usage();
    if (cl.command == "serve" && cl.callerGiven)
      throw kuv::Exception("kuvhost: serve takes no --user or --group: each caller logs in as a user of the store");
    return cl;
  }
  bool script = cl.command == "script";
  if (i + (script ? 2 : 1) >= argc) Usage();
  if (script) {
    cl.dataSource = kuv::Utf8ToCp1252(argv[++i]);
    cl.script = kuv::Utf8ToCp1252(argv[++i]);
  } else {
    cl.method = kuv::Utf8ToCp1252(argv[++i]);
  }
  for (++i; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out") {
      cl.outFile = next();
    } else if (a == "--save") {
      auto [field, file] = kuv::ParseArgument(next());
      cl.saveField = field;
      cl.saveFile = file.ToString();
    } else if (script) {
      Usage();
    } else if (a == "--stream") {
      auto [name, file] = kuv::ParseArgument(next());
      cl.params.emplace_back(name, StreamFromFile(file.ToString()));
    } else if (a == "--rowset") {
      auto [name, file] = kuv::ParseArgument(next());
      cl.params.emplace_back(name, RowsetFromFile(file.ToString()));
    } else {
      cl.params.push_back(kuv::ParseArgument(a));
    }
  }
  return cl;
}

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}
const sigset_t kStopSignals = StopSignals();

// Serves until a stop signal arrives (blocked in every thread, taken here).
void Serve(kuv::THost& host) {
  if (!kuv::HasUsers(host)) throw kuv::Exception(kuv::kNoUsersText);
  kuv::THostServer server(host, kuv::LoadHostServerSettings(), kuv::StoreLogins());
  std::cout << "kuvhost: serving on " << server.Address() << std::endl;
  int signal = 0;
  sigwait(&kStopSignals, &signal);
}

// One pass of the mail sender: a line per listed message. A pass in which
// any message failed ends with an error, so that whoever runs it sees it.
void SendMail(kuv::THost& host) {
  const std::vector<kuv::TMailOutcome> outcomes = kuv::SendQueuedMail(host);
  for (const kuv::TMailOutcome& outcome : outcomes) {
    std::cout << "MSG_DADOS " << outcome.Message << ": ";
    if (outcome.Sent) std::cout << "enviada\n";
    else std::cout << "falhou: " << kuv::Cp1252ToUtf8(outcome.Error) << "\n";
  }
  kuv::CheckMailSent(outcomes);
}

// The bytes of a field of the first result row: a stream's (blob or long
// text), a nested rowset's recordset stream, or the value's text.
std::string FirstRowField(const kuv::IntfPtr<kuv::IkuvData>& rows, const std::string& field) {
  if (rows) rows->First();
  if (!rows || rows->Eof()) throw kuv::Exception("kuvhost: --save: the result has no row");
  if (rows->FieldIndex(field) < 0) throw kuv::Exception("kuvhost: --save: the result has no field " + field);
  const kuv::Variant value = rows->Value(field);
  // A nested rowset is written in the recordset stream format, as --rowset reads it.
  if (auto nested = value.IsInterface() ? value.Query<kuv::IkuvData>() : nullptr) return kuv::RowsOfData(nested.get())->Recordset().SaveToString();
  return kuv::ValueText(value);
}

// The rows as --rowset reads them, saved straight into the file: a large
// answer (a report's pages) is not copied into memory once more.
void WriteRowsFile(const std::string& path, kuv::TkuvRecordset& rows) {
  kuv::WriteFileAtomicStreamed(path, [&rows](int fd, const std::string&) {
    kuv::THandleStream file(fd, false);
    rows.SaveToStream(file, kuv::TkuvRecordset::kFlagDefinitions | kuv::TkuvRecordset::kFlagFullDefinitions);
  });
}

// The operator's own commands: their failures say they are kuvhost's.
void ExecuteOperatorCommand(kuv::THost& host, const CommandLine& cl) {
  try {
    kuv::CheckServerFolder();
    if (cl.command == "serve") return Serve(host);
    if (cl.command == "user") return kuv::RunUserCommand(host, cl.userArgs, std::cin, std::cout);
    return kuv::RunGroupCommand(host, cl.userArgs);
  } catch (kuv::Exception& e) {
    if (!e.Message().starts_with("kuvhost:")) e.PrefixMessage("kuvhost: ");
    throw;
  }
}

// Runs the command line's request and prints or writes its result.
void Execute(kuv::THost& host, const CommandLine& cl) {
  if (cl.command == "serve" || cl.command == "user" || cl.command == "group") return ExecuteOperatorCommand(host, cl);
  if (cl.command == "send-mail") return SendMail(host);
  kuv::IntfPtr<kuv::THostOutput> output = cl.command == "script"
                                              ? host.CallScript(cl.dataSource, cl.script)
                                              : host.Call(cl.method, cl.params, {}, cl.context);
  if (!cl.saveField.empty()) kuv::WriteFileAtomic(cl.saveFile, FirstRowField(output->ResultRows(), cl.saveField));
  if (cl.outFile.empty()) {
    kuv::PrintOutput(*output, std::cout);
    return;
  }
  auto rows = output->TakeResultRows();
  output.reset();
  kuv::TScriptRows saved = rows ? kuv::RowsOfData(rows.get()) : kuv::NewScriptRows({});
  WriteRowsFile(cl.outFile, saved->Recordset());
}

// The command line's call made to a served kuvhost: its rows printed or written.
void ExecuteRemote(const CommandLine& cl) {
  kuv::TScriptRows rows = kuv::CallServedHost(cl.server, cl.method, cl.params);
  if (!cl.saveField.empty()) kuv::WriteFileAtomic(cl.saveFile, FirstRowField(kuv::IntfPtr<kuv::IkuvData>(rows), cl.saveField));
  if (cl.outFile.empty()) kuv::PrintRowset(*rows, std::cout);
  else WriteRowsFile(cl.outFile, rows->Recordset());
}

// A failure on standard error; a server that cannot start also says why in
// its log, as its operator may look only there.
int Failed(const std::string& command, const std::exception& e) {
  std::cerr << kuv::Cp1252ToUtf8(e.what()) << "\n";
  if (command != "serve") return 1;
  // The operator's commands say whose they are; the log line says it once.
  constexpr std::string_view kOwn = "kuvhost: ";
  std::string_view text = e.what();
  if (text.starts_with(kOwn)) text.remove_prefix(kOwn.size());
  kuv::LogWrite(0, "kuvhost serve: " + std::string(text), kuv::kHostLog);
  return 1;
}

}  // namespace

// Free heap memory kept at a heap's top until the process goes idle.
constexpr int kIdleHeapBytes = 64 << 20;

int main(int argc, char** argv) {
  // Heap blocks from a megabyte on get mappings of their own, given back when
  // freed. The C library's own threshold rises once such a block is freed,
  // and a large answer copied afterwards (a report's pages: 4 MB over 20,000
  // sales) then lands past the top of a heap whose freed middle it does not
  // fit, so that the process holds both.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kuv::kLargeBlockBytes));
  // Free memory at the top of a heap stays there while calls run: trimming
  // it on every free (a page's buffers, page after page) hands pages back
  // with madvise and a TLB shootdown on every core, only for the next page
  // to fault them in again. A server gives it back once idle (idle_trim.h).
  mallopt(M_TRIM_THRESHOLD, kIdleHeapBytes);
  kuv::AnswerHelp(argc, argv, kUsage);
  int rc = 0;
  std::string command;
  try {
    CommandLine cl = Parse(argc, argv);
    command = cl.command;
    if (!cl.server.Address.empty()) {
      ExecuteRemote(cl);
      return 0;
    }
    if (cl.command == "rows") {
      kuv::PrintRowset(*kuv::RowsFromSavedText(kuv::ReadFileBytes(cl.outFile)), std::cout);
      return 0;
    }
    // Blocked before any thread starts, so that every thread inherits the mask.
    if (cl.command == "serve") pthread_sigmask(SIG_BLOCK, &kStopSignals, nullptr);
    kuv::LoadLogSettings();
    kuv::LoadDisplayLocale();
    kuv::THost host(cl.options);
    for (const auto& lib : cl.libraries) host.LoadLibrary(lib);
    kuv::RunWithMainLoop([&] {
      try {
        Execute(host, cl);
      } catch (const std::exception& e) {
        rc = Failed(command, e);
      }
      host.DataSources().ReleaseThread();
    });
  } catch (const std::exception& e) {
    rc = Failed(command, e);
  }
  try {
    kuv::TFirebirdClient::Instance().Shutdown();
  } catch (const std::exception& e) {
    if (rc == 0) rc = Failed(command, e);  // else told above: the client could not be made
  }
  return rc;
}
