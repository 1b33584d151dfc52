/*
 * Checks how a method frame builds, lays out and tears down its pages, labels and controls. The
 * fixture turns short field specs and one row of values into a recordset, binds it to a frame on a
 * form and then drives the view's fields, the timer, a divider or the wizard. Control factories
 * are registered before binding, because the frame creates its controls then. Relayouts caused by
 * data changes wait for Tick, while collapsing a group takes effect at once. The last part uses a
 * control that notes the messages the frame sends it.
 */
#include "client/methodframe/method_frame.h"

#include <gtest/gtest.h>

#include "client/framecontrols/control_label.h"
#include "client/methodframe/frame_client.h"
#include "client/methodframe/frame_fixture_for_tests.h"
#include "client/methodframe/group_divider.h"
#include "client/methodviews/frame_messages.h"
#include "client/ui/pager.h"
#include "client/ui/wizard_header.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// One field of the test recordsets: name, type, size, group and its style,
// flags, visible expression.
struct TFrameFieldSpec {
  const char* Name;
  char Type;
  int Size;
  const char* Group = "";
  uint8_t Style = 0;
  // Giving flags replaces this default, so a spec that adds another flag must repeat
  // kSymbolVisible to keep its field shown.
  uint16_t Flags = kSymbolVisible;
  const char* Visible = "";
};

// Edits and check boxes are plain windowed controls standing in for the
// data-aware ones.
class MethodFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFrameControl("Edit", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
    RegisterFrameControl("CheckBox", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
  }

  // Builds a one-row recordset and hands it to the form's view. The row needs one value per field,
  // in the order of the specs.
  void Bind(std::initializer_list<TFrameFieldSpec> fields, std::vector<Variant> row) {
    auto defs = std::make_unique<TKUVSymbolDefs>();
    int i = 0;
    for (const auto& s : fields) {
      TKUVSymbolDef& def = defs->AddSymbol(s.Name);
      def.SetDataType(s.Type);
      def.SetSize(static_cast<uint16_t>(s.Size));
      def.Flags = s.Flags;
      // Orders count from 1 and follow the list, so the position in the list also gives the index
      // that tests use for labels and pages.
      def.Order = static_cast<uint16_t>(++i);
      if (*s.Group) {
        def.SetGroupName(s.Group);
        def.SetGroupStyle(s.Style);
      }
      // The expression travels in the definition's auxiliary text; a spec with ATIVOS yields
      // VISIBLE=ATIVOS.
      if (*s.Visible) def.AuxText = std::string("VISIBLE=") + s.Visible;
    }
    auto rs = std::make_unique<TkuvRecordset>();
    // The definitions go in before the values, which are matched to them by position.
    rs->SetFieldDefs(std::move(defs));
    rs->AppendValues(row);
    on_.Bind(std::move(rs));
  }

  // Returns null both for an unknown name and for a field that was given no control, so tests
  // check it before they use the result.
  TControl* ControlOf(const std::string& name) {
    for (int i = 0; i < frame_.FieldInfoCount(); ++i)
      if (frame_.GetFieldInfo(i).Name == name) return frame_.FieldControl(i);
    return nullptr;
  }

  // Must stay ahead of the two references below, which are bound to its members while the fixture
  // is constructed.
  test::TFrameOnForm on_;
  TkuvMethodFrame& frame_ = on_.Frame;
  TkuvMethodView& view_ = on_.View;
};

