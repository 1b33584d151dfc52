/*
 * Runs a whole frame over a view held in memory and checks what customisations stored in a memory
 * registry do to it. A test first stores values with Put, then calls Bind, which opens the view
 * and hands it to the frame, and that is when the registry is read. Results are looked up in three
 * places: the frame's field infos, the view's definitions and the view's fields. Tests that bind
 * more than once detach the frame and close the view in between.
 */
#include "client/methodframe/frame_customization.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/methodframe/frame_fixture_for_tests.h"
#include "client/methodframe/group_divider.h"
#include "client/methodframe/memory_registry_for_tests.h"
#include "platform/core/exception.h"
#include "platform/data/field.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// The message box routine is a plain function without captures, so the boxes are noted in this
// shared list; a test clears it before use.
std::vector<std::string> customizationBoxes;

int32_t NoteCustomizationBox(const std::string& text, const std::string& caption, uint32_t) {
  customizationBoxes.push_back(caption + ": " + text);
  return 1;
}

// A frame over vendas.Analise whose customisations live under "vendas.Analise\TELA".
class FrameCustomizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    on_.View.Transaction = "vendas.Analise";
    // Replaces the standard "Edit" kind with a bare control. This works because the constructor of
    // on_ has already registered the standard kinds; the other way round they would overwrite this
    // one.
    RegisterFrameControl("Edit", [](const TFrameControlContext&) { return std::make_unique<TWinControl>(); });
    on_.Frame.Registry = IntfPtr<IRegistry>(registry_);
    on_.Frame.CustomizationKey = "TELA";
  }
  // Levels are 0 for the application, 1 for the group and 2 for the user.
  void Put(int32_t level, const std::string& name, const std::string& value) {
    registry_->Put(level, "vendas.Analise\\TELA", name, value);
  }
  // Builds one row with three visible fields ordered 1, 2 and 3. adjust runs after these defaults
  // and before the view opens, so it can override them and still be seen by the frame.
  void Bind(const std::function<void(TkuvRecordset&)>& adjust = {}) {
    auto rows = test::Table({{"UF", 'A', 2}, {"CIDADE", 'A', 20}, {"OBS", 'A', 20}},
                            {{Variant("SP"), Variant("Santos"), Variant("x")}});
    for (int i = 0; i < 3; ++i) {
      rows->FieldDef(i).Flags = kSymbolVisible;
      rows->FieldDef(i).Order = static_cast<uint16_t>(i + 1);
    }
    if (adjust) adjust(*rows);
    on_.Bind(std::move(rows));
  }
  // Names of the visible fields in the frame's order, so one comparison covers both order and
  // visibility.
  std::vector<std::string> ShownNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < on_.Frame.FieldInfoCount(); ++i)
      if (on_.Frame.GetFieldInfo(i).Visible) names.push_back(on_.Frame.GetFieldInfo(i).Name);
    return names;
  }

  // Handed to the frame's interface pointer in SetUp; the bare pointer is kept for storing values
  // later.
  test::TMemoryRegistry* registry_ = new test::TMemoryRegistry;
  test::TFrameOnViewForm<test::TNamedMethodView> on_;
};

TEST_F(FrameCustomizationTest, StoredLevelsChangeCaptionVisibilityOrderGroupAndCompactMode) {
  Put(0, "UF.FIELDLABEL", "Estado");
  Put(2, "CIDADE.VISIBLE", "0");  // the user's level hides what the application shows
  // Order 0 is below UF's 1, yet the group name on the next line keeps OBS behind the ungrouped
  // fields.
  Put(0, "OBS.ORDER", "0");
  Put(0, "OBS.GROUPNAME", "Notas");
  Put(1, "COMPACTMODE", "1");
  Bind();
  EXPECT_TRUE(on_.Frame.Compact());
  // Orders are renumbered group by group: the ungrouped fields stay first.
  EXPECT_EQ((std::vector<std::string>{"UF", "OBS"}), ShownNames());
  EXPECT_EQ("Notas", on_.Frame.GetFieldInfo(2).GroupName);
  EXPECT_EQ("Estado", on_.Frame.GetFieldInfo(0).Caption);
  EXPECT_EQ("Estado", on_.View.FieldByName("UF").DisplayLabel());
  EXPECT_FALSE(on_.View.FieldByName("CIDADE").Visible);
  ASSERT_EQ(1u, on_.Frame.Dividers().size());
  // The divider shows the group name with a blank in front.
  EXPECT_EQ(" Notas", on_.Frame.Dividers()[0]->Caption());
}

