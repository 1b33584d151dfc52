// How a column flow paints itself for the designer and the preview.
#include <memory>

#include "client/ui/draw_helpers.h"
#include "platform/core/stream.h"
#include "platform/graphics/picture_kinds.h"
#include "reports/model/md_column_flow_layout.h"
#include "reports/model/md_images.h"

namespace kuv::Reports {

namespace {

void SetPen(TCanvas& canvas, TColor color, bool dotted) {
  canvas.Pen.Color = color;
  canvas.Pen.Style = dotted ? TPenStyle::psDot : TPenStyle::psSolid;
}

void DrawPicture(TCanvas& canvas, const std::string& bytes, const TRect& area) {
  // Empty bytes, or bytes for which no graphic can be created, leave the area as it is.
  if (bytes.empty()) return;
  std::unique_ptr<TGraphic> graphic = CreateGraphic(SniffGraphicClass(bytes));
  if (!graphic) return;
  TMemoryStream stream(bytes);
  graphic->LoadFromStream(stream);
  graphic->Draw(canvas.Selected(), area);
}

// The check state of a Boolean text: "-1" counts as 1; 1 checked, 2 grayed.
int CheckState(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but blanks becomes empty and gives 0, as does other text such as "true"; " -1
  // " is trimmed and gives 1.
  std::string trimmed = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (trimmed == "-1") trimmed = "1";
  if (trimmed == "1") return 1;
  if (trimmed == "2") return 2;
  return 0;
}

}  // namespace

void TMDColumnFlowLayout::PaintBackground(TCanvas& canvas) {
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(ClientRect());
}

void TMDColumnFlowLayout::PaintGroupCaption(const std::string& text, TCanvas& canvas, const TRect& rect) {
  canvas.Font = TCanvasFont();
  canvas.Font.Name = "Segoe UI";
  canvas.Font.Bold = true;
  canvas.Font.Color = clWindowText;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextOut(rect.Left, rect.Top, text);
  SetPen(canvas, clWindowText, !viewMode_);
  // The bottom is exclusive: a band from 1 to 18 has its line on row 17, and the group's first
  // item starts on row 18.
  canvas.MoveTo(rect.Left, rect.Bottom - 1);
  canvas.LineTo(rect.Right, rect.Bottom - 1);
}

void TMDColumnFlowLayout::Paint() {
  TCanvas& canvas = Canvas();
  PaintBackground(canvas);
  if (FlowItems().Count() == 0)
    PaintEmpty(canvas);
  else
    PaintItems(&canvas, ClientRect());
  // Drawn after the items so that their painting cannot cover the border lines.
  PaintBorder(canvas);
  // In design mode focus alone is enough for the frame; in view mode FocusFrame() must also hold.
  if (Focused() && (FocusFrame() || !viewMode_)) PaintFocusFrame(canvas);
}

void TMDColumnFlowLayout::PaintEmpty(TCanvas& canvas) {
  SetPen(canvas, clBtnFace, true);
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Rectangle(ClientRect());
  canvas.Font = TCanvasFont();
  canvas.Font.Color = clBtnFace;
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect rect = ClientRect();
  canvas.DrawText(EmptyText(), rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TMDColumnFlowLayout::PaintItems(TCanvas* canvas, const TRect& rect) {
  if (!canvas) return;
  TMDGroupLayoutList& groups = Groups();
  // The index is handed on because the height of the caption band depends on it, and it must match
  // the one ArrangeItems used.
  for (int g = 0; g < groups.Count(); ++g)
    PaintGroup(*canvas, static_cast<TMDLayoutGroupItem&>(*groups.Group(g)), g, rect);
}

void TMDColumnFlowLayout::PaintGroup(TCanvas& canvas, TMDLayoutGroupItem& group, int index, const TRect& visible) {
  TdmMDOImages& images = GetMDOImages();
  // The band the arrangement gave the caption, so that its line runs above the first items.
  const TRect band{group.Left, group.Top, group.Left + group.Width, group.Top + GroupBandHeight(index)};
  if (!group.Caption.empty()) PaintGroupCaption(group.Caption, canvas, band);
  if (&group == DropTargetGroup()) {
    const int x = group.Left + group.Width / 2 - 8;
    if (DropBefore())
      images.DropImages.Draw(canvas.Selected(), x, group.Top + 14, imgGroupDropBefore);
    else
      images.DropImages.Draw(canvas.Selected(), x, group.Top + group.Height - 16, imgGroupDropAfter);
  }
  TMDDataItemList& members = group.DataItems();
  for (int i = 0; i < members.Count(); ++i) {
    auto* item = dynamic_cast<TMDColumnFlowLayoutItem*>(members.Item(i));
    if (!item) continue;
    const TRect box = ItemBox(*item);
    // Items are placed from top to bottom in member order, so the rest of this group lies below
    // the visible part as well. Later groups are still visited.
    if (box.Top >= visible.Bottom) break;
    // Boxes that only touch an edge are left out: one ending at 17 is not painted when the visible
    // part starts there.
    if (box.Bottom > visible.Top && box.Right > visible.Left && box.Left < visible.Right) PaintItem(canvas, *item);
  }
}

void TMDColumnFlowLayout::PaintItem(TCanvas& canvas, TMDColumnFlowLayoutItem& item) {
  TdmMDOImages& images = GetMDOImages();
  const bool highlighted = &item == GetSelectedItem() && Focused();
  ApplyItemStyle(canvas, nullptr, skCaption, item);
  // Set after the style, so the selection state decides the caption's colour and not the style.
  canvas.Font.Color = highlighted ? clHighlight : clGray;
  SetPen(canvas, highlighted ? clHighlight : clBtnShadow, !viewMode_);
  TRect box = ItemBox(item);
  // Trimming one pixel from the top, right and bottom keeps neighbouring frames and texts apart.
  box.Top += 1;
  box.Right -= 1;
  box.Bottom -= 1;
  const bool captionLeft = !captionAbove_;
  if (item.ShowCaption()) {
    canvas.Brush.Style = TBrushStyle::bsClear;
    // In the first column LabelSize[0] holds the width of the widest caption, set by PlaceItem,
    // and not that of this caption. That is what makes the values start at the same position.
    TRect band = captionLeft ? TRect{box.Left, box.Top, box.Left + item.LabelSize[0], box.Bottom}
                             : TRect{box.Left, box.Top, box.Right, box.Top + item.LabelSize[1]};
    canvas.DrawText(item.GetCaption() + ":", band, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  const TRect area = captionLeft ? TRect{box.Left + item.LabelSize[0], box.Top, box.Right, box.Bottom}
                                 : TRect{box.Left, box.Top + item.LabelSize[1], box.Right, box.Bottom};
  PaintValue(canvas, item, area, captionLeft);
  if (!item.ShowCaption()) {
    canvas.Font.Color = clBtnShadow;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(box.Left + images.MDOImageList.Width(), box.Top + 1, item.GetCaption());
  }
  if (item.LineBreakAfter())
    images.MDOImageList.Draw(canvas.Selected(), area.Right - images.MDOImageList.Width(), area.Top, imgLineBreak);
  if (highlighted) {
    // The frame comes after the value, and Rectangle would fill its inside with a solid brush, so
    // the brush is cleared to keep the value visible.
    canvas.Brush.Style = TBrushStyle::bsClear;
    PaintItemFrame(canvas, area);
  }
  // The marker sits at the left end of the target item for a drop before it and at the right end
  // for a drop after it.
  if (&item == DropTargetItem()) {
    if (DropBefore())
      images.DropImages.Draw(canvas.Selected(), box.Left, box.Top, imgDropBefore);
    else
      images.DropImages.Draw(canvas.Selected(), box.Right - images.DropImages.Width(), box.Top, imgDropAfter);
  }
}

void TMDColumnFlowLayout::PaintValue(TCanvas& canvas, TMDColumnFlowLayoutItem& item, const TRect& area,
                                     bool captionLeft) {
  const int32_t type = item.GetExprInfo().DataType;
  ApplyItemStyle(canvas, nullptr, skData, item);
  canvas.Brush.Style = TBrushStyle::bsClear;
  TRect rect = area;
  // Design mode shows a placeholder for the field and returns before any value is asked for;
  // GetItemText and GetItemStream are called only in view mode.
  if (!viewMode_) {
    if (type == ftBlob) {
      canvas.Rectangle(TRect{area.Left, area.Top, 200, 200});
      canvas.TextOut(area.Left + 2, area.Top + 2, "FOTO");
    } else {
      // The icon tells dimensions from facts; an expression type other than mtDim gets the fact
      // icon.
      GetMDOImages().MDOImageList.Draw(canvas.Selected(), area.Left, area.Top,
                                       item.GetExprType() == mtDim ? imgDimension : imgFact);
    }
    return;
  }
  switch (type) {
    case ftBlob: DrawPicture(canvas, GetItemStream(item), area); break;
    case ftBoolean: DrawCheckBoxGlyph(canvas.Selected(), area, CheckState(GetItemText(item))); break;
    case ftInteger:
    case ftFloat:
    case ftCurrency:
      // Beside a caption on the left, numbers are aligned to the right edge so that their ends
      // line up in a column; under a caption they start at the left, like the caption itself.
      canvas.DrawText(GetItemText(item), rect, DT_SINGLELINE | DT_NOPREFIX | (captionLeft ? DT_RIGHT : DT_LEFT));
      break;
    // A memo gets a single line, cut with an ellipsis; ShowValueHint offers the whole text.
    case ftMemo: canvas.DrawText(GetItemText(item), rect, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS); break;
    // Strings and dates come here, and so do the BCD types, which therefore start at the left and
    // not at the right edge. TextOut gets only a starting point, so the area's width does not
    // limit the text.
    default: canvas.TextOut(area.Left, area.Top, GetItemText(item)); break;
  }
}

void TMDColumnFlowLayout::PaintBorder(TCanvas& canvas) {
  TMDBorderStyle& border = BorderStyle();
  SetPen(canvas, clBlack, false);
  const TRect r = ClientRect();
  const auto line = [&canvas](int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  // A side is drawn only when it is vlTrue, the same test the arrangement uses when it reserves
  // room for borders.
  if (border.GetBorderLeft() == vlTrue) line(r.Left, r.Top, r.Left, r.Bottom);
  if (border.GetBorderTop() == vlTrue) line(r.Left, r.Top, r.Right, r.Top);
  // Right and bottom are exclusive, so the last visible column of a 650 pixel wide flow is 649; a
  // line at 650 would fall outside the client area.
  if (border.GetBorderRight() == vlTrue) line(r.Right - 1, r.Top, r.Right - 1, r.Bottom);
  if (border.GetBorderBottom() == vlTrue) line(r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
}

}  // namespace kuv::Reports
