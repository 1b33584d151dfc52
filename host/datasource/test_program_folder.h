#pragma once
// Tests only: the program folder of the test process, a scratch folder that
// KUV_PROGRAM_PATH points into, so databases and settings of the test stay
// there (and the engine's lock files in that installation's runtime folder).
// One per process, because the Firebird engine keeps the lock folder it first
// used; the engine is shut down after the last test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "host/datasource/firebird_client.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv {

inline ScratchFolder& TestProgramFolder() {
  static ScratchFolder folder;
  return folder;
}

class TFirebirdTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { setenv("KUV_PROGRAM_PATH", (TestProgramFolder() / "kuvhost").c_str(), 1); }
  void TearDown() override { TFirebirdClient::Instance().Shutdown(); }
};

inline ::testing::Environment* const kFirebirdTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new TFirebirdTestEnvironment);

}  // namespace kuv