TEST_F(MethodFrameTest, BindingBuildsPagesAndControlsWhereTheLayoutPutsThem) {
  // CODIGO has no group and lands on the page Geral, while style 1 gives Período a page of its
  // own. That makes two pages, and so the pager is shown.
  Bind({{"CODIGO", 'A', 10}, {"DATA_INI", 'D', 0, "Período", 1}, {"DATA_FIM", 'D', 0, "Período", 1}},
       {Variant("X"), Variant::Null(), Variant::Null()});
  ASSERT_TRUE(frame_.Active());
  ASSERT_EQ(2, frame_.PageCount());
  EXPECT_TRUE(frame_.Pager().Visible());
  ASSERT_EQ(2, frame_.Pager().Selectors().Count());
  EXPECT_EQ("Geral", frame_.Pager().Selectors().Items(0)->Caption());
  EXPECT_EQ("Período", frame_.Pager().Selectors().Items(1)->Caption());

  TControl* date = ControlOf("DATA_INI");
  ASSERT_NE(nullptr, date);
  EXPECT_EQ("Analise_ctl_DATA_INI", date->Name());
  EXPECT_EQ(&frame_.Page(1), date->Parent());
  // Usable 1000 - 17 - 5 - 10 = 968 in two columns: 17 + 9 x 6 + 4 = 75 wide
  // from 10 snaps to 484 - 20; under a 13-pixel label.
  EXPECT_EQ((TRect{10, 26, 464, 26 + 13 + 4 + 4}), date->BoundsRect());
  // The second column starts 24 pixels to the right of the first control's edge at 464.
  EXPECT_EQ(488, ControlOf("DATA_FIM")->Left());
  EXPECT_TRUE(frame_.Page(0).Visible());
  EXPECT_FALSE(frame_.Page(1).Visible());

  // Taking the view away ends the frame's active state as well, unlike merely closing the data
  // set.
  frame_.SetMethodView(nullptr);
  EXPECT_FALSE(frame_.Active());
  EXPECT_EQ(0, frame_.PageCount());
}

TEST_F(MethodFrameTest, ClosingTheDataSetTearsTheFrameDownAndOpeningItBuildsItAgain) {
  Bind({{"CODIGO", 'A', 10}}, {Variant("X")});
  ASSERT_EQ(1, frame_.PageCount());
  view_.Close();
  // The view is still attached, so the frame stays active although its pages and controls are
  // gone. That is what lets Open build them again.
  EXPECT_TRUE(frame_.Active());
  EXPECT_EQ(0, frame_.PageCount());
  EXPECT_EQ(nullptr, frame_.FieldControl(0));
  view_.Open();
  ASSERT_EQ(1, frame_.PageCount());
  EXPECT_NE(nullptr, ControlOf("CODIGO"));
}

TEST_F(MethodFrameTest, LabelsStandWhereTheLayoutPutsThemColouredByTheFieldsState) {
  Bind({{"CODIGO", 'A', 10}, {"DATA_INI", 'D', 0, "", 0, kSymbolVisible | kSymbolRequired},
        {"DATA_FIM", 'D', 0, "", 0, kSymbolVisible | kSymbolReadOnly}},
       {Variant("X"), Variant::Null(), Variant::Null()});
  // A plain field takes the frame's own font colour, a required one dark red and a read-only one
  // grey. The index is both the field's place on the only page and its number in the frame.
  const struct {
    int Index;
    TColor Color;
  } cases[] = {{0, frame_.Font().Color}, {1, RGB(128, 0, 0)}, {2, clGray}};
  for (const auto& c : cases) {
    TControlLabel* label = frame_.FieldLabel(c.Index);
    ASSERT_NE(nullptr, label) << c.Index;
    // The label's rectangle is optional, so its presence is asserted before the next line
    // dereferences it.
    ASSERT_TRUE(frame_.LaidOutPages()[0].Fields[static_cast<size_t>(c.Index)].Label.has_value());
    EXPECT_EQ(*frame_.LaidOutPages()[0].Fields[static_cast<size_t>(c.Index)].Label, label->BoundsRect()) << c.Index;
    EXPECT_EQ(c.Color, label->Font().Color) << c.Index;
    EXPECT_EQ(&frame_.Page(0), label->Parent());
  }
  // No caption was given, so it is derived from the name: DATA_INI becomes Data Ini.
  EXPECT_EQ("Data Ini", frame_.FieldLabel(1)->Caption());
  // The label stands above its control.
  EXPECT_EQ(frame_.FieldLabel(1)->Left(), ControlOf("DATA_INI")->Left());
  EXPECT_LT(frame_.FieldLabel(1)->Top(), ControlOf("DATA_INI")->Top());
}

