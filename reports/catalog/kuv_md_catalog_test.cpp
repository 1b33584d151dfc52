// The catalogue against a host context in process that records each call's
// method and parameters and answers rows set by the test.
#include "reports/catalog/kuv_md_catalog.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/entry/method_registry.h"
#include "server/common/recordset/interface_stream.h"
#include "server/common/remote/remote_call_test_util.h"
#include "server/system/method_test_support.h"

namespace kuv::Reports {
namespace {

// These repeat the literals of the catalogue's source, so a transaction renamed there makes the
// tests fail.
constexpr const char* kList = "quillomar.catalogo_relatorios.listar";
constexpr const char* kRead = "quillomar.catalogo_relatorios.LerDados";
constexpr const char* kDelete = "quillomar.catalogo_relatorios.excluir";

// Only the one-parameter calls go by position, so only they need a
// description: GUID in, DADOS out.
class TPositionalInterfaces : public TKUVInterfaceDefsSource {
 public:
  // Mode 1 describes the parameters, any other mode the result, which for the deletion has no
  // fields. Other methods throw, so a nameless call to one of them that looks up its description
  // fails the test. The definitions are a local object, valid only while copy runs.
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    if (!SameTextAscii(fullName, kRead) && !SameTextAscii(fullName, kDelete))
      throw TKUVInterfaceError("Interface not found: " + std::string(fullName));
    TKUVSymbolDefs defs(mode);
    defs.SetDefName(fullName);
    defs.SetDefVersion(1);
    if (mode == 1) defs.AddSymbol("GUID").SetDataType(kTypeText);
    else if (SameTextAscii(fullName, kRead)) defs.AddSymbol("DADOS").SetDataType(kTypeBlob);
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }
};

// Params is a list and not a map because the tests also check the order in which parameters are
// sent.
struct TCall {
  std::string Method;
  std::vector<std::pair<std::string, std::string>> Params;  // name, value as text
};

// A listing's row: the server's fields by name.
using TRow = std::map<std::string, Variant>;

// Stands in for the server: Execute decodes the parameters, appends the call to Calls and answers
// from Rows or Definition. A test sets those two before the operation and looks at Calls after it.
class TCatalogContext : public remote_test::TAnsweringContext {
 public:
  void Execute(const std::string& method, const std::string&, IStream* params, IntfPtr<IStream>& result,
               uint8_t& kind) override {
    TkuvRecordset in;
    // Reading and deleting send their value without a name, so the recordset must know which
    // method's description applies before it loads the bytes.
    if (method == kRead || method == kDelete) in.SetDefinitionName(method);
    TMemoryStream bytes(ReadWholeStream(*params));
    in.LoadFromStream(bytes, true);
    in.First();
    TCall call{method, {}};
    // A null value is recorded as "<null>", which keeps it apart from a parameter that was not
    // sent at all; Param answers "<absent>" for that.
    for (int32_t i = 0; i < in.FieldCount(); ++i)
      call.Params.emplace_back(in.FieldDef(i).Name(), in.IsNull(i) ? "<null>" : in.GetValueByIndex(i).ToString());
    Calls.push_back(call);
    TkuvRecordset out;
    // Insertion, change and deletion match neither branch and are answered by a recordset without
    // fields or rows.
    if (method == kRead) {
      out.SetFieldDefs(TKUVSymbolDefs::CreateForInterface(method, 0, false));  // the result's fields
      out.AppendValues(std::vector<Variant>{Variant(Definition)});
    } else if (method == kList) {
      out.SetFieldDefs(ListFields());
      for (const TRow& row : Rows) {
        std::vector<Variant> values;
        for (const char* field : kFields) {
          // A field the test left out becomes null, which the catalogue reads as empty text, as
          // level 0 or as no schedule.
          auto found = row.find(field);
          values.push_back(found == row.end() ? Variant::Null() : found->second);
        }
        out.AppendValues(values);
      }
    }
    kind = 1;
    result = BytesToStream(out.SaveToString());
  }

