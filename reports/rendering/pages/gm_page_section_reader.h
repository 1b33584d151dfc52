#pragma once
// TGmPageSectionReader: reads the page section that TGmPageList writes
// (its layout is at the top of gm_page_list.h) back into a page list, with
// the record forms every reader takes: absent "SH" and "SF" mean true, an
// object of an unknown kind is read and dropped. Every count is checked
// against the bytes left; a truncated section raises "Page section is
// truncated" or the count's own error.
#include "reports/rendering/pages/gm_page_list.h"

namespace kuv {

class TGmPageSectionReader {
 public:
  // Empties the list (pages and resources) and fills it; the pages are
  // kept in memory.
  static void Read(TStream& stream, TGmPageList& list);

 private:
  static void ReadHeaderFooter(TStream& stream, TGmHeaderFooter& frame);
  static void ReadMargins(TStream& stream, TGmMargins& margins);
  static void ReadPages(TStream& stream, TGmPageList& list, int32_t count, bool counted);
};

}  // namespace kuv
