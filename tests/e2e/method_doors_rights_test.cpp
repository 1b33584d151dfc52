// Rights of methods that once checked nothing of their caller, over
// `kuvhost serve` with sessions of ana and bob (USUARIOS) and admin (ADMIN):
// others' received mail, document models, writes through the query route,
// the mail queue and the senders of queued mail, and stored report
// definitions, which run with their writer's rights whoever opens them. Each
// refusal changes nothing; admin's call, and a user's call on her own data,
// goes through.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"
#include "tests/e2e/served_rights_fixture_for_tests.h"

namespace kuv {
namespace {

using test::ErrorIn;
using test::RowsIn;

constexpr const char* kBobPassword = "bob-senha-1";
constexpr const char* kBobAddress = "bob@quillomar.test";

std::string Denied(const std::string& what) { return "Acesso negado: " + what + " exige o grupo ADMIN"; }

const test::TContextTags kForged = {{"KUVCONTEXT/USER/1.0", "admin"}, {"KUVCONTEXT/GROUP/1.0", "ADMIN"}};

// A rowset parameter in its saved text: text fields of these names, one row per list of values.
Variant Rowset(const std::vector<std::string>& fields, const std::vector<std::vector<Variant>>& rows) {
  IntfPtr<TkuvRecordsetData> data(new TkuvRecordsetData(std::make_unique<TkuvRecordset>()));
  for (const std::string& field : fields) data->AddField(field, "", 255, kuvftString);
  for (const std::vector<Variant>& row : rows) data->Recordset().AppendValues(row);
  return Variant(data->Recordset().SaveToString());
}

// A cube over the sample universe, with a condition when one is given.
std::string Cube(const std::string& guid, const std::string& condition) {
  return "<definition><cube guid=\"" + guid + "\" description=\"Cubo\" universe=\"quillomar.mdu\">"
         "<rows><item caption=\"UF\" expression=\"cliente.uf\"/></rows>"
         "<data><item caption=\"Valor\" expression=\"faturamento\"/></data>" +
         (condition.empty() ? std::string()
                            : "<conditions><condition leftmember=\"cliente.uf\" compop=\"=\" rightmember=\"" + condition +
                                  "\"/></conditions>") +
         "</cube></definition>";
}

class MethodDoorsRights : public test::TServedRightsTest {
 protected:
  // ana and admin as every served test has them, and bob with an address of his own.
  static void SetUpTestSuite() {
    Serve([](const std::string& folder) {
      AddTestUsersByCommand(Kuvhost(), folder);
      WriteFileAtomic(folder + "/senha", std::string(kBobPassword) + "\n", 0600);
      const std::string bob = "env KUV_PROGRAM_PATH=" + folder + "/kuvhost " + Kuvhost() +
                              " user add bob --group USUARIOS --recipient " + kBobAddress + " <" + folder +
                              "/senha >/dev/null";
      ASSERT_EQ(std::system(bob.c_str()), 0) << bob;
    });
    bob_ = test::LoginAt(address_, "bob", kBobPassword);
  }

  // What the guarded calls could change: the queue, the document models,
  // the business rows a query could write, and the catalogue.
  static std::string State() {
    return Script("select MSG_DADOS, SENDER, TIPO, DESCRICAO, DATA_FILA, N_ERROS from MSG_DADOS order by 1") +
           Script("select MSG_USUARIO, NOME, MSG_DADOS, STATUS from MSG_USUARIOS order by 1") +
           Script("select KUVSYS_DOC_MODEL, NAME, DESCRIPTION, STATUS from KUVSYS_DOC_MODELS order by 1") +
           Script("select KUVSYS_DOC_MODEL_FIELD, DOC_MODEL, NAME, CAPTION from KUVSYS_DOC_MODEL_FIELDS order by 1") +
           Script("select CLIENTE, NOME, UF from CLIENTE order by 1") + Script("select count(*) from PRODUTO") +
           Script("select GUID, NOME, GRUPO_USUARIO from CATALOGO_RELATORIOS order by 1");
  }
  // The call, as ana with her own session and with a forged context, is
  // refused with refusal and changes nothing.
  static void ExpectRefusedToAna(const std::string& method, const std::vector<std::string>& names,
                                 const std::vector<Variant>& values, const std::string& refusal) {
    SCOPED_TRACE(method);
    const std::string before = State();
    EXPECT_EQ(ErrorIn(address_, ana_, method, names, values), refusal);
    EXPECT_EQ(ErrorIn(address_, ana_, method, names, values, kForged), refusal) << "with a forged context";
    EXPECT_EQ(State(), before);
  }

