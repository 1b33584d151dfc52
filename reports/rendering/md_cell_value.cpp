#include "reports/rendering/md_cell_value.h"

#include <algorithm>
#include <vector>

#include "client/methodviews/custom_method_view.h"
#include "client/ui/image_manager.h"
#include "platform/graphics/metafile.h"
#include "platform/data/shown_field_text.h"
#include "reports/rendering/md_record_view.h"
#include "server/common/objects/stream_istream_adapter.h"

namespace kuv::Reports {

namespace {

TDataSet* MasterOf(TDataSet& dataSet) {
  auto* view = dynamic_cast<TkuvCustomMethodView*>(&dataSet);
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
  std::vector<TDataSet*> chain;
  for (TDataSet* at = &dataSet; at && chain.size() < kMaxChain; at = MasterOf(*at)) chain.push_back(at);
  std::reverse(chain.begin(), chain.end());
  TMDDrillPosition position{};
  for (size_t i = 0; i < chain.size() && i < position.size(); ++i) position[i] = chain[i]->RecNo();
  return position;
}

TMDDrillRecord DrillRecord(TDataSet& dataSet) { return {GetViewPath(dataSet), DrillPosition(dataSet)}; }

}  // namespace kuv::Reports
