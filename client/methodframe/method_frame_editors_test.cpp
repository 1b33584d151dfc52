// Custom editors inside a method frame over the parameters NOME and FICHA
// of quillomar.clientes.Cadastro: an editor item's field shows its editor
// and gets the editor's data when the frame posts; a kind-10 parameter
// naming "LIBNAME=editorteste" gets the editor module of the apps folder
// beside the test program, made through the thread's message queue.
#include <gtest/gtest.h>

#include "client/framecontrols/custom_editor_container.h"
#include "client/methodframe/extensions/mfe_test_module.h"
#include "client/methodframe/frame_fixture_for_tests.h"
#include "client/methodviews/parameter_view.h"
#include "client/ui/dm_base.h"
#include "client/ui/dm_document.h"
#include "platform/data/field.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// The field editor of a document: it saves the rows "linhas".
class TSavingFieldEditor : public TInterfacedObject, public IFieldEditor {
 public:
  KUV_INTERFACED(TSavingFieldEditor, IFieldEditor)
  void LoadData(const char*, IStream*) override {}
  void SaveData(const char* recordTypeName, IStream* stream) override {
    calls.push_back(std::string("SaveData ") + recordTypeName);
    stream->Write("linhas", 6);
  }
  void SetFrame(IMethodFrameHost*) override {}
  void PrepareSave() override { calls.push_back("PrepareSave"); }
  void ClearData() override {}
  std::vector<std::string> calls;
};

// A document container whose loaded document edits fields.
class TFieldEditorDocument : public TdmDocument {
 public:
  IntfPtr<TSavingFieldEditor> Editor{new TSavingFieldEditor};
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    if (iid != IFieldEditor::IID) return TdmDocument::QueryInterface(iid, obj);
    Editor->AddRef();
    *obj = static_cast<IFieldEditor*>(Editor.get());
    return S_OK;
  }
};

// A document that counts how often it was told it became active.
class TActivatedDocument : public TDMBase {
 public:
  int Activations = 0;
  void Activate() override { ++Activations; }
};

class MethodFrameEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    on_.View.Transaction = "quillomar.clientes.Cadastro";
    RegisterFrameControl("Edit", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
    on_.Frame.SetViewType(TViewType::vtParams);
  }
  // FICHA is of record type "FICHAS"; kind 10 names the editor module "editorteste".
  void Bind(bool editorModule) {
    auto params = test::Table({{"NOME", 'A', 30}, {"FICHA", 'A', 0}}, {});
    for (int i = 0; i < 2; ++i) params->FieldDef(i).Flags = kSymbolVisible;
    params->FieldDef(1).SetTypeName("FICHAS");
    if (editorModule) {
      params->FieldDef(1).EditorKind = 10;
      params->FieldDef(1).AuxText = "EDITONLY\r\nLIBNAME=editorteste";
    }
    on_.View.SetParamsRecordset(std::move(params));
    on_.Frame.SetMethodView(&on_.View);
  }
  TField& Param(const std::string& name) { return on_.Frame.ParamsView()->FieldByName(name); }

  test::TFrameOnViewForm<test::TNamedMethodView> on_;
};

TEST_F(MethodFrameEditorsTest, AnEditorItemsFieldShowsItsEditorAndTakesItsDataWhenThePostBegins) {
  TFieldEditorDocument* document = nullptr;
  TCustomEditorItem& item = on_.Frame.CustomEditors().Add();
  item.FieldName = "ficha";
  item.OnCreateEditor = [&](TCustomEditorItem&, TWinControl*, TControl*& control) {
    control = document = new TFieldEditorDocument;
  };
  std::vector<std::string> posted;
  item.OnGetExtensionData = [&](TCustomEditorItem&, TStream& stream) {
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    Param("FICHA").SetAsString(text);
    const bool editing = on_.Frame.ParamsView()->State() != TDataSetState::dsBrowse;
    posted.push_back(text + (editing ? " before the post" : ""));
  };
  Bind(false);

  const TFieldInfo& ficha = on_.Frame.FieldInfoAt(1);
  EXPECT_EQ(1, ficha.HasCustomEditor);
  EXPECT_EQ(0, ficha.HasLabel);
  auto* container = dynamic_cast<TCustomEditorContainter*>(on_.Frame.FieldControl(1));
  ASSERT_NE(nullptr, container);
  ASSERT_NE(nullptr, document);
  EXPECT_EQ(document, container->Control());
  EXPECT_EQ(container, document->Parent());

  on_.Frame.Post();
  EXPECT_EQ((std::vector<std::string>{"PrepareSave", "SaveData FICHAS"}), document->Editor->calls);
  EXPECT_EQ((std::vector<std::string>{"linhas before the post"}), posted);
  EXPECT_EQ("linhas", Param("FICHA").AsString());

  on_.Frame.SetMethodView(nullptr);
  EXPECT_EQ(nullptr, item.Editor());  // the editor went with the frame's controls
}

