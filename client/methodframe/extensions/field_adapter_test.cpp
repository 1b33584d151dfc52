// The adapters extension modules see a frame's fields through, alone and
// through the test module's handler.
#include "client/methodframe/extensions/field_adapter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

#include "client/methodframe/extensions/field_notifications.h"
#include "client/methodframe/extensions/fields_adapter.h"
#include "client/methodframe/extensions/mfe_test_module.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "client/methodviews/rules_test_interfaces.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv {
namespace {

// A plain vector as the frame's field list, so a test can choose entries that differ from the data
// set's fields.
class TInfoList : public TFieldInfoList {
 public:
  int32_t FieldInfoCount() const override { return static_cast<int32_t>(items.size()); }
  const TFieldInfo& FieldInfoAt(int32_t index) const override { return items.at(static_cast<size_t>(index)); }
  std::vector<TFieldInfo> items;
};

// Name and caption start out equal, so a changed caption is easy to tell from an untouched one.
TFieldInfo Info(const std::string& name, bool visible = true) {
  TFieldInfo info;
  info.Name = name;
  info.Caption = name;
  info.Visible = visible;
  return info;
}

// A parameter data set: NOME, CIDADE, UF, VALOR (2 decimals), ATIVO, DATA, ERRO.
class FieldAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the view needs its parameter fields before the data set is opened on it,
    // and the data set must be open before a record is added.
    view_.SetTransaction("teste.Item");
    view_.GetParamsRecordset()->SetFieldDefs(test::MakeSchema(
        {{"NOME", 'A', 30}, {"CIDADE", 'A', 30}, {"UF", 'A', 2}, {"VALOR", 'N', 12, 2}, {"ATIVO", 'B'}, {"DATA", 'D'},
         {"ERRO", 'A', 10}}));
    params_.SetMethodView(&view_);
    params_.Open();
    // Gives the value methods a record to write into.
    params_.Append();
  }
  // Passes on a null field when the name is unknown, which the adapter accepts.
  IntfPtr<TFieldAdapter> Adapter(const std::string& name) {
    return IntfPtr<TFieldAdapter>(new TFieldAdapter(Info(name), params_.FindField(name)));
  }

  // Declared first, so it is set up before the views and removed after them.
  test::TRulesTestInterfacesScope interfaces_;
  TkuvMethodView view_;
  TkuvParamsView params_;
};

TEST_F(FieldAdapterTest, ValueMethodsWorkOnTheFieldAndMemberMethodsOnTheCopy) {
  IntfPtr<TFieldAdapter> nome = Adapter("NOME");
  // Two characters test the conversion: U+00E3 becomes the byte E3, but U+20AC becomes 80, which a
  // plain cut to the low byte would get wrong.
  nome->SetAsString(u"S\u00E3o Paulo \u20AC");
  EXPECT_EQ(params_.FieldByName("NOME").AsString(), "S\xE3o Paulo \x80");
  EXPECT_EQ(nome->GetAsString(), u"S\u00E3o Paulo \u20AC");
  EXPECT_EQ(nome->GetFieldName(), u"NOME");

  IntfPtr<TFieldAdapter> valor = Adapter("VALOR");
  // 125000 ten-thousandths are 12.5, which fits the column's two decimals.
  valor->SetAsCurrency(125000);
  EXPECT_DOUBLE_EQ(params_.FieldByName("VALOR").AsFloat(), 12.5);
  EXPECT_EQ(valor->GetAsCurrency(), 125000);
  valor->SetAsInteger(7);
  EXPECT_EQ(valor->GetAsInteger(), 7);
  IntfPtr<TFieldAdapter> ativo = Adapter("ATIVO");
  ativo->SetAsBoolean(true);
  EXPECT_TRUE(params_.FieldByName("ATIVO").AsBoolean());
  IntfPtr<TFieldAdapter> data = Adapter("DATA");
  data->SetAsDateTime(46000.0);
  EXPECT_DOUBLE_EQ(data->GetAsDateTime(), 46000.0);

  // Taken before the caption changes, to show below that SetCaption reaches the copy alone.
  const std::string label = params_.FieldByName("NOME").DisplayLabel();
  nome->SetCaption(u"A\u00E7\u00E3o");
  nome->SetReadOnly(true);
  nome->SetLookupWidth(40);
  EXPECT_EQ(nome->Info().Caption, "A\xE7\xE3o");
  EXPECT_EQ(nome->GetCaption(), u"A\u00E7\u00E3o");
  EXPECT_TRUE(nome->GetReadOnly());
  EXPECT_EQ(nome->Info().LookupWidth, 40);
  EXPECT_EQ(params_.FieldByName("NOME").DisplayLabel(), label) << "the data-set field keeps its own";
}

TEST_F(FieldAdapterTest, SetVisibleStaysTrueWhileAVisibleExpressionExists) {
  struct TCase {
    const char16_t* expression;
    bool visibleBefore, set, visibleAfter;
  };
  // The columns are the expression, Visible before, the value set and Visible after. In the second
  // row false is set, but the expression "VALOR > 1" keeps the result true.
  const TCase cases[] = {
      {u"", true, false, false},
      {u"VALOR > 1", true, false, true},
      {u"", false, true, true},
  };
  for (const TCase& c : cases) {
    TFieldInfo info = Info("UF", c.visibleBefore);
    info.VisibleExpression = Utf16ToCp1252(c.expression);
    // No data-set field is needed, as visibility lives in the copy.
    IntfPtr<TFieldAdapter> uf(new TFieldAdapter(info, nullptr));
    uf->SetVisible(c.set);
    EXPECT_EQ(uf->GetVisible(), c.visibleAfter) << Utf16ToCp1252(c.expression);
  }
  IntfPtr<TFieldAdapter> uf(new TFieldAdapter(Info("UF", false), nullptr));
  // An empty expression must not switch a hidden field on.
  uf->SetVisibleExpression(u"");
  EXPECT_FALSE(uf->GetVisible());
  uf->SetVisibleExpression(u"VALOR > 1");
  EXPECT_TRUE(uf->GetVisible()) << "a non-empty expression makes the field visible";
  EXPECT_EQ(uf->Info().VisibleExpression, "VALOR > 1");
}