  std::vector<TCall> Calls;
  std::vector<TRow> Rows;
  std::string Definition;

 private:
  // Execute and ListFields both walk this array, so columns and values stay aligned. A new column
  // is added here, and in the check in ListFields as well if it is a number.
  static constexpr const char* kFields[] = {"nome", "categoria", "descricao", "nivel", "tipo",
                                            "guid", "possui_agendamento", "grupo_usuario"};
  static std::unique_ptr<TKUVSymbolDefs> ListFields() {
    auto defs = std::make_unique<TKUVSymbolDefs>();
    for (const char* field : kFields) {
      TKUVSymbolDef& def = defs->AddSymbol(field);
      const bool number = std::string_view(field) == "nivel" || std::string_view(field) == "possui_agendamento";
      def.SetDataType(number ? kTypeNumber : kTypeText);
      def.SetSize(number ? 10 : 0);
    }
    return defs;
  }
};

// Lower case makes the comparison independent of how the names are spelled on arrival; their order
// is kept.
std::vector<std::string> Names(const TCall& call) {
  std::vector<std::string> names;
  for (const auto& [name, value] : call.Params) names.push_back(AnsiLowerCase(name));
  return names;
}

std::string Param(const TCall& call, const std::string& name) {
  for (const auto& [n, value] : call.Params)
    if (SameTextAscii(n, name)) return value;
  return "<absent>";
}

// The fixture is built anew for each test, so Calls, Rows and the catalogue's Items start empty.
// The catalogue reaches the context only through the global hooks that SetUp installs.
class Catalog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source in place before is kept, so that TearDown can put it back.
    previous_ = SetInterfaceDefsSource(&interfaces_);
    remote_test::SetTestServerContext(context_.get());
  }
  void TearDown() override {
    // Both globals point at members of this fixture, so they have to be reset before it is
    // destroyed.
    remote_test::SetTestServerContext(nullptr);
    SetInterfaceDefsSource(previous_);
  }
  // Goes through Count and GetItem, as a user of the interface would, and so also shows the sorted
  // order.
  std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < catalog_->Count(); ++i) {
      TMDOCatalogItem item;
      catalog_->GetItem(i, item);
      names.push_back(item.Name);
    }
    return names;
  }

  TPositionalInterfaces interfaces_;
  TKUVInterfaceDefsSource* previous_ = nullptr;
  IntfPtr<TCatalogContext> context_{new TCatalogContext};
  IntfPtr<TkuvMDOCatalog> catalog_{new TkuvMDOCatalog};
};

// The two spellings of the GUID differ only in letter case and must give the same number. The last
// check shows the limit of the folding: 0xE9 and 0xC9 are the two cases of one letter in
// Windows-1252, but lie outside ASCII and keep different keys.
TEST(CatalogAccessKey, IsTheRegisterOfTheUpperCasedGuid) {
  EXPECT_EQ(CatalogAccessKey("abc"), "138.1551695031");
  EXPECT_EQ(CatalogAccessKey("{7b1e2c3d-0a4f-4e5b-9c6d-8e7f90a1b2c3}"), "138.880257544");
  EXPECT_EQ(CatalogAccessKey("{7B1E2C3D-0A4F-4E5B-9C6D-8E7F90A1B2C3}"), "138.880257544");
  EXPECT_NE(CatalogAccessKey("\xE9"), CatalogAccessKey("\xC9"));
}