TEST_F(FrameCustomizationTest, WithoutStoredValuesTheFrameKeepsItsDefinitionsAndMode) {
  Bind();
  EXPECT_FALSE(on_.Frame.Compact());
  EXPECT_EQ((std::vector<std::string>{"UF", "CIDADE", "OBS"}), ShownNames());
  EXPECT_TRUE(on_.View.FieldByName("CIDADE").Visible);
  EXPECT_TRUE(on_.Frame.Dividers().empty());
}

TEST_F(FrameCustomizationTest, NamedExtensionsWithoutAModuleFileLoadNothingAndTheFrameGoesOn) {
  Put(0, "_EXTENSION", " vendas ; falta ");  // no modules are listed beside the test program
  // The recorder stands in for the real box during Bind, and the previous routine is put back
  // before the expectations.
  TMessageBoxProc previous = MessageBoxRoutine().Exchange(&NoteCustomizationBox);
  customizationBoxes.clear();
  Bind();
  MessageBoxRoutine().Exchange(previous);
  EXPECT_TRUE(customizationBoxes.empty());
  EXPECT_TRUE(on_.Frame.Handlers().Items().empty());
  EXPECT_EQ(1, on_.Frame.PageCount());  // the frame goes on
}

TEST_F(FrameCustomizationTest, AFailingLoadIsReportedAsACorruptedCache) {
  // Makes the registry raise "cache ilegivel", which must come back behind the fixed prefix.
  registry_->Corrupted = true;
  try {
    Bind();
    FAIL() << "the load did not raise";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string("Erro no sistema de customização de telas, os arquivos de cache devem estar corrompidos:"
                          "cache ilegivel"_w),
              e.Message());
  }
  // The error leaves Bind before the frame becomes active.
  EXPECT_FALSE(on_.Frame.Active());
}

TEST_F(FrameCustomizationTest, AFixedListTakesTheCustomisedCaptionsOfItsOwnKeysOnly) {
  // RJ exists on both sides and takes the new caption, MG exists only here and must not appear,
  // and SP has no entry and keeps its own.
  Put(0, "UF.LOOKUPLIST", "list:'RJ','Rio de Janeiro';'MG','Minas';");
  Bind([](TkuvRecordset& rows) { rows.FieldDef(0).LookupSource = "list:'SP','Sao Paulo';'RJ','Rio';"; });
  EXPECT_EQ("list:'SP','Sao Paulo';'RJ','Rio de Janeiro';", on_.Frame.GetFieldInfo(0).LookupName);
  // "Rio de Janeiro" has 14 characters and "Sao Paulo" 9, so the width is measured on the merged
  // list and not on the defined one, where "Rio" is shorter still.
  EXPECT_EQ(1 + 14, on_.Frame.GetFieldInfo(0).LookupWidth);
}

TEST_F(FrameCustomizationTest, AListThatIsNotCustomisedOrNotFixedStaysAsDefined) {
  // The entry is a fixed list but CIDADE's source is not, so nothing is merged; UF is the opposite
  // case, a fixed list without an entry.
  Put(0, "CIDADE.LOOKUPLIST", "list:'1','Um';");  // CIDADE looks a transaction up
  Bind([](TkuvRecordset& rows) {
    rows.FieldDef(0).LookupSource = "list:'SP','Sao Paulo';";
    rows.FieldDef(1).LookupSource = "cidades.Lista";
  });
  EXPECT_EQ("list:'SP','Sao Paulo';", on_.Frame.GetFieldInfo(0).LookupName);
  EXPECT_EQ("cidades.Lista", on_.View.ResultSymbolDef(1).LookupSource);
}

