// kuvaccess [options] COMMAND...: stands in for the program that loads the
// security plug-in. It loads stdplugin.sp through the object runtime, asks
// its factory for the provider of each command's form key (the part before
// "&"), fills the access list and prints its items; one factory serves all
// commands of a run, and the item counter runs on from one to the next.
//
// Options:
//   --plugin PATH         the plug-in (default: stdplugin.sp in the program's folder)
//   --password-file PATH  the password of [CLIENT] USER (the file must be the user's alone, mode 0600);
//                         without it the password is read from the first line of standard input
//   --menu-path TEXT, --key-prefix TEXT, --parameters TEXT, --text3 TEXT   the provider context's texts
//   --parent-key TEXT     the parent key of the items
//   --counter N           the first item counter (default 0)
//
// The context's user and group texts are those of the client's session
// with the server of [CLIENT] FORCEADDRESS (the first address). Output
// (UTF-8): per command a line "list<TAB>form key<TAB>item count<TAB>caption
// <TAB>counter", or "list<TAB>form key<TAB>no provider", then one line per
// item: number, kind, flag, granted, target class, key, caption, action,
// parent key, object caption, object name, key field, context texts 1 to 3,
// link flags, pointer, separated by tabs. Message boxes of the plug-in are
// printed as "message<TAB>caption<TAB>text<TAB>type". A failed command is
// written to standard error and the exit code is 1.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "platform/os/command_help.h"
#include "platform/os/dyn_lib.h"
#include "platform/os/file_names.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"
#include "server/common/objects/object_runtime.h"
#include "server/common/remote/client_session.h"
#include "server/common/remote/client_settings.h"
#include "tools/kuvaccess/access_context.h"

namespace kuv {
namespace {

struct TOptions {
  std::string Plugin = "stdplugin.sp";
  std::string PasswordFile;
  TAccessContextTexts Texts;
  std::string ParentKey;
  int32_t Counter = 0;
  std::vector<std::string> Commands;
};

TOptions ParseOptions(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw Exception("missing value of " + a);
      return Utf8ToCp1252(argv[++i]);
    };
    if (a == "--plugin") o.Plugin = next();
    else if (a == "--password-file") o.PasswordFile = next();
    else if (a == "--menu-path") o.Texts.MenuPath = next();
    else if (a == "--key-prefix") o.Texts.KeyPrefix = next();
    else if (a == "--parameters") o.Texts.Parameters = next();
    else if (a == "--text3") o.Texts.Text3 = next();
    else if (a == "--parent-key") o.ParentKey = next();
    else if (a == "--counter") o.Counter = std::stoi(next());
    else if (a.starts_with("--")) throw Exception("unknown option " + a);
    else o.Commands.push_back(Utf8ToCp1252(a));
  }
  if (o.Commands.empty()) throw Exception("no command");
  return o;
}

void UsePassword(const std::string& passwordFile) {
  if (!passwordFile.empty()) {
    TkuvClientSettings settings = TkuvClientCfg::Settings();
    settings.PasswordFile = passwordFile;
    TkuvClientCfg::SetSettings(settings);
    return;
  }
  TkuvClientCfg::SetPasswordSource([] {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  });
}

// The user and group of the session with the configured server.
void AddSessionIdentity(TAccessContextTexts& texts) {
  const std::string servers = TkuvClientCfg::ForceAddress();
  if (servers.empty()) return;
  const TClientIdentity identity = ClientSessionIdentity(servers.substr(0, servers.find(';')));
  texts.User = identity.User;
  texts.Group = identity.Group;
}

std::string Out(const std::string& text) { return Cp1252ToUtf8(text); }

int32_t PrintMessage(uintptr_t, const char* text, const char* caption, uint32_t type) {
  std::printf("message\t%s\t%s\t%u\n", Out(caption ? caption : "").c_str(), Out(text ? text : "").c_str(), type);
  return 1;
}

void PrintList(const std::string& formKey, IAccessList& list, const std::string& caption, int32_t counter) {
  std::printf("list\t%s\t%d\t%s\t%d\n", Out(formKey).c_str(), list.Count(), Out(caption).c_str(), counter);
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TAccessRec r = AccessRecAt(list, i);
    const std::string texts[] = {r.Key,  r.Caption, r.Action,    r.ParentKey, r.Category, r.Text1,
                                 r.Text2, r.Condition, r.Text3, r.Option};
    std::printf("%u\t%u\t%u\t%u\t%u", r.Number, r.Kind, r.Marked, r.Granted, r.KeyKind);
    for (const std::string& text : texts) std::printf("\t%s", Out(text).c_str());
    std::printf("\t%u\t%s\n", r.Level, Out(r.Pointer).c_str());
  }
}

int Run(const TOptions& o) {
  UsePassword(o.PasswordFile);
  TAccessContextTexts texts = o.Texts;
  AddSessionIdentity(texts);
  IntfPtr<ISecurityProviderFactory> factory = CreateCOMObjectAs<ISecurityProviderFactory>(o.Plugin, CLASS_SPFactory);
  if (!factory) throw Exception("cannot create the provider factory of " + o.Plugin);
  // The object runtime keeps the module loaded; this opens the same one.
  static const TDynLib module(o.Plugin.find('/') == std::string::npos ? ProgramFolder() + o.Plugin : o.Plugin);
  module.Proc<TDLLInstallMessageHandlerProc>("DLLInstallMessageHandler")(&PrintMessage);

  IntfPtr<ISPContext> context(new TAccessContext(texts));
  int32_t counter = o.Counter;
  int code = 0;
  for (const std::string& command : o.Commands) {
    const std::string formKey = command.substr(0, command.find('&'));
    try {
      IntfPtr<ISecurityProvider> provider;
      factory->GetProvider(formKey.c_str(), provider.Receive());
      if (!provider) {
        std::printf("list\t%s\tno provider\n", Out(formKey).c_str());
        continue;
      }
      IntfPtr<IString> caption(StrToIString(""));
      IntfPtr<IAccessList> list;
      provider->FillAccessList(context.get(), command.c_str(), counter, caption.get(), o.ParentKey.c_str(),
                               list.Receive());
      PrintList(formKey, *list, IStringToStr(caption.get()), counter);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kuvaccess: %s: %s\n", Out(command).c_str(), Out(e.what()).c_str());
      code = 1;
    }
    std::fflush(stdout);
  }
  return code;
}

}  // namespace
}  // namespace kuv

constexpr const char* kUsage =
    "usage: kuvaccess [--plugin PATH] [--password-file PATH] [--menu-path TEXT] [--key-prefix TEXT]\n"
    "                 [--parameters TEXT] [--text3 TEXT] [--parent-key TEXT] [--counter N] COMMAND...\n";

int main(int argc, char** argv) {
  kuv::AnswerHelp(argc, argv, kUsage);
  try {
    return kuv::Run(kuv::ParseOptions(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kuvaccess: %s\n", kuv::Cp1252ToUtf8(e.what()).c_str());
    return 2;
  }
}