// Both calls pass level 3, but the second asks for all levels, so "nivel" must be missing there
// and the other names must keep their order. No request is running, hence the catalogue's default
// user and group.
TEST_F(Catalog, RefreshSendsItsParametersInOrderAndNivelOnlyForOneLevel) {
  catalog_->Refresh("Vendas", "mes", "mda.report", 3, false, false);
  catalog_->Refresh("", "", "", 3, true, true);
  ASSERT_EQ(context_->Calls.size(), 2u);
  EXPECT_EQ(context_->Calls[0].Method, kList);
  EXPECT_EQ(Names(context_->Calls[0]),
            (std::vector<std::string>{"usuario", "grupo", "categoria", "somente_categorias", "nivel", "tipo", "chave"}));
  EXPECT_EQ(Param(context_->Calls[0], "usuario"), "MASTER");
  EXPECT_EQ(Param(context_->Calls[0], "grupo"), "root");
  EXPECT_EQ(Param(context_->Calls[0], "nivel"), "3");
  EXPECT_EQ(Param(context_->Calls[0], "chave"), "mes");
  EXPECT_EQ(Names(context_->Calls[1]),
            (std::vector<std::string>{"usuario", "grupo", "categoria", "somente_categorias", "tipo", "chave"}));
  EXPECT_EQ(Param(context_->Calls[1], "somente_categorias"), "True");
}

// The rows arrive as beta, Alfa, ALFA, Alf. "Alf" comes first as the shorter prefix, "Alfa" and
// "ALFA" compare equal and keep their order of arrival, and beta moves from first to index 3.
TEST_F(Catalog, RowsBecomeEntriesSortedByNameIgnoringAsciiCaseAndStable) {
  context_->Rows = {
      {{"nome", Variant("beta")}, {"categoria", Variant("B")}, {"nivel", Variant(0x1FF)}, {"guid", Variant("{2}")},
       {"possui_agendamento", Variant(1)}},
      {{"nome", Variant("Alfa")}, {"categoria", Variant("A")}, {"descricao", Variant("primeiro")}},
      {{"nome", Variant("ALFA")}, {"categoria", Variant("C")}, {"possui_agendamento", Variant(0)}},
      {{"nome", Variant("Alf")}, {"tipo", Variant("mda.cube")}},
  };
  catalog_->Refresh("", "", "", 0, true, false);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Alf", "Alfa", "ALFA", "beta"}));
  TMDOCatalogItem beta;
  catalog_->GetItem(3, beta);
  EXPECT_EQ(beta.Level, 0xFF);  // the low 8 bits
  EXPECT_EQ(beta.Guid, "{2}");
  EXPECT_TRUE(beta.HasSchedule);
  TMDOCatalogItem alfa;
  catalog_->GetItem(1, alfa);
  EXPECT_EQ(alfa.Description, "primeiro");
  EXPECT_FALSE(alfa.HasSchedule);  // empty
  catalog_->GetItem(2, alfa);
  EXPECT_FALSE(alfa.HasSchedule);  // 0
  EXPECT_EQ(catalog_->ItemCategory(2), "C");
  // Four entries give the valid indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_THROW(catalog_->ItemCategory(4), Exception);
  EXPECT_THROW(catalog_->GetItem(-1, alfa), Exception);

  // A new listing replaces the entries; a deletion leaves them until then.
  context_->Rows.resize(1);
  // The server's rows are already cut down to beta here, yet the count stays at 4 because nothing
  // has listed them again.
  catalog_->DeleteItem("{2}");
  EXPECT_EQ(catalog_->Count(), 4);
  EXPECT_EQ(context_->Calls.back().Method, kDelete);
  // The catalogue sent no name; "GUID" comes from the description in TPositionalInterfaces.
  EXPECT_EQ(Param(context_->Calls.back(), "GUID"), "{2}");
  catalog_->Refresh("", "", "", 0, true, false);
  EXPECT_EQ(ListedNames(), std::vector<std::string>{"beta"});
}

// Restricts one key; the identity is ana of USUARIOS.
class TRestrictOne : public ICatalogAccessRights {
 public:
  explicit TRestrictOne(std::string key) : key_(std::move(key)) {}
  bool IsRestricted(const std::string& accessKey) override { return accessKey == key_; }
  std::pair<std::string, std::string> CurrentIdentity() override { return {"USUARIOS", "ana"}; }

 private:
  std::string key_;
};

