#pragma once
// The sample universe (samples/mdmeta) read from the source tree, for the
// query views' tests, or from a folder of its files (the benchmarks' copy of
// the one installed beside kuvhost); its database is never asked.
#include <cstdlib>
#include <memory>
#include <string>

#include "dimmod/md_meta_storage.h"
#include "dimmod/md_model_test_util.h"

namespace kuv::MDModel {

class TSampleUniverse : public TTestUniverse {
 public:
  TSampleUniverse() : TSampleUniverse(SourceFolder()) {}
  explicit TSampleUniverse(const std::string& folder) {
    MetaStorage = std::make_shared<TMDOFolderStorage>(folder);
    DataSource = "quillomar";
    LoadFromFile("quillomar.mdu");
  }

 private:
  static std::string SourceFolder() {
    const char* source = std::getenv("KUV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/samples/mdmeta";
  }
};

}  // namespace kuv::MDModel