TEST_F(MethodFrameEditorsTest, LoadingTheListsRefreshesALinkedEditorAndActivatesItsDocument) {
  TCustomEditorItem& item = on_.Frame.CustomEditors().Add();
  item.FieldName = "FICHA";
  item.CustomLookup = true;
  TdmDocument* container = nullptr;
  item.OnCreateEditor = [&](TCustomEditorItem&, TWinControl* parent, TControl*& control) {
    container = new TdmDocument;
    container->SetParent(parent);
    control = container;
  };
  Bind(false);
  ASSERT_NE(nullptr, container);
  auto* document = TCustomCOMForm::CreateCOMForm<TActivatedDocument>(static_cast<IFrame*>(container), nullptr);
  SetWindowClock(nullptr);  // the document fades in on the real clock
  container->Loaded(static_cast<IDocument*>(document));
  SetWindowClock(&on_.Clock);
  ASSERT_TRUE(container->Document());

  on_.Frame.LoadPageLists(false);
  EXPECT_EQ(0, document->Activations);  // loaded with the page already
  on_.Frame.LoadPageLists(true);
  EXPECT_EQ(1, document->Activations);
}

TEST_F(MethodFrameEditorsTest, AKindTenParameterGetsItsEditorModuleThroughTheQueueAndItsHandlerJoins) {
  Bind(true);
  ASSERT_EQ(1, on_.Frame.CustomEditors().Count());
  TCustomEditorItem& item = on_.Frame.CustomEditors().Items(0);
  EXPECT_TRUE(item.Extension);
  EXPECT_EQ("editorteste.mfe", item.Link);
  EXPECT_EQ("FICHA", item.FieldName);
  auto* container = dynamic_cast<TCustomEditorContainter*>(on_.Frame.FieldControl(1));
  ASSERT_NE(nullptr, container);
  auto* document = dynamic_cast<TdmDocument*>(container->Control());
  ASSERT_NE(nullptr, document);
  EXPECT_EQ(document, item.Editor());

  const size_t before = on_.Frame.Handlers().Items().size();
  IntfPtr<IMFETestLog> log;
  ProcessMessages();
  ASSERT_EQ(before + 1, on_.Frame.Handlers().Items().size()) << "its handler joins";
  log = Supports<IMFETestLog>(on_.Frame.Handlers().Items().back().get());
  ASSERT_TRUE(log);
  EXPECT_NE(std::string::npos, Utf16ToCp1252(log->Calls()).find("CreateEditor FICHA in a frame\n"));

  // The handler hears of the frame's changes like the others.
  log->ClearCalls();
  Param("NOME").SetAsString("Maria");
  EXPECT_NE(std::string::npos, Utf16ToCp1252(log->Calls()).find("DataChange NOME"));

  // The module's data is the field's text.
  TMemoryStream data;
  data.WriteBuffer("ficha nova", 10);
  data.SetPosition(0);
  item.OnGetExtensionData(item, data);
  EXPECT_EQ("ficha nova", Param("FICHA").AsString());

  // Rebinding keeps one item per module.
  on_.Frame.SetMethodView(nullptr);
  on_.Frame.SetMethodView(&on_.View);
  EXPECT_EQ(1, on_.Frame.CustomEditors().Count());
}

TEST_F(MethodFrameEditorsTest, AModuleArrivingAfterTheFrameWasTornDownIsDropped) {
  Bind(true);
  const size_t before = on_.Frame.Handlers().Items().size();
  on_.Frame.SetActive(false);
  ProcessMessages();
  EXPECT_EQ(before, on_.Frame.Handlers().Items().size());
  EXPECT_EQ(nullptr, on_.Frame.CustomEditors().Items(0).Editor());
}

}  // namespace
}  // namespace kuv