// Three of the rows share the restricted GUID. "de ana" matches the identity, "de bia" has another
// user, and "caixa" differs only in the case of its group, which is enough to leave it out. The
// rows hold the GUID in lower case while the key is that of its upper case form.
TEST_F(Catalog, RestrictedEntriesAreListedToTheirIdentityOnlyButCategoriesAlways) {
  const std::string guid = "{7b1e2c3d-0a4f-4e5b-9c6d-8e7f90a1b2c3}";
  context_->Rows = {{{"nome", Variant("aberto")}, {"guid", Variant("{1}")}},
                    {{"nome", Variant("de ana")}, {"guid", Variant(guid)}, {"grupo_usuario", Variant("USUARIOS\\ana")}},
                    {{"nome", Variant("de bia")}, {"guid", Variant(guid)}, {"grupo_usuario", Variant("USUARIOS\\bia")}},
                    {{"nome", Variant("caixa")}, {"guid", Variant(guid)}, {"grupo_usuario", Variant("usuarios\\ana")}}};
  catalog_->Access = std::make_shared<TRestrictOne>("138.880257544");
  catalog_->Refresh("", "", "", 0, true, false);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"aberto", "de ana"}));
  // With categories only, the same four rows all pass, restricted or not.
  catalog_->Refresh("", "", "", 0, true, true);
  EXPECT_EQ(catalog_->Count(), 4);
}

// The row carries no description and no GUID, so the record must keep both of its own. It does
// carry a schedule of 1, and the flag still has to stay false, because FindItem does not read that
// column.
TEST_F(Catalog, FindItemFillsWithoutClearingAndKeepsTheSchedule) {
  context_->Rows = {{{"nome", Variant("achado")}, {"categoria", Variant("K")}, {"nivel", Variant(2)},
                     {"tipo", Variant("mda.report")}, {"possui_agendamento", Variant(1)}}};
  TMDOCatalogItem item;
  item.Description = "antes";
  item.Guid = "{antes}";
  item.AuxText1 = "aux";
  catalog_->FindItem("{X}", item);
  EXPECT_EQ(Names(context_->Calls.back()), (std::vector<std::string>{"usuario", "grupo", "guid"}));
  EXPECT_EQ(Param(context_->Calls.back(), "guid"), "{X}");
  EXPECT_EQ(item.Name, "achado");
  EXPECT_EQ(item.Level, 2);
  EXPECT_EQ(item.Description, "antes");  // empty texts leave the record's
  EXPECT_EQ(item.Guid, "{antes}");
  EXPECT_EQ(item.AuxText1, "aux");
  EXPECT_FALSE(item.HasSchedule);
  context_->Rows.clear();
  catalog_->FindItem("{Y}", item);
  EXPECT_EQ(item.Name, "achado");  // no row: unchanged
  EXPECT_EQ(catalog_->Count(), 0);  // the listing is not touched
}

