// A picture of the flat editors of method frames on a form, against its reference.
#include "client/frameeditors/editor_fixture_for_tests.h"
#include "client/frameeditors/flat_db_check_box.h"
#include "client/frameeditors/flat_db_edit.h"
#include "client/frameeditors/flat_db_lookup_combo_box.h"
#include "client/frameeditors/flat_db_memo.h"
#include "client/ui/painter_data.h"
#include "client/ui/reference_picture_for_tests.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

// Initialised with the file's statics, so the fonts are pinned before the test body runs.
// FrameTextHeight keeps its first measurement, which a later pin could not change.
const bool kFlatEditorsFontsPinned = test::PinTestFonts();

// Gives an empty string when the object has no ITextControl or leaves the text null.
std::string PaintedText(IInterface* from) {
  IntfPtr<IString> text;
  if (auto control = Supports<ITextControl>(from)) control->GetText(text);
  return text ? IStringToStr(text.get()) : std::string();
}

// A plain flat style: white backgrounds, blue-grey frames, a grey button
// with a dark arrow, a box with a cross for a checked check box.
class TFlatStylePainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  // The part name chooses what is drawn, and an unknown part draws nothing. The string of "text"
  // comes from data, while "body" asks the control itself for its state and caption.
  void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& r, const char* part) override {
    TCanvas canvas(dc);
    const std::string name = part;
    if (name == "background") {
      canvas.Brush = {clWhite, TBrushStyle::bsSolid};
      canvas.FillRect(r);
    } else if (name == "border") {
      canvas.Brush = {RGB(127, 157, 185), TBrushStyle::bsSolid};
      canvas.FrameRect(r);
    } else if (name == "button") {
      canvas.Brush = {RGB(220, 226, 235), TBrushStyle::bsSolid};
      // Stops one pixel short at the top, right and bottom, so a border drawn along those edges is
      // not covered.
      canvas.FillRect({r.Left, r.Top + 1, r.Right - 1, r.Bottom - 1});
      canvas.Brush.Color = RGB(60, 60, 60);
      canvas.Pen.Color = RGB(60, 60, 60);
      // The arrow is centred by whole-number division: in a button from (0, 0) to (17, 21) the
      // centre is (8, 10) and the corners are (5, 9), (11, 9) and (8, 12).
      const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
      canvas.Polygon({{x - 3, y - 1}, {x + 3, y - 1}, {x, y + 2}});
    } else if (name == "text") {
      TRect inner{r.Left + 3, r.Top, r.Right, r.Bottom};
      canvas.Brush.Style = TBrushStyle::bsClear;
      canvas.DrawText(PaintedText(data), inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    } else if (name == "body") {
      // A box 13 pixels square, 2 below the top; in a control 17 pixels high that leaves 2 below
      // it as well.
      TRect box{r.Left, r.Top + 2, r.Left + 13, r.Top + 15};
      canvas.Brush = {clWhite, TBrushStyle::bsSolid};
      canvas.FillRect(box);
      canvas.Brush.Color = RGB(127, 157, 185);
      canvas.FrameRect(box);
      auto state = Supports<ICheckBoxState>(control);
      // Only state 1 gets the cross; any other state, or a control without ICheckBoxState, shows
      // an empty box.
      if (state && state->GetState() == 1) {
        canvas.Pen.Color = RGB(30, 60, 120);
        // For a box at (0, 0) the strokes run from (3, 3) to (10, 10) and from (9, 3) to (2, 10).
        // The uneven offsets suit a LineTo that leaves out its end point, as GDI's does: both
        // strokes then cover columns 3 to 9.
        canvas.MoveTo(box.Left + 3, box.Top + 3);
        canvas.LineTo(box.Right - 3, box.Bottom - 3);
        canvas.MoveTo(box.Right - 4, box.Top + 3);
        canvas.LineTo(box.Left + 2, box.Bottom - 3);
      }
      TRect caption{box.Right + 5, r.Top, r.Right, r.Bottom};
      canvas.Brush.Style = TBrushStyle::bsClear;
      canvas.DrawText(PaintedText(control), caption, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  }
  // Sets the right edge alone, whatever the part, so a rectangle that starts at 0 becomes 17 wide.
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect& rect, const char*) override { rect.Right = 17; }
  bool Query(IControl*, const char*) override { return false; }
};

// The form hands its painter to the editors on it.
class TPaintedForm : public TWinControl {
 public:
  IntfPtr<TFlatStylePainter> Painter{NewCOMObject<TFlatStylePainter>()};
  bool GetInterface(const TGUID& iid, void** obj) override {
    // Only a request for the painter is diverted; other interfaces are still answered by the
    // control.
    if (iid == IIDOf<IPainter>()) return Painter->QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }
};

// Classes of their own: the process's paint manager keeps the painter it
// found for a class name.
template <class T>
class TPictured : public T {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    T::AddClassNames(names);
    // T must add its names first, because front() needs an entry to build on. The new name goes
    // ahead of the inherited ones, which stay in the list.
    names.insert(names.begin(), "Pictured" + names.front());
  }
};

