/*
 * Writes a page list to a stream as PDF. Each page is drawn into its own content stream, and what
 * the pages draw with is gathered in one resource set that they share. The catalog, page tree and
 * info numbers are reserved first, so a page can name its parent long before the tree is written.
 * The resources and the tree come after the page loop, since only then are the uses and the list
 * of kids complete. Finish runs last, when the objects it is given have been written.
 */
#include "reports/rendering/pdf/pdf_export.h"

#include "platform/text/cp1252.h"
#include "reports/rendering/pages/gm_page.h"
#include "reports/rendering/pdf/pdf_page_mapper.h"

namespace kuv {
namespace {

std::string MediaBox(Extended widthInches, Extended heightInches) {
  // Inches become points, 72 to the inch, so 8.5 by 11 inches come to 612 by 792.
  return "[0 0 " + PdfNumber(double(widthInches * 72)) + " " + PdfNumber(double(heightInches * 72)) + "]";
}

int32_t WritePage(TPdfWriter& writer, TPdfResources& resources, int32_t parent, TGmPage* page,
                  const std::string& mediaBox, double heightPoints) {
  TPdfContentDC dc(resources, TPdfPageMapper::kPpi);
  // A null page leaves the content undrawn, yet the stream and the page object below are still
  // written.
  if (page) TPdfPageMapper(dc).DrawPage(*page);
  const int32_t object = writer.NewObject(), content = writer.NewObject();
  writer.WriteStream(content, "", dc.PageContent(heightPoints), true);
  writer.WriteObject(object, "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox " + mediaBox +
                                 " /Resources " + std::to_string(resources.DictionaryObject()) + " 0 R /Contents " +
                                 std::to_string(content) + " 0 R >>");
  return object;
}

}  // namespace

std::string PdfTextString(const std::string& text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return PdfString(text);
  // A byte above 7F switches the whole string to UTF-16BE, high byte first: the euro sign, 80 in
  // Windows-1252, becomes 20 AC.
  std::string bytes = "\xFE\xFF";
  for (char16_t unit : Cp1252ToUtf16(text)) {
    bytes += char(unit >> 8);
    bytes += char(unit & 0xFF);
  }
  return PdfString(bytes);
}

void ExportPdf(TGmPageList& pages, const std::string& title, TStream& output, const std::function<void()>& onPage) {
  TPdfWriter writer(output);
  const int32_t catalog = writer.NewObject(), tree = writer.NewObject(), info = writer.NewObject();
  TPdfResources resources(writer);
  std::string kids;
  for (int32_t n = 1; n <= pages.Count(); ++n) {
    TGmPage& page = pages.Page(n);
    kids += std::to_string(WritePage(writer, resources, tree, &page, MediaBox(page.Width, page.Height),
                                     double(page.Height * 72))) + " 0 R ";
    // The page is unloaded only after its content is written, and before the callback, which may
    // throw.
    page.Unload();
    if (onPage) onPage();
  }
  if (pages.Count() == 0)
    kids = std::to_string(WritePage(writer, resources, tree, nullptr, MediaBox(pages.PageWidth(), pages.PageHeight()),
                                    double(pages.PageHeight() * 72))) + " 0 R ";
  resources.WriteAll();
  writer.WriteObject(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(std::max(1, pages.Count())) +
                               " >>");
  writer.WriteObject(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  writer.WriteObject(info, "<< /Title " + PdfTextString(title) + " >>");
  writer.Finish(catalog, info);
}

}  // namespace kuv
