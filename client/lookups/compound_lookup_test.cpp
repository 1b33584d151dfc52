// The compound lookup over a customers view whose calls the test answers,
// bound to a field of an edited form: arrangement, loading by mode, the
// key parameter, typed codes, the incremental search, refresh done and
// copy-back, fixed lists, the filter drop-down and the filter settings.
#include "client/lookups/compound_lookup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "client/framecontrols/frame_buttons.h"
#include "client/frameeditors/flat_db_lookup_combo_box.h"
#include "client/frameeditors/lookup_copy.h"
#include "client/lookups/flat_combo_box.h"
#include "client/lookups/lookup_filter_settings.h"
#include "client/lookups/lookup_test_views_for_tests.h"
#include "client/lookups/method_filter.h"
#include "client/methodviews/frame_messages.h"
#include "client/ui/flat_edit.h"
#include "client/ui/popup_listbox.h"
#include "platform/config/registry.h"
#include "platform/controls/beep.h"
#include "platform/controls/form.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/data/data_link.h"
#include "platform/data/data_source.h"
#include "platform/graphics/recording_dc.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {
namespace {

// Marks a parameter that takes its value from the form field of the same name. A lookup with such
// a parameter reports DependsOnForm, and its call for UF carries the form's "SP".
constexpr uint16_t kFromForm = 0x02;

// The edited form: its lookups are customer views the test answers.
class TLookupFormView : public TkuvMethodView {
 public:
  // Runs on each new view before the lookup receives it, so the parameters and result flags are
  // already in place when the lookup examines them.
  std::function<void(test::TAnsweredView&)> PrepareLookup;
  // Not owned: it points at the view made last, which lives only as long as the lookup that owns
  // it. Every further lookup on this form overwrites it.
  test::TAnsweredView* Lookup = nullptr;

  // The transaction name is ignored and the four string references are left untouched, so the
  // tests set the key, display and code fields on the lookup themselves.
  std::unique_ptr<TkuvCustomMethodView> CreateLookupView(const std::string&, std::string&, std::string&,
                                                         std::string&, std::string&) override {
    auto view = std::make_unique<test::TAnsweredView>();
    if (PrepareLookup) PrepareLookup(*view);
    Lookup = view.get();
    return view;
  }
};

// Holds one edited row, a host window and one lookup at a time. Time, beeps and the registry are
// replaced, so a test decides when a delay ends, counts the beeps and keeps its settings in a
// scratch folder.
class CompoundLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KUV_REGISTRY_FILE", (folder_ / "registry").c_str(), 1);
    SetWindowClock(&clock_);
    SetBeepRoutine([this] { ++beeps_; });
    // The single row starts without a customer but with UF "SP" and NOMETXT "abc". Expected
    // parameters such as "UF=SP;" and the incompatible key value come from here.
    form_.SetClientRecordset(test::Table({{"CLIENTE", 'N', 10}, {"UF", 'A', 2}, {"NOMETXT", 'A', 10}},
                                         {{Variant::Null(), Variant("SP"), Variant("abc")}})
                                 .release());
    form_.Open();
    // The tests assign fields directly, which needs the dataset in an edit state.
    form_.Edit();
    source_.SetDataSet(&form_);
    host_.SetBounds(0, 0, 600, 400);
    host_.Show();
    // As a frame does: a changed field is told to the lookup.
    frameLink_.SetDataSource(&source_);
    // Only the lookup held in lookup_ hears of changes. Before the first Make it is null, and
    // events that name no field are dropped, since the message carries the field's pointer.
    frameLink_.OnDataEvent = [this](TDataLink&, TDataEvent event, intptr_t info) {
      if (event == deFieldChange && lookup_ && info) lookup_->Perform(MF_FIELDCHANGED, static_cast<uintptr_t>(info));
    };
  }
  void TearDown() override {
    // Closing a filter leaves work in the message queue, so the queue is emptied while the clock,
    // the beep routine and the controls still exist.
    while (ProcessMessages()) {
    }
    SetBeepRoutine(nullptr);
    SetWindowClock(nullptr);
    unsetenv("KUV_REGISTRY_FILE");
  }
  // A lookup on CLIENTE over customers with parameters; filterable like kinds 5 and 7.
  TCompoundLookup& Make(std::initializer_list<std::tuple<const char*, char, uint16_t, uint16_t>> params,
                        bool filterable, const std::string& code = "CLIENTE", bool listMode = false) {
    form_.PrepareLookup = [params](test::TAnsweredView& view) {
      view.SetParams(params);
      // This flag on a result field, unlike the one on a parameter, makes HasCopyBack true: taking
      // a row also writes its UF into the form.
      view.SetResultFlags("UF", 0x02);  // copied into the form
    };
    // The previous lookup and its view are destroyed here, so a reference kept from an earlier
    // Make or View call must not be used afterwards.
    lookup_ = std::make_unique<TCompoundLookup>();
    lookup_->SetParent(&host_);
    lookup_->SetBounds(10, 10, 300, 21);
    lookup_->ListMode = listMode;
    lookup_->SetFilterable(filterable);
    lookup_->SetDataSource(&source_);
    lookup_->SetDataField("CLIENTE");
    lookup_->KeyField = "CLIENTE";
    lookup_->DisplayField = "NOME";
    lookup_->CodeField = code;
    // Comes last because this call makes the view and the list control from everything set above.
    // View() is valid only from here on.
    lookup_->SetTransaction("quillomar.clientes.Busca");
    return *lookup_;
  }
  test::TAnsweredView& View() { return *form_.Lookup; }
  TField& Field(const char* name) { return form_.FieldByName(name); }

  ScratchFolder folder_;
  TManualClock clock_;
  TLookupFormView form_;
  TDataSource source_;
  TDataLink frameLink_;
  TForm host_;
  // Declared after the host, source and form so that it is destroyed before them, while what it is
  // linked to still exists.
  std::unique_ptr<TCompoundLookup> lookup_;
  int beeps_ = 0;
};

