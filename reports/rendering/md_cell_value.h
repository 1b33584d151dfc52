#pragma once
// What a document-table cell shows of a data set's field: a picture drawn
// into a metafile, or the value as text, and the drill position of the
// current record.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/data/data_set.h"
#include "platform/graphics/graphic.h"
#include "reports/rendering/md_drill_map.h"

namespace kuv::Reports {

// The field's content read through the image manager and drawn into a new
// metafile of width x height; nullptr for a field that holds no picture.
// Content that is no picture raises.
std::unique_ptr<TGraphic> FieldPicture(TField& field, int32_t width, int32_t height);

// A blob's text; a numeric value as the reader sees it (ShownNumber), by the
// item's display format, else the field's, else in its shortest form;
// otherwise the display text.
std::string FieldText(TField& field, const std::string& itemFormat);

// The record numbers of the data-set chain, outermost master first, at
// most kDrillPositions of them; the rest 0.
TMDDrillPosition DrillPosition(TDataSet& dataSet);

// Where the drill entries of a record's cells lead: the data set's view
// path (the entries' key) and the chain's record numbers. The cells of one
// record share it, found once: it costs two searches of the class tree and
// a walk of the chain.
struct TMDDrillRecord {
  std::string Key;
  TMDDrillPosition Position{};
};
TMDDrillRecord DrillRecord(TDataSet& dataSet);

}  // namespace kuv::Reports
