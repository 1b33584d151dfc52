#pragma once
// Sample charts of each series kind in the reports' Metro theme, as the
// renderer fills them, for the gallery and the reference pictures.
#include <vector>

#include "client/ui/gallery_samples.h"

namespace kuv::Reports {

std::vector<TGallerySample> ChartSamples();

}  // namespace kuv::Reports
