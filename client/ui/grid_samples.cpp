// The grids' samples: a string grid scrolled to row 10 and column 3, with
// both scroll bars, their arrows, tracks and thumbs, and the corner between;
// and an editable grid with a footer, its cells painted by an application's
// painter (the toolkit's own painters leave cells to the style library).
#include "client/ui/gallery_samples.h"
#include "client/ui/grid_cell_data.h"
#include "client/ui/pal_grid.h"
#include "platform/controls/string_grid.h"
#include "platform/graphics/canvas.h"
#include "server/common/objects/com_object.h"

namespace kuv {

namespace {

void DrawScrolledGridSample(TDeviceContext& dc) {
  TStringGrid grid;
  grid.SetBounds(0, 0, 240, 140);
  grid.SetColCount(8);
  grid.SetRowCount(20);
  grid.SetDefaultColWidth(50);
  grid.SetDefaultRowHeight(20);
  for (int32_t row = 0; row < 20; ++row)
    for (int32_t col = 0; col < 8; ++col) grid.SetCells(col, row, std::to_string(col) + "," + std::to_string(row));
  grid.SetTopRow(10);
  grid.SetLeftCol(3);
  grid.PaintTo(dc, 0, 0);
}

// Each cell framed in grey on the button face (titles), a pale blue
// (selected) or white, or the colour the grid overrides it with; its text
// aligned as the grid says.
class TSampleCellPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  void Paint(IControl*, TDeviceContext* dc, IInterface* data, const TRect& rect, const char*) override {
    IntfPtr<IGridCellData> cell = Supports<IGridCellData>(data);
    if (!cell) return;
    IntfPtr<IString> text;
    cell->GetText(text);
    TCanvas canvas(dc);
    const bool selected = cell->GetState() & kCellSelected, fixed = cell->GetState() & kCellFixed;
    const TColor back = cell->GetBackgroundOverride();
    canvas.Brush.Color = back != clNone ? back : fixed ? clBtnFace : selected ? RGB(200, 220, 255) : clWhite;
    canvas.Pen.Color = RGB(160, 160, 160);
    canvas.Rectangle(rect);
    canvas.Brush.Style = TBrushStyle::bsClear;
    TRect inner{rect.Left + 3, rect.Top, rect.Right - 3, rect.Bottom};
    const uint32_t align = cell->GetAlignment() == 1 ? DT_RIGHT : cell->GetAlignment() == 2 ? DT_CENTER : DT_LEFT;
    canvas.DrawText(IStringToStr(text.get()), inner, align | DT_SINGLELINE | DT_VCENTER);
  }
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect&, const char*) override {}
  bool Query(IControl*, const char*) override { return false; }
};

// The form the grid finds its painter in.
class TSampleGridForm : public TWinControl {
 public:
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid == IIDOf<IPainter>()) return Painter->QueryInterface(iid, obj) == S_OK;
    return TWinControl::GetInterface(iid, obj);
  }

 private:
  // The paint manager keeps the painter it found for a class weakly, so it
  // lives as long as the process.
  static inline IntfPtr<TSampleCellPainter> Painter{NewCOMObject<TSampleCellPainter>()};
};

// A class of its own, as the paint manager keeps painters by class name.
class TSamplePalGrid : public TPalGrid {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TSamplePalGrid");
    TPalGrid::AddClassNames(names);
  }
};

void DrawPalGridFooterSample(TDeviceContext& dc) {
  TSampleGridForm form;
  form.SetBounds(0, 0, 302, 100);
  TSamplePalGrid grid;
  grid.SetParent(&form);
  grid.SetFixedCols(0);
  grid.SetColCount(3);
  grid.SetRowCount(3);
  grid.SetDefaultColWidth(100);
  const char* const cells[2][3] = {{"Produto", "Qtde", "Valor"}, {"Caneta", "3", "4.5"}};
  for (int32_t row = 0; row < 2; ++row)
    for (int32_t col = 0; col < 3; ++col) grid.SetCells(col, row, cells[row][col]);
  grid.OnGetDrawStyle = [](TPalGrid&, int32_t c, int32_t r, TDrawStyle& s) {
    if (r > 0 && c == 2) s = TDrawStyle::dsCurrency;
    if (r > 0 && c == 1) s = TDrawStyle::dsInteger;
  };
  grid.FooterValues = {{1, "3", 1}, {2, "Total 4,50", 2}};
  grid.SetOptions(dgeShowFooter);
  grid.SetBounds(0, 0, 302, 100);
  grid.PaintTo(dc, 0, 0);
  grid.SetParent(nullptr);
}

}  // namespace

std::vector<TGallerySample> GridSamples() {
  return {{"grid-scroll-bars", 240, 140, DrawScrolledGridSample}, {"pal-grid-footer", 302, 100, DrawPalGridFooterSample}};
}

}  // namespace kuv
