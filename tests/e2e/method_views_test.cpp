// Method views against the host over loopback: defaults with the server's
// time and transactions, the before-post checks and validation modules,
// record views over the orders' nested items, parameter views, the cached
// configuration and the lookup resolver. The host runs in this process (its
// journal shows each call and its parameter records); the views play the
// desktop client, so they are told they do not run inside the server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "client/methodviews/async_lookup_resolver.h"
#include "client/methodviews/configuration_query.h"
#include "client/methodviews/field_defaults.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "client/methodviews/record_view.h"
#include "client/methodviews/server_time.h"
#include "client/methodviews/validation_module.h"
#include "host/datasource/orders_sample.h"
#include "host/datasource/test_program_folder.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "host/host.h"
#include "host/host_server.h"
#include "tests/e2e/in_process_host_for_tests.h"
#include "host/script/named_locks.h"
#include "platform/values/stored_value.h"
#include "platform/config/reg_ini_file.h"
#include "platform/data/database_error.h"
#include "platform/os/files.h"
#include "platform/os/fork_for_tests.h"
#include "platform/os/shared_memory.h"
#include "platform/text/cp1252.h"
#include "server/common/interfaces/interfaces.h"

namespace kuv {
namespace {

// The transactions of the checks: a unique code, a value that may not be
// negative and a required record; one field per validation outcome; a
// call held until the test lets it go; names read from a table made later.
constexpr const char* kTestTransactions = R"INTF(interface regras.Lista
  kind list
  field CODIGO A 10 flags=0x0041 caption="Código"
  field VALOR N 10 flags=0x0021 caption="Valor"
  field ITENS R 0 flags=0x0011 typename="quillomar.pedidos.Item" caption="Itens"
  script <<END
select 'A' as CODIGO, 1 as VALOR, ITENS from PEDIDO where PEDIDO = 1
END
end

interface validacao.Aceita
  kind list
  field X A 10 flags=0x0001 constraint="teste.aceita"
  script <<END
select 'um' as X from DUAL
END
end

interface validacao.Recusa
  kind list
  field X A 10 flags=0x0001 constraint="teste.recusa(X)"
  script <<END
select 'um' as X from DUAL
END
end

interface validacao.Silencio
  kind list
  field X A 10 flags=0x0001 constraint="teste.silencio"
  script <<END
select 'um' as X from DUAL
END
end

interface validacao.SemModulo
  kind list
  field X A 10 flags=0x0001 constraint="nada.aceita"
  script <<END
select 'um' as X from DUAL
END
end

interface espera.Segura
  kind list
  field X N 10
  param X N 10
  script <<END
#lock(MVTESTE_ESPERA);
select 1 as X from DUAL
END
end

interface padrao.Lista
  kind list
  field NOME A 20 flags=0x0001 default="'Novo'"
  field DIA D 8 flags=0x0001 default="today + 1"
  script <<END
select 'a' as NOME, current_date as DIA from DUAL
END
end

interface contagem.Registra
  kind create
  param N N 10
  script <<END
#each() PARAMS as P; insert into CONTAGEM (N) values (:P.N)
END
end

interface tardio.Nome
  kind list
  field NOME A 60
  param CLIENTE N 10
  script <<END
#each() PARAMS as P; select (select NOME from CLIENTE where CLIENTE = :P.CLIENTE) as NOME from TARDIO
END
end
)INTF";

// Takes a client number and answers one name. The resolver tests request it by client and then
// count its calls in the journal.
constexpr const char* kNames = "quillomar.clientes.Nome";
// Its script takes the named lock MVTESTE_ESPERA, so while a test holds that lock a call of it
// stays among the host's running tasks.
constexpr const char* kHold = "mvteste.espera.Segura";

// The time the client side believes it is. It is a global because the clock hook is a plain
// function pointer that can capture nothing; a test moves time by changing this value, and SetUp
// puts it back before the next test.
TDateTime g_local_clock = 0;
TDateTime FixedLocalClock() { return g_local_clock; }
bool NotInServer() { return false; }

// Writes the text as a source file and has the interface tool compile it into name.kuv in the same
// folder. The name becomes the first part of each transaction's full name: built as "mvteste", the
// interface regras.Lista is called as mvteste.regras.Lista. The function returns void because
// ASSERT_EQ needs that.
void BuildLibrary(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string source = folder + "/" + name + ".txt";
  WriteFileAtomic(source, text);
  const std::string command = std::string(KUVINTF_PATH) + " build -o " + folder + "/" + name + ".kuv " + source;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Waits for the host or the resolver's worker thread, which run on their own.
template <class Done>
bool WaitUntil(Done done) {
  // At most 2000 sleeps of 5 ms, so about ten seconds before giving up. The condition is asked
  // once more after the loop, even when it has just ended the loop by being true, so it must be
  // one that stays true once reached.
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

// Fixture that runs one host and its server for a whole suite and points the client routines at a
// fixed clock. Each class derived from it is a suite of its own to gtest, so the host is built and
// torn down again for each. Within a suite the tests share the host, its journal and its database:
// they therefore compare call counts with a count taken earlier, and what one test stores is there
// for the next.
class MethodViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder, its libraries and the schema script are all in place before the host is
    // constructed further down, and the server starts last because it serves a host that already
    // has its system library loaded.
    const std::string folder = test::PrepareHostFolder(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    WriteFileAtomic(folder + "/vlibteste.so", ReadFileBytes(VLIBTESTE_PATH));
    BuildLibrary(folder, "mvteste", kTestTransactions);
    ASSERT_TRUE(ForceDirectories(folder + "/schema"));
    WriteFileAtomic(folder + "/schema/kuvsys_messenger.sql",
                    ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/schema/kuvsys_messenger.sql"));
    test::BuildTestUserStore(PROGRAMS_FOLDER);
    host_.emplace(THostOptions{});
    host_->LoadLibrary(KUVSYSTEM_PATH);
    test::StartTestServer(*host_, server_);
  }
  static void TearDownTestSuite() {
    // The server was started on *host_, so it has to go before the host it refers to.
    server_.reset();
    host_.reset();
  }
  // Exchange installs the test's routine and returns the one it replaced, which is kept for
  // TearDown. A derived fixture that overrides SetUp must call this one first.
  void SetUp() override {
    // 15 January 2026, 10:00. The expected results of the month and day defaults are worked out
    // from this date.
    g_local_clock = EncodeDate(2026, 1, 15) + EncodeTime(10, 0, 0, 0);
    saved_clock_ = LocalClockRoutine().Exchange(&FixedLocalClock);
    saved_in_server_ = InServerRoutine().Exchange(&NotInServer);
    // The offset between server and local clock is remembered between calls. One measured against
    // another local clock would be wrong here, so it is dropped and the next use asks the server
    // again.
    ResetServerTimeOffset();
  }
  // Restores both routines, then forgets the offset, which was measured against the fixed clock
  // and means nothing with the restored one.
  void TearDown() override {
    LocalClockRoutine().Exchange(saved_clock_);
    InServerRoutine().Exchange(saved_in_server_);
    ResetServerTimeOffset();
  }

  static std::string Address() { return server_->Address(); }
  // The finished calls of a method, oldest first.
  static std::vector<THostJournalEntry> Calls(const std::string& method) {
    // The names are compared whole and without regard to case, so callers may write a method in
    // capitals or as the library spells it, and entries of a longer name that contains it are left
    // out.
    std::vector<THostJournalEntry> calls;
    for (const THostJournalEntry& e : host_->Tasks().Journal(method))
      if (AnsiSameText(e.Task.Method, method)) calls.push_back(e);
    return calls;
  }
  // The first column of a script's rows on the business database, as texts.
  static std::vector<std::string> Column(const std::string& select) {
    // Runs the script directly on the host object instead of through a view, so a test can check
    // what a view did by another road. A select without rows gives an empty list, on which the
    // callers' at(0) throws.
    IntfPtr<IkuvData> rows = host_->CallScript("QUILLOMAR", select)->ResultRows();
    std::vector<std::string> texts;
    for (rows->First(); !rows->Eof(); rows->Next()) texts.push_back(ValueText(rows->ValueByIndex(0)));
    return texts;
  }
  static void Sql(const std::string& statement) { host_->CallScript("QUILLOMAR", statement); }
  // The products of an order's items as the database holds them (none for null).
  static std::vector<std::string> StoredProducts(int order) {
    // The ITENS column holds a saved recordset. The definition name is set before the bytes are
    // loaded, so they are read as rows of the item type; at(0) throws when the order does not
    // exist.
    std::vector<std::string> saved = Column("select ITENS from PEDIDO where PEDIDO = " + std::to_string(order));
    TkuvRecordset items;
    items.SetDefinitionName("quillomar.pedidos.Item");
    items.SetAsString(saved.at(0));
    std::vector<std::string> products;
    for (items.First(); !items.Eof(); items.Next()) products.push_back(items.GetValue("PRODUTO").ToString());
    return products;
  }
  static void Name(TkuvMethodView& view, const std::string& transaction) {
    view.Server = Address();
    view.SetTransaction(transaction);
  }

  // Optional so that TearDownTestSuite can destroy them and the next derived suite can build them
  // again in the same static members.
  static inline std::optional<THost> host_;
  static inline std::optional<THostServer> server_;
  TLocalClockProc saved_clock_ = nullptr;
  TInServerProc saved_in_server_ = nullptr;
};

// ---- the host's set of parameter records -----------------------------------------------

TEST_F(MethodViews, ATransactionWalkingTheParameterRecordsRunsOnceForAllOfThem) {
  // One run must insert all three numbers, because the script itself walks PARAMS. Were it run
  // once for each record while still walking the whole set, the table would hold nine rows instead
  // of three.
  Sql("create table CONTAGEM (N integer)");
  THostRequest request(*host_, "mvteste.contagem.Registra", {{"N", Variant(1)}}, "ana", "");
  // The constructor's parameters are the first record (N = 1); these are the records that follow
  // it, so the script sees 1, 2 and 3.
  request.SetLaterRecords({{{"N", Variant(2)}}, {{"N", Variant(3)}}});
  host_->Run(request);
  EXPECT_EQ(Column("select N from CONTAGEM order by N"), (std::vector<std::string>{"1", "2", "3"}));
}

// ---- defaults ------------------------------------------------------------------------

TEST_F(MethodViews, DefaultsFollowEveryRuleWithTheServersTimeAndTransactions) {
  {
    // The value that the regvalue cases read. The block ends the settings object before any
    // expression is evaluated.
    TRegIniFile settings("Software\\Quillomar");
    settings.WriteString("Loja", "Nome", "Centro");
  }
  // Taken from the real clock, which is also the in-process host's, while the local clock is fixed
  // in January 2026. A match shows that "today" comes from the server.
  const std::string today = FormatDateTime("yyyy-mm-dd", Now());
  const std::string bad = "error: " + std::string("Erro na expressão"_w);
  const std::string name = Column("select NOME from CLIENTE where CLIENTE = 3").at(0);
  struct TCase {
    char Type;
    uint16_t Size;
    std::string Expression, Expected;
  };
  // The month and day cases use the fixed local date: January gives 1 - 1 = 0, and the 15th gives
  // 15 + 2 = 17. The regvalue pair shows that the fourth argument is what a text without one fails
  // for. A lookup key may be given by name, [CLIENTE=3], or by position, [3], with the same
  // result, but not through a variable. A boolean takes "1" as true, while the word "sim" gives
  // False without an error.
  const TCase cases[] = {
      {'D', 0, "today", today},
      {'N', 0, "month - 1", "0"},
      {'N', 0, "day + 2", "17"},
      {'A', 20, "regvalue('Software\\Quillomar', Loja, Nome, nenhum)", "Centro"},
      {'N', 0, "regvalue('Software\\Quillomar', Loja, Nome)", bad},
      {'A', 10, "(1,2,3)", "(1,2,3)"},
      {'A', 10, "(1,2,3", bad},
      {'A', 0, std::string("livre, com vírgula"_w), std::string("livre, com vírgula"_w)},
      {'A', 60, "quillomar.clientes.Le([CLIENTE=3], NOME, x)", name},
      {'A', 60, "quillomar.clientes.Le([3], NOME, x)", name},
      {'A', 60, "quillomar.clientes.Le([CLIENTE = codigo], NOME, x)", "error: " + std::string("Uso de variáveis não suportado"_w)},
      {'A', 60, "quillomar.clientes.Le([3], NOME, x, y)", bad},
      {'N', 0, "42", "42"},
      {'N', 0, "1 2", bad},
      {'B', 0, "1", "True"},
      {'B', 0, "sim", "False"},
  };
  TkuvMethodView view;
  for (const TCase& c : cases) {
    // A fresh definition for each case, so type and size never carry over from the case before.
    TKUVSymbolDefs defs;
    TKUVSymbolDef& def = defs.AddSymbol("CAMPO");
    def.SetDataType(c.Type);
    def.SetSize(c.Size);
    std::string text;
    try {
      Variant value;
      EvaluateDefault(view, def, c.Expression, value, Address());
      // Dates are compared as day texts and the rest as plain text. Errors become text too, in the
      // catch below, so a failing expression is an expected result like any other and the loop
      // goes on.
      text = value.VarType() == varDate ? FormatDateTime("yyyy-mm-dd", value.ToDouble()) : value.ToString();
    } catch (const Exception& error) {
      text = "error: " + std::string(error.what());
    }
    EXPECT_EQ(text, c.Expected) << c.Type << " " << c.Expression;
  }
}

// The defaults are declared in padrao.Lista and have to travel with the answer to be applied by
// Append. The one stored row has NOME 'a' and the current date, so neither expected value can come
// from it.
TEST_F(MethodViews, ANewRowOfAViewTakesTheTransactionsDefaults) {
  const TDateTime today = ServerToday(Address());  // new rows ask the default server: the offset is known
  TkuvMethodView view;
  Name(view, "mvteste.padrao.Lista");
  view.Open();
  view.Append();
  // The declared default is the quoted literal 'Novo'; the quotes belong to the expression and are
  // gone from the value.
  EXPECT_EQ(view.FieldByName("NOME").AsString(), "Novo");
  EXPECT_EQ(view.FieldByName("DIA").AsDateTime(), today + 1);
}

// A caption, flags, a default expression and a constraint are declared only in the library, so
// finding them on the result recordset shows that the answer carries full definitions and not just
// names and types.
TEST_F(MethodViews, AnAnswerKeepsTheTransactionsFullDefinitionsOnBothRoads) {
  for (uint8_t mode : {0, 2}) {  // on the calling thread, and queued to the call thread
    TkuvMethodView view;
    view.ExecMode = mode;
    Name(view, "mvteste.regras.Lista");
    view.Open();
    TkuvRecordset& rows = *view.GetResultRecordset();
    ASSERT_EQ(rows.RecordCount(), 1) << int(mode);
    const TKUVSymbolDef& code = rows.FieldDef(rows.FieldIndex("CODIGO"));
    EXPECT_EQ(code.GetCaption(), std::string("Código"_w)) << int(mode);
    EXPECT_EQ(code.Flags, 0x0041) << int(mode);
  }
  TkuvMethodView defaults;
  Name(defaults, "mvteste.padrao.Lista");
  defaults.Open();
  // Definitions are taken by position here: 1 is DIA, the second field of padrao.Lista, and 0
  // below is X.
  EXPECT_EQ(defaults.GetResultRecordset()->FieldDef(1).DefaultExpression, "today + 1");
  TkuvMethodView validated;
  Name(validated, "mvteste.validacao.Recusa");
  validated.Open();
  EXPECT_EQ(validated.GetResultRecordset()->FieldDef(0).Constraint, "teste.recusa(X)");
}

// Encodes a saved item row as base64 by hand, lets DecodeRecordDefault turn it back, and loads the
// result as a recordset.
TEST_F(MethodViews, AnEncodedRecordDefaultIsASavedRowOfTheRecordType) {
  // Product 7, quantity 2 and a price of 350 hundredths, which is read back below as 3.5.
  const std::string saved = SavedOrderItems({{7, 2, 350}});
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string base64;
  // Each group of three bytes fills 24 bits, missing bytes counting as zero, and is cut into four
  // digits of six bits, highest first.
  for (size_t i = 0; i < saved.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(saved[i]) << 16;
    if (i + 1 < saved.size()) n |= static_cast<uint8_t>(saved[i + 1]) << 8;
    if (i + 2 < saved.size()) n |= static_cast<uint8_t>(saved[i + 2]);
    // A digit is written only if it carries bits of a real byte. With 4 bytes in all, the second
    // group starts at i = 3: k = 0 and 1 give 3 and 4, within the size, and are digits; k = 2 and
    // 3 give 5 and 6 and become "=".
    for (size_t k = 0; k < 4; ++k) base64 += i + k <= saved.size() ? kAlphabet[(n >> (18 - 6 * k)) & 63] : '=';
  }
  std::string text;
  DecodeRecordDefault("quillomar.pedidos.Item", base64, text);
  TkuvRecordset record;
  record.SetDefinitionName("quillomar.pedidos.Item");
  record.SetAsString(text);
  ASSERT_EQ(record.RecordCount(), 1);
  EXPECT_EQ(record.GetValue("PRODUTO").ToInt(), 7);
  EXPECT_DOUBLE_EQ(record.GetValue("PRECO").ToDouble(), 3.5);
}

// The fixed local clock tells the two sources apart: with the library present the result is near
// the real time, within one minute (1/24/60 of a day), and without it exactly the fixed value.
TEST_F(MethodViews, ServerNowIsTheServersClockWithTheSystemLibraryAndTheLocalOneWithout) {
  EXPECT_NEAR(ServerNow(Address()), Now(), 1.0 / 24 / 60);
  const std::string library = TestProgramFolder().Path() + "/kuvsystem.kuv";
  ASSERT_EQ(std::rename(library.c_str(), (library + ".fora").c_str()), 0);
  // Interfaces already loaded would still be found after the rename. Freeing them makes the next
  // use look in the folder, where the library is now absent.
  FreeKuvInterfaces();
  EXPECT_EQ(ServerNow(Address()), g_local_clock);
  // Puts the library back and drops what was loaded without it, as the later tests of the suite
  // use the same folder.
  ASSERT_EQ(std::rename((library + ".fora").c_str(), library.c_str()), 0);
  FreeKuvInterfaces();
}

TEST_F(MethodViews, ServerTodayTurnsAtTheServersMidnightWithOneCall) {
  const size_t before = Calls("KUVSYSTEM.SYSTEM.NOW").size();
  // The local clock stands still between the two calls, so the day and the time of day belong to
  // the same instant and add up to the server's current time.
  const TDateTime server = ServerToday(Address()) + ServerTime(Address());
  // The local clock moves on to a second past the server's next midnight.
  const TDateTime midnight = std::floor(server) + 1;
  // If the server's time is 14:30:00, midnight is 9 h 30 min away and the local clock moves on by
  // 9:30:01. With the offset unchanged, the server's time is then 00:00:01 of the next day.
  g_local_clock += midnight - server + 1.0 / 86400;
  EXPECT_EQ(ServerToday(Address()), midnight);
  // One second as a fraction of a day; the tolerance of 1e-6 day, under a tenth of a second,
  // absorbs rounding.
  EXPECT_NEAR(ServerTime(Address()), 1.0 / 86400, 1e-6);
  // The first ServerToday asked the server; the three uses after it, even past midnight, worked
  // from the remembered offset.
  EXPECT_EQ(Calls("KUVSYSTEM.SYSTEM.NOW").size(), before + 1);
}

// ---- before-post checks and validation modules ---------------------------------------

TEST_F(MethodViews, BeforePostRefusesDuplicatesNegativesAndAnEmptyRequiredRecord) {
  // The list starts with one row, code A and value 1. A single new row is then corrected step by
  // step, each correction passing one check and meeting the next.
  TkuvMethodView view;
  Name(view, "mvteste.regras.Lista");
  view.Open();
  // Keeps the stored items of the first row as a valid value for the required record field of the
  // new one.
  const std::string items = view.FieldByName("ITENS").AsString();
  ASSERT_FALSE(items.empty());
  // Posts and returns the error text, empty on success. After a refused post the row stays open
  // for editing, so the next step changes the same row.
  auto postError = [&] {
    try {
      view.Post();
    } catch (const Exception& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  view.Append();
  view.FieldByName("CODIGO").SetAsString("A");
  view.FieldByName("VALOR").SetAsInteger(1);
  view.FieldByName("ITENS").SetAsString(items);
  EXPECT_EQ(postError(), std::string("O valor do campo Código já está cadastrado.Não são permitidos valores duplicados."_w));
  // The duplicate check tells "a" from "A": the next error is about the negative value, no longer
  // about the code.
  view.FieldByName("CODIGO").SetAsString("a");
  view.FieldByName("VALOR").SetAsInteger(-1);
  EXPECT_EQ(postError(), std::string("O valor do campo Valor não pode ser negativo."_w));
  // An empty value is not refused as negative, so the error that follows is about the missing
  // items.
  view.FieldByName("VALOR").Clear();
  view.FieldByName("ITENS").Clear();
  EXPECT_TRUE(view.FieldByName("ITENS").IsNull());
  EXPECT_EQ(postError(), "Field 'Itens' must have a value");
  view.FieldByName("ITENS").SetAsString(items);
  EXPECT_EQ(postError(), "");
  EXPECT_EQ(view.RecordCount(), 2);
}

TEST_F(MethodViews, ValidationModulesAcceptRefuseWithATextOrSilently) {
  struct TCase {
    const char* Transaction;
    std::string Outcome;
  };
  // The four constraints cover a module that accepts, one that refuses with a text, one that
  // refuses silently, and a module that does not exist. The refusal text shows what the function
  // was given: field X, size 10, type A, and the argument X with its new value "dois", not the
  // stored "um".
  const TCase cases[] = {
      {"mvteste.validacao.Aceita", "posted"},
      {"mvteste.validacao.Recusa", "EValidationError: recusado: X/10/A X=\"dois\""},
      {"mvteste.validacao.Silencio", "EAbort"},
      {"mvteste.validacao.SemModulo", "Exception: " + std::string("Não foi possível localizar função de validação"_w)},
  };
  for (const TCase& c : cases) {
    TkuvMethodView view;
    Name(view, c.Transaction);
    view.Open();
    view.Edit();
    view.FieldByName("X").SetAsString("dois");
    std::string outcome = "posted";
    try {
      // The two specific types are caught ahead of Exception, so the outcome tells which kind of
      // refusal was raised.
      view.Post();
    } catch (const EValidationError& error) {
      outcome = "EValidationError: " + std::string(error.what());
    } catch (const EAbort&) {
      outcome = "EAbort";
    } catch (const Exception& error) {
      outcome = "Exception: " + std::string(error.what());
    }
    EXPECT_EQ(outcome, c.Outcome) << c.Transaction;
  }
}

// ---- record views over the orders ------------------------------------------------------

class OrderViews : public MethodViews {
 protected:
  // The typed setting is made before Open so that it applies to the rows being fetched. The source
  // is attached once the list is open.
  void OpenOrders(bool typed = false) {
    orders_.TypedRecordsets = typed;
    Name(orders_, "quillomar.pedidos.Lista");
    orders_.Open();
    source_.SetDataSet(&orders_);
  }
  // A record view on the orders' ITENS, as a frame binds one.
  TkuvRecordView& Items() {
    // Bound and opened on first use only; later calls return the same view with its edits.
    // OpenOrders must have run before, and a test moves to its order first.
    if (!items_.Active()) {
      items_.SetDataSource(&source_);
      items_.SetFieldName("ITENS");
      items_.Open();
    }
    return items_;
  }
  // pedidos.Grava with the current order, as a detail of the list.
  void SaveOrder() {
    // Nothing calls Execute here: linking the view to the orders' source is what runs the
    // transaction, with its parameters taken from the current order. Pending item edits have to be
    // written to the order and the order posted before this is called.
    TkuvMethodView save;
    Name(save, "quillomar.pedidos.Grava");
    save.SetDataSource(&source_);
    save.SetDataSource(nullptr);
  }
  static std::vector<std::string> ItemProducts(TDataSet& items) {
    std::vector<std::string> products;
    // Leaves the cursor past the last item, so callers go back to First before they edit.
    for (items.First(); !items.Eof(); items.Next()) products.push_back(items.FieldByName("PRODUTO").AsString());
    return products;
  }
  // A column of one order's items read again by a new list (dynamic: with
  // the script's own columns, the items' definitions read from their bytes).
  std::vector<std::string> ItemColumn(bool dynamic, int32_t order, const std::string& column) {
    // Opens everything anew, so the values come from the database and not from the views that were
    // edited.
    TkuvMethodView again;
    again.SetDynamic(dynamic);
    Name(again, "quillomar.pedidos.Lista");
    again.Open();
    // The order argument counts from 0 and record numbers from 1: ItemColumn(false, 1, ...) reads
    // the second order, the one StoredProducts(2) reads by its key.
    again.SetRecNo(order + 1);
    TDataSource source;
    source.SetDataSet(&again);
    TkuvRecordView reader;
    reader.SetDataSource(&source);
    reader.SetFieldName("ITENS");
    reader.Open();
    std::vector<std::string> values;
    for (reader.First(); !reader.Eof(); reader.Next()) values.push_back(reader.FieldByName(column).AsString());
    return values;
  }

  // Members are destroyed in reverse order, so the item view goes before the source it is bound
  // to, and the source before the list it points at.
  TkuvMethodView orders_;
  TDataSource source_;
  TkuvRecordView items_;
};

TEST_F(OrderViews, TheItemsFieldHoldsTheStoredBytesAndItemsFollowTheOrder) {
  orders_.ObjectView = true;  // every record field served by a nested record view
  OpenOrders();
  TkuvRecordset& rows = *orders_.GetResultRecordset();
  rows.GoTo(0);
  // The field must hold the stored bytes unchanged: product 1, quantity 2, price 18.90, and
  // product 5, quantity 1, price 7.99.
  EXPECT_EQ(rows.GetFieldData(rows.FieldIndex("ITENS")), SavedOrderItems({{1, 2, 1890}, {5, 1, 799}}));
  auto* items = dynamic_cast<TkuvRecordView*>(orders_.FieldByName("ITENS").NestedDataSet);
  ASSERT_NE(items, nullptr);
  items->Open();
  EXPECT_EQ(items->GetTransaction(), "quillomar.pedidos.Item");
  EXPECT_EQ(ItemProducts(*items), (std::vector<std::string>{"1", "5"}));
  // Only the master moves; the nested view, already open, has to reload its rows from the new
  // current order by itself.
  orders_.Next();
  EXPECT_EQ(ItemProducts(*items), (std::vector<std::string>{"3"}));
  orders_.Next();
  EXPECT_EQ(ItemProducts(*items), (std::vector<std::string>{"12", "13", "15"}));
  EXPECT_DOUBLE_EQ(items->FieldByName("PRECO").AsFloat(), 27.90);

  items->First();
  items->Edit();
  EXPECT_EQ(orders_.State(), TDataSetState::dsEdit) << "an item edit puts the order into edit";
}

TEST_F(OrderViews, ItemsShownAsANestedDataSetReachTheSaveTransactionsParameter) {
  orders_.ObjectView = true;
  OpenOrders();
  orders_.Next();
  auto* items = dynamic_cast<TkuvRecordView*>(orders_.FieldByName("ITENS").NestedDataSet);
  ASSERT_NE(items, nullptr);
  items->Open();
  // Read before the edit. Only a quantity changes, so the saved order must still list these
  // products.
  const std::vector<std::string> products = ItemProducts(*items);
  items->First();
  items->Edit();
  items->FieldByName("QUANTIDADE").SetAsInteger(77);
  // Posts the item and writes the whole item set into the order's ITENS field. Posting the order
  // and calling the save transaction then take it to the database.
  items->PostToMaster();
  orders_.Post();
  SaveOrder();
  EXPECT_EQ(StoredProducts(2), products);
  EXPECT_EQ(ItemColumn(false, 1, "QUANTIDADE").at(0), "77");
}

TEST_F(OrderViews, EditedItemsReachTheDatabaseThroughTheSaveTransaction) {
  OpenOrders();
  orders_.Next();
  TkuvRecordView& items = Items();
  items.Edit();
  items.FieldByName("QUANTIDADE").SetAsInteger(9);
  // Appending completes the edit of the first item, whose new quantity 9 is read back at the end
  // together with the new item's 1.
  items.Append();
  items.FieldByName("PRODUTO").SetAsInteger(4);
  items.FieldByName("QUANTIDADE").SetAsInteger(1);
  items.PostToMaster();
  orders_.Post();
  SaveOrder();
  EXPECT_EQ(StoredProducts(2), (std::vector<std::string>{"3", "4"}));
  // The save replaced the order in place: there are still three orders, not a fourth with the
  // edited items.
  EXPECT_EQ(Column("select PEDIDO from PEDIDO order by PEDIDO"), (std::vector<std::string>{"1", "2", "3"}));

  EXPECT_EQ(ItemColumn(false, 1, "QUANTIDADE"), (std::vector<std::string>{"9", "1"}));
}

TEST_F(OrderViews, DeletingEveryItemSticks) {
  OpenOrders();
  orders_.Last();
  TkuvRecordView& items = Items();
  // The third order has products 12, 13 and 15. Checking the count first makes sure that there is
  // something to delete.
  ASSERT_EQ(items.RecordCount(), 3);
  while (!items.IsEmpty()) items.Delete();
  // No item is left to post, so the now empty set is written to the order explicitly. It is stored
  // as null, not as a saved set without rows.
  items.WriteBack();
  orders_.Post();
  SaveOrder();
  EXPECT_EQ(Column("select count(*) from PEDIDO where PEDIDO = 3 and ITENS is null"), std::vector<std::string>{"1"});
}

// Writes with typed recordsets and reads with a dynamic list, which learns the item fields from
// the saved bytes. The bytes written by a typed view must therefore describe themselves; product
// 5, the untouched second item, shows that the rest of the set survived.
TEST_F(OrderViews, ATypedWriteBackReadsBackInADynamicMaster) {
  OpenOrders(true);
  TkuvRecordView& items = Items();
  items.Edit();
  items.FieldByName("PRODUTO").SetAsInteger(20);
  items.PostToMaster();
  orders_.Post();
  SaveOrder();

  EXPECT_EQ(ItemColumn(true, 0, "PRODUTO"), (std::vector<std::string>{"20", "5"}));
}

// ---- parameter views ---------------------------------------------------------------------

TEST_F(MethodViews, AParameterViewsEditsAreWhatTheNextExecuteSends) {
  TkuvMethodView view;
  Name(view, "quillomar.clientes.Le");
  view.SetParam("CLIENTE", Variant(1));
  view.Open();
  EXPECT_EQ(view.FieldByName("CLIENTE").AsInteger(), 1);
  TkuvParamsView params;
  params.SetMethodView(&view);
  params.Open();
  params.Edit();
  params.FieldByName("CLIENTE").SetAsInteger(5);
  // Posting puts the edited value back into the method view's parameters, so the Execute below
  // sends 5 without a SetParam.
  params.Post();
  view.Execute();
  EXPECT_EQ(view.FieldByName("CLIENTE").AsInteger(), 5);
  EXPECT_EQ(view.FieldByName("NOME").AsString(), Column("select NOME from CLIENTE where CLIENTE = 5").at(0));
  // The journal's last call shows what the host received, apart from what the view displays.
  EXPECT_NE(Calls("quillomar.clientes.Le").back().Task.Params.find("CLIENTE=5"), std::string::npos);
}

// ---- configuration -------------------------------------------------------------------------

class ConfigurationOverHost : public MethodViews {
 protected:
  void SetUp() override {
    MethodViews::SetUp();
    // The block is chosen before the stamp is read or written, so all stamp traffic of these tests
    // stays in it.
    UseConfigurationStampBlock(StampName());
    SetConfigurationServer(Address());
    SetConfigurationStamp(ConfigurationStamp() + 1);  // the next use refreshes
  }
  void TearDown() override {
    // Removes the name of the shared block, which would otherwise outlive the process.
    TSharedMemory::Unlink(StampName());
    MethodViews::TearDown();
  }
  // The process id keeps test runs at the same time, and clients using the standard name, from
  // refreshing each other.
  static std::string StampName() { return std::string(kConfigurationStampName) + ".e2e." + std::to_string(getpid()); }
  static size_t Refreshes() { return Calls("Quillomar.CONFIGURACOES.Consulta").size(); }
};

TEST_F(ConfigurationOverHost, AStampWrittenByAChildProcessRefreshesExactlyOnce) {
  EXPECT_EQ(ConfigurationField("FORMATO_CODIGO")->AsString(), "P06C03T02");
  // Counted after the first use, which had to refresh because SetUp moved the stamp. The second
  // field is then served from the cache.
  const size_t first = Refreshes();
  EXPECT_EQ(ConfigurationField("NCOD_PRODUTO")->AsInteger(), 6);
  EXPECT_EQ(Refreshes(), first);

  // A jump of 7 shows that any changed stamp counts, not just the next number.
  const uint32_t next = ConfigurationStamp() + 7;
  // The child allocates nothing: forked while a host thread holds the
  // allocator's lock, its first allocation would wait forever.
  const std::string object = TSharedMemory::ObjectName(StampName());
  // The object name is built before the fork and passed as a bare pointer, valid in the child's
  // copy of memory. The return codes 1 and 2 tell a failed open from a failed mapping.
  pid_t child = ForkChild([next, path = object.c_str()] {
    const int fd = shm_open(path, O_RDWR, 0);
    if (fd < 0) return 1;
    // The mapping is shared, so the stamp written through it is seen by this process, which has
    // the same block mapped.
    void* stamp = mmap(nullptr, sizeof next, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (stamp == MAP_FAILED) return 2;
    std::memcpy(stamp, &next, sizeof next);
    return 0;
  });
  ASSERT_EQ(WaitChild(child), 0);
  EXPECT_TRUE(ConfigurationField("TAM_INDEX")->AsBoolean());
  EXPECT_FALSE(ConfigurationField("USA_PAC_LOT_EMBARRA")->AsBoolean());
  // Two fields were read after the new stamp, but only the first read called the host.
  EXPECT_EQ(Refreshes(), first + 1);
}

TEST_F(ConfigurationOverHost, ClonesAreIndependentAndAnUnknownFieldRaises) {
  std::unique_ptr<TkuvMethodView> clone = KuvCloneConfiguration();
  // Counted after the clone was made, so that from here on only the shared configuration's refresh
  // may add a call.
  const size_t calls = Refreshes();
  // The four fields the barcode composition reads.
  EXPECT_EQ(clone->FieldByName("FORMATO_CODIGO").AsString(), "P06C03T02");
  EXPECT_EQ(clone->FieldByName("NCOD_PRODUTO").AsInteger(), 6);
  EXPECT_TRUE(clone->FieldByName("TAM_INDEX").AsBoolean());
  EXPECT_FALSE(clone->FieldByName("USA_PAC_LOT_EMBARRA").AsBoolean());
  clone->Edit();
  clone->FieldByName("FORMATO_CODIGO").SetAsString("P08");
  clone->Post();
  // The clone's edit stays in the clone: the shared configuration still has the stored format.
  EXPECT_EQ(ConfigurationField("FORMATO_CODIGO")->AsString(), "P06C03T02");

  Sql("update CONFIGURACOES set PARAM_VALUE = '7' where PARAM_NAME = 'NCOD_PRODUTO'");
  // Changing the table alone is not noticed by clients; the moved stamp makes the next
  // ConfigurationField read it again, while the clone keeps its 6.
  SetConfigurationStamp(ConfigurationStamp() + 1);
  EXPECT_EQ(ConfigurationField("NCOD_PRODUTO")->AsInteger(), 7);
  EXPECT_EQ(clone->FieldByName("NCOD_PRODUTO").AsInteger(), 6);
  EXPECT_EQ(clone->FieldByName("FORMATO_CODIGO").AsString(), "P08");
  EXPECT_EQ(Refreshes(), calls + 1) << "the clone called nothing";
  // Restores the stored value, as the database is shared with the other tests of the suite.
  Sql("update CONFIGURACOES set PARAM_VALUE = '6' where PARAM_NAME = 'NCOD_PRODUTO'");

  try {
    ConfigurationField("NAO_EXISTE");
    FAIL() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_STREQ(error.what(), "Field 'NAO_EXISTE' not found");
  }
}

// ---- the lookup resolver ----------------------------------------------------------------

class ResolverOverHost : public MethodViews {
 protected:
  void SetUp() override {
    MethodViews::SetUp();
    resolver_.SetServer(Address());
    // Paired with RemoveUser in TearDown. The cache lasts as long as the resolver has a user.
    resolver_.AddUser();
  }
  void TearDown() override {
    resolver_.RemoveUser();
    MethodViews::TearDown();
  }
  // Keeps the worker in a call until Release, so that what the test queues
  // meanwhile goes in the passes after it.
  void Hold() {
    // The lock is taken before the request is queued; otherwise the held script could get it and
    // finish at once.
    AcquireNamedLock("MVTESTE_ESPERA", std::chrono::seconds(1));
    resolver_.RequestValue(kHold, {Variant(1)});
    // Waits until the host lists the call as running. Only then is the worker surely busy, and
    // requests queued afterwards pile up for its next passes.
    ASSERT_TRUE(WaitUntil([] {
      for (const THostTask& t : host_->Tasks().List())
        if (AnsiSameText(t.Method, kHold)) return true;
      return false;
    }));
  }
  // Lets the held call end; done tells when the passes after it are through.
  template <class Done>
  void Release(Done done) {
    ReleaseNamedLock("MVTESTE_ESPERA");
    ASSERT_TRUE(WaitUntil(done));
  }
  // The parameter records of each call of a method since the first ones skipped.
  static std::vector<int32_t> CallRecords(const std::string& method, size_t skipped) {
    // The skipped count is the number of calls before the test began, so calls made by earlier
    // tests are left out.
    std::vector<int32_t> records;
    std::vector<THostJournalEntry> calls = Calls(method);
    for (size_t i = skipped; i < calls.size(); ++i) records.push_back(calls[i].Task.Records);
    return records;
  }
  bool Cached(const std::string& transaction, int32_t client, std::string* text = nullptr) {
    Variant value;
    // False means not cached, while a cached null is reported as "<null>", so a test can tell an
    // unanswered key from one answered with nothing.
    if (!resolver_.TryGetValue(transaction, {Variant(client)}, value)) return false;
    if (text) *text = value.IsNull() ? "<null>" : ValueText(value);
    return true;
  }

  TAsyncLookupResolver resolver_;
};

TEST_F(ResolverOverHost, RequestsGoInCallsOfFiftyNewestFirstByPosition) {
  const size_t before = Calls(kNames).size();
  Hold();
  // Newest first, the 120 requests go as clients 120 to 71, 70 to 21 and 20 to 1: calls of 50, 50
  // and 20 records.
  for (int32_t client = 1; client <= 120; ++client) resolver_.RequestValue(kNames, {Variant(client)});
  Release([&] { return Cached(kNames, 1); });  // the oldest request goes last
  EXPECT_EQ(CallRecords(kNames, before), (std::vector<int32_t>{50, 50, 20}));
  std::string text;
  ASSERT_TRUE(Cached(kNames, 3, &text));
  // The stored bytes of a text field end with its terminator.
  EXPECT_EQ(text, Column("select NOME from CLIENTE where CLIENTE = 3").at(0) + '\0');
  ASSERT_TRUE(Cached(kNames, 120, &text));
  // Client 120 does not exist, yet it has a cached null. Answers are matched to keys by position,
  // so a record without a row would shift the names of those after it.
  EXPECT_EQ(text, "<null>") << "a missing customer keeps the positions";

  // Takes away the only user to empty the cache, then adds it again so that the RemoveUser in
  // TearDown has its pair.
  resolver_.RemoveUser();
  EXPECT_EQ(resolver_.CachedCount(), 0u) << "the last user empties the cache";
  resolver_.AddUser();
}

TEST_F(ResolverOverHost, DuplicatesGiveOneEntryAndTwoRows) {
  const size_t before = Calls(kNames).size();
  // Taken before Hold, whose own request also ends up in the cache.
  const size_t cached = resolver_.CachedCount();
  Hold();
  resolver_.RequestValue(kNames, {Variant(4)});
  resolver_.RequestValue(kNames, {Variant(4)});
  Release([&] { return Cached(kNames, 4); });
  // Requests are not merged while they wait: one call carries the same client twice, and both
  // answers land on a single cache key.
  EXPECT_EQ(CallRecords(kNames, before), std::vector<int32_t>{2});
  EXPECT_EQ(resolver_.CachedCount(), cached + 2);  // the held call's key and this one
}

TEST_F(ResolverOverHost, AFailedKeyIsAskedAgain) {
  const std::string tardio = "mvteste.tardio.Nome";
  resolver_.RequestValue(tardio, {Variant(2)});
  // The journal entry alone shows only that the host has finished; the resolver must also be done
  // with the failed request before the cache is checked and the key asked again.
  ASSERT_TRUE(WaitUntil([&] { return Calls(tardio).size() == 1 && !resolver_.IsPending(""); }));
  EXPECT_NE(Calls(tardio)[0].Result, "OK");
  EXPECT_FALSE(Cached(tardio, 2)) << "a failed call caches nothing";

  Sql("create table TARDIO (UM integer)");
  // The script selects from TARDIO, so the table needs exactly one row to give one answer for each
  // parameter record.
  Sql("insert into TARDIO (UM) values (1)");
  resolver_.RequestValue(tardio, {Variant(2)});
  ASSERT_TRUE(WaitUntil([&] { return Cached(tardio, 2); }));
  // The second call shows that the failure was not remembered in place of a value.
  EXPECT_EQ(Calls(tardio).size(), 2u);
}

}  // namespace
}  // namespace kuv