  static inline std::string bob_;
};

// Received mail is the session user's: only admin names another user.
TEST_F(MethodDoorsRights, ReceivedMailIsReadOnlyByItsUser) {
  for (const auto& [key, user] : {std::pair{901, "admin"}, std::pair{902, "ana"}}) {
    const std::string id = std::to_string(key);
    Script("insert into MSG_DADOS (MSG_DADOS, TIPO, DADOS) values (" + id + ", 'email_received', 'From: banco@exemplo.com\r\nTo: " +
           user + "@quillomar.test\r\nSubject: Extrato de " + user + "\r\n\r\nsaldo\r\n')");
    Script("insert into MSG_USUARIOS (NOME, MSG_DADOS, STATUS) values ('" + std::string(user) + "', " + id + ", 'P')");
  }
  const std::vector<std::string> names = {"USER", "STATUS"};
  // The IDs of the listed mails.
  const auto list = [&](const std::string& key, const std::string& user) {
    test::SetSessionContext(key);
    std::unique_ptr<TkuvClientRecordset> rows =
        KuvCall("kuvsystem.messenger.email.receivedlist", names, std::vector<Variant>{Variant(user), Variant(0)}, address_);
    std::string ids;
    for (rows->First(); !rows->Eof(); rows->Next()) ids += rows->GetValue("ID").ToString() + ";";
    return ids;
  };
  ExpectRefusedToAna("kuvsystem.messenger.email.receivedlist", names, {Variant("admin"), Variant(0)},
                     Denied(std::string("e-mail recebido de outro usuário"_w)));
  EXPECT_EQ(list(ana_, ""), "902;");
  EXPECT_EQ(list(ana_, "ANA"), "902;");
  EXPECT_EQ(list(admin_, ""), "901;");
  EXPECT_EQ(list(admin_, "ana"), "902;");
}

// Document models are written by admin alone, and a published model stays
// as it is stored whatever STATUS the call sends.
TEST_F(MethodDoorsRights, DocumentModelsAreAdministratorsAndAPublishedOneStays) {
  Script("insert into KUVSYS_DOC_MODELS (KUVSYS_DOC_MODEL, NAME, DESCRIPTION, STATUS, TRIGGER_TYPE) "
         "values (50, 'PEDIDO', 'Pedido', 2, 0)");
  const Variant fields =
      Rowset({"NAME", "CAPTION", "TYPE", "SIZE", "DECIMALS", "LOOKUP", "LOOKUP_KEY", "LOOKUP_CODE", "LOOKUP_DISPLAY",
              "REQUIRED", "TIP", "GROUP_NAME", "GROUP_STYLE", "LOCKED"},
             {{Variant(), Variant("Cliente"), Variant("1"), Variant(), Variant(), Variant(), Variant(), Variant(),
               Variant(), Variant(), Variant(), Variant(), Variant(), Variant()}});
  const std::vector<std::string> names = {"KUVSYS_DOC_MODEL", "NAME", "DESCRIPTION", "BASE_CLASS", "STATUS",
                                          "TRIGGER_TYPE", "FIELDS"};
  const std::vector<Variant> rewrite = {Variant(50), Variant("PEDIDO"), Variant("Pedido trocado"), Variant("x.y"),
                                        Variant("1"), Variant("0"), fields};
  ExpectRefusedToAna("kuvsystem.doc_models.create", {"DESCRIPTION", "BASE_CLASS", "STATUS", "TRIGGER_TYPE", "FIELDS"},
                     {Variant("Nota"), Variant("x.y"), Variant("0"), Variant("0"), fields}, Denied("DOC_MODELS.Create"));
  ExpectRefusedToAna("kuvsystem.doc_models.update", names, rewrite, Denied("DOC_MODELS.Update"));

  const std::string before = State();
  EXPECT_EQ(ErrorIn(address_, admin_, "kuvsystem.doc_models.update", names, rewrite),
            std::string("Documento publicado. Alterações não permitida!"_w));
  EXPECT_EQ(State(), before);
  Script("update KUVSYS_DOC_MODELS set STATUS = 0 where KUVSYS_DOC_MODEL = 50");
  EXPECT_EQ(ErrorIn(address_, admin_, "kuvsystem.doc_models.update", names, rewrite), "");
  EXPECT_EQ(Script("select DESCRIPTION from KUVSYS_DOC_MODELS where KUVSYS_DOC_MODEL = 50"), "Pedido trocado|\n");
}

// A query that writes (a serialize, a delete) runs on the query route only
// for the pass-through group.
TEST_F(MethodDoorsRights, QueriesThatWriteNeedThePassThroughGroup) {
  const std::vector<std::string> names = {"QUERY", "CLIENTE_NOME", "CLIENTE_UF"};
  const std::vector<Variant> serialize = {Variant("serialize cliente.nome, cliente.uf"), Variant("Intrusa"), Variant("SP")};
  ExpectRefusedToAna("kuvsystem.mdquery.execute", names, serialize, Denied("consulta que grava"));
  ExpectRefusedToAna("kuvsystem.mdquery.execute", {"QUERY"}, {Variant("delete cliente where cliente.uf = 'SP'")},
                     Denied("consulta que grava"));
  EXPECT_NE(RowsIn(address_, ana_, "kuvsystem.mdquery.execute", {"QUERY"}, {Variant("select cliente.uf")}), "");
  EXPECT_EQ(ErrorIn(address_, admin_, "kuvsystem.mdquery.execute", names, serialize), "");
  EXPECT_EQ(Script("select count(*) from CLIENTE where NOME = 'Intrusa'"), "1|\n");
}

// Listing and stamping the queue and storing a message in it are admin's;
// a user queues mail only from her own address or from a sending account
// she may use.
TEST_F(MethodDoorsRights, TheQueueIsTheHostsAndAdministratorsAndUsersSendAsThemselves) {
  Script("insert into KUVSYS_EMAILS_ACCOUNT (KUVSYS_EMAIL_ACCOUNT, NAME, EMAIL, DEFAULT_ACCOUNT) "
         "values (71, 'Loja', 'loja@quillomar.test', true)");
  Script("insert into KUVSYS_EMAILS_ACCOUNT (KUVSYS_EMAIL_ACCOUNT, NAME, EMAIL, DEFAULT_ACCOUNT) "
         "values (72, 'Diretoria', 'diretoria@quillomar.test', false)");
  const std::vector<std::string> names = {"DATASOURCE", "SUBJECT", "TEXT", "TO", "FROM", "SENDER"};
  const auto queue = [](const std::string& name, const std::string& from, const Variant& sender) {
    return std::vector<Variant>{Variant("QUILLOMAR"), Variant("Confirme sua senha"), Variant("<p>texto</p>"),
                                Rowset({"NAME", "EMAIL"}, {{Variant("Cliente"), Variant("cliente@exemplo.com")}}),
                                Rowset({"NAME", "EMAIL"}, {{Variant(name), Variant(from)}}), sender};
  };
  const std::string method = "kuvsystem.messenger.email.savequeue";
  // Someone else's address, or an account ana may not use.
  ExpectRefusedToAna(method, names, queue("Administrador", "admin@quillomar.test", Variant::Null()),
                     Denied("remetente admin@quillomar.test"));
  ExpectRefusedToAna(method, names, queue("Diretoria", "diretoria@quillomar.test", Variant(72)),
                     Denied("conta de envio 72"));
  ExpectRefusedToAna(method, names, queue("Loja", "admin@quillomar.test", Variant(71)),
                     Denied("remetente admin@quillomar.test"));
  // ana has no address of her own: only the default account's.
  ExpectRefusedToAna(method, names, queue("Ana", "ana@quillomar.test", Variant::Null()),
                     Denied("remetente ana@quillomar.test"));
  EXPECT_EQ(ErrorIn(address_, ana_, method, names, queue("Loja", "loja@quillomar.test", Variant(71))), "");
  EXPECT_EQ(ErrorIn(address_, bob_, method, names, queue("Bob", kBobAddress, Variant::Null())), "");
  EXPECT_EQ(ErrorIn(address_, admin_, method, names, queue("Diretoria", "diretoria@quillomar.test", Variant(72))), "");

  const std::vector<std::string> save = {"TYPE", "SENDER", "DESCRIPTION", "MESSAGE", "USERS"};
  const std::vector<Variant> fake = {Variant("email"), Variant(72), Variant("Confirme sua senha"),
                                     Variant("From: admin@quillomar.test\r\nSubject: Confirme sua senha\r\n\r\nx\r\n"),
                                     Rowset({"NAME"}, {{Variant("cliente@exemplo.com")}})};
  ExpectRefusedToAna("kuvsystem.messenger.queue.save", save, fake, Denied("MESSENGER.QUEUE.Save"));
  ExpectRefusedToAna("kuvsystem.messenger.queue.listbytype", {"TYPE"}, {Variant("email")},
                     Denied("MESSENGER.QUEUE.ListByType"));
  const std::string listed = RowsIn(address_, admin_, "kuvsystem.messenger.queue.listbytype", {"TYPE"}, {Variant("email")});
  EXPECT_NE(listed.find("cliente@exemplo.com"), std::string::npos) << listed;
}

// A catalogue entry runs its raw SQL with the rights of whoever last wrote
// it: ana's literal() is refused to admin as it is to her; an entry without
// a recorded writer runs, but not its raw SQL.
TEST_F(MethodDoorsRights, StoredDefinitionsRunWithTheirWritersRights) {
  const std::string literal = "literal(&quot;upper('sp')&quot;)";
  const auto store = [](const std::string& key, const std::string& guid, const std::string& definition) {
    return ErrorIn(address_, key, "quillomar.catalogo_relatorios.inserir",
                   {"NOME", "CATEGORIA", "DESCRICAO", "NIVEL", "GUID", "DADOS", "TIPO"},
                   {Variant("Cubo " + guid), Variant("Testes"), Variant(""), Variant(0), Variant(guid),
                    Variant(definition), Variant("mda.cube")});
  };
  const auto open = [](const std::string& key, const std::string& guid) {
    return ErrorIn(address_, key, "kuvreports.reports.process", {"CATALOG_GUID"}, {Variant(guid)});
  };
  const std::string anas = "{A1000000-0000-4000-8000-000000000001}";
  const std::string admins = "{A1000000-0000-4000-8000-000000000002}";
  const std::string legacy = "{A1000000-0000-4000-8000-000000000003}";
  const std::string plain = "{A1000000-0000-4000-8000-000000000004}";
  ASSERT_EQ(store(ana_, anas, Cube(anas, literal)), "");
  ASSERT_EQ(store(admin_, admins, Cube(admins, literal)), "");
  ASSERT_EQ(store(admin_, legacy, Cube(legacy, literal)), "");
  ASSERT_EQ(store(admin_, plain, Cube(plain, "")), "");
  // Entries stored before writers were recorded name none.
  Script("update CATALOGO_RELATORIOS set GRUPO_USUARIO = null where GUID in ('" + legacy + "', '" + plain + "')");

  const std::string anasRefusal = Denied("literal()") + std::string(" (definição gravada pelo grupo USUARIOS)"_w);
  const std::string before = State();
  EXPECT_EQ(open(ana_, anas), Denied("literal()"));
  EXPECT_EQ(open(admin_, anas), anasRefusal);
  EXPECT_EQ(open(admin_, legacy), Denied("literal()") + std::string(" (definição gravada sem autor)"_w));
  EXPECT_EQ(State(), before);
  EXPECT_EQ(open(admin_, admins), "");
  EXPECT_EQ(open(admin_, plain), "");
  EXPECT_EQ(open(ana_, plain), "");
}

}  // namespace
}  // namespace kuv
