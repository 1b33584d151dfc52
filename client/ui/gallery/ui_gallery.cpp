// Writes one PNG per sample of the toolkit's drawing into the folder given:
// the toolkit's own samples, each control family's and the sample frames.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "client/ui/gallery_samples.h"
#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/os/command_help.h"
#include "server/common/remote/client_settings.h"

namespace {

std::vector<kuv::TGallerySample> AllSamples() {
  std::vector<kuv::TGallerySample> all = kuv::GallerySamples();
  for (auto family : {kuv::LinkBarSamples, kuv::PagerSamples, kuv::CalendarSamples, kuv::DropDownSamples,
                      kuv::GridSamples, kuv::PaletteSamples, kuv::DBGridSamples, kuv::DBGridPanelSamples,
                      kuv::ImageSamples, kuv::CubeGridSamples}) {
    std::vector<kuv::TGallerySample> samples = family();
    all.insert(all.end(), samples.begin(), samples.end());
  }
  // The frames read the sample transactions from the interface library
  // beside kuvhost, as kuvhost itself does.
  setenv("KUV_PROGRAM_PATH", KUVHOST_PATH, 0);
  // A client program: its settings there say how it shows numbers ([CLIENT] LOCALE).
  kuv::TkuvClientCfg::Settings();
  std::vector<kuv::TGallerySample> frames = kuv::FrameSamples("");
  all.insert(all.end(), frames.begin(), frames.end());
  for (auto family : {kuv::DashboardSamples, kuv::MatrixItemSamples}) {
    std::vector<kuv::TGallerySample> samples = family();
    all.insert(all.end(), samples.begin(), samples.end());
  }
  return all;
}

}  // namespace

constexpr const char* kUsage = "usage: ui_gallery FOLDER\n";

int main(int argc, char** argv) {
  kuv::AnswerHelp(argc, argv, kUsage);
  if (argc != 2) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    for (const kuv::TGallerySample& sample : AllSamples()) {
      kuv::TCairoDC dc(sample.Width, sample.Height);
      sample.Draw(dc);
      std::string path = std::string(argv[1]) + "/" + sample.Name + ".png";
      dc.SavePng(path);
      std::cout << path << "\n";
    }
  } catch (const kuv::Exception& e) {
    std::cerr << e.Message() << "\n";
    return 1;
  }
  return 0;
}
