// The parameter dialog over the host in this process: its links and keys,
// named parameter sets kept per user in PARAMETROS_SALVOS, hidden
// parameters, and the selection of result rows of quillomar.produtos.Selecao.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/methodframe/frame_control_factory.h"
#include "client/methodinput/method_input.h"
#include "client/methodinput/row_key.h"
#include "client/methodinput/saved_parameter_sets.h"
#include "client/methodviews/parameter_view.h"
#include "platform/controls/application.h"
#include "platform/controls/messages.h"
#include "platform/controls/modal_form.h"
#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "server/common/objects/message_boxes.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/sales_host_for_tests.h"

namespace kuv {
namespace {

// Drives the modal parameter dialog from inside a callback: Show registers the callback as the
// modal user, ShowMethodInput runs the dialog, and the callback types and clicks in the user's
// place. Checks on the dialog sit in the callback, while the dialog is alive; checks on what it
// left behind follow on the view or on the stored rows. The tests share one host with its database
// and one client login, so sets and recent lists stored by one test are there for the next, and a
// test that changes the login affects what is read after it.
constexpr const char* kAnalysis = "quillomar.vendas.Analise";
constexpr const char* kSelection = "quillomar.produtos.Selecao";

class MethodInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::TSalesHost::Start(PROGRAMS_FOLDER, {"quillomar.kuv"});
    RegisterStandardFrameControls();
  }
  static void TearDownTestSuite() { test::TSalesHost::Stop(); }
  void SetUp() override { test::LogClientInAs(test::kTestUsers[0]); }
  void TearDown() override {
    // The callback still registered refers to locals of the test that has just ended, so it is
    // dropped before another form can call it.
    SetModalUser(nullptr);
    // A test may end while logged in as admin; the next one expects ana.
    test::LogClientInAs(test::kTestUsers[0]);
  }

  static void View(TkuvMethodView& view, const std::string& transaction) {
    view.Server = test::TSalesHost::Address();
    view.SetTransaction(transaction);
  }
  // Shows the dialog over view with the user's actions; answers ShowMethodInput's result.
  static bool Show(TkuvMethodView& view, std::function<void(TfrmMethodInput&)> user, bool selectRows = false,
                   std::vector<std::string>* hidden = nullptr, bool hideSave = false) {
    // The cast is to a reference, so a modal form of another class ends in std::bad_cast instead
    // of being driven as the dialog.
    SetModalUser([user](TCustomForm& form) { user(dynamic_cast<TfrmMethodInput&>(form)); });
    return ShowMethodInput(view, hideSave, hidden, false, false, selectRows, {}, nullptr);
  }
  // Gives the dialog's own parameter field, not the caller's view. Tests that change a field call
  // CMFrame.Edit() first.
  static TField& Param(TfrmMethodInput& dialog, const std::string& name) {
    return dialog.CMFrame.ParamsView()->FieldByName(name);
  }
  static std::vector<std::string> Combo(TfrmMethodInput& dialog) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < dialog.ComboBox1.Count(); ++i) items.push_back(dialog.ComboBox1.Items(i));
    return items;
  }
  // Reads the table by SQL, past TSavedParameterSets, so that a check does not depend on the class
  // that wrote the row. An empty result means the user has no such entry; CHAVE fixes the order
  // when a name is stored under several keys.
  static std::vector<std::string> Stored(const std::string& user, const std::string& entry) {
    return test::TSalesHost::Column("select VALOR_M from PARAMETROS_SALVOS where USUARIO = '" + user +
                                    "' and PARAMETRO = '" + entry + "' order by CHAVE");
  }
};

// Answers every message box with answer and keeps its caption and text.
struct TBoxAnswer {
  // The answer and the log are static because the hooks below capture nothing. Only one TBoxAnswer
  // should live at a time: a second would clear the first one's log, and its destructor would take
  // the hooks away from both.
  static inline std::vector<std::string> Seen;
  static inline int32_t Answer = IDNO;
  explicit TBoxAnswer(int32_t answer) {
    Seen.clear();
    Answer = answer;
    // Only the first hook records what was asked; message dialogs are answered with mrOk and leave
    // nothing in Seen.
    InstallMessageBoxHooks(
        [](const std::string& text, const std::string& caption, uint32_t flags) {
          Seen.push_back(caption + "|" + text + "|" + std::to_string(flags));
          return Answer;
        },
        [](const std::string&, TMsgDlgType, uint32_t, int32_t) { return mrOk; });
  }
  ~TBoxAnswer() { RemoveMessageBoxHooks(); }
};

