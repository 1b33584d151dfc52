#include "tools/kuvpages/page_dump.h"

#include <cstdio>

#include "reports/rendering/pages/gm_paper_sizes.h"
#include "reports/rendering/pages/gm_text_objects.h"

namespace kuv {

namespace {

const char* const kKindNames[] = {
    "text",    "line",       "rectangle", "ellipse",    "roundrect",    "arc",      "chord",
    "pie",     "path",       "removeclip", "cliprect",  "cliproundrect", "clipellipse", "graphic",
    "textbox", "polygon",    "polyline",  "polybezier", "polylineto",   "polybezierto"};

std::string Mm(Extended inches) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", double(inches * 25.4L));
  return text;
}

std::string ObjectLine(TGmBaseObject& object) {
  int32_t kind = object.ObjectID();
  std::string line = "  ";
  line += kind >= 0 && kind < int32_t(std::size(kKindNames)) ? kKindNames[kind] : "?";
  if (auto* shape = dynamic_cast<TGmBaseSolidShape*>(&object)) {
    const TGmExtRect& r = shape->Bounds();
    line += " at " + Mm(r.Left) + "," + Mm(r.Top);
    if (!dynamic_cast<TGmTextObject*>(&object)) line += " to " + Mm(r.Right) + "," + Mm(r.Bottom);
  }
  if (auto* text = dynamic_cast<TGmBaseTextObject*>(&object)) line += " \"" + text->Text() + "\"";
  return line + "\n";
}

std::string FrameLine(const char* name, const TGmHeaderFooter& frame) {
  return std::string(name) + (frame.Visible ? " visible" : " hidden") + ": \"" + frame.CaptionLeft.Caption() +
         "\" \"" + frame.CaptionCenter.Caption() + "\" \"" + frame.CaptionRight.Caption() + "\"\n";
}

}  // namespace

std::string DumpPageList(TGmPageList& list) {
  std::string out = "paper " + PaperSizeName(list.PaperSize()) +
                    (list.Orientation() == TGmOrientation::gmLandscape ? " landscape " : " portrait ") +
                    Mm(list.PageWidth()) + " x " + Mm(list.PageHeight()) + " mm, " + std::to_string(list.Count()) +
                    " pages\n";
  const TGmResourceTable& r = list.Resources;
  out += "resources: " + std::to_string(r.Brushes.Count()) + " brushes, " + std::to_string(r.Fonts.Count()) +
         " fonts, " + std::to_string(r.Pens.Count()) + " pens, " + std::to_string(r.Graphics.Count()) +
         " pictures, " + std::to_string(r.Memos.Count()) + " memos\n";
  for (int32_t i = 0; i < r.Fonts.Count(); ++i)
    out += "  font " + std::to_string(i) + ": " + r.Fonts.Get(i)->Name + " " + std::to_string(r.Fonts.Get(i)->Size) +
           "\n";
  out += FrameLine("header", list.Header) + FrameLine("footer", list.Footer);
  TGmExtRect m = list.Margins.AsExtRect();
  out += "margins " + Mm(m.Left) + " " + Mm(m.Top) + " " + Mm(m.Right) + " " + Mm(m.Bottom) + " mm\n";
  for (int32_t n = 1; n <= list.Count(); ++n) {
    TGmPage& page = list.Page(n);
    out += "page " + std::to_string(n) + ": " + Mm(page.Width) + " x " + Mm(page.Height) + " mm, " +
           std::to_string(page.ObjectCount()) + " objects\n";
    for (int32_t i = 0; i < page.ObjectCount(); ++i) out += ObjectLine(page.Object(i));
  }
  return out;
}

}  // namespace kuv
