/*
 * Turns a numeric kind into a page object and reads such objects from a stream. ReadGmObject takes
 * the kind, has CreateGmObject look up its maker in a table, and lets the new object load the rest
 * of its record.
 */
#include "reports/rendering/pages/gm_object_factory.h"

#include "reports/rendering/pages/gm_graphic_object.h"
#include "reports/rendering/pages/gm_path_objects.h"
#include "reports/rendering/pages/gm_poly_objects.h"
#include "reports/rendering/pages/gm_text_objects.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv {

namespace {

template <class T>
std::unique_ptr<TGmBaseObject> Make(TGmResourceTable& resources) {
  return std::make_unique<T>(resources);
}

using TMaker = std::unique_ptr<TGmBaseObject> (*)(TGmResourceTable&);

// In kind order.
constexpr TMaker kMakers[] = {
    Make<TGmTextObject>,        Make<TGmLineObject>,          Make<TGmRectangleShape>,    Make<TGmEllipseShape>,
    Make<TGmRoundRectShape>,    Make<TGmArcShape>,            Make<TGmChordShape>,        Make<TGmPieShape>,
    Make<TGmPathObject>,        Make<TGmRemoveClipObject>,    Make<TGmClipRectObject>,    Make<TGmClipRoundRectObject>,
    Make<TGmClipEllipseObject>, Make<TGmGraphicObject>,       Make<TGmTextBoxObject>,     Make<TGmPolygonObject>,
    Make<TGmPolylineObject>,    Make<TGmPolyBezierObject>,    Make<TGmPolylineToObject>,  Make<TGmPolyBezierToObject>};

}  // namespace

std::unique_ptr<TGmBaseObject> CreateGmObject(int32_t kind, TGmResourceTable& resources) {
  // The kind may come straight from a stream, so it is checked before it indexes the table: with
  // 20 makers, 19 is the last valid kind.
  if (kind < 0 || kind >= int32_t(std::size(kMakers))) return nullptr;
  return kMakers[kind](resources);
}

std::unique_ptr<TGmBaseObject> ReadGmObject(TStream& stream, TGmResourceTable& resources) {
  std::unique_ptr<TGmBaseObject> object = CreateGmObject(TkuvStream(stream).ReadInteger(), resources);
  if (object) {
    object->LoadFromStream(stream);
  } else {
    // The record is still read, into a list that is dropped, so that the stream stands at the next
    // object's kind.
    TGmValueList skipped;
    skipped.LoadFromStream(stream);
  }
  return object;
}

}  // namespace kuv
