#pragma once
// TMDPromptInfo: the parameters of one report run as they travel between
// the report methods, the renderers and the client: the universe's name,
// the parameter recordset saved with its definitions, a description, the
// simple filters and the data areas, each listing the columns of one table
// of the page. Its byte form "MDPI" is given in md_prompt_info.cpp.
#include <cstdint>
#include <string>

#include "dimmod/md_item_list.h"
#include "dimmod/md_prompt.h"
#include "platform/core/stream.h"

namespace kuv::Reports {

struct TMDDataAreaField {
  std::string Caption;
  std::string AuxText;  // left empty; carried in the stream
  std::string Expression;
  uint8_t Selected = 0;  // 1 for every field a renderer lists
  uint8_t AuxFlag = 0;   // left 0; carried in the stream
};

class TMDDataAreaInfo {
 public:
  TMDDataAreaField& AddField() { return Fields.AddItem(); }

  MDModel::TItemList<TMDDataAreaField> Fields;
  std::string FirstText;   // left empty; carried in the stream
  std::string SecondText;  // left empty; carried in the stream
};

using TMDDataAreaList = MDModel::TItemList<TMDDataAreaInfo>;

class TMDPromptInfo {
 public:
  // Writes the "MDPI" form, version 1.
  void SaveToStream(TStream& stream) const;
  // Reads the "MDPI" form of any version from 1 up as version 1. Raises
  // "Invalid signature reading prompt info" and "Unsupported version
  // reading prompt info (<version>)"; a damaged stream raises with the
  // fields read before the damage kept (the filters and the data areas
  // each whole or as they were).
  void LoadFromStream(TStream& stream);

  std::string Universe;
  std::string ParamsModel;
  std::string Description;
  MDModel::TMDSimpleFilterList Filters;
  TMDDataAreaList DataAreas;
};

}  // namespace kuv::Reports
