/*
 * Pins the identifiers of the client's interfaces to fixed text. Modules built separately find
 * each other's interfaces by these values, so a changed digit would make a query fail at run time
 * while everything still compiles.
 */
#include "client/ui/document_interfaces.h"

#include <gtest/gtest.h>

namespace kuv {
namespace {

// The cases also show how the fields map to text: the first two of the eight trailing bytes form
// the fourth group and the other six the last. For IImage, D5 55 becomes "D555" and 00 09 85 64 53
// 21 becomes "000985645321", leading zeros kept.
TEST(DocumentInterfacesTest, Identifiers) {
  struct Case {
    TGUID iid;
    const char* text;
  } cases[] = {
      {IIDOf<IControl>(), "{283DE419-F055-43A5-84A6-6FD660474A2C}"},
      {IIDOf<IPainter>(), "{ED1DEA11-261F-4154-90F9-C5CCA87E6377}"},
      {IIDOf<IPainterImage>(), "{465F43FC-0304-4747-B53D-7D26350B004B}"},
      {IIDOf<IVersioner>(), "{CFC42D17-D9ED-4EE7-9549-7D43F3C7BA0A}"},
      {IIDOf<IImage>(), "{8181811D-2341-7777-D555-000985645321}"},
      {IIDOf<IImageManager>(), "{8181811D-2341-7777-D555-991827356134}"},
      {IIDOf<INotifier>(), "{D755EAE3-FA83-47F6-BEA3-ED53DDEFB15A}"},
      {IIDOf<ILoadNotifier>(), "{DC42D03F-0749-438B-9295-BE53545E4FE9}"},
      {IIDOf<ILoader>(), "{8181811D-2341-7777-D555-900045263534}"},
      {IIDOf<IApplication>(), "{64264579-1127-487C-B811-D7262CCEBCFA}"},
      {IIDOf<IDocument>(), "{8181811D-8181-8181-D555-900016263534}"},
      {IIDOf<IContentHolder>(), "{8181811D-8181-8181-D555-710374659234}"},
      {IIDOf<IWindow>(), "{8181811D-8181-8181-D555-016253948571}"},
      {IIDOf<IFrame>(), "{8181811D-8181-8181-D555-763954837465}"},
      {IIDOf<IPaintManager>(), "{4D396134-0FC9-4EF9-8057-F79A1059338F}"},
      {IIDOf<IBackgroundOwner>(), "{D3EFBB00-214F-4F00-8759-D75B954D69A7}"},
      {IIDOf<IControlStates>(), "{E79C8934-64A6-47D9-8436-CACBEDB3DC6A}"},
      {IIDOf<ITextControl>(), "{420F8572-11E2-4C5E-B54B-FB4A64071359}"},
      {IIDOf<IExpandableControl>(), "{CAE81E4F-1CC9-46DC-8332-5CD62BD19DF4}"},
      {IIDOf<ICheckBoxState>(), "{559DDEEA-4112-462C-865F-465687ACC850}"},
      {IIDOf<ICheckBoxData>(), "{9B9FDC69-7AB9-479F-B32C-9343038A2FC4}"},
  };
  // Compares exact text, including braces and capital hex digits.
  for (const Case& c : cases) EXPECT_EQ(GUIDToString(c.iid), c.text);
}

}  // namespace
}  // namespace kuv
