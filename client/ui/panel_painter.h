#pragma once
// TPanelPainter: the look of the panel styles when no style library paints
// them: a blue header with light and dark edge bands and the panel's text
// (its caption while it shows one) in bold in the caption band at its top,
// a pale yellow footer that darkens in its lower two thirds, white content,
// button-face backgrounds, and transparent panels that show the background
// owner's picture; the part "page" is white like content, and "nav" draws
// the page buttons of an IMDNavButtons as arrows coloured by their state.
// Plain colours on low-colour screens. It measures nothing and
// answers no question, so such panels have no margins beyond their caption
// band, follow their client size and are not translucent.
#include "client/ui/painter_interfaces.h"
#include "server/common/objects/com_object.h"

namespace kuv {

class TPanelPainter : public TCOMObject, public IPainter {
  KUV_COM_INTERFACES(TCOMObject, IPainter)
 public:
  void Paint(IControl* control, TDeviceContext* dc, IInterface* data, const TRect& rect, const char* part) override;
  void Measure(IControl*, TDeviceContext*, IInterface*, TRect&, const char*) override {}
  bool Query(IControl*, const char*) override { return false; }
};

}  // namespace kuv
