#pragma once
// Tests only: a cube item, 600 x 400, on a shown form, measured with the
// recording canvas's fixed metrics (6 pixels a character, 13 a line), and
// a universe for it to use.
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/form.h"
#include "platform/graphics/recording_dc.h"
#include "reports/model/md_cube_layout.h"
#include "reports/model/md_drag_source_for_tests.h"
#include "reports/model/md_measure_dc.h"

namespace kuv::Reports::Testing {

class CubeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.SetBounds(0, 0, 800, 600);
    cube = form.Own(std::make_unique<TMDCubeLayout>());
    cube->SetParent(&form);
    cube->SetBounds(0, 0, 600, 400);
    form.Show();
  }

  TRecordingDC measure;
  TMeasureDCOverride measuring{measure};
  TClientsUniverse universe;
  TForm form;
  TMDCubeLayout* cube = nullptr;
};

}  // namespace kuv::Reports::Testing