// The list and the data set differ on purpose: CIDADE is in both, while CALCULADO is only in the
// list.
TEST_F(FieldAdapterTest, TheFieldsAreTheDataSetsWithCopiesOfTheEntries) {
  TInfoList list;
  list.items = {Info("CIDADE"), Info("CALCULADO")};
  IntfPtr<TFieldsAdapter> fields(new TFieldsAdapter(params_, list));
  EXPECT_EQ(fields->Count(), 7) << "the data set's count, not the list's";

  IntfPtr<IMFEField> cidade;
  // Found in lower case, so the search by name ignores case.
  fields->GetItemByName(u"cidade", cidade.Receive());
  cidade->SetAsString(u"Campinas");
  cidade->SetCaption(u"Cidade");
  EXPECT_EQ(params_.FieldByName("CIDADE").AsString(), "Campinas");
  EXPECT_EQ(list.items[0].Caption, "CIDADE") << "the entry itself is not changed";

  IntfPtr<IMFEField> calculado;
  // The index counts the list's entries: 1 is CALCULADO here, though the data set's second field
  // is CIDADE.
  fields->GetItem(1, calculado.Receive());
  EXPECT_EQ(calculado->GetName(), u"CALCULADO");
  try {
    // CALCULADO has no data-set field, so its name can be read but its value raises.
    calculado->GetAsString();
    FAIL();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Field CALCULADO is not a field of the data set");
  }
  IntfPtr<IMFEField> none;
  // Index 2 is past the list's two entries although Count() is 7. The list's at() would throw
  // std::out_of_range, so the expected Exception must come from a check made before it.
  EXPECT_THROW(fields->GetItem(2, none.Receive()), Exception);
  try {
    fields->GetItemByName(u"NAOEXISTE", none.Receive());
    FAIL();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Field NAOEXISTE not found");
  }
  // The failed calls must leave the result pointer null.
  EXPECT_FALSE(none);
}

TEST_F(FieldAdapterTest, TheTestModuleChangesKeptOnlyFromFieldInfoAndItsFailuresComeBackPlain) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "apps");
  // The file name carries the first two parts of the transaction name, joined by underscores, and
  // this is enough for the module to be loaded for quillomar.clientes.Cadastro.
  std::filesystem::copy_file(KUV_MFE_TEST_MODULE, folder / "apps/quillomar_clientes_teste.mfe");
  TMFEModuleList modules(folder / "apps");
  TMFEHandlers handlers(modules);
  handlers.LoadForTransaction("quillomar.clientes.Cadastro");
  ASSERT_EQ(handlers.Items().size(), 1u);

  TFieldInfo uf = Info("UF"), nome = Info("NOME"), cidade = Info("CIDADE");
  // The module hides UF and renames NOME. Both changes must reach the entries passed in, as this
  // is the one notification whose copy is taken back.
  NotifyFieldInfo(handlers, uf, params_.FieldByName("UF"));
  NotifyFieldInfo(handlers, nome, params_.FieldByName("NOME"));
  EXPECT_FALSE(uf.Visible);
  EXPECT_EQ(nome.Caption, "Nome do cliente");

  params_.FieldByName("CIDADE").SetAsString("campinas");
  // The handler changes both stores: the value goes straight to the data set and stays, while the
  // hidden flag is lost with the copy.
  NotifyDataChange(handlers, cidade, params_.FieldByName("CIDADE"));
  EXPECT_TRUE(cidade.Visible) << "the handler hid the copy; the frame dropped it";
  EXPECT_EQ(params_.FieldByName("CIDADE").AsString(), "CAMPINAS") << "values written stay";

  try {
    NotifyLookupButton(handlers, Info("ERRO"), params_.FieldByName("ERRO"));
    FAIL();
  } catch (const Exception& error) {
    // The catch would also take a derived class, so typeid checks that the module's failure
    // arrives as exactly Exception.
    EXPECT_EQ(typeid(error), typeid(Exception));
    EXPECT_EQ(error.Message(), std::string("botão recusado"_w));
  }

  TInfoList list;
  list.items = {uf, nome, cidade};
  IntfPtr<TFieldsAdapter> fields(new TFieldsAdapter(params_, list));
  handlers.HandlePost(fields.get());
  handlers.HandleFieldsLoaded(fields.get());
  // The log gives the calls in the order made above. The 7 is the data set's field count, not the
  // list's 3, and the last line ends with the message of a failed search for NAOEXISTE.
  EXPECT_EQ(Utf16ToCp1252(Supports<IMFETestLog>(handlers.Items()[0].get())->Calls()),
            "CreateHandler quillomar.clientes.Cadastro\nFieldInfo UF\nFieldInfo NOME\nDataChange CIDADE\n"
            "LookupButton ERRO\nPost 7\nFieldsLoaded 7 Field NAOEXISTE not found\n");
}

}  // namespace
}  // namespace kuv
