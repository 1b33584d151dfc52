#pragma once
// What the toolkit asks of the screen, injectable for tests: there is no
// display on the server, so these are settings with the desktop's defaults.
namespace kuv {

struct TScreenInfo {
  int Width = 1280;
  int Height = 800;
  int BitsPerPixel = 32;
  bool DesktopComposition = false;
  int ScrollBarWidth = 17;
  int DragThreshold = 4;
  bool HasSystemGradient = true;  // whether the system gradient routine exists
};

// The process's screen; tests assign to it and put the defaults back.
TScreenInfo& Screen();

}  // namespace kuv