// In the first case the width of 300 is split into 28 for the code, a gap of 3, the list from 31
// to 282, and 18 for the button. Without the button the list runs on to 300, and without a code it
// starts at 0.
TEST_F(CompoundLookupTest, ArrangementOfCodeListAndButton) {
  struct Case {
    const char* name;
    std::string code;
    bool filterable;
    bool listMode;
    TRect codeEdit;  // empty: hidden
    TRect list;
    int button;  // width
  };
  // CLIENTE is a number of 4 stored bytes, NOME a text of 30.
  const Case cases[] = {
      {"code and filter", "CLIENTE", true, false, {0, 0, 28, 21}, {31, 0, 282, 21}, 18},
      {"code without filter", "CLIENTE", false, false, {0, 0, 28, 21}, {31, 0, 300, 21}, 0},
      {"a long code is cut at 100", "NOME", false, false, {0, 0, 100, 21}, {103, 0, 300, 21}, 0},
      {"no code", "", true, false, {}, {0, 0, 282, 21}, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCompoundLookup& lookup = Make({{"NOME", 'A', 30, kSymbolVisible}}, c.filterable, c.code, c.listMode);
    EXPECT_EQ(lookup.FilterAllowed(), c.filterable);
    EXPECT_EQ(lookup.CodeEdit().Visible(), c.codeEdit.Width() > 0);
    // An empty rectangle in the table stands for a hidden edit, whose bounds don't matter.
    if (c.codeEdit.Width() > 0) {
      EXPECT_EQ(lookup.CodeEdit().BoundsRect(), c.codeEdit);
    }
    EXPECT_EQ(lookup.ListControl()->BoundsRect(), c.list);
    EXPECT_EQ(lookup.FilterButton().Visible(), c.button > 0);
    if (c.button) {
      EXPECT_EQ(lookup.FilterButton().BoundsRect(), (TRect{282, 0, 300, 21}));
    }
    EXPECT_EQ(lookup.Height(), 21);
  }
}

// The height set by Make doesn't hold in list mode: the control grows to the edit's height plus
// the list's, and the button covers both. The edit's right end is 300 less the button's 18.
TEST_F(CompoundLookupTest, InListModeTheCodeSpansTheTopAndTheListLiesBelow) {
  TCompoundLookup& lookup = Make({{"NOME", 'A', 30, kSymbolVisible}}, true, "CLIENTE", true);
  ASSERT_NE(lookup.ListBox(), nullptr);
  const int codeHeight = lookup.CodeEdit().Height();
  EXPECT_EQ(lookup.CodeEdit().BoundsRect(), (TRect{0, 0, 282, codeHeight}));
  EXPECT_EQ(lookup.ListBox()->BoundsRect(), (TRect{0, codeHeight, 282, codeHeight + lookup.ListBox()->Height()}));
  EXPECT_EQ(lookup.Height(), codeHeight + lookup.ListBox()->Height());
  EXPECT_EQ(lookup.FilterButton().Height(), lookup.Height());
}

// Both lookups are made filterable, so the visible flag on NOME alone decides. The checks go
// through lookup_ because each Make replaces the control.
TEST_F(CompoundLookupTest, FilteringNeedsAVisibleParameter) {
  EXPECT_FALSE(Make({{"NOME", 'A', 30, 0}}, true).FilterAllowed());
  EXPECT_TRUE(lookup_->AutoFilter()) << "without filtering lists load by themselves";
  EXPECT_TRUE(Make({{"NOME", 'A', 30, kSymbolVisible}}, true).FilterAllowed());
  EXPECT_FALSE(lookup_->AutoFilter());
  EXPECT_TRUE(lookup_->HasCopyBack());
}

TEST_F(CompoundLookupTest, LoadingFollowsTheModeAndWhetherTheListDependsOnTheForm) {
  struct Case {
    uintptr_t mode;
    bool dependsOnForm;
    bool loads;
  };
  // Modes 1 and 2 are opposites: 1 runs only a list that depends on the form, 2 only one that
  // doesn't. Modes 0 and 4 load an independent list, and 0 and 3 a dependent one.
  const Case cases[] = {{0, false, true}, {0, true, true},  {3, true, true},   {4, false, true},
                        {2, false, true}, {2, true, false}, {1, true, true},   {1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.dependsOnForm ? " dependent" : " independent"));
    Field("CLIENTE").SetAsInteger(1);
    TCompoundLookup& lookup = Make({{"UF", 'A', 2, static_cast<uint16_t>(c.dependsOnForm ? kFromForm : 0)}}, false);
    lookup.Perform(MF_LOADLIST, c.mode);
    // Holds even where no call was made: a mode that skips the list still counts as its load.
    EXPECT_TRUE(lookup.Loaded());
    EXPECT_EQ(lookup.DependsOnForm(), c.dependsOnForm);
    ASSERT_EQ(View().Calls.size(), c.loads ? 1u : 0u);
    if (c.loads) {
      EXPECT_EQ(View().Calls[0].Params, c.dependsOnForm ? "UF=SP;" : "UF=-;");
      // A call with 1 stays open until the test calls View().Answer, while one with 0 is finished
      // when Perform returns. Tests that read rows straight after loading therefore use mode 4.
      EXPECT_EQ(View().Calls[0].ExecMode, c.mode == 4 ? 0 : 1);
    }
    lookup.Perform(MF_LOADLIST, c.mode);
    EXPECT_EQ(View().Calls.size(), c.loads ? 1u : 0u) << "a loaded list loads once";
  }
}

