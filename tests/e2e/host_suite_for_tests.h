#pragma once
// Tests only: the base of a test suite whose host runs in the test's own
// process, with its server on 127.0.0.1, over the program folder that
// PrepareHostFolder makes (programs: the folder beside kuvhost).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/values/stored_value.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/in_process_host_for_tests.h"

namespace kuv::test {

class THostSuite : public ::testing::Test {
 protected:
  static void StartHost(const std::string& programs, std::initializer_list<const char*> libraries) {
    PrepareHostFolder(programs, libraries);
    host_.Start();
  }
  static void TearDownTestSuite() { host_.Stop(); }
  // The first column of a script's rows on the business database, as texts.
  static std::vector<std::string> Column(const std::string& select) {
    IntfPtr<IkuvData> rows = host_.Host->CallScript("QUILLOMAR", select)->ResultRows();
    std::vector<std::string> texts;
    for (rows->First(); !rows->Eof(); rows->Next()) texts.push_back(ValueText(rows->ValueByIndex(0)));
    return texts;
  }

  static inline TInProcessHost host_;
};

}  // namespace kuv::test
