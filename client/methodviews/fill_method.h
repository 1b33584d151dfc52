#pragma once
// TFillMethod: fills a view (as a rule a record view) from the result rows
// of a method view: one new row per result row, each field taking the
// result's field of the same name. Fields whose definition is flagged as a
// duplicate key (bit 6) make a row that repeats their values, against the
// rows already there or added before, be skipped.
#include "client/methodviews/custom_method_view.h"

namespace kuv {

class TFillMethod {
 public:
  // Empties the target first when clear; answers the number of rows added.
  static int32_t Fill(TkuvCustomMethodView& source, TkuvCustomMethodView& target, bool clear);
};

}  // namespace kuv
