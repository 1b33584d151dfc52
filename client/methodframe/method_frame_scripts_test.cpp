// The frame's behaviour scripts and extension handlers: what the stored
// customisation's scripts and the handlers change in a frame over the
// parameters NOME, UF and CIDADE of vendas.Cadastro.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/methodframe/frame_fixture_for_tests.h"
#include "client/methodframe/memory_registry_for_tests.h"
#include "client/methodviews/parameter_view.h"
#include "platform/data/field.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// Hides NOME while the information is prepared and every changed field;
// records the calls by field name.
class THidingHandler : public TInterfacedObject, public IMFEHandler {
 public:
  KUV_INTERFACED(THidingHandler, IMFEHandler)
  void HandleLookupButton(IMFEField* field) override { Note("lookup", field); }
  void HandleFieldInfo(IMFEField* field) override {
    Note("info", field);
    if (field->GetName() == u"NOME") field->SetVisible(false);
  }
  // Hides the changed field through the interface it is handed. The frame drops this change but
  // keeps the one made in HandleFieldInfo, and the tests rely on that difference.
  void HandleDataChange(IMFEField* field) override {
    Note("change", field);
    field->SetVisible(false);
  }
  // Notes the number of fields instead of a name, so a post over the three parameters reads "post
  // 3".
  void HandlePost(IMFEFields* fields) override { calls.push_back("post " + std::to_string(fields->Count())); }
  bool AllowDelete(IMFEFields*) override { return true; }
  bool AllowEdit(IMFEFields*) override { return true; }
  void SetHost(IMethodFrameHost*) override {}
  void HandleFieldsLoaded(IMFEFields*) override { calls.push_back("loaded"); }

  // The notes in order of arrival. Binding already adds "info" entries, so tests clear the list
  // before they compare it as a whole.
  std::vector<std::string> calls;

 private:
  void Note(const std::string& what, IMFEField* field) {
    // Each UTF-16 unit is cut to one char, which is enough for the plain ASCII field names used
    // here.
    const std::u16string name = field->GetName();
    calls.push_back(what + " " + std::string(name.begin(), name.end()));
  }
};

// The stored form of a script: its lines quoted as comma text.
std::string StoredScript(std::initializer_list<std::string> lines) {
  std::string text;
  // The lines a; and b; become "a;","b;". Quotes inside a line are not doubled, so the scripts
  // must use single quotes only.
  for (const std::string& line : lines) text += (text.empty() ? "\"" : ",\"") + line + "\"";
  return text;
}

// A test stores its scripts and sets Registry or BeforeCreateFrame first and calls Bind last,
// because binding already runs the field information scripts and handlers.
class FrameScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    on_.View.Transaction = "vendas.Cadastro";
    RegisterFrameControl("Edit", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
    on_.Frame.CustomizationKey = "TELA";
    on_.Frame.SetViewType(TViewType::vtParams);
  }
  void Store(const std::string& behavior, std::initializer_list<std::string> lines) {
    // The path joins the transaction and the customisation key given in SetUp, so the three must
    // stay in step. The value name for btPost is BEHbtPost.
    registry_->Put(0, "vendas.Cadastro\\TELA", "BEH" + behavior, StoredScript(lines));
  }
  void Bind() {
    // The table gets no rows, and a parameter that no test or script has written reads as an empty
    // string.
    auto params = test::Table({{"NOME", 'A', 30}, {"UF", 'A', 2}, {"CIDADE", 'A', 20}}, {});
    for (int i = 0; i < 3; ++i) {
      params->FieldDef(i).Flags = kSymbolVisible;
      params->FieldDef(i).Order = static_cast<uint16_t>(i + 1);
    }
    on_.View.SetParamsRecordset(std::move(params));
    on_.Frame.SetMethodView(&on_.View);
  }
  const TFieldInfo& Info(const std::string& name) const {
    for (int i = 0; i < on_.Frame.FieldInfoCount(); ++i)
      if (on_.Frame.FieldInfoAt(i).Name == name) return on_.Frame.FieldInfoAt(i);
    // Throwing makes a misspelt name fail the test by itself, since there is no entry to return a
    // reference to.
    throw Exception("no entry " + name);
  }
  TField& Param(const std::string& name) { return on_.Frame.ParamsView()->FieldByName(name); }

  // Declared before on_ and therefore destroyed after it, so the fixture's reference outlives the
  // frame.
  IntfPtr<test::TMemoryRegistry> registry_{new test::TMemoryRegistry};
  test::TFrameOnViewForm<test::TNamedMethodView> on_;
};

TEST_F(FrameScriptsTest, WithoutCustomisationNoScriptRuns) {
  Store("btGetFieldInfo", {"FieldInfo.Visible := False;"});
  Store("btDataChanged", {"Frame.ParamsView.FieldByName('NOME').AsString := 'mudou';"});
  // Both scripts are in the store, but nothing connects it to the frame, so neither may take
  // effect.
  Bind();  // the frame has no registry
  EXPECT_TRUE(on_.Frame.Behaviors().Empty());
  EXPECT_EQ(1, Info("UF").Visible);
  Param("CIDADE").SetAsString("santos");
  EXPECT_EQ("", Param("NOME").AsString());
}

