#pragma once
// Tests only: a metadata storage held in memory that counts its reads, and
// a universe over it. Documents are cached process-wide by file name, so
// each test reads files of names of its own.
#include <map>
#include <memory>
#include <string>

#include "dimmod/md_meta_storage.h"
#include "dimmod/md_model_test_util.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

class TMemoryStorage : public IMDOMetaStorage {
 public:
  std::unique_ptr<TStream> Read(const std::string& name, TStringList* extensions) override {
    ++Reads[name];
    if (extensions) {
      const std::string prefix = name.substr(0, name.rfind('.')) + "!";
      for (const auto& [file, content] : Files)
        if (file.size() > prefix.size() && SameTextAscii(file.substr(0, prefix.size()), prefix))
          extensions->push_back(file);
    }
    for (const auto& [file, content] : Files)
      if (SameTextAscii(file, name)) return std::make_unique<TMemoryStream>(content);
    return nullptr;
  }
  void ReadHeaders(const TStringList&, const TStringList&, TMDOHeaderInfoArray& headers) override {
    headers = Headers;
  }

  std::map<std::string, std::string> Files;
  std::map<std::string, int> Reads;
  TMDOHeaderInfoArray Headers;
};

class TStoredUniverse : public TTestUniverse {
 public:
  TStoredUniverse() : Storage(std::make_shared<TMemoryStorage>()) { MetaStorage = Storage; }
  std::shared_ptr<TMemoryStorage> Storage;
};

}  // namespace kuv::MDModel
