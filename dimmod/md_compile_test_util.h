#pragma once
// A processor over the sales universe that compiles a query text into its
// whole script.
#include <gtest/gtest.h>

#include <string>

#include "dimmod/md_sales_universe_test_util.h"

namespace kuv::MDModel {

class CompileTest : public ::testing::Test {
 protected:
  void SetUp() override { query_.SetUniverse(&universe_); }
  std::string Script(const std::string& text) {
    query_.SetQueryText(text);
    std::string script;
    query_.Prepare(script);
    return script;
  }

  TSalesUniverse universe_;
  TMDProcessor query_;
};

}  // namespace kuv::MDModel
