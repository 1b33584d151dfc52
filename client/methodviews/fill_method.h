#pragma once
// TFillMethod: a transaction whose result rows are copied into a data set
// (the nested rows of a record editor, the rows of a rowset frame). Each
// fill row becomes a new target row whose fields take the fill's fields of
// the same name. Target fields flagged no-duplicates (definition bit 6) keep
// out rows whose value the target held before the fill (TFillDupCheck).
// A fill without visible parameters runs unasked and replaces the nested
// rows of a record view.
#include <initializer_list>
#include <memory>

#include "client/methodviews/custom_method_view.h"

namespace kuv {

class TFillMethod {
 public:
  // A fill over a new method view without a transaction.
  TFillMethod();
  // A fill over a view made elsewhere (a lookup view of the target, say).
  explicit TFillMethod(std::unique_ptr<TkuvCustomMethodView> view);
  ~TFillMethod();

  TkuvCustomMethodView& View() { return *view_; }
  // No parameter is visible: the fill runs without asking and replaces.
  bool NoVisibleParams = true;

  // Copies the view's rows into target; answers the number of rows appended.
  int32_t Fill(TDataSet& target);

  // Sets the view's link parameters (definition bit 1) from the fields of
  // the same name of the data sets, the last one having the field winning;
  // a closed view first gets a fresh parameter record with its defaults.
  // True when any parameter's text changed (two data sets that disagree do
  // not make every call a change).
  static bool CopyLinkParams(TkuvCustomMethodView& view, std::initializer_list<TDataSet*> dataSets);
  // Writes the parameter record being edited or appended.
  static void PostParams(TkuvCustomMethodView& view);
  // No parameter definition of the view carries the visible bit.
  static bool HasNoVisibleParams(TkuvCustomMethodView& view);

 private:
  std::unique_ptr<TkuvCustomMethodView> view_;
};

}  // namespace kuv
