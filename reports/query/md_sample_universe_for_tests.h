#pragma once
// The sample universe (samples/mdmeta) read from the source tree, for the
// query views' tests; its database is never asked.
#include <cstdlib>
#include <memory>
#include <string>

#include "dimmod/md_meta_storage.h"
#include "dimmod/md_model_test_util.h"

namespace kuv::MDModel {

class TSampleUniverse : public TTestUniverse {
 public:
  TSampleUniverse() {
    const char* source = std::getenv("KUV_SOURCE_DIR");
    MetaStorage = std::make_shared<TMDOFolderStorage>(std::string(source ? source : ".") + "/samples/mdmeta");
    DataSource = "quillomar";
    LoadFromFile("quillomar.mdu");
  }
};

}  // namespace kuv::MDModel
