/*
 * Passes the master's opening, closing and row changes on to the view. MasterActivated runs before
 * FollowMasterActive is asked, and an active master standing at its end is passed over entirely.
 */
#include "client/methodviews/mv_data_link.h"

#include "client/methodviews/custom_method_view.h"

namespace kuv {

void TMVDataLink::ActiveChanged() {
  TDataSet* master = DataSet();
  bool masterActive = master && master->Active();
  if (masterActive && master->Eof()) return;
  if (masterActive) view_.MasterActivated(*this);
  if (!view_.FollowMasterActive) return;
  if (masterActive && view_.Active())
    view_.RefreshView();
  else
    view_.SetActive(masterActive);
}

void TMVDataLink::RecordChanged(TField* field) {
  if (Active() && DataSet()) view_.MasterRecordChanged(*this, field);
}

}  // namespace kuv
