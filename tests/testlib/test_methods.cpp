// Methods that exercise the library entry and the host end to end.
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/methodviews/method_view.h"
#include "dimmod/expr_base_module.h"
#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_tables_schema.h"
#include "host/host_calls.h"
#include "server/common/entry/broker_bridge.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/entry/method_registry.h"
#include "server/common/expr/constraint_parser.h"
#include "server/common/log/log_files.h"
#include "server/common/objects/main_thread.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/remote/client_recordset.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/security/key_file.h"
#include "server/common/security/kuv_storage.h"
#include "server/common/security/security_group_root.h"

namespace kuv {
namespace {

// Every parameter back as a result value, with the caller's user and group names.
void Echo(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  for (int32_t i = 0; i < in->ParamCount(); ++i) out->SetValue(in->ParamName(i), in->ValueByIndex(i));
  out->SetValue("USER", in->UserName());
  out->SetValue("GROUP", in->GroupName());
}

void EchoOtherCase(IkuvInput*, IkuvOutput* out, IkuvDataPool*) { out->SetValue("WRONG", "second registration ran"); }

// Raises MESSAGE repeated COUNT times (1 when not given).
void Raise(IkuvInput* in, IkuvOutput*, IkuvDataPool*) {
  int32_t count = in->ParamIndex("COUNT") < 0 ? 1 : in->Value("COUNT").ToInt();
  std::string text;
  for (int32_t i = 0; i < count; ++i) text += in->Text("MESSAGE");
  throw Exception(text);
}

// What the bridge tells a method about its request.
void WhoAmI(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  auto ctx = CurrentServerContext();
  out->SetValue("METHOD", ctx ? ctx->MethodName() : std::string("(no context)"));
  out->SetValue("IN_SERVER", InServer());
}

// Calls test.whoami through the host on this thread, then checks that the
// outer call's context is current again.
void Nested(IkuvInput*, IkuvOutput* out, IkuvDataPool* context) {
  auto calls = Supports<IkuvHostCalls>(context);
  if (!calls) throw Exception("The host offers no nested calls");
  THostValues inner = calls->CallMethod("test.whoami", {});
  out->SetValue("INNER_METHOD", inner.empty() ? Variant() : inner.front().second);
  out->SetValue("CONTEXT_RESTORED", KuvGetContext().get() == context);
  out->SetValue("OUTER_METHOD", CurrentServerContext()->MethodName());
}

// Writes TEXT at LEVEL (0 when not given) to the log NAME.
void Log(IkuvInput* in, IkuvOutput*, IkuvDataPool*) {
  int32_t level = in->ParamIndex("LEVEL") < 0 ? 0 : in->Value("LEVEL").ToInt();
  LogWrite(level, in->Text("TEXT"), in->Text("NAME"));
}

// Asks the context for the business database's command before any run.
void Command(IkuvInput*, IkuvOutput* out, IkuvDataPool* context) {
  auto cmd = context->Command("QUILLOMAR");
  out->SetValue("FIELDS", cmd->FieldCount());
}

// The sales of CLIENTE through a "#CALL" of a business transaction on the
// QUILLOMAR command, walked row by row: their count and total.
void SalesOfCustomer(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  auto cmd = context->Command("QUILLOMAR");
  cmd->SetParam("CLIENTE", in->Value("CLIENTE"));
  cmd->Run("#CALL quillomar.vendas.PorCliente(CLIENTE=:CLIENTE)");
  int32_t count = 0;
  double total = 0;
  for (cmd->First(); !cmd->Eof(); cmd->Next()) {
    ++count;
    total += cmd->Value("VALOR").ToDouble();
  }
  out->SetValue("VENDAS", count);
  out->SetValue("TOTAL", total);
}

// Sets the call option to OPTION ("1": true), runs SQL on the QUILLOMAR
// command, then raises "depois": what the failure leaves of the script.
void CommandThenRaise(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  context->SetCallOption(in->Text("OPTION") == "1");
  context->Command("QUILLOMAR")->Run(in->Text("SQL"));
  throw Exception("depois");
}

// Starts a script that runs for a long time and has the host cancel this
// very task, through the host services, after DELAY milliseconds.
void CancelSelf(IkuvInput* in, IkuvOutput*, IkuvDataPool* context) {
  auto services = in->HostServices();
  int32_t delay = in->Value("DELAY").ToInt();
  std::thread canceller([services, delay] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    auto tasks = services->TaskList();
    for (tasks->First(); !tasks->Eof(); tasks->Next())
      if (tasks->FieldText("METHOD") == "test.cancelself") services->CancelTask(tasks->Value("REQUESTID").ToInt());
  });
  struct Join {
    std::thread& t;
    ~Join() { t.join(); }
  } join{canceller};
  context->Command("QUILLOMAR")->Run("select count(*) from VENDA a, VENDA b, VENDA c");
}

// A new rowset of the record type TIPO from the host, filled with one row
// whose first field takes VALOR; answered as the result rowset.
void NewRowset(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  auto rows = context->NewRowset(in->Text("TIPO"), nullptr);
  rows->Append();
  rows->SetFieldByIndex(0, in->Value("VALOR"));
  rows->Post();
  out->SetResult(rows.get());
}

// Calls the other test library's outra.dobro in process with N.
void CallOther(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  std::vector<std::string> names = {"N"};
  std::vector<Variant> values = {in->Value("N")};
  std::vector<Variant> row;
  if (!KuvCallValues("outra.dobro", names, values, row)) throw Exception("outra.dobro returned no row");
  out->SetValue("DOBRO", row.at(0));
}

// The call's context text and the name the method was called by.
void Context(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  out->SetValue("CONTEXT", in->ContextText());
  out->SetValue("CALL_TEXT", out->CallText());
}

// Runs SCRIPT on DATASOURCE through the system library's pass-through, in
// process as library code calls it; answers the number of rows it gave.
void PassThroughRows(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  std::vector<std::string> names = {"DATASOURCE", "SCRIPT"};
  std::vector<Variant> values = {in->Value("DATASOURCE"), in->Value("SCRIPT")};
  out->SetValue("ROWS", KuvCall("kuvsystem.direct.passthrough", names, values)->RecordCount());
}

// Hands a call to the library's main thread, as a background thread hands
// over its results, and waits for it without running the main thread's calls
// itself: where it ran, or a failure when nothing ran it within 10 s.
void MainThreadCall(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  struct TRan {
    std::promise<void> done;
    bool onMainThread = false;
    bool onProcessMainThread = false;
    std::thread::id thread;
  };
  auto ran = std::make_shared<TRan>();
  std::future<void> done = ran->done.get_future();
  QueueToMainThread([ran] {
    ran->onMainThread = IsMainThread();
    ran->onProcessMainThread = gettid() == getpid();
    ran->thread = std::this_thread::get_id();
    ran->done.set_value();
  });
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    throw Exception("the main thread did not run the call");
  out->SetValue("MAIN_THREAD", ran->onMainThread);
  out->SetValue("PROCESS_MAIN_THREAD", ran->onProcessMainThread);
  out->SetValue("OTHER_THREAD", ran->thread != std::this_thread::get_id());
}

// The value of the expression EXPR, through the library's function modules.
void Expression(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TExprParser parser;
  parser.SetExpression(in->Text("EXPR"));
  out->SetValue("VALUE", parser.Evaluate());
}

// Loads the universe NAME through the server-bound universe and answers its
// data source, whether the probe set the capability flag, its objects and
// the columns of TABLE (none without TABLE), each list joined by ",".
void UniverseOverTheServer(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  MDModel::TkuvMDUniverse universe;
  universe.LoadFromFile(in->Text("NAME"));
  std::string objects;
  for (int i = 0; i < universe.Objects->Count(); ++i)
    objects += (i ? "," : "") + universe.Objects->GetItem(i).Name;
  MDModel::TFieldsList fields;
  if (!in->Text("TABLE").empty()) universe.DescribeTable(in->Text("TABLE"), fields);
  std::string columns;
  for (int i = 0; i < fields.Count(); ++i) columns += (i ? "," : "") + fields.Item(i).Name;
  out->SetValue("DATASOURCE", universe.DataSourceName());
  out->SetValue("FLAG", (universe.Capabilities->Views & 1) != 0);
  out->SetValue("OBJECTS", objects);
  out->SetValue("COLUMNS", columns);
}

// Builds the security tree as the system library does, with the key of
// KEYFILE and the provider modules of FOLDER: the root with the list
// "vendas" and the members "a" and "a\b", merged and saved in the security
// storage. Answers the stored groups.
void SecurityTree(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TPublicKey key;
  StrToPublicKey(ReadKeyFile(in->Text("KEYFILE")), key);
  TkuvStorage storage;
  TSecurityGroupRoot root;
  root.SetFolder(in->Text("FOLDER"));
  root.SetStorage(&storage);
  root.SetKeys(TPrivateKey{}, key, false);
  root.Load();
  if (root.IndexOfList("vendas") < 0) root.AddList("vendas");
  if (root.MemberByName("a") == nullptr) root.AddMember("a").AddMember("b");
  // The first update writes the access list, the second merges it into the root.
  root.UpdateAccessLists();
  root.UpdateAccessLists();
  root.Save(true);
  storage.Flush();
  out->SetValue("GROUPS", static_cast<int32_t>(storage.List("GROUP=root%").size()));
}

// Opens a method view on TRANSACTION inside the server: its rows are there
// when Open returns. Answers their count and the first row's NOME.
void ViewRows(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  TkuvMethodView view;
  view.ExecMode = 1;  // inside the server every call runs at once
  view.SetTransaction(in->Text("TRANSACTION"));
  view.Open();
  out->SetValue("ROWS", view.RecordCount());
  out->SetValue("NOME", view.FieldByName("NOME").AsString());
}

// Runs TRANSACTION with its extensions as a client does: one parameter row
// of the other values (a rowset fills a record field), saved for
// kuvsystem.extensions.execute. Answers the rows of the DATA that came back,
// record fields as their rows, or NODATA when no answer came.
void ExecuteWithExtensions(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  const std::string transaction = in->Text("TRANSACTION");
  std::unique_ptr<TkuvRecordset> params = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  params->SetDefinitionName(transaction);
  params->Append();
  for (int32_t i = 0; i < in->ParamCount(); ++i)
    if (params->FieldIndex(in->ParamName(i)) >= 0) params->SetValue(in->ParamName(i), in->ValueByIndex(i));
  params->PostNew();
  std::vector<std::string> names = {"TRANSACTION", "PARAMS_DATA"};
  std::vector<Variant> values = {Variant(transaction), Variant(params->GetAsString())};
  std::unique_ptr<TkuvClientRecordset> answer = KuvCall("kuvsystem.extensions.execute", names, values);
  answer->First();
  if (answer->Eof()) return out->SetValue("NODATA", true);
  std::unique_ptr<TkuvRecordset> result = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  result->SetResultDefinitions(true);
  result->SetDefinitionName(transaction);
  result->SetAsString(answer->GetValue("DATA").ToString());
  for (result->First(); !result->Eof(); result->Next()) {
    out->NewRow();
    for (int32_t i = 0; i < result->FieldCount(); ++i) {
      const std::string name = result->FieldDef(i).Name();
      if (result->FieldDef(i).DataType() == 'R')
        out->SetValue(name, Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(result->GetNestedRecordset(name)))));
      else
        out->SetValue(name, result->GetValueByIndex(i));
    }
  }
}

