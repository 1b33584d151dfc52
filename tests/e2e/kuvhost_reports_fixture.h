#pragma once
// The end-to-end tests' kuvhost with the reports library: the system library
// with the sample universe, the reports library and the sample reports
// installed beside the program, as an operator installs them.
#include "tests/e2e/kuvhost_fixture.h"

namespace kuv {

// The system library with the sample universe, the reports library and the
// sample reports installed, as an operator installs them.
class KuvReports : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    InstallLibrary("kuvreports.kuv");
    InstallReportSamples();
  }
};

}  // namespace kuv