// With filtering allowed and no auto filter, a list normally waits for the user. Here the form
// already holds key 3 and the view has a key parameter, so a call is made for that key, with NOME
// left null ("-"). The list stays stale afterwards.
TEST_F(CompoundLookupTest, TheKeyParameterTakesTheFormsValue) {
  Field("CLIENTE").SetAsInteger(3);
  TCompoundLookup& lookup = Make({{"NOME", 'A', 30, kSymbolVisible}, {"CLIENTE", 'N', 10, 0}}, true);
  lookup.Perform(MF_LOADLIST, 0);
  ASSERT_EQ(View().Calls.size(), 1u);
  EXPECT_EQ(View().Calls[0].Params, "NOME=-;CLIENTE=3;");
  EXPECT_TRUE(lookup.Stale());

  // A form value the key parameter cannot take.
  form_.PrepareLookup = [](test::TAnsweredView& view) {
    view.SetParams({{"NOME", 'A', 30, kSymbolVisible}, {"CLIENTE", 'N', 10, 0}});
  };
  // Kept outside lookup_, so the fixture sends it no field changes. Its field holds the text
  // "abc", which the numeric key parameter refuses when the list loads.
  TCompoundLookup text;
  text.SetParent(&host_);
  text.SetFilterable(true);
  text.SetDataSource(&source_);
  text.SetDataField("NOMETXT");
  text.KeyField = "CLIENTE";
  text.DisplayField = "NOME";
  text.SetTransaction("quillomar.clientes.Busca");
  try {
    text.Perform(MF_LOADLIST, 0);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Campo NOMETXT incompatível com chave da lista quillomar.clientes.Busca"_w);
  }
}

