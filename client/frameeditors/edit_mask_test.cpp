// Edit masks formatting a value.
#include "client/frameeditors/edit_mask.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

TEST(EditMask, PlacesTakeTheValueInOrderAmongTheLiterals) {
  struct {
    const char* mask;
    const char* value;
    const char* text;
  } cases[] = {
      {"000.000.000-00;0;_", "12345678901", "123.456.789-01"},
      {"00000-000;0;_", "123", "123__-___"},     // short values leave blanks
      {"(99) 9999;0;*", "11", "(11) ****"},      // the mask names its blank
      {">LL<ll<>cc", "abCDeF", "ABcdeF"},        // case switches
      {"\\A\\0-00", "12", "A0-12"},              // escaped literals
      {"!#0;1", "5678", "56"},                   // '!' ignored; extra value dropped
      {"", "abc", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMaskText(c.mask, c.value), c.text) << c.mask;
}

}  // namespace
}  // namespace kuv
