/*
 * Reads what a table cell needs from a field, as a picture or as text, and finds where its record
 * stands in the master chain. The drill functions read the current record numbers, so they must be
 * called while the data sets still stand on the cell's record.
 */
#include "reports/rendering/md_cell_value.h"

#include <algorithm>
#include <array>

#include "client/methodviews/custom_method_view.h"
#include "client/ui/image_manager.h"
#include "platform/core/class_check.h"
#include "platform/graphics/metafile.h"
#include "platform/data/shown_field_text.h"
#include "reports/rendering/md_record_view.h"
#include "server/common/objects/stream_istream_adapter.h"

namespace kuv::Reports {

namespace {

TDataSet* MasterOf(TDataSet& dataSet) {
  // Asked for each cell the renderer adds to the drill map.
  thread_local TClassCheck<TkuvCustomMethodView> methodView;
  // A data set that is no method view has no master here, which ends the walk.
  auto* view = methodView.Cast(dataSet);
  return view ? view->MasterLink().DataSet() : nullptr;
}

// Deeper chains are not produced; the bound only guards against a loop.
constexpr size_t kMaxChain = 64;

}  // namespace

std::unique_ptr<TGraphic> FieldPicture(TField& field, int32_t width, int32_t height) {
  std::string bytes = field.IsNull() ? std::string() : field.AsString();
  if (bytes.empty()) return nullptr;
  IntfPtr<IImageManager> manager(NewCOMObject<TImageManager>());
  IntfPtr<IImage> image;
  manager->LoadFromStream(StreamToIStream(std::make_unique<TMemoryStream>(bytes)).get(), image);
  if (!image) return nullptr;
  auto picture = std::make_unique<TMetafile>();
  // The size is set before the canvas is made, and the image is stretched to fill it without
  // keeping its proportions.
  picture->SetSize(width, height);
  image->StretchDraw(picture->NewCanvas().get(), 0, 0, width, height);
  return picture;
}

std::string FieldText(TField& field, const std::string& itemFormat) {
  if (field.IsBlob()) return field.AsString();
  const std::string& format = itemFormat.empty() ? field.DisplayFormat : itemFormat;
  return ShownFieldText(field, format);
}

TMDDrillPosition DrillPosition(TDataSet& dataSet) {
  std::array<TDataSet*, kMaxChain> chain;
  size_t length = 0;
  // The walk goes from the detail outwards, so the chain is turned round afterwards. A detail on
  // record 5 under a master on record 2 gives 2, 5, then zeros. In a chain longer than the
  // position, the innermost numbers are left out.
  for (TDataSet* at = &dataSet; at && length < kMaxChain; at = MasterOf(*at)) chain[length++] = at;
  std::reverse(chain.begin(), chain.begin() + length);
  TMDDrillPosition position{};
  for (size_t i = 0; i < length && i < position.size(); ++i) position[i] = chain[i]->RecNo();
  return position;
}

TMDDrillRecord DrillRecord(TDataSet& dataSet) { return {GetViewPath(dataSet), DrillPosition(dataSet)}; }

}  // namespace kuv::Reports
