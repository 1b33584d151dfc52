/*
 * Keeps the known papers in one table, from which sizes in inches, names and the reverse lookup by
 * name are all answered. Sizes stay in the unit they are listed in and are converted on request,
 * so A4 at 210 by 297 mm comes out near 8.27 by 11.69 inches.
 */
#include "reports/rendering/pages/gm_paper_sizes.h"

#include <vector>

#include "platform/core/exception.h"

namespace kuv {

namespace {

// Width and Height are in Unit, which may differ from row to row.
struct TPaperRow {
  TGmPaperSize Size;
  const char* Name;
  int32_t Unit;
  Extended Width, Height;
};

// In the enumeration's order.
const TPaperRow kPapers[] = {
    {TGmPaperSize::A3, "A3", gmMillimeters, 297, 420},
    {TGmPaperSize::A4, "A4", gmMillimeters, 210, 297},
    {TGmPaperSize::A5, "A5", gmMillimeters, 148.5L, 210},
    {TGmPaperSize::A6, "A6", gmMillimeters, 105, 148},
    {TGmPaperSize::B4, "B4", gmMillimeters, 250, 354},
    {TGmPaperSize::B5, "B5", gmInches, 6.92L, 9.84L},
    {TGmPaperSize::C5, "C5", gmInches, 6.38L, 9.02L},
    {TGmPaperSize::Legal, "Legal", gmInches, 8.5L, 14},
    {TGmPaperSize::Letter, "Letter", gmInches, 8.5L, 11},
    {TGmPaperSize::Envelope_09, "Envelope_09", gmInches, 3.78L, 8.78L},
    {TGmPaperSize::Envelope_10, "Envelope_10", gmInches, 4.18L, 9.12L},
    {TGmPaperSize::Envelope_11, "Envelope_11", gmInches, 4.12L, 10.38L},
    {TGmPaperSize::Envelope_12, "Envelope_12", gmInches, 12.44L, 11},
    {TGmPaperSize::Envelope_14, "Envelope_14", gmInches, 14.5L, 11.12L},
    {TGmPaperSize::Tabloid, "Tabloid", gmInches, 11, 17},
    {TGmPaperSize::Ledger, "Ledger", gmInches, 17, 11},
    {TGmPaperSize::Executive, "Executive", gmInches, 7.14L, 10.12L},
    {TGmPaperSize::Custom, "Custom", gmInches, 0, 0},
};

// The enumeration value is the index, so a new paper must take the same place in both lists.
const TPaperRow& Row(TGmPaperSize size) { return kPapers[static_cast<int>(size)]; }

}  // namespace

// Custom gives 0 by 0, so its real size has to come from elsewhere.
TGmExtPoint PaperSizeInches(TGmPaperSize size) {
  const TPaperRow& row = Row(size);
  return ConvertPoint(row.Unit, gmInches, {row.Width, row.Height});
}

const std::string& PaperSizeName(TGmPaperSize size) {
  // Built once on the first call and kept, so the returned reference stays valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const TPaperRow& row : kPapers) all.push_back(row.Name);
    return all;
  }();
  return names[static_cast<size_t>(size)];
}

// The match is exact, case included: "A4" is found and "a4" raises. "Custom" is accepted as a
// name.
TGmPaperSize PaperSizeOfName(const std::string& name) {
  for (const TPaperRow& row : kPapers)
    if (name == row.Name) return row.Size;
  throw Exception("Invalid paper size: " + name);
}

}  // namespace kuv