// One screen-customisation item row, as a client sends it: field NAME with
// the flags USEDS, the label LABEL and the width WIDTH; the other texts blank
// (so null in the rowset), the other values false or 0.
void CustomItem(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  IntfPtr<IkuvWriteData> rows = context->NewRowset("kuvsystem.internaltypes.intfcustitem", nullptr);
  rows->Append();
  rows->SetField("useds", in->Value("USEDS"));
  rows->SetField("name", in->Value("NAME"));
  rows->SetField("label", in->Value("LABEL"));
  rows->SetField("visible", true);
  rows->SetField("notnull", false);
  rows->SetField("readonly", false);
  rows->SetField("order", 0);
  rows->SetField("displayWidth", in->Value("WIDTH"));
  rows->SetField("crossTabAttr", 0);
  rows->Post();
  out->SetResult(rows.get());
}

TLibShutdownProc gPreviousShutdown = nullptr;
void Shutdown() {
  LogWrite(0, "shutdown", "TESTLIB");
  if (gPreviousShutdown) gPreviousShutdown();
}

// Shows STEP as the task's step (through the input, or with SERVICES set
// through the host services), waits for the file LATCH + ".go", clears the
// step, then waits for LATCH + ".end" (each wait gives up after a minute).
void StepLatch(IkuvInput* in, IkuvOutput*, IkuvDataPool*) {
  auto setStep = [in](const std::string& text) {
    if (in->Text("SERVICES").empty()) in->SetTaskText(text);
    else in->HostServices()->SetStepText(text);
  };
  auto waitFor = [](const std::string& file) {
    for (int i = 0; i < 6000 && access(file.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  setStep(in->Text("STEP"));
  waitFor(in->Text("LATCH") + ".go");
  setStep("");
  waitFor(in->Text("LATCH") + ".end");
}

const bool kRegistered = [] {
  KuvRegisterMethod("test.echo", Echo);
  KuvRegisterMethod("TEST.ECHO", EchoOtherCase);  // a second registration in another case is ignored
  KuvRegisterMethod("test.raise", Raise);
  KuvRegisterMethod("test.whoami", WhoAmI);
  KuvRegisterMethod("test.nested", Nested);
  KuvRegisterMethod("test.log", Log);
  KuvRegisterMethod("test.command", Command);
  KuvRegisterMethod("test.vendas", SalesOfCustomer);
  KuvRegisterMethod("test.commandthenraise", CommandThenRaise);
  KuvRegisterMethod("test.cancelself", CancelSelf);
  KuvRegisterMethod("test.callother", CallOther);
  KuvRegisterMethod("test.newrowset", NewRowset);
  KuvRegisterMethod("test.mainthread", MainThreadCall);
  KuvRegisterMethod("test.passthrough", PassThroughRows);
  KuvRegisterMethod("test.context", Context);
  KuvRegisterMethod("test.expr", Expression);
  KuvRegisterMethod("test.universe", UniverseOverTheServer);
  KuvRegisterMethod("test.securitytree", SecurityTree);
  KuvRegisterMethod("test.view", ViewRows);
  KuvRegisterMethod("test.extensions", ExecuteWithExtensions);
  KuvRegisterMethod("test.customitem", CustomItem);
  KuvRegisterMethod("test.steplatch", StepLatch);
  RegisterExprBaseModule();
  gPreviousShutdown = SetLibShutdownProc(Shutdown);
  return true;
}();

}  // namespace
}  // namespace kuv
