// The session record and the storeroom rule every storeroom operation starts with.
#include <gtest/gtest.h>

#include "settings/session.h"

namespace jxc {
namespace {

// A default Session holds empty text and operator id 0. session() hands back the same object on
// every call, so a value written through one call is read through the next. Clear returns that
// object to the empty state.
TEST(SessionTest, StartsEmptyAndIsOneRecordForTheProcess) {
  Session s;
  EXPECT_TRUE(s.ClientVersion.isEmpty());
  EXPECT_TRUE(s.OperatorName.isEmpty());
  EXPECT_EQ(s.OperatorId, 0);
  EXPECT_TRUE(s.OperatorStoreroom.isEmpty());
  EXPECT_TRUE(s.ChosenPlace.isEmpty());
  EXPECT_TRUE(s.ChosenProject.isEmpty());

  session().OperatorName = QStringLiteral("liming");
  EXPECT_EQ(&session(), &session());
  EXPECT_EQ(session().OperatorName, QStringLiteral("liming"));
  // This test writes into the process-wide record, so clearing it here leaves it empty for any
  // test that runs after it in the same process.
  session().Clear();
  EXPECT_TRUE(session().OperatorName.isEmpty());
  EXPECT_EQ(session().OperatorId, 0);
}

// Only operator id 1 gets the picker; ids 0, 2, 3 and 7 never see it. Without the picker, the copy
// flag alone decides: true copies OperatorStoreroom into ChosenPlace, false leaves ChosenPlace
// empty.
TEST(ChooseStoreroomTest, FollowsTheOperatorsRights) {
  struct Case {
    const char* name;
    int operatorId;
    bool copyOwnStoreroom;
    const char* pickerAnswer;  // nullptr: the picker is closed without "确定"
    bool pickerShown;
    const char* chosenPlace;
  };
  const Case cases[] = {
      {"super administrator picks a storeroom", 1, true, "宁波", true, "宁波"},
      {"super administrator closes the picker", 1, true, nullptr, true, ""},
      {"super administrator, stock-out search", 1, false, "北京", true, "北京"},
      {"operator 2 works on his own storeroom", 2, true, "宁波", false, "北京"},
      {"ordinary operator works on his own storeroom", 7, true, "宁波", false, "北京"},
      {"not logged in (id 0) is no administrator", 0, true, "宁波", false, "北京"},
      {"stock-out search leaves ChosenPlace empty", 3, false, "宁波", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.OperatorId = c.operatorId;
    s.OperatorStoreroom = QStringLiteral("北京");
    // This stale value proves ChosenPlace is emptied before anything else, so a closed picker or a
    // stock-out search cannot keep the previous operation's storeroom.
    s.ChosenPlace = QStringLiteral("上一次");  // left over from the previous operation
    s.ChosenProject = QStringLiteral("项目");
    bool shown = false;
    // The lambda stands in for the picker: it records that it ran and writes its answer into
    // ChosenPlace. A null answer leaves the field as ChooseStoreroom left it.
    ChooseStoreroom(
        s,
        [&] {
          shown = true;
          // The picker finds ChosenPlace already emptied.
          EXPECT_TRUE(s.ChosenPlace.isEmpty());
          if (c.pickerAnswer) s.ChosenPlace = QString::fromUtf8(c.pickerAnswer);
        },
        c.copyOwnStoreroom);
    EXPECT_EQ(shown, c.pickerShown);
    EXPECT_EQ(s.ChosenPlace.toStdString(), c.chosenPlace);
    // Only ChosenPlace may change; the operator's own storeroom and the chosen project come out as
    // they went in.
    EXPECT_EQ(s.OperatorStoreroom, QStringLiteral("北京"));  // never changed
    EXPECT_EQ(s.ChosenProject, QStringLiteral("项目"));
  }
}

// With a null picker the super administrator ends with ChosenPlace emptied, and OperatorStoreroom
// is not copied in, under the copy flag's default.
TEST(ChooseStoreroomTest, WithoutAPickerTheAdministratorGetsNoStoreroom) {
  Session s;
  s.OperatorId = kSuperAdministratorId;
  s.OperatorStoreroom = QStringLiteral("总库房");
  s.ChosenPlace = QStringLiteral("北京");
  ChooseStoreroom(s, nullptr);
  EXPECT_TRUE(s.ChosenPlace.isEmpty());
}

}  // namespace
}  // namespace jxc
