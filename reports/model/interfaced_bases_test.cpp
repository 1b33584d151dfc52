// The interfaced bases, the rectangle, the notificators and the identities
// of the document model's interfaces.
#include <gtest/gtest.h>

#include "platform/controls/win_control.h"
#include "reports/model/interfaced_object_list.h"
#include "reports/model/md_body_interfaces.h"
#include "reports/model/md_border_style.h"
#include "reports/model/md_conditional_style.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_layout_item.h"
#include "reports/model/md_notificator.h"
#include "reports/model/md_rect.h"
#include "reports/model/md_style_list.h"
#include "reports/model/md_test_items.h"

namespace kuv::Reports {
namespace {

using Testing::ErrorOf;

// Counts its destructions.
class TCounted : public TRefCountedPersistentInterfacedObject {
 public:
  // The counter is held by reference and must outlive the objects that count into it.
  explicit TCounted(int& destroyed) : destroyed_(destroyed) {}
  ~TCounted() override { ++destroyed_; }

 private:
  int& destroyed_;
};

// A rectangle made this way is not governed by its references, which the answer -1 tells the
// caller. The count still runs underneath, 1, 2, 1, 0, and reaching 0 does not destroy the object:
// it stands on the stack and is read again afterwards.
TEST(InterfacedBasesTest, NotCountedAnswersMinusOneButKeepsTheCount) {
  TMDRect rect;
  EXPECT_EQ(rect.AddRef(), -1);
  EXPECT_EQ(rect.AddRef(), -1);
  EXPECT_EQ(rect.RefCount(), 2);
  EXPECT_EQ(rect.Release(), -1);
  EXPECT_EQ(rect.Release(), -1);
  EXPECT_EQ(rect.RefCount(), 0);
}

// A new object starts at 0, so the first AddRef answers 1. The Release that answers 0 has already
// destroyed the object, and the pointer must not be used after it.
TEST(InterfacedBasesTest, CountedFreesItselfWithTheLastReference) {
  int destroyed = 0;
  auto* object = new TCounted(destroyed);
  EXPECT_EQ(object->AddRef(), 1);
  EXPECT_EQ(object->AddRef(), 2);
  EXPECT_EQ(object->Release(), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

// The reference in held makes Free raise instead of destroying the rectangle. Both the interface
// and the object pointer keep working afterwards, as the change of the right side to 30 shows.
TEST(InterfacedBasesTest, FreeOfAReferencedRectangleRaisesAndLeavesItUsable) {
  auto* rect = new TMDRect(1, 2, 3, 4);
  {
    const IntfPtr<IMDRect> held(rect);
    EXPECT_EQ(ErrorOf([&] { rect->Free(); }), "TMDRect object is still referenced in Destroy.");
    held->SetRight(30);
    EXPECT_EQ(rect->GetRight(), 30);
  }
  // The scope above has released its reference, so the count is 0 and Free goes through. Without
  // this call the rectangle would leak, since releasing does not free it.
  rect->Free();  // no reference left
}

// Follows the counts through two lists: a stands in both and has 2, b stands in one and has 1.
// Leaving a list gives up that list's reference, and an item is destroyed when its last one goes.
TEST(InterfacedBasesTest, NonOwningListHoldsOneReferencePerItem) {
  int destroyed = 0;
  auto* a = new TCounted(destroyed);
  auto* b = new TCounted(destroyed);
  auto* list = new TInterfacedObjectList(false, false);
  auto* other = new TInterfacedObjectList(false, false);
  list->Add(a);
  list->Add(b);
  other->Add(a);  // shared by two lists
  EXPECT_EQ(a->RefCount(), 2);
  // Extract returns the pointer, but b is already destroyed by then because nobody else held it.
  // The test therefore compares the address and does not touch the object.
  EXPECT_EQ(list->Extract(b), b);
  EXPECT_EQ(destroyed, 1);  // b's only reference went with the extraction
  // Freeing the list takes a from 2 to 1, so destroyed stays at 1.
  list->Free();
  EXPECT_EQ(destroyed, 1);  // a lives on in the other list
  EXPECT_EQ(a->RefCount(), 1);
  // This drops the last reference to a, which raises destroyed to 2.
  other->Delete(0);
  EXPECT_EQ(destroyed, 2);
  other->Free();
}

// This list is itself counted. The reference in held makes its count 1, and Free is refused while
// that lasts. At the end of the scope the count falls to 0 and the list destroys itself together
// with its item, so there is no Free after the scope.
TEST(InterfacedBasesTest, OwningListFreesAndCountedListDiesWithItsLastReference) {
  int destroyed = 0;
  auto* owning = new TInterfacedObjectList(true, true);
  owning->Add(new TCounted(destroyed));
  {
    const IntfPtr<IInterface> held(static_cast<IInterface*>(owning));
    EXPECT_EQ(owning->RefCount(), 1);
    EXPECT_EQ(ErrorOf([&] { owning->Free(); }), "TInterfacedObjectList object is still referenced in Destroy.");
  }
  EXPECT_EQ(destroyed, 1);  // the list went with the reference, and its item with it
}

// The list is empty, so reading index 0 fails, and 1 lies past the end even for an insertion. The
// message carries the index that was asked for, negative ones included.
TEST(InterfacedBasesTest, ListIndexErrors) {
  TInterfacedObjectList list(false, false);
  EXPECT_EQ(ErrorOf([&] { list.Items(0); }), "List index out of bounds (0)");
  EXPECT_EQ(ErrorOf([&] { list.Insert(1, nullptr); }), "List index out of bounds (1)");
  EXPECT_EQ(ErrorOf([&] { list.Delete(-1); }), "List index out of bounds (-1)");
}

// An element without attributes is still read: the four sides go from 5, 6, 7, 8 to 0, with one
// notification for each. AssignRect changes all four silently, so a caller that needs the change
// announced cannot rely on OnChange there. A null element leaves both the values and the count of
// changes alone.
TEST(MDRectTest, ReadingWithoutAttributesFiresFourTimesAndAssignRectNone) {
  MDModel::TxpObjModelEx xml;
  const TXmlElement element = xml.NewDocument("margins");
  TMDRect rect(5, 6, 7, 8);
  int changes = 0;
  rect.OnChange = [&](TMDRect& sender) {
    EXPECT_EQ(&sender, &rect);
    ++changes;
  };
  rect.LoadFromXML(element);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(rect.Rect(), (TRect{0, 0, 0, 0}));
  rect.AssignRect({1, 2, 3, 4});
  EXPECT_EQ(changes, 4);
  rect.LoadFromXML(TXmlElement());  // a missing element reads nothing
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(rect.Rect(), (TRect{1, 2, 3, 4}));
}

// Writing keeps the sign and the order left, top, right, bottom. In reading, a side that is no
// number ("x") or is empty becomes 0 without an error, and the sides around it are still taken: 9,
// 0, 0, 12.
TEST(MDRectTest, WritesAndReadsTheFourValues) {
  MDModel::TxpObjModelEx xml;
  TMDRect(-1, 2, 300, 4).SaveToXML(xml.NewDocument("r"));
  EXPECT_NE(xml.SaveToString().find(R"(<r left="-1" top="2" right="300" bottom="4"/>)"), std::string::npos);
  xml.LoadMemory(R"(<r left="9" top="x" right="" bottom="12"/>)");
  TMDRect rect;
  rect.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(rect.Rect(), (TRect{9, 0, 0, 12}));
}

// The client origin is added to both corners, so the size stays 2 by 2. The result is a separate
// object that is counted, unlike the rectangle it came from: its single reference is the one in
// screen, and it goes with that.
TEST(MDRectTest, ScreenRectangleIsCountedAndConverted) {
  TWinControl control;
  control.SetBounds(100, 50, 300, 200);
  TMDRect rect(1, 2, 3, 4);
  const IntfPtr<IMDRect> screen = rect.ToScreen(control);
  const TPoint origin = control.ClientOrigin();
  EXPECT_EQ(MDRectToRect(*screen), (TRect{origin.X + 1, origin.Y + 2, origin.X + 3, origin.Y + 4}));
  auto* counted = dynamic_cast<TMDRect*>(screen.get());
  ASSERT_NE(counted, nullptr);
  EXPECT_TRUE(counted->RefCounted());
  EXPECT_EQ(counted->RefCount(), 1);  // the caller's reference frees it
}

// For a rectangle of 10 by 5 at the origin, (9, 4) is the last point inside. A point on x = 10 or
// y = 5 lies outside, so two rectangles that share an edge do not both contain a point on it.
TEST(MDRectTest, ContainsExcludesRightAndBottom) {
  const IntfPtr<IMDRect> rect = RectToMDRect(TRect{0, 0, 10, 5});
  EXPECT_TRUE(MDRectContainsPoint(*rect, {0, 0}));
  EXPECT_TRUE(MDRectContainsPoint(*rect, {9, 4}));
  EXPECT_FALSE(MDRectContainsPoint(*rect, {10, 4}));
  EXPECT_FALSE(MDRectContainsPoint(*rect, {9, 5}));
}

class TListenerProbe {
 public:
  // Logs whether the sender was this very probe, which lets a test see what NotifyAll passed on as
  // well as that it was called.
  void Heard(void* sender) { Log += sender == this ? "self;" : "other;"; }
  void Also(void*) { Log += "also;"; }
  std::string Log;
};

// The listeners are a.Heard, a.Also, b.Heard and a.Heard again. A registration is matched by
// object and method together, and removal takes the last match, the fourth. Had the first gone
// instead, the log of a would read "also;self;".
TEST(NotificatorTest, RemovesTheLaterOfTwoEqualRegistrations) {
  TMDCustomNotificator notificator;
  TListenerProbe a;
  TListenerProbe b;
  notificator.AddListener(TMDListener::Of<&TListenerProbe::Heard>(&a));
  notificator.AddListener(TMDListener::Of<&TListenerProbe::Also>(&a));
  notificator.AddListener(TMDListener::Of<&TListenerProbe::Heard>(&b));
  notificator.AddListener(TMDListener::Of<&TListenerProbe::Heard>(&a));
  notificator.RemoveListener(TMDListener::Of<&TListenerProbe::Heard>(&a));
  EXPECT_EQ(notificator.ListenerCount(), 3);
  notificator.NotifyAll(&a);
  EXPECT_EQ(a.Log, "self;also;");  // the first registration stayed, in its place
  EXPECT_EQ(b.Log, "other;");
}

// The first announcement reaches the listener and then clears both the watched object and the
// listeners. The second one, and the destruction after it, therefore find nobody to tell, and the
// log keeps its single entry.
TEST(NotificatorTest, FreeNotificatorAnnouncesOnce) {
  TListenerProbe watched;
  auto notificator = std::make_unique<TMDFreeNotificator>(&watched);
  notificator->AddListener(TMDListener::Of<&TListenerProbe::Heard>(&watched));
  notificator->Announce();
  notificator->Announce();
  EXPECT_EQ(watched.Log, "self;");
  EXPECT_EQ(notificator->Watched(), nullptr);
  EXPECT_EQ(notificator->ListenerCount(), 0);
  notificator.reset();
  EXPECT_EQ(watched.Log, "self;");
}

// Here nobody calls Announce, so the entry in the log comes from the destructor. The watched
// object must still be alive at that moment, because its address is handed to the listeners.
TEST(NotificatorTest, DestroyedNotificatorAnnouncesItsWatchedObject) {
  TListenerProbe watched;
  auto notificator = std::make_unique<TMDFreeNotificator>(&watched);
  notificator->AddListener(TMDListener::Of<&TListenerProbe::Heard>(&watched));
  notificator.reset();
  EXPECT_EQ(watched.Log, "self;");
}

// Gives the identifier in its braced text form, so that a mismatch shows up readably in the test's
// output.
template <class T>
std::string IIDText() {
  return GUIDToString(IIDOf<T>());
}

// Pins the identifier of each interface in the table. Queries between interfaces go by these
// values, so a changed or swapped one would make a query miss its interface; an interface added to
// the table needs its own pair.
TEST(InterfaceIdentityTest, EachInterfaceAnswersItsIdentifier) {
  const std::pair<std::string, std::string> table[] = {
      {IIDText<IMDSerializable>(), "{542E4EEB-58ED-46D0-A0C0-4ADF0819B3BE}"},
      {IIDText<IMDDragable>(), "{63746583-9EDC-4A98-A21B-FC2746041040}"},
      {IIDText<IMDPageItem>(), "{1799E98D-8AA8-4D3E-B2A9-4E327FB5EEDC}"},
      {IIDText<IMDDataArea>(), "{6B68A999-A3FA-479F-958C-5834F0ACEF87}"},
      {IIDText<IMDPage>(), "{69BA0666-8A7A-4CBC-BF4C-437D7B991E11}"},
      {IIDText<IMDPreparedItem>(), "{832B10F4-DC29-4D28-A5CD-89DD003AEA01}"},
      {IIDText<IMDDataAreaList>(), "{628B4CCB-A72D-4150-B238-3D40B1187BCF}"},
      {IIDText<IMDGroupInfoSource>(), "{764FD629-5E8C-4291-AAF0-4E5B22D9AA2A}"},
      {IIDText<IMDViewMode>(), "{912EF95E-6A05-4501-8492-BB29BCDDE2D1}"},
      {IIDText<IMDConditionalStyles>(), "{D872B013-9E5A-4B47-A9BB-048EC42B6AE9}"},
      {IIDText<IMDLayoutStyles>(), "{AC5B6FFE-ECD5-4D50-B3B9-CC4B8C06506C}"},
      {IIDText<IMDSelectionStyles>(), "{994F2972-F381-4250-8585-3AAC40E022D9}"},
      {IIDText<IMDDataItemDragSource>(), "{FC2684E9-0198-4719-AC85-36CF04042A10}"},
      {IIDText<IMDPageHeaderMarker>(), "{F3B306D5-2AFB-44A7-BB59-9B4CCFB9EBBA}"},
      {IIDText<IMDSelectorSource>(), "{3B77366B-1560-4186-B2B6-CF19D09B7086}"},
      {IIDText<IMDNewItemDragSource>(), "{BD30C5ED-52F1-4A9A-8A74-A9138D31070E}"},
      {IIDText<IMDRect>(), "{6B0F9459-CA23-4CBE-A464-63370EED054B}"},
      {IIDText<IMDNotificator>(), "{D6F1CFCD-FBFD-4870-8C63-99685E643382}"},
      {IIDText<IMDBasicStyle>(), "{C4B4B253-DB63-4C59-9377-2C019E4C0BA2}"},
      {IIDText<IMDTextStyle>(), "{F35B7C84-D25D-4B35-B533-298A2F60612A}"},
      {IIDText<IMDBorderStyle>(), "{989D019B-F91A-460A-BDA3-CEA79A41969F}"},
      {IIDText<IMDStyleList>(), "{30DABAE3-D439-4DB6-9377-3A82FC8D4B45}"},
      {IIDText<IMDConditionalStyle>(), "{D4450740-5A1A-45DD-A9B8-CF8BF91AAECD}"},
      {IIDText<IMDDataItem>(), "{8931F7E4-8078-4B29-986E-0FF71A59BD07}"},
      {IIDText<IMDDataItemList>(), "{55193F0E-4A48-4ADE-AA4C-8E1B5132400C}"},
      {IIDText<IMDTextFormat>(), "{6601B8F4-C926-4516-AE5C-4E862CDBBB96}"},
      {IIDText<IMDGroupDataItem>(), "{5AE0A05C-35E8-4737-90B8-3D34728C68AB}"},
      {IIDText<IMDGroupDataItemList>(), "{E47DBA1B-5CD1-44AE-A083-06C5E3D5AA93}"},
      {IIDText<IMDBodyTable>(), "{B4695D74-A185-4C0E-91EC-A9434ADFA5A4}"},
      {IIDText<IMDBodyRow>(), "{4B425F2D-59D2-48BD-82C9-0EEE5C3DC72F}"},
      {IIDText<IMDBodyCol>(), "{CCF930FB-590E-4E37-B72E-8D9B0DDFD29D}"},
      {IIDText<IMDOInfo>(), "{A5C5C578-B3F0-4EC9-8EC7-816132D9D0A0}"},
      {IIDText<IMDOGroupInfo>(), "{B57B282B-0550-40C6-82BC-D8836031AECC}"},
  };
  for (const auto& [actual, expected] : table) EXPECT_EQ(actual, expected);
}

// Whichever interface a reference is taken through, it counts on the one object: serializable
// makes 1, back makes 2. Asking for an interface the rectangle does not have answers null and
// takes no reference, as the final count of 0 confirms. The round trip through IMDSerializable
// also returns the same IMDRect address.
TEST(InterfaceIdentityTest, QueriesGoThroughOneCount) {
  TMDRect rect;
  {
    const IntfPtr<IMDSerializable> serializable = Supports<IMDSerializable>(static_cast<IMDRect*>(&rect));
    ASSERT_TRUE(serializable);
    const IntfPtr<IMDRect> back = Supports<IMDRect>(serializable.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back.get(), static_cast<IMDRect*>(&rect));
    EXPECT_EQ(rect.RefCount(), 2);
    EXPECT_FALSE(Supports<IMDBodyRow>(back.get()));
  }
  EXPECT_EQ(rect.RefCount(), 0);
}

}  // namespace
}  // namespace kuv::Reports