TEST_F(FrameScriptsTest, FieldInfoScriptHidesRelabelsAndDisables) {
  Store("btGetFieldInfo", {"if FieldInfo.Name = 'UF' then FieldInfo.Visible := False;",
                           "if FieldInfo.Name = 'NOME' then FieldInfo.Caption := 'Nome do cliente';",
                           "if FieldInfo.Name = 'CIDADE' then FieldInfo.Enabled := False;"});
  on_.Frame.Registry = IntfPtr<IRegistry>(registry_.get());
  Bind();
  EXPECT_EQ(0, Info("UF").Visible);
  EXPECT_EQ("Nome do cliente", Info("NOME").Caption);
  // Disabling a field from a script shows up as the constant expression FALSE, while a field the
  // script leaves alone keeps an empty one.
  EXPECT_EQ("FALSE", Info("CIDADE").EnabledExpression);
  EXPECT_EQ("", Info("NOME").EnabledExpression);
}

TEST_F(FrameScriptsTest, DataChangedScriptSeesTheFieldAndChangesAnother) {
  // The condition also stops the script from feeding itself: the value it writes to NOME is
  // SANTOS, which no longer equals santos.
  Store("btDataChanged", {"if Field.AsString = 'santos' then",
                          "  Frame.ParamsView.FieldByName('NOME').AsString := UpperCase(Field.AsString);"});
  on_.Frame.Registry = IntfPtr<IRegistry>(registry_.get());
  Bind();
  Param("CIDADE").SetAsString("santos");
  EXPECT_EQ("SANTOS", Param("NOME").AsString());
}

TEST_F(FrameScriptsTest, PostRunsHandlersThenItsScriptAndAScriptErrorReachesTheCaller) {
  Store("btPost", {"Frame.ParamsView.FieldByName('UF').AsString := 'SP';", "Desconhecido;"});
  on_.Frame.Registry = IntfPtr<IRegistry>(registry_.get());
  IntfPtr<THidingHandler> handler(new THidingHandler);
  on_.Frame.BeforeCreateFrame = [&handler](TCustomMethodFrame& frame) { frame.Handlers().Add(handler); };
  Bind();
  EXPECT_THROW(on_.Frame.Post(), std::exception);  // the unknown name fails to compile
  // The handler's note is there although the script failed, which proves that handlers run first.
  EXPECT_EQ("post 3", handler->calls.back());
  // The script's first line is valid, yet UF stays empty because compilation fails before any line
  // is run.
  EXPECT_EQ("", Param("UF").AsString());
}

TEST_F(FrameScriptsTest, AHandlersFieldInfoChangeIsKeptAndItsDataChangeDropped) {
  IntfPtr<THidingHandler> handler(new THidingHandler);
  // Adding the handler in this callback puts it in place before the field information is prepared;
  // added after Bind it would miss that call.
  on_.Frame.BeforeCreateFrame = [&handler](TCustomMethodFrame& frame) { frame.Handlers().Add(handler); };
  Bind();
  EXPECT_EQ(0, Info("NOME").Visible);
  EXPECT_EQ(1, Info("UF").Visible);
  handler->calls.clear();
  Param("CIDADE").SetAsString("santos");
  EXPECT_EQ((std::vector<std::string>{"change CIDADE"}), handler->calls);
  EXPECT_EQ(1, Info("CIDADE").Visible);

  IntfPtr<IMethodFrameHost> host = Supports<IMethodFrameHost>(&on_.Frame);
  ASSERT_TRUE(host);
  IntfPtr<IMFEFields> fields;
  host->GetFields(fields.Receive());
  // The count includes NOME, which the handler has hidden.
  EXPECT_EQ(3, fields->Count());
}

TEST_F(FrameScriptsTest, LookupButtonRunsHandlersThenItsScriptOnTheField) {
  Store("btLookUpButtonClick", {"Field.AsString := 'RJ';"});
  on_.Frame.Registry = IntfPtr<IRegistry>(registry_.get());
  IntfPtr<THidingHandler> handler(new THidingHandler);
  on_.Frame.BeforeCreateFrame = [&handler](TCustomMethodFrame& frame) { frame.Handlers().Add(handler); };
  Bind();
  on_.Frame.Post();  // browsing again: the button puts the set into edit
  handler->calls.clear();
  // Index 1 is UF, the second parameter by order.
  on_.Frame.LookupButtonClick(1);
  // Only the first note is checked, since the script's own write to UF may add further ones behind
  // it.
  EXPECT_EQ("lookup UF", handler->calls.front());
  EXPECT_EQ("RJ", Param("UF").AsString());
}

}  // namespace
}  // namespace kuv
