// Custom editor items: editors made by the item's event (and its error
// without one), the container's height, and the field-editor calls a
// document module receives, in their order.
#include "client/framecontrols/custom_editors.h"

#include <gtest/gtest.h>

#include "client/framecontrols/custom_editor_container.h"
#include "client/framecontrols/field_editor_document_for_tests.h"
#include "client/methodviews/method_view.h"
#include "client/ui/document_host_for_tests.h"
#include "platform/data/database_error.h"

namespace kuv {
namespace {

// A frame of fields whose record type is the field's name with "_T".
class TTestEditorsFrame : public TCustomEditorsFrame {
 public:
  std::string RecordTypeName(const std::string& fieldName) override { return fieldName + "_T"; }
  IMethodFrameHost* FrameHost() override { return reinterpret_cast<IMethodFrameHost*>(this); }
  std::string LinkTransaction(const std::string&) override { return ""; }
  bool CopyFormValues(TkuvCustomMethodView&) override { return false; }
  std::string ViewServer() override { return Server; }
  std::string Server;
};

struct CustomEditorsTest : test::DocumentHostTest {
  TTestEditorsFrame methodFrame;
  TCustomEditors editors{methodFrame};
  std::vector<std::string> calls;

  // An item of field "ITENS" whose editor is the frame of the host window,
  // loaded with a field-editor document.
  TCustomEditorItem& EditorDocumentItem(bool failSave = false) {
    test::LoadFieldEditorDocument(window, *frame, calls, failSave);
    TCustomEditorItem& item = editors.Add();
    item.FieldName = "ITENS";
    item.OnCreateEditor = [this](TCustomEditorItem&, TWinControl*, TControl*& control) { control = frame; };
    // The window owns the frame: the item gives it back untouched.
    item.OnDestroyEditor = [](TCustomEditorItem&, TWinControl*, TControl*& control) { control = nullptr; };
    editors.GetEditor(item, &window);
    return item;
  }
};

TEST_F(CustomEditorsTest, AnItemWithoutItsCreateEventCannotMakeAnEditor) {
  TCustomEditorItem& item = editors.Add();
  item.FieldName = "ITENS";
  try {
    editors.GetEditor(item, &window);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can not create custom editor for field ITENS");
  }
  EXPECT_EQ(item.Editor(), nullptr);
}

TEST_F(CustomEditorsTest, TheEditorIsMadeOnceFoundByFieldAndFreedWithoutADestroyEvent) {
  TCustomEditorItem& item = editors.Add();
  item.FieldName = "Itens";
  int made = 0;
  TWinControl* given = nullptr;
  item.OnCreateEditor = [&](TCustomEditorItem&, TWinControl* parent, TControl*& control) {
    ++made;
    given = parent;
    control = new TWinControl;
  };
  EXPECT_EQ(editors.FindByField("ITENS"), &item);
  EXPECT_EQ(editors.FindByField("OUTRO"), nullptr);
  TControl* editor = editors.GetEditor(item, &window);
  EXPECT_EQ(editors.GetEditor(item, &window), editor);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(given, &window);
  editors.DestroyEditors();  // freed: the sanitizer sees no leak
  EXPECT_EQ(item.Editor(), nullptr);
}

TEST_F(CustomEditorsTest, TheContainerIsAsHighAsItsControlAndAtLeastItsMinimum) {
  struct Case {
    int ControlHeight, MinHeight, Height;
  } cases[] = {{120, 300, 300}, {500, 300, 500}, {120, 0, 300}, {120, 50, 120}};
  for (const Case& c : cases) {
    TCustomEditorContainter container;
    container.SetBounds(0, 0, 200, 10);
    container.SetMinHeight(c.MinHeight);
    TWinControl control;
    control.SetBounds(0, 0, 80, c.ControlHeight);
    control.SetVisible(false);
    container.SetControl(&control);
    EXPECT_EQ(container.Height(), c.Height) << c.ControlHeight << " " << c.MinHeight;
    EXPECT_EQ(control.Parent(), &container);
    EXPECT_EQ(control.Align(), TAlign::alClient);
    EXPECT_TRUE(control.Visible());
    EXPECT_EQ(control.Height(), c.Height);  // aligned to the client area
  }
  // A freed control is forgotten.
  TCustomEditorContainter container;
  auto control = std::make_unique<TWinControl>();
  container.SetControl(control.get());
  control.reset();
  EXPECT_EQ(container.Control(), nullptr);
}

TEST_F(CustomEditorsTest, AnEditorDocumentReceivesTheFieldEditorCallsInOrder) {
  TCustomEditorItem& item = EditorDocumentItem();
  std::string extension;
  item.OnGetExtensionData = [&](TCustomEditorItem&, TStream& stream) {
    extension.resize(size_t(stream.GetSize() - stream.Position()));
    stream.Read(extension.data(), int64_t(extension.size()));
  };
  TMemoryStream rows(std::string("saved rows"));
  editors.LoadEditor(item, rows);
  editors.SaveEditor(item);
  editors.ClearEditor(item);
  EXPECT_EQ(calls, (std::vector<std::string>{"LoadData ITENS_T saved rows", "SetFrame", "PrepareSave",
                                             "SaveData ITENS_T", "ClearData"}));
  EXPECT_EQ(extension, "rows");  // rewound before it was handed on
}

TEST_F(CustomEditorsTest, AFailedSaveAbortsSilently) {
  TCustomEditorItem& item = EditorDocumentItem(true);
  bool handed = false;
  item.OnGetExtensionData = [&](TCustomEditorItem&, TStream&) { handed = true; };
  EXPECT_THROW(editors.SaveEditor(item), EAbort);
  EXPECT_FALSE(handed);
  // An editor that is no document module has nothing to save.
  TCustomEditorItem& plain = editors.Add();
  plain.OnCreateEditor = [](TCustomEditorItem&, TWinControl*, TControl*& control) { control = new TWinControl; };
  editors.GetEditor(plain, &window);
  EXPECT_NO_THROW(editors.SaveEditor(plain));
}

TEST_F(CustomEditorsTest, TheLinkViewAsksTheFrameViewsServer) {
  TCustomEditorItem& item = editors.Add();
  item.FieldName = "ITENS";
  item.LinkView().Server = "old";
  methodFrame.Server = "erp2";
  editors.RefreshLink(item);
  EXPECT_EQ(item.LinkView().Server, "erp2");
}

}  // namespace
}  // namespace kuv