TEST_F(CompoundLookupTest, ATypedCodeIsTakenOrBeepsAndRestoresThePreviousCode) {
  TCompoundLookup& lookup = Make({{"UF", 'A', 2, 0}}, false);
  // The rows have the keys 1 to 3, so 3 is a code that can be found and 9 is one that can't.
  View().Rows = 3;
  Field("CLIENTE").SetAsInteger(1);
  lookup.Perform(MF_LOADLIST, 4);
  EXPECT_EQ(lookup.CodeEdit().Text(), "1");
  // Moves only the list's row. The code edit follows through the lookup's link to the list, not
  // through a change of the form's field.
  View().Locate("CLIENTE", Variant(2), 0);
  EXPECT_EQ(lookup.CodeEdit().Text(), "2") << "the list's row shows its code";

  lookup.CodeEdit().SetText("3");
  // The flag is set by hand to mark the text as typed, since the test puts it in from code.
  lookup.CodeEdit().SetModified(true);
  lookup.AcceptCode();
  EXPECT_EQ(Field("CLIENTE").AsInteger(), 3);
  EXPECT_EQ(Field("UF").AsString(), "MG") << "copy-back";
  EXPECT_EQ(beeps_, 0);

  // No row has the code 9, so the lookup beeps once, leaves the field at 3, and puts back that
  // value's code with the modified flag cleared.
  lookup.CodeEdit().SetText("9");
  lookup.CodeEdit().SetModified(true);
  lookup.AcceptCode();
  EXPECT_EQ(beeps_, 1);
  EXPECT_EQ(Field("CLIENTE").AsInteger(), 3);
  EXPECT_EQ(lookup.CodeEdit().Text(), "3");
  EXPECT_FALSE(lookup.CodeEdit().Modified());
}

TEST_F(CompoundLookupTest, AChangedFormValueTheListFollowsReloadsIt) {
  TCompoundLookup& lookup = Make({{"UF", 'A', 2, kFromForm}}, false);
  Field("CLIENTE").SetAsInteger(1);
  lookup.Perform(MF_LOADLIST, 0);
  View().Answer(1);
  ASSERT_EQ(View().Calls.size(), 1u);
  // The assignment reaches the lookup through frameLink_ as MF_FIELDCHANGED. UF is a parameter
  // taken from the form and differs from the value last used, so a second call starts.
  Field("UF").SetAsString("RJ");
  ASSERT_EQ(View().Calls.size(), 2u);
  EXPECT_EQ(View().Calls[1].Params, "UF=RJ;");
  EXPECT_EQ(View().Calls[1].ExecMode, 1);
  View().Answer(1);
  Field("UF").SetAsString("RJ");
  Field("CLIENTE").SetAsInteger(1);
  EXPECT_EQ(View().Calls.size(), 2u) << "an unchanged value, or the lookup's own field, reloads nothing";
}

TEST_F(CompoundLookupTest, RefreshingTheFramesListsReloadsALoadedListAtOnce) {
  TCompoundLookup& lookup = Make({{"UF", 'A', 2, kFromForm}}, false);
  lookup.RefreshLists();
  EXPECT_TRUE(View().Calls.empty()) << "a list not loaded waits for its load";
  Field("CLIENTE").SetAsInteger(1);
  lookup.Perform(MF_LOADLIST, 0);
  View().Answer(1);
  Field("UF").SetAsString("RJ");
  View().Answer(1);
  ASSERT_EQ(View().Calls.size(), 2u);
  // No form value has changed since the last answer, yet a third call is made. It runs with mode
  // 0, so the list is no longer stale when RefreshLists returns.
  lookup.RefreshLists();
  ASSERT_EQ(View().Calls.size(), 3u);
  EXPECT_EQ(View().Calls[2].Params, "UF=RJ;");
  EXPECT_EQ(View().Calls[2].ExecMode, 0);
  EXPECT_FALSE(lookup.Stale());
}

