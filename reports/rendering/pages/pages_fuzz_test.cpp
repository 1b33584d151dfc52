// Damaged copies of a valid resource table and page objects: each loads and
// draws or raises kuv::Exception, never crashes, reads out of bounds or
// over-allocates.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/recording_dc.h"
#include "reports/rendering/pages/gm_graphic_object.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_object_factory.h"
#include "reports/rendering/pages/gm_page_section_reader.h"
#include "reports/rendering/pages/gm_poly_objects.h"
#include "reports/rendering/pages/gm_text_objects.h"
#include "server/common/streams/kuv_stream.h"

using namespace kuv;

namespace {

// A table with one resource of each kind, then one object of each kind.
std::string ValidPage() {
  TGmResourceTable table;
  TGmPen pen;
  pen.Width = 4;
  TGmFont font;
  font.Name = "Arial";
  TGmRichEdit memo;
  memo.Content = "{\\rtf1 x}";
  TBitmap bitmap;
  bitmap.SetPixels(std::make_unique<TCairoDC>(3, 2));
  TMemoryStream out;
  std::vector<std::unique_ptr<TGmBaseObject>> objects;
  // Kinds 0 to 19 give the twenty objects that the undamaged page must later draw.
  for (int32_t kind = 0; kind < 20; ++kind) objects.push_back(CreateGmObject(kind, table));
  for (auto& object : objects) {
    // The casts are tried independently, so an object gets each group of settings its class
    // supports.
    if (auto* shape = dynamic_cast<TGmSolidShape*>(object.get())) {
      shape->SetPen(table.Pens.AddOrFind(pen));
      shape->SetBrush(table.Brushes.AddOrFind(TGmBrush{}));
    }
    if (auto* solid = dynamic_cast<TGmBaseSolidShape*>(object.get())) solid->SetBounds(gmInches, {0.1L, 0.2L, 1, 2});
    if (auto* text = dynamic_cast<TGmBaseTextObject*>(object.get())) {
      text->SetFont(table.Fonts.AddOrFind(font));
      text->SetText("Texto de teste com {PAGE}");
    }
    if (auto* poly = dynamic_cast<TGmPolyBaseObject*>(object.get())) poly->SetPoints(gmInches, {{0, 0}, {1, 1}, {2, 0}});
    if (auto* graphic = dynamic_cast<TGmGraphicObject*>(object.get())) graphic->SetGraphic(bitmap);
  }
  table.Memos.AddOrFind(memo);
  // The table goes first, then the count, then the objects. LoadAndDraw reads in the same order,
  // because the objects are read against the loaded table.
  table.SaveToStream(out);
  TkuvStream(out).WriteInteger(int32_t(objects.size()));
  for (auto& object : objects) object->SaveToStream(out);
  return out.ToString();
}

// The number of objects read and drawn.
int32_t LoadAndDraw(const std::string& bytes) {
  TMemoryStream in(bytes);
  TGmResourceTable table;
  table.LoadFromStream(in);
  int32_t count = TkuvStream(in).ReadInteger();
  TRecordingDC dc;
  TCanvas canvas(&dc);
  int32_t drawn = 0;
  // A damaged count can be negative or huge: a negative one skips the loop, a huge one ends when
  // the stream is used up. Objects that come back null are not counted as drawn.
  for (int32_t i = 0; i < count && in.Position() < in.GetSize(); ++i)
    if (auto object = ReadGmObject(in, table)) {
      object->Draw(canvas, {1, 300, 300, 1});
      ++drawn;
    }
  return drawn;
}

// The page section of two pages, stored (counted) or not.
std::string ValidSection(bool pageStore) {
  TGmPageList list;
  list.SetPageStoreMode(pageStore);
  list.Header.SetVisible(true);
  list.Header.CaptionLeft.SetCaption("{PAGE}");
  for (int n = 0; n < 2; ++n) {
    // Only the first page shows its footer, so the section has a page of each sort.
    list.NewPage().ShowFooter = n == 0;
    list.Canvas().TextOut("Linha", gmMillimeters, 10, 10);
    list.Canvas().TextBox("Caixa", gmMillimeters, 10, 20, 60, 0);
    list.Canvas().Line(gmMillimeters, 10, 40, 100, 40);
  }
  TMemoryStream out;
  list.SaveToStream(out);
  return out.ToString();
}

// The number of pages read and drawn.
int32_t ReadAndDrawSection(const std::string& bytes) {
  TMemoryStream in(bytes);
  TGmPageList list;
  TGmPageSectionReader::Read(in, list);
  TRecordingDC dc;
  TCanvas canvas(&dc);
  // Pages are numbered from 1, so the last one is Count() itself.
  for (int32_t n = 1; n <= list.Count(); ++n) list.Page(n).DrawPage(canvas, 96, 96);
  return list.Count();
}

}  // namespace

TEST(PagesFuzz, DamagedPageSectionsReadOrRaise) {
  // The fixed seed starts the generator at the same place in every run, so a failure can be
  // repeated. It runs on from one store mode to the next.
  std::mt19937 random(72);
  for (bool pageStore : {false, true}) {
    const std::string valid = ValidSection(pageStore);
    // Without this check a section that never reads would raise on each damaged copy too, and the
    // test would pass without testing anything.
    ASSERT_EQ(ReadAndDrawSection(valid), 2) << "the undamaged section must read whole";
    for (int i = 0; i < 800; ++i) {
      try {
        // The result is ignored, as damaged bytes may still read as some other number of pages.
        // Only kuv::Exception is caught; an exception of another type fails the test.
        ReadAndDrawSection(test::MutateBytes(valid, random));
      } catch (const Exception&) {
      }
    }
  }
}

TEST(PagesFuzz, DamagedPagesLoadOrRaise) {
  const std::string valid = ValidPage();
  ASSERT_EQ(LoadAndDraw(valid), 20) << "the undamaged page must read whole";
  std::mt19937 random(71);
  // Each round damages the valid bytes afresh, so damage does not add up over the rounds.
  for (int i = 0; i < 1500; ++i) {
    try {
      LoadAndDraw(test::MutateBytes(valid, random));
    } catch (const Exception&) {
    }
  }
}
