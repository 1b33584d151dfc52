/*
 * Carries what page objects share: change notices, the print check before drawing, and the reading
 * and writing of records. Both ways of saving go through AppendRecord, which calls the virtual
 * SaveToValueList, so a derived class adds its keys there and calls its base first.
 */
#include "reports/rendering/pages/gm_base_object.h"

#include "platform/core/stream.h"

namespace kuv {

void TGmBaseObject::Changed() {
  // A change made while updates are held is not reported later, since EndUpdate just lowers the
  // count.
  if (updateCount_ == 0 && OnChange) OnChange(*this);
}

void TGmBaseObject::DrawObject(TCanvas& canvas, const TGmDrawInfo& info, bool printerCanvas) {
  if (printerCanvas && !PrintObject) return;
  Draw(canvas, info);
}

void TGmBaseObject::LoadFromValueList(const TGmValueList& list) { UserData = list.GetInteger("UI", -1); }

void TGmBaseObject::SaveToValueList(TGmValueList& list) const {
  list.SetInteger("ID", ObjectID());
  list.SetInteger("UI", UserData);
}

// The stream must stand after the 32-bit kind, which SaveToStream writes but this does not read.
void TGmBaseObject::LoadFromStream(TStream& stream) {
  TGmValueList list;
  list.LoadFromStream(stream);
  LoadFromValueList(list);
}

void TGmBaseObject::SaveToStream(TStream& stream) const {
  std::string record;
  TGmValueList list;
  AppendRecord(record, list);
  stream.WriteBuffer(record.data(), int64_t(record.size()));
}

void TGmBaseObject::AppendRecord(std::string& record, TGmValueList& list) const {
  const int32_t id = ObjectID();
  record.append(reinterpret_cast<const char*>(&id), sizeof id);
  // The caller may pass the same list for object after object, so the previous object's tags must
  // go first.
  list.Clear();
  SaveToValueList(list);
  record.append(list.Record());
}

void TGmBaseObject::OffsetObject(int32_t, Extended, Extended) {}

void TGmVisibleObject::LoadFromValueList(const TGmValueList& list) {
  TGmBaseObject::LoadFromValueList(list);
  Selectable = list.GetBoolean("SC", true);
}

void TGmVisibleObject::SaveToValueList(TGmValueList& list) const {
  TGmBaseObject::SaveToValueList(list);
  list.SetBoolean("SC", Selectable);
}

void RectCorners(const TRect& rect, TPoint corners[4]) {
  corners[0] = {rect.Left, rect.Top};
  corners[1] = {rect.Right, rect.Top};
  corners[2] = {rect.Left, rect.Bottom};
  corners[3] = {rect.Right, rect.Bottom};
}

}  // namespace kuv