TEST_F(CompoundLookupTest, KeysOfTheList) {
  TCompoundLookup& lookup = Make({{"NOME", 'A', 30, kSymbolVisible}}, true);
  lookup.Perform(MF_LOADLIST, 0);
  TFlatDBLookupComboBox& combo = *lookup.ComboBox();
  combo.SetFocus();
  Field("CLIENTE").SetAsInteger(2);
  KeyDown(host_, VK_DELETE);
  EXPECT_TRUE(Field("CLIENTE").IsNull());
  KeyDown(host_, VK_DOWN);  // nothing listed yet: the filter opens
  ASSERT_NE(lookup.Filter(), nullptr);
  // Cancelling doesn't remove the filter at once: Filter() becomes null only after the queued
  // messages have been handled.
  lookup.Filter()->CancelClick();
  while (ProcessMessages()) {
  }
  EXPECT_EQ(lookup.Filter(), nullptr);
  EXPECT_FALSE(FilterDropDownOpen());
  // Keys go to the host's focused control, so the combo needs the focus again before Alt+End can
  // reach it.
  combo.SetFocus();
  KeyDown(host_, VK_END, ssAlt);
  ASSERT_NE(lookup.Filter(), nullptr);
  lookup.Filter()->CancelClick();
}

TEST_F(CompoundLookupTest, SearchStartsAtTheThirdCharacterAndAnEmptyTextRestoresTheRows) {
  TCompoundLookup& lookup = Make({{"NOME", 'A', 30, kSymbolVisible}}, true);
  View().Rows = 4;
  lookup.Perform(MF_LOADLIST, 0);  // without auto filter nothing runs
  EXPECT_TRUE(View().Calls.empty());
  // Opens the view directly, behind the lookup's back, to give it four rows to keep. The recorded
  // calls are then cleared so that the counts below cover searches only.
  View().Open();
  ASSERT_EQ(View().RecordCount(), 4);
  View().Calls.clear();

  lookup.Search("a");
  lookup.Search("ab");
  EXPECT_TRUE(View().Calls.empty());
  lookup.Search("abc");
  ASSERT_EQ(View().Calls.size(), 1u);
  EXPECT_EQ(View().Calls[0].RowLimit, 50);
  EXPECT_EQ(View().Calls[0].ExecMode, 1);
  EXPECT_EQ(View().Calls[0].Params, "NOME=%abc%;");
  EXPECT_TRUE(lookup.Searching());
  // No second call starts while one is open. The text is remembered, and the answer to "abc"
  // starts the search for "abcd".
  lookup.Search("abcd");  // typed while the search runs: searched when it ends
  View().Answer(1);
  ASSERT_EQ(View().Calls.size(), 2u);
  EXPECT_EQ(View().Calls[1].Params, "NOME=%abcd%;");
  View().Answer(1);
  EXPECT_FALSE(lookup.Searching());

  // Key 4 is in the four rows kept from before the search, so emptying the text brings them back
  // without another call.
  Field("CLIENTE").SetAsInteger(4);
  lookup.Search("");
  EXPECT_EQ(View().RecordCount(), 4) << "the kept rows hold the form's key";
}