// A further key is the whole key; custom mode reads its alternative key
// instead of "TELA". Neither reads what is stored under "TELA".
TEST_F(FrameCustomizationTest, AFurtherKeyOrCustomModesAlternativeKeyIsWhereTheCustomisationIsRead) {
  const struct {
    const char* Key;
    std::function<void(TCustomMethodFrame&)> Set;
  } cases[] = {
      {"telas\\analise", [](TCustomMethodFrame& frame) { frame.FurtherKey = "telas\\analise"; }},
      {"vendas.Analise\\MODELO",
       [](TCustomMethodFrame& frame) {
         frame.CustomMode = true;
         frame.AlternativeCustomizationKey = "MODELO";
       }},
  };
  // A decoy under the usual key: if it were read, UF's caption would be "Estado" and not "Uf".
  Put(0, "UF.FIELDLABEL", "Estado");
  for (const auto& c : cases) {
    // The frame is shared by both cases, so the settings of the previous one are taken back first.
    on_.Frame.FurtherKey.clear();
    on_.Frame.CustomMode = false;
    c.Set(on_.Frame);
    registry_->Put(0, c.Key, "CIDADE.FIELDLABEL", "Municipio");
    Bind();
    EXPECT_EQ("Uf", on_.Frame.GetFieldInfo(0).Caption) << c.Key;
    EXPECT_EQ("Municipio", on_.Frame.GetFieldInfo(1).Caption) << c.Key;
    // Detaches and closes so that the next pass can bind a new recordset to the same view.
    on_.Frame.SetMethodView(nullptr);
    on_.View.Close();
  }
}

// A designer's session shows the customisation on a copy of the definitions:
// the running view keeps its definitions and its fields as they were.
TEST_F(FrameCustomizationTest, CustomModeLeavesTheViewsDefinitionsAndFieldsAsTheyWere) {
  on_.Frame.CustomMode = true;
  on_.Frame.AlternativeCustomizationKey = "MODELO";
  registry_->Put(0, "vendas.Analise\\MODELO", "CIDADE.FIELDLABEL", "Municipio");
  registry_->Put(0, "vendas.Analise\\MODELO", "OBS.VISIBLE", "0");
  Bind();
  EXPECT_EQ("Municipio", on_.Frame.GetFieldInfo(1).Caption);
  EXPECT_EQ((std::vector<std::string>{"UF", "CIDADE"}), ShownNames());
  // The frame shows "Municipio" and hides OBS, while the view's definitions and fields keep what
  // Bind gave them.
  EXPECT_NE("Municipio", on_.View.ResultSymbolDef(1).GetCaption());
  EXPECT_TRUE(on_.View.ResultSymbolDef(2).Flags & kSymbolVisible);
  EXPECT_NE("Municipio", on_.View.FieldByName("CIDADE").DisplayLabel());
  EXPECT_TRUE(on_.View.FieldByName("OBS").Visible);
}

TEST_F(FrameCustomizationTest, NotNullReachesTheFieldOnlyWhenTheViewTakesRequiredFromItsDefinitions) {
  Put(0, "OBS.NOTNULL", "1");
  for (const bool fromDefs : {true, false}) {
    // Decides whether the entry's NOTNULL is passed on to the data field.
    on_.View.RequiredFromDefs = fromDefs;
    Bind();
    EXPECT_EQ(fromDefs, on_.View.FieldByName("OBS").Required) << fromDefs;
    // The definition takes NOTNULL in both passes, so the frame's own info is required even when
    // the field is not.
    EXPECT_EQ(1, on_.Frame.GetFieldInfo(2).Required) << fromDefs;
    on_.Frame.SetMethodView(nullptr);
    on_.View.Close();
  }
}

}  // namespace
}  // namespace kuv
