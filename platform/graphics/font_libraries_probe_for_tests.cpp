// Tests only: a module that lays out a text through the cairo back end, as
// a method library that renders a report does.
#include "platform/graphics/cairo_dc.h"

extern "C" __attribute__((visibility("default"))) int kuvProbeTextWidth() {
  kuv::TCairoDC dc(64, 16);
  return dc.TextExtent("Texto").X;
}