TEST_F(CompoundLookupTest, TextTypedIntoTheComboSearchesOnceItRests) {
  for (const std::string typed : {"ab", "abc"}) {
    SCOPED_TRACE(typed);
    TCompoundLookup& lookup = Make({{"NOME", 'A', 30, kSymbolVisible}}, true);
    lookup.Perform(MF_LOADLIST, 0);
    View().Open();  // the combo searches a list it has
    View().Calls.clear();
    lookup.ComboBox()->SetFocus();
    // Virtual key codes of letters are their upper-case characters, hence the conversion.
    for (char c : typed) PressKey(host_, static_cast<uint16_t>(std::toupper(c)));
    // The search waits until typing has rested for this delay. Moving the manual clock makes it
    // due, and handling the messages runs it.
    clock_.Advance(TFlatDBLookupComboBox::kFilterDelay);
    ProcessMessages();
    // The case of the resulting text isn't fixed, so it is compared without regard to case and
    // then used as it stands in the expected parameter.
    const std::string text = lookup.ComboBox()->InlineEdit().Text();
    ASSERT_TRUE(AnsiSameText(text, typed)) << text;
    ASSERT_EQ(View().Calls.size(), typed.size() > 2 ? 1u : 0u);
    if (typed.size() > 2) {
      EXPECT_EQ(View().Calls[0].Params, "NOME=%" + text + "%;");
      EXPECT_EQ(View().Calls[0].RowLimit, 50);
    }
    lookup.ComboBox()->CloseUp(false);
  }
}

TEST_F(CompoundLookupTest, RefreshDoneClearsAFormValueMissingFromTheRowsWhileEditing) {
  for (bool editing : {true, false}) {
    SCOPED_TRACE(editing ? "editing" : "browsing");
    if (form_.State() == TDataSetState::dsBrowse) form_.Edit();
    Field("CLIENTE").SetAsInteger(9);
    // The value 9 can only be written while editing, so the browsing pass posts it before the
    // lookup loads. The rows hold only keys 1 and 2: an edited record loses the 9, a posted one
    // keeps it.
    if (!editing) form_.Post();
    TCompoundLookup& lookup = Make({{"UF", 'A', 2, 0}}, false);
    View().Rows = 2;
    lookup.Perform(MF_LOADLIST, 4);
    EXPECT_EQ(Field("CLIENTE").IsNull(), editing);
  }
}

TEST_F(CompoundLookupTest, FixedListsListTheirEntriesAndTakeTheChoice) {
  // Make isn't used, because a fixed list needs no key, display or code field and is bound to UF
  // instead of CLIENTE.
  auto fixed = [this](const std::string& list) -> TCompoundLookup& {
    lookup_ = std::make_unique<TCompoundLookup>();
    lookup_->SetParent(&host_);
    lookup_->SetDataSource(&source_);
    lookup_->SetDataField("UF");
    lookup_->SetTransaction(list);
    lookup_->Perform(MF_LOADLIST, 0);
    return *lookup_;
  };
  TCompoundLookup& printers = fixed("prnlist:");
  ASSERT_NE(printers.FixedCombo(), nullptr);
  ASSERT_EQ(printers.FixedValues().size(), 1u);
  EXPECT_EQ(printers.FixedValues()[0], std::make_pair(std::string("-1"), std::string("(Impressora Padrão)"_w)));

  // Quoted items are read in pairs of value and text, split by a comma or a blank. The five items
  // give SP with São Paulo and RJ with Rio, and MG is left without a partner.
  TCompoundLookup& states = fixed(std::string("list:'SP','São Paulo','RJ','Rio' 'MG'"_w));
  ASSERT_EQ(states.FixedValues().size(), 2u) << "an unpaired last item is left out";
  EXPECT_EQ(states.FixedCombo()->ItemIndex(), 0) << "the field's SP";
  states.FixedCombo()->DropDown();
  states.FixedCombo()->List()->SetItemIndex(1);
  // Closing with true accepts the selected entry. The field receives its value "RJ", not the text
  // "Rio".
  states.FixedCombo()->CloseUp(true);
  EXPECT_EQ(Field("UF").AsString(), "RJ");
}