TEST_F(Catalog, SaveItemChoosesTheTransactionAndTheIdentity) {
  // The second report element must be ignored in favour of the first. 0xEA is a single byte in
  // windows-1252, and the description has to come back with that same byte.
  const std::string definition =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?><root><report guid=\"{11111111-2222-3333-4444-555555555555}\" description=\"Vendas do m\xEAs\"><page/></report>"
      "<report guid=\"{segundo}\"/></root>";
  // The first four members are the input, the last three what must be sent. "<new>" stands for a
  // created GUID, whose value cannot be known beforehand, and "<null>" is how an empty description
  // arrives.
  struct TCase {
    std::string Guid, Description;
    bool NewIdentity;
    std::string Definition;
    std::string Method, SentGuid, SentDescription;
  };
  // In order: GUID and description both taken from the report; a new identity asked for, with the
  // caller's description winning; a change, which keeps {X} although a new identity is asked for;
  // XML without a report element; text that does not parse as XML. The last two must still be
  // inserted, with a created GUID and no description.
  const TCase cases[] = {
      {"", "", false, definition, "inserir", "{11111111-2222-3333-4444-555555555555}", "Vendas do m\xEAs"},
      {"", "minha", true, definition, "inserir", "<new>", "minha"},
      {"{X}", "", true, definition, "alterar", "{X}", "Vendas do m\xEAs"},
      {"", "", false, "<root><page/></root>", "inserir", "<new>", "<null>"},
      {"", "", false, "<html><p>sem xml</html", "inserir", "<new>", "<null>"},
  };
  for (const TCase& c : cases) {
    TMDOCatalogItem item;
    item.Name = "vendas";
    item.Level = 4;
    item.Guid = c.Guid;
    item.Description = c.Description;
    TMemoryStream stream(c.Definition);
    stream.SetPosition(stream.GetSize());  // read from the start whatever the position
    catalog_->SaveItem(item, stream, c.NewIdentity);
    const TCall& call = context_->Calls.back();
    SCOPED_TRACE(c.Definition);
    EXPECT_EQ(call.Method, std::string("quillomar.catalogo_relatorios.") + c.Method);
    EXPECT_EQ(Names(call), (std::vector<std::string>{"nome", "categoria", "descricao", "nivel", "guid", "dados", "tipo"}));
    EXPECT_EQ(Param(call, "dados"), c.Definition);
    EXPECT_EQ(Param(call, "nivel"), "4");
    EXPECT_EQ(Param(call, "descricao"), c.SentDescription);
    if (c.SentGuid == "<new>") {
      // Matters for the second case, where the definition does hold a GUID that must not be
      // reused.
      EXPECT_NE(item.Guid, "{11111111-2222-3333-4444-555555555555}");
      EXPECT_TRUE(TryStringToGUID(item.Guid).has_value()) << item.Guid;
      EXPECT_EQ(item.Guid, AnsiUpperCase(item.Guid));
    } else {
      EXPECT_EQ(item.Guid, c.SentGuid);
    }
    EXPECT_EQ(Param(call, "guid"), item.Guid);  // the caller's record keeps what was sent
  }
}

// The explicit length carries the zero byte along, at which construction from a plain literal
// would stop. That byte and 0xFF must both come back unchanged.
TEST_F(Catalog, ReadDefinitionAnswersTheStoredBytes) {
  context_->Definition = std::string("<r>\0\xFF</r>", 8);
  std::unique_ptr<TStream> stream = catalog_->ReadDefinition("{G}");
  EXPECT_EQ(Names(context_->Calls.back()), std::vector<std::string>{"guid"});
  // The stream is read without being rewound, so ReadDefinition has to hand it over at its start.
  std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
  stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(bytes, context_->Definition);
}

// Inside a request the catalogue sends the request's user and group.
IntfPtr<TkuvMDOCatalog>* gRequestCatalog = nullptr;
// The registered function's parameters have no place for the fixture, so it finds the catalogue
// through the global pointer, which must be set before the method is run.
void ListInsideRequest(IkuvInput*, IkuvOutput*, IkuvDataPool*) { (*gRequestCatalog)->Refresh("", "", "", 0, true, false); }

// KuvLibEntry runs the registered function as a request of ana in USUARIOS, and the listing made
// inside must carry those two. The Refresh after it uses the same catalogue object and must send
// MASTER again, which shows that the request's identity is not kept.
TEST_F(Catalog, InsideARequestTheRequestsUserAndGroupAreSent) {
  KuvRegisterMethod("catalogo.listar", ListInsideRequest);
  gRequestCatalog = &catalog_;
  IntfPtr<TTestInput> input(new TTestInput("", {}));
  input->user_ = "ana";
  input->group_ = "USUARIOS";
  IntfPtr<TTestOutput> output(new TTestOutput);
  char error[10240];
  ASSERT_EQ(KuvLibEntry("catalogo.listar", input.get(), output.get(), nullptr, error), 0) << error;
  EXPECT_EQ(Param(context_->Calls.back(), "usuario"), "ana");
  EXPECT_EQ(Param(context_->Calls.back(), "grupo"), "USUARIOS");
  catalog_->Refresh("", "", "", 0, true, false);  // outside: the defaults
  EXPECT_EQ(Param(context_->Calls.back(), "usuario"), "MASTER");
}

}  // namespace
}  // namespace kuv::Reports