using FlatEditorsPicture = test::EditorForm;

TEST_F(FlatEditorsPicture, EditMemoCheckBoxComboAndListOnAForm) {
  TkuvMethodView clientes;
  clientes.SetClientRecordset(
      test::Table({{"CLIENTE", 'N'}, {"NOME", 'A', 30}},
                  {{Variant(1), Variant("Ana")}, {Variant(2), Variant("Bia")}, {Variant(3), Variant("Caio")}})
          .release());
  clientes.Open();
  TDataSource listSource;
  listSource.SetDataSet(&clientes);
  form.Edit();
  // Posted before the memo is placed; the line break gives it two lines to draw.
  form.FieldByName("OBS").SetAsString("Primeira linha\r\nSegunda linha");
  form.Post();

  TPaintedForm painted;
  painted.SetParent(&top);
  painted.SetBounds(0, 0, 340, 150);
  painted.SetColor(clWindow);
  top.SetBounds(0, 0, 340, 150);
  // The parent has to be painted, as that is the control which answers for IPainter.
  Place<TPictured<TFlatDBEdit>>("NOME", {10, 10, 160, 31})->SetParent(&painted);
  auto* check = Place<TPictured<TFlatDBCheckBox>>("SITUACAO", {10, 40, 160, 57});
  check->SetParent(&painted);
  check->SetValueChecked("S;SIM");
  check->SetCaption("Ativo");
  auto* combo = Place<TPictured<TFlatDBLookupComboBox>>("CLIENTE", {10, 66, 160, 87});
  combo->SetParent(&painted);
  combo->SetListSource(&listSource);
  combo->SetKeyField("CLIENTE");
  combo->SetListField("NOME");
  // Set after the list source and field names, so the lookup is already configured when it
  // receives the form's key.
  combo->SetKeyValue(Value("CLIENTE"));
  Place<TPictured<TFlatDBMemo>>("OBS", {170, 10, 330, 70})->SetParent(&painted);
  auto* list = Place<TPictured<TFlatDBLookupListBox>>("CLIENTE", {170, 80, 330, 140});
  list->SetParent(&painted);
  list->SetListSource(&listSource);
  list->SetKeyField("CLIENTE");
  list->SetListField("NOME");
  // Replaces the height given to Place, 140 - 80 = 60, with that of three rows plus the insets,
  // enough for the three records of clientes.
  list->SetRowCount(3);

  // The picture is as large as top, which has the same size as painted, so the form fills it.
  TCairoDC picture(top.Width(), top.Height());
  top.PaintTo(picture, 0, 0);
  test::ExpectReferencePicture(picture, "flat-frame-editors");
}

}  // namespace
}  // namespace kuv
