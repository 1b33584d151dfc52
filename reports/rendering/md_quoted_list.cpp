/*
 * Splits text into quoted or bare items with one scanner, and fetches a single double-quoted item
 * with a separate scan. The two Parse functions are the splitter with fixed settings. QuotedItem
 * counts quote pairs alone, so numbers differ once bare items occur: in a,"b" the item b is 1 for
 * the splitter and 0 for QuotedItem.
 */
#include "reports/rendering/md_quoted_list.h"

#include <algorithm>

#include "server/common/defs/debug_output.h"

namespace kuv::Reports {

namespace {

// One item taken from start (0-based); false when none is left.
struct TListScanner {
  std::string_view text;
  char quote;
  size_t start = 0;

  bool Next(std::string_view& item) {
    const size_t n = text.size();
    size_t pos = start;
    bool inItem = false;
    while (pos < n) {
      char c = text[pos];
      if (c == quote) {
        start = pos + 1;
        size_t close = text.find(quote, start);
        pos = close == std::string_view::npos ? n : close;
        inItem = true;
        break;
      }
      if ((c == ' ' || c == ',') && inItem) break;
      if (c == ' ') {
        while (pos < n && text[pos] == ' ') ++pos;
        start = pos;
      } else if (c == ',') {
        // A comma outside an item is just stepped over, so A,,B gives two items; an empty item
        // needs a pair of quotes.
        start = ++pos;
      } else {
        ++pos;
        inItem = true;
      }
    }
    if (!inItem) return false;
    item = text.substr(start, pos - start);
    // Steps over the closing quote or the separator. After an item that ran to the end, start is
    // one past the text's length, and the next call returns false before it reaches substr.
    start = pos + 1;
    return true;
  }
};

}  // namespace

void SplitQuotedList(std::string_view text, std::vector<std::string>& list, int32_t fromIndex, char quoteChar,
                     int32_t skip, int32_t toIndex) {
  list.clear();
  TListScanner scanner{text, quoteChar};
  std::string_view item;
  for (int32_t number = 0; (toIndex < 0 || number <= toIndex) && scanner.Next(item); ++number) {
    if (fromIndex >= 0 && number < fromIndex) continue;
    // The skip is held between 0 and the item's length, since substr raises when started past the
    // end; a longer skip leaves an empty item.
    list.emplace_back(item.substr(std::min(item.size(), size_t(std::max(skip, 0)))));
  }
}

std::vector<std::string> ParseQuotedList(std::string_view text, int32_t fromIndex, int32_t toIndex) {
  std::vector<std::string> list;
  SplitQuotedList(text, list, fromIndex, '"', 0, toIndex);
  return list;
}

std::vector<std::string> ParseSingleQuotedList(std::string_view text) {
  std::vector<std::string> list;
  SplitQuotedList(text, list, -1, '\'', 0, -1);
  return list;
}

Variant QuotedItem(std::string_view text, int32_t index) {
  int32_t number = 0;
  size_t opened = 0;
  bool inside = false;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] != '"') continue;
    inside = !inside;
    if (inside) {
      // Counted at the closing quote, so an item left open is not found here.
      opened = pos + 1;
    } else if (number++ == index) {
      OutputDebugString(text);
      return Variant(std::string(text.substr(opened, pos - opened)));
    }
  }
  return Variant(std::string());
}

}  // namespace kuv::Reports