TEST_F(MethodFrameTest, ThreeDataChangesInOneTickGiveOneRelayout) {
  Bind({{"ATIVOS", 'B', 0}, {"VALOR_MIN", 'N', 15, "", 0, kSymbolVisible, "ATIVOS"},
        {"ERRADO", 'N', 5, "", 0, kSymbolVisible, "NAO_EXISTE = 1"}},
       {Variant(true), Variant(10), Variant(1)});
  EXPECT_TRUE(ControlOf("VALOR_MIN")->Visible());
  EXPECT_FALSE(ControlOf("ERRADO")->Visible());  // a raising expression hides its field
  // Binding itself accounts for this one layout, and the later counts build on it.
  EXPECT_EQ(1, frame_.LayoutCount());

  TField& ativos = view_.FieldByName("ATIVOS");
  // Three writes ending in false. The layout must wait for the timer and then use the last value,
  // which hides VALOR_MIN.
  ativos.SetAsBoolean(false);
  ativos.SetAsBoolean(true);
  ativos.SetAsBoolean(false);
  EXPECT_EQ(1, frame_.LayoutCount());  // nothing before the timer
  on_.Tick();
  EXPECT_EQ(2, frame_.LayoutCount());
  EXPECT_FALSE(ControlOf("VALOR_MIN")->Visible());
  // A further tick with no change in between must not lay out again, so the pending request is
  // used up by the first one.
  on_.Tick();
  EXPECT_EQ(2, frame_.LayoutCount());
}

TEST_F(MethodFrameTest, CollapsingAToggleGroupHidesItsControlsAndWritesTheToggleField) {
  // ABERTO is the toggle field of Filtros, and its value true makes the group start expanded.
  Bind({{"UF", 'A', 2, "Filtros"}, {"ABERTO", 'B', 0, "Filtros", 0, kSymbolVisible | 0x0004}, {"OBS", 'A', 10, "Outros"}},
       {Variant("SP"), Variant(true), Variant("x")});
  ASSERT_EQ(2u, frame_.Dividers().size());
  TGroupDivider* filtros = frame_.Dividers()[0];
  EXPECT_TRUE(filtros->Expandable());
  EXPECT_TRUE(filtros->Expanded());
  // Read before collapsing, because OBS moves up into the space that the hidden controls leave.
  const int obsTop = ControlOf("OBS")->Top();
  filtros->SetExpanded(false);
  // Collapsing writes back to the data set, so the field and the divider agree without a tick.
  EXPECT_FALSE(view_.FieldByName("ABERTO").AsVariant().ToBool());
  EXPECT_FALSE(ControlOf("UF")->Visible());
  EXPECT_LT(ControlOf("OBS")->Top(), obsTop);
  EXPECT_EQ(nullptr, ControlOf("ABERTO"));  // a toggle field is never shown
}

TEST_F(MethodFrameTest, ParamsViewIsNilOnResultFieldsAndClearNeedsAnOpenSet) {
  Bind({{"CODIGO", 'A', 10}}, {Variant("X")});
  // The frame was never switched to vtParams, so it shows result fields and has no parameter set
  // to offer.
  EXPECT_EQ(nullptr, frame_.ParamsView());
  view_.Close();
  frame_.Clear();  // a closed set is left alone
  EXPECT_FALSE(view_.Active());
}