TEST_F(MethodInput, ASetIsSavedLoadedAndDeletedForItsUserOnly) {
  const TDateTime january = EncodeDate(2024, 1, 5), june = EncodeDate(2024, 6, 1);
  TkuvMethodView view;
  View(view, kAnalysis);
  // ana saves "Mensal" with the reference R1 and January.
  ASSERT_TRUE(Show(view, [&](TfrmMethodInput& d) {
    // Ana has no recent list stored yet, so the default entry stands alone.
    EXPECT_EQ(Combo(d), std::vector<std::string>{std::string("< Padrão >"_w)});
    d.CMFrame.Edit();
    Param(d, "REFERENCIA").SetAsString("R1");
    Param(d, "DATA_INI").SetAsDateTime(january);
    // The name is typed, not picked, so no item is selected and the list is later stored with -1
    // as its last line.
    d.ComboBox1.SetText("Mensal");
    d.SpeedButton1Click();
    d.Button1Click();
  }));
  // The recent list as stored, Windows-1252; the typed name selected no item.
  EXPECT_EQ(Stored("ana", "MRU"), std::vector<std::string>{"< Padr\xE3o >\r\nMensal\r\n-1"});
  ASSERT_EQ(Stored("ana", "Mensal").size(), 1u);

  // Loading takes the reference back; the date keeps what the user has now.
  ASSERT_TRUE(Show(view, [&](TfrmMethodInput& d) {
    EXPECT_EQ(Combo(d), (std::vector<std::string>{std::string("< Padrão >"_w), "Mensal"}));
    // The stored selection was -1, yet the dialog opens on entry 0, the default.
    EXPECT_EQ(d.ComboBox1.ItemIndex(), 0);
    d.CMFrame.Edit();
    // Both values differ from the saved R1 and January, so the checks after the load can tell what
    // came from the set and what was left alone.
    Param(d, "REFERENCIA").SetAsString("outra");
    Param(d, "DATA_INI").SetAsDateTime(june);
    d.ComboBox1.SetItemIndex(1);
    d.ComboBox1Click();
    EXPECT_EQ(Param(d, "REFERENCIA").AsString(), "R1");
    EXPECT_EQ(Param(d, "DATA_INI").AsDateTime(), june);
    d.Button1Click();
  }));
  // After OK the loaded value has reached the caller's view too.
  EXPECT_EQ(view.GetParam("REFERENCIA").ToString(), "R1");

  // admin sees none of it, and deleting the same name leaves ana's row.
  test::LogClientInAs(test::kTestUsers[2]);
  // No user name is passed: whose sets are read and deleted follows from the login, which
  // therefore has to change first.
  TSavedParameterSets adminSets(kAnalysis, 0, view.Server);
  std::vector<std::string> items;
  std::string data;
  EXPECT_FALSE(adminSets.LoadRecentList(items));
  EXPECT_FALSE(adminSets.LoadSet("Mensal", data));
  adminSets.DeleteSet("Mensal");
  EXPECT_EQ(Stored("ana", "Mensal").size(), 1u);

  // ana deletes it after confirming; the list keeps only the default.
  test::LogClientInAs(test::kTestUsers[0]);
  TBoxAnswer yes(IDYES);
  ASSERT_TRUE(Show(view, [&](TfrmMethodInput& d) {
    d.ComboBox1.SetItemIndex(1);
    d.SpeedButton2Click();
    EXPECT_EQ(Combo(d), std::vector<std::string>{std::string("< Padrão >"_w)});
    EXPECT_EQ(d.ComboBox1.ItemIndex(), 0);
    d.Button1Click();
  }));
  // The flags are compared as a decimal number: 4 + 32 + 256 gives "|292" at the end.
  // MB_DEFBUTTON2 makes No the default button, so a hasty Enter does not delete.
  const std::string asked = ApplicationTitle() + std::string("|Confirma exclusão da configuração \"Mensal\"|"_w) +
                            std::to_string(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(TBoxAnswer::Seen, std::vector<std::string>{asked});
  EXPECT_TRUE(Stored("ana", "Mensal").empty());
  // The stored form is one entry a line and then the selected index, here 0 because the delete
  // went back to the default. The escape \xE3 ends before the "o", which is no hexadecimal digit.
  EXPECT_EQ(Stored("ana", "MRU"), std::vector<std::string>{"< Padr\xE3o >\r\n0"});
}

TEST_F(MethodInput, NoKeepsTheSetAndTheDefaultEntryDeletesNothing) {
  TkuvMethodView view;
  View(view, kAnalysis);
  TSavedParameterSets sets(kAnalysis, 0, view.Server);
  // Stored before the dialog opens, so that it starts with two entries and the default selected.
  sets.SaveRecentList({std::string("< Padrão >"_w), "Fica"}, 0);
  TMemoryStream saved;
  view.GetParamsRecordset()->SaveToStream(saved, 1);
  sets.SaveSet("Fica", saved.ToString());
  TBoxAnswer no(IDNO);
  Show(view, [&](TfrmMethodInput& d) {
    d.SpeedButton2Click();  // "< Padrão >": no question
    EXPECT_TRUE(TBoxAnswer::Seen.empty());
    d.ComboBox1.SetItemIndex(1);
    d.SpeedButton2Click();
    EXPECT_EQ(Combo(d).size(), 2u);
  });
  // One question for two clicks: the default entry asked nothing, "Fica" asked once and was kept
  // on No.
  EXPECT_EQ(TBoxAnswer::Seen.size(), 1u);
  EXPECT_EQ(Stored("ana", "Fica").size(), 1u);
  // DeleteSet itself asks nothing; the question belongs to the dialog's button.
  sets.DeleteSet("Fica");
  EXPECT_TRUE(Stored("ana", "Fica").empty());
}

TEST_F(MethodInput, ASetUnderTheOlderKeyIsServedAndADamagedOneChangesNothing) {
  TkuvMethodView view;
  View(view, kAnalysis);
  // A set as the dialog saves it: the parameters' one row.
  view.SetParam("REFERENCIA", Variant("antiga"));
  // Posts the value just set, so that the row written to the stream below holds "antiga".
  view.GetParamsRecordset()->PostPending();
  TMemoryStream older;
  view.GetParamsRecordset()->SaveToStream(older, 1);
  const std::string names[] = {"parametro", "tipo", "chave", "valor_m"};
  // Values pair with names by position. This key ends with the transaction's name, while the
  // damaged set's key has a 0 after it; the dialog must find sets under both.
  const Variant olderValues[] = {Variant("Velho"), Variant("M"), Variant("SavedMethods\\quillomar.vendas.Analise"),
                                 Variant(older.ToString())};
  // Called directly because the test has to choose the key itself.
  KuvCall("quillomar.configuracoes.gravaparam", names, olderValues, view.Server);
  // Only the first half of the bytes is stored, so the set is found but cannot be read to its end.
  const Variant damaged[] = {Variant("Estragado"), Variant("M"), Variant("SavedMethods\\quillomar.vendas.Analise0"),
                             Variant(older.ToString().substr(0, older.ToString().size() / 2))};
  KuvCall("quillomar.configuracoes.gravaparam", names, damaged, view.Server);
  // Moves the view away from "antiga", which can then only come back from the stored set.
  view.SetParam("REFERENCIA", Variant("nova"));

  Show(view, [&](TfrmMethodInput& d) {
    // Stored sets the recent list does not name yet.
    for (const char* name : {"Velho", "Estragado", "Nenhum"}) d.ComboBox1.AddItem(name);
    d.ComboBox1.SetText("Velho");
    d.ComboBox1Click();
    EXPECT_EQ(Param(d, "REFERENCIA").AsString(), "antiga");
    d.CMFrame.Edit();
    Param(d, "REFERENCIA").SetAsString("mantida");
    d.ComboBox1.SetText("Estragado");
    // A set that cannot be read raises an exception and leaves the fields as they were, whereas a
    // name with nothing stored is passed over quietly.
    EXPECT_THROW(d.ComboBox1Click(), Exception);
    EXPECT_EQ(Param(d, "REFERENCIA").AsString(), "mantida");
    // Nothing under the name: nothing changes.
    d.ComboBox1.SetText("Nenhum");
    d.ComboBox1Click();
    EXPECT_EQ(Param(d, "REFERENCIA").AsString(), "mantida");
  });
  // The older key's set goes with the delete as well.
  TSavedParameterSets(kAnalysis, 0, view.Server).DeleteSet("Velho");
  TSavedParameterSets(kAnalysis, 0, view.Server).DeleteSet("Estragado");
  EXPECT_TRUE(Stored("ana", "Velho").empty());
  EXPECT_TRUE(Stored("ana", "Estragado").empty());
}

TEST_F(MethodInput, StepsShowTheWizardLinksAndEnterFollowsNext) {
  TkuvMethodView view;
  View(view, "quillomar.clientes.Cadastro");
  std::string refused;
  Show(view, [&](TfrmMethodInput& d) {
    TLinks& links = d.LinkList1.Links();
    EXPECT_TRUE(links.GetLink(TfrmMethodInput::lnkPrior)->Visible());
    EXPECT_TRUE(links.GetLink(TfrmMethodInput::lnkNext)->Visible());
    EXPECT_TRUE(links.GetLink(TfrmMethodInput::lnkSpacer)->Visible());
    EXPECT_FALSE(links.GetLink(TfrmMethodInput::lnkOk)->Visible());
    EXPECT_EQ(links.GetLink(TfrmMethodInput::lnkOk)->Caption(), "(F12) OK");
    // The message is carried out of the callback and compared once the dialog is gone. If Enter
    // raised nothing, refused stays empty and that comparison fails.
    try {
      d.Perform(WM_KEYDOWN, VK_RETURN);  // "Próximo" with the required code empty
    } catch (const Exception& e) {
      refused = e.what();
    }
  });
  EXPECT_EQ(refused, "É necessário o preenchimento do campo \"Código\""_w);

  TkuvMethodView selection;
  View(selection, kSelection);
  bool cancelled = false;
  const bool ok = Show(selection, [&](TfrmMethodInput& d) {
    TLinks& links = d.LinkList1.Links();
    EXPECT_FALSE(links.GetLink(TfrmMethodInput::lnkNext)->Visible());
    EXPECT_TRUE(links.GetLink(TfrmMethodInput::lnkOk)->Visible());
    d.CMFrame.Edit();
    Param(d, "CATEGORIA").SetAsString("Bebidas");
    d.Perform(WM_KEYDOWN, 0x1B);  // Esc: Cancelar
    cancelled = d.ModalResult() == mrCancel;
  });
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(ok);
  // "Bebidas" was typed only into the dialog; after Esc the view must not have it. Null and empty
  // both count as no value.
  EXPECT_TRUE(selection.GetParam("CATEGORIA").IsNull() || selection.GetParam("CATEGORIA").ToString().empty());
}

TEST_F(MethodInput, HiddenNamesAreNotShownWhateverTheirCase) {
  TkuvMethodView view;
  View(view, kSelection);
  std::vector<std::string> hidden{"categoria"};
  // Should the callback not run, both stay -1 and the check fails, since -1 is not -1 - 1.
  int shownWith = -1, shownWithout = -1;
  Show(view, [&](TfrmMethodInput& d) { shownWith = d.CMFrame.VisibleFieldCount(); }, false, &hidden);
  Show(view, [&](TfrmMethodInput& d) { shownWithout = d.CMFrame.VisibleFieldCount(); });
  // Compared with the same dialog without hidden names, so the test does not depend on how many
  // fields the transaction has.
  EXPECT_EQ(shownWith, shownWithout - 1);
}

TEST_F(MethodInput, TheDialogAnswersTheCallersDocument) {
  TkuvMethodView view;
  View(view, kSelection);
  TfrmMethodInput other;  // any document will do
  IntfPtr<IDocument> document(static_cast<IDocument*>(&other));
  bool same = false;
  // Registered directly, because Show always passes an empty document.
  SetModalUser([&](TCustomForm& form) {
    void* found = nullptr;
    form.GetInterface(IDocument::IID, &found);
    // Both sides are IDocument pointers; a form's own address may differ from that of its
    // IDocument part. A null answer compares unequal.
    same = found == static_cast<IDocument*>(&other);
    // GetInterface hands out a counted reference, which is given back here.
    if (found) static_cast<IDocument*>(found)->Release();
  });
  ShowMethodInput(view, true, nullptr, false, false, false, document, nullptr);
  EXPECT_TRUE(same);
}

// The rows of the selection: the second OK keeps the ticked ones.
TEST_F(MethodInput, TheSelectionKeepsTheTickedRows) {
  // The three outcomes of the first OK: several rows open the grid (4 shown, one unticked, 3
  // kept), a single row is taken at once without a grid, and no rows open an empty grid whose
  // second OK still succeeds with 0 rows.
  struct TCase {
    std::string Category, Name;
    int Shown;   // rows in the grid after the first OK (-1: closed at once)
    int Kept;    // rows the caller gets
  } cases[] = {{"Bebidas", "", 4, 3}, {"Padaria", "Bolo", -1, 1}, {"Nada", "", 0, 0}};
  for (const TCase& c : cases) {
    TkuvMethodView view;
    View(view, kSelection);
    view.SetParam("CATEGORIA", Variant(c.Category));
    if (!c.Name.empty()) view.SetParam("NOME", Variant(c.Name));
    int shown = -1;
    const bool ok = Show(
        view,
        [&](TfrmMethodInput& d) {
          d.Button1Click();
          // With a single row the first OK has already closed the dialog, so shown keeps its -1.
          if (d.ModalResult() == mrOk) return;
          shown = d.kuvMethod.RecordCount();
          EXPECT_TRUE(d.DBGridEx1.Visible());
          EXPECT_FALSE(d.CMFrame.Visible());
          EXPECT_EQ(d.kuvMethod.Fields(0).FieldName(), kSelectionFieldName);
          EXPECT_EQ(d.kuvMethod.Fields(0).DisplayLabel(), "Seleção"_w);
          EXPECT_EQ(d.TickedCount(), static_cast<size_t>(shown));
          // The steps below need a second row to move to.
          if (shown > 1) {
            d.btdesmarcaClick();
            EXPECT_EQ(d.TickedCount(), 0u);
            d.btmarcaClick();
            d.kuvMethod.Next();
            d.kuvMethod.Edit();
            d.kuvMethod.FieldByName(kSelectionFieldName).SetAsBoolean(false);
            // Cancel drops the row's pending edit, but the tick has to survive it: of 4 ticked
            // rows 3 remain.
            d.kuvMethod.Cancel();
            EXPECT_EQ(d.TickedCount(), static_cast<size_t>(shown - 1));
          }
          d.Button1Click();
          EXPECT_EQ(d.kuvMethod.RecordCount(), c.Kept) << "in the dialog";
          // The unticked rows must leave the result recordset as well as the dialog's view; the
          // caller's own view is checked after the dialog.
          EXPECT_EQ(d.kuvMethod.GetResultRecordset()->RecordCount(), c.Kept) << "its result";
        },
        true);
    EXPECT_TRUE(ok) << c.Category;
    EXPECT_EQ(shown, c.Shown) << c.Category;
    EXPECT_EQ(view.RecordCount(), c.Kept) << c.Category;
  }
}

TEST_F(MethodInput, APictureOfTheSelection) {
  TkuvMethodView view;
  View(view, kSelection);
  view.SetParam("CATEGORIA", Variant("Mercearia"));
  std::filesystem::create_directories(KUV_ARTIFACTS_FOLDER);
  const std::string path = std::string(KUV_ARTIFACTS_FOLDER) + "/parametros-selecao.png";
  Show(
      view,
      [&](TfrmMethodInput& d) {
        // The first OK runs the selection and brings up the grid; the category needs more than one
        // row, or the dialog would close here.
        d.Button1Click();
        d.kuvMethod.Next();
        d.kuvMethod.Edit();
        d.kuvMethod.FieldByName(kSelectionFieldName).SetAsBoolean(false);
        d.kuvMethod.Cancel();
        d.SetBounds(0, 0, 520, 300);
        // The window handle has to exist before the form is painted without being shown on a
        // screen.
        d.HandleNeeded();
        TCairoDC dc(d.Width(), d.Height());
        // The qualified name calls TWinControl's own PaintTo, with no virtual dispatch to an
        // override.
        d.TWinControl::PaintTo(dc, 0, 0);
        dc.SavePng(path);
      },
      true);
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kuv