TEST_F(CompoundLookupTest, TheFilterDropDownTakesTheRowItFound) {
  TCompoundLookup& lookup = Make({{"NOME", 'A', 30, kSymbolVisible}, {"CLIENTE", 'N', 10, 0}}, true);
  // The form has no customer yet, so the key parameter gives no reason to load, and the filter's
  // call below is the first.
  lookup.Perform(MF_LOADLIST, 0);
  lookup.OpenFilter();
  TMethodFilter* filter = lookup.Filter();
  ASSERT_NE(filter, nullptr);
  EXPECT_TRUE(lookup.FilterOpen());
  EXPECT_TRUE(FilterDropDownOpen());
  EXPECT_EQ(filter->Width(), 300);
  filter->Frame().ParamsView()->FieldByName("NOME").SetAsString("bia");
  filter->AutoFilterBox().SetChecked(true);
  filter->FirstLinkClick();
  ASSERT_EQ(View().Calls.size(), 1u);
  EXPECT_EQ(View().Calls[0].Params, "NOME=bia;CLIENTE=-;");
  View().Answer(1);
  // The drop-down closes as soon as the answer arrives, but the filter object goes only once the
  // messages are handled, so Filter() is checked after the loop.
  EXPECT_FALSE(FilterDropDownOpen());
  while (ProcessMessages()) {
  }
  EXPECT_EQ(lookup.Filter(), nullptr);
  EXPECT_TRUE(lookup.ChosenFromFilter());
  EXPECT_TRUE(lookup.AutoFilter());
  EXPECT_EQ(Field("CLIENTE").AsInteger(), 1);
}

TEST_F(CompoundLookupTest, FilterSettingsRoundTripAndRejectOtherVersionsAndCorruptData) {
  const std::string key = "SOFTWARE\\HOLTRAN\\METHODFRAME";
  {
    TCompoundLookup& lookup = Make({{"NOME", 'A', 30, kSymbolVisible}}, true);
    lookup.Perform(MF_LOADLIST, 0);
    // The version is stored beside the filter data, and the cases below compare it with that of
    // the view that loads the settings.
    View().SetParamsVersion(7);
    View().SetParam("NOME", Variant("bia"));
    lookup.OpenFilter();
    lookup.Filter()->AutoFilterBox().SetChecked(true);
    lookup.Filter()->FirstLinkClick();
    View().Answer(1);
    while (ProcessMessages()) {
    }
    // The message carries the key as a plain character pointer, so the string must outlive the
    // Perform call.
    lookup.Perform(MF_SAVESETTINGS, reinterpret_cast<uintptr_t>(key.c_str()));
  }
  TLookupFilterSettings saved = ReadLookupFilterSettings(key, "CLIENTE");
  EXPECT_TRUE(saved.AutoFilter);
  EXPECT_EQ(saved.FilterDataVersion, 7);
  EXPECT_FALSE(saved.FilterData.empty());
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key + "\\FILTERS\\CLIENTE", false));
    EXPECT_EQ(registry.GetDataType("FilterData"), TRegDataType::Binary);
    EXPECT_EQ(registry.ReadString("AutoFilter"), "1");
  }

  struct Case {
    const char* name;
    uint16_t version;
    std::string data;
    bool autoFilter;
    std::string nome;
    bool autoFilterKept;
  };
  // Data of another version is not applied and this lookup's auto filter stays off, but the stored
  // setting remains. Corrupt data of the right version leaves the lookup's auto filter on and NOME
  // unset, while the stored setting is switched off.
  const Case cases[] = {
      {"the same version", 7, saved.FilterData, true, "bia", true},
      {"another version", 8, saved.FilterData, false, "-", true},
      {"corrupt data", 7, "\x01\x02", true, "-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values are written anew for each case, because loading corrupt data changes what is
    // stored. The data is always stored as version 7, so only the view's version varies.
    WriteLookupAutoFilter(key, "CLIENTE", true);
    WriteLookupFilterData(key, "CLIENTE", c.data, 7);
    TCompoundLookup& lookup = Make({{"NOME", 'A', 30, kSymbolVisible}}, true);
    // Must precede MF_LOADSETTINGS, which decides by this version whether the saved data applies.
    View().SetParamsVersion(c.version);
    lookup.Perform(MF_LOADSETTINGS, reinterpret_cast<uintptr_t>(key.c_str()));
    EXPECT_EQ(lookup.AutoFilter(), c.autoFilter);
    const Variant nome = View().GetParam("NOME");
    EXPECT_EQ(nome.IsNull() || nome.IsEmpty() ? "-" : nome.ToString(), c.nome);
    EXPECT_EQ(ReadLookupFilterSettings(key, "CLIENTE").AutoFilter, c.autoFilterKept);
  }
}

}  // namespace
}  // namespace kuv