TEST_F(MethodFrameTest, WizardChecksRequiredFieldsAndSkipsStepsWhoseConditionIsFalse) {
  // Style 2 turns the three groups into wizard steps, with page indexes 0, 1 and 2 in this order.
  Bind({{"NOME", 'A', 20, "Dados", 2, kSymbolVisible | kSymbolRequired},
        {"PJ", 'B', 0, "Tipo", 2},
        {"CNPJ", 'A', 14, "Empresa", 2}},
       {Variant::Null(), Variant(false), Variant::Null()});
  ASSERT_TRUE(frame_.HasWizard());
  EXPECT_TRUE(frame_.WizardHeader().Visible());
  // The last step shows only for companies.
  for (int i = 0; i < frame_.PageCount(); ++i)
    if (i == 2) frame_.Page(i).GroupCondition = "PJ";
  // Caught by hand because the message matters too: it must name the field by its caption, Nome.
  // The check after the block shows that the wizard stayed on step 0.
  try {
    frame_.WizardNext();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string("É necessário o preenchimento do campo \"Nome\""_w), e.Message());
  }
  EXPECT_EQ(0, frame_.WizardHeader().StepIndex());
  view_.FieldByName("NOME").SetAsString("Maria");
  frame_.WizardNext();
  EXPECT_EQ(1, frame_.WizardHeader().StepIndex());
  EXPECT_TRUE(frame_.Page(1).Visible());
  // With PJ false the condition of step 2 fails, so step 1 counts as the last although another
  // page exists.
  EXPECT_TRUE(frame_.IsLastStep());
  frame_.WizardNext();
  EXPECT_EQ(1, frame_.WizardHeader().StepIndex());  // the false step is skipped
  view_.FieldByName("PJ").SetAsBoolean(true);
  // The condition is evaluated afresh on each question, so changing PJ is enough to make step 2
  // reachable.
  EXPECT_FALSE(frame_.IsLastStep());
  frame_.WizardNext();
  EXPECT_EQ(2, frame_.WizardHeader().StepIndex());
}

}  // namespace
}  // namespace kuv

namespace kuv {
namespace {

// A lookup-bearing control that notes the frame messages it receives.
class TMessageNotingControl : public TWinControl {
 public:
  // Static because the frame creates and destroys the control, and the note made during tear-down
  // must outlive it. It is shared by all instances, so a test clears it first.
  static inline std::vector<std::string> Seen;

 protected:
  // WParam carries a pointer whose type depends on the message: the changed field for
  // MF_FIELDCHANGED, a text for MF_SAVESETTINGS. Reading it under the wrong message would be
  // undefined.
  void WndProc(TMessage& message) override {
    if (message.Msg == MF_FIELDCHANGED)
      Seen.push_back("changed " + reinterpret_cast<TField*>(message.WParam)->FieldName());
    else if (message.Msg == MF_RELOADIFCHANGED || message.Msg == MF_REFRESHDISPLAY)
      Seen.push_back(message.Msg == MF_RELOADIFCHANGED ? "reload" : "refresh");
    else if (message.Msg == MF_SAVESETTINGS)
      Seen.push_back(std::string("save ") + reinterpret_cast<const char*>(message.WParam));
    // Messages are passed on whether noted or not, so the control still behaves as a normal
    // window.
    TWinControl::WndProc(message);
  }
};

TEST(MethodFrameMessagesTest, LookupControlsHearOfChangesAndSaveTheirSettingsOnTearDown) {
  test::TFrameOnForm on;
  RegisterFrameControl("Edit", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
  RegisterFrameControl("CheckListPopup",
                       [](const TFrameControlContext&) { return std::make_unique<TMessageNotingControl>(); });
  auto rows = test::Table({{"UF", 'A', 20}, {"CIDADE", 'A', 20}}, {{Variant("SP"), Variant("Santos")}});
  for (int i = 0; i < 2; ++i) rows->FieldDef(i).Flags = kSymbolVisible;
  // The lookup source and the editor kind together give UF the noting control, while CIDADE stays
  // a plain edit and adds no notes.
  rows->FieldDef(0).LookupSource = "list:\"SP\",\"Sao Paulo\"";
  rows->FieldDef(0).EditorKind = 6;
  on.Frame.RegKey = "FILTROS";
  on.Bind(std::move(rows));
  // Drops whatever arrived during binding, so the final comparison covers only the three steps
  // below.
  TMessageNotingControl::Seen.clear();

  on.View.FieldByName("CIDADE").SetAsString("Campinas");
  on.Frame.Clear();
  on.Frame.SetMethodView(nullptr);
  // The saved text is the RegKey set above, and it arrives while the view is being removed, before
  // the control is gone.
  EXPECT_EQ((std::vector<std::string>{"changed CIDADE", "reload", "refresh", "save FILTROS"}),
            TMessageNotingControl::Seen);
}

}  // namespace
}  // namespace kuv
