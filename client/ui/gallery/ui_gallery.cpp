// Writes one PNG per sample of the toolkit's drawing into the folder given.
#include <filesystem>
#include <iostream>

#include "client/ui/gallery_samples.h"
#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ui_gallery FOLDER\n";
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    for (const kuv::TGallerySample& sample : kuv::GallerySamples()) {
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
