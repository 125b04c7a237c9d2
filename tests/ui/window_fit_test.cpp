// Windows that fit any screen: the main window keeps every control where it
// was at its default size, which is also its smallest; larger, its lists take
// the room and the rest keep their places. The pickers open centred over it
// and take the selected row with Enter or "确定" as a double-click does.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "ui/common/result_list.h"
#include "ui/stockin/product_picker.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockout/project_picker.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/storeroom/store_picker.h"

// Lets GoogleTest print a failing QRect as "x, y, width x height", in the same order as the rect
// literals in the table below.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

namespace jxc::test {
namespace {

// One control of the table: its object name and the geometry it must report. Geometry is relative
// to the control's parent, so a nested control such as 超级列表框2 is placed inside 分组框1, not inside
// the page.
struct Placed {
  const char* name;
  QRect rect;
};

// Every named control of the shell ("" : the main window's client area) and of
// each page at the window's default size, by page name. Pages added later are
// simply not listed here.
const std::vector<std::pair<const char*, std::vector<Placed>>>& DefaultGeometry() {
  // A function-local static, built on the first call and shared by every later call. Pages are
  // matched by their object name, and the entry with the empty name stands for the main window's
  // client area.
  static const std::vector<std::pair<const char*, std::vector<Placed>>> table = {
      {"",
       {{"卷帘式菜单1", {4, 3, 176, 608}},
        {"选择夹1", {184, 0, 920, 612}},
        {"标签1", {324, 5, 36, 12}},
        {"高级选择夹1", {187, 22, 913, 587}}}},
      {"空白页",
       {{"超级按钮1", {37, 44, 110, 110}},
        {"超级按钮2", {217, 44, 110, 110}},
        {"超级按钮5", {37, 224, 110, 110}},
        {"超级按钮6", {37, 404, 110, 110}},
        {"图片框1", {712, 68, 3, 555}},
        {"透明标签8", {714, 64, 208, 16}}}},
      {"产品出库",
       {{"透明标签1", {14, 24, 128, 16}},
        {"编辑框_商品名称", {152, 20, 134, 25}},
        {"按钮_出库查询", {294, 20, 66, 25}},
        {"透明标签2", {390, 17, 562, 15}},
        {"透明标签14", {391, 34, 185, 15}},
        {"超级列表框1", {8, 52, 901, 265}},
        {"列表框1", {152, 46, 134, 119}},
        {"图片框2", {283, 208, 346, 92}},
        {"分组框1", {7, 322, 904, 225}},
        {"超级列表框2", {4, 16, 896, 205}},
        {"按钮_清空", {732, 549, 72, 34}},
        {"透明标签4", {469, 555, 245, 22}},
        {"按钮_确认出库", {828, 549, 72, 34}},
        {"标签_扫码", {8, 556, 30, 20}},
        {"编辑框_扫码", {38, 553, 140, 26}},  // wider than the form: the texts fit
        {"标签_指定项目", {182, 556, 56, 20}},
        {"编辑框_指定项目", {238, 553, 130, 26}},
        {"标签_扫码状态", {372, 549, 95, 36}}}},
      {"出库查询",
       {{"单选框_产品名称查询", {8, 46, 112, 16}},
        {"编辑框_产品名称查询", {30, 67, 120, 20}},
        {"单选框_产品编号查询", {8, 101, 112, 16}},
        {"编辑框_产品编号查询", {30, 119, 120, 20}},
        {"单选框_项目名称查询", {8, 154, 112, 16}},
        {"编辑框_项目名称查询", {30, 175, 120, 20}},
        {"单选框_时间范围查询", {8, 214, 112, 16}},
        {"日期框_起始日期1", {7, 239, 164, 21}},  // date and time shown whole
        {"日期框_结束日期1", {7, 287, 164, 21}},
        {"透明标签3", {78, 266, 9, 16}},
        {"按钮_今日", {7, 324, 38, 25}},
        {"按钮_昨日", {47, 324, 38, 25}},
        {"按钮_本月", {87, 324, 38, 25}},
        {"按钮_上月", {128, 324, 38, 25}},
        {"按钮_查询", {24, 373, 129, 45}},
        {"按钮_导出", {24, 440, 129, 45}},
        {"透明标签19", {16, 522, 64, 24}},
        {"透明标签_出库合计", {93, 522, 57, 24}},
        {"超级列表框3", {172, 21, 737, 563}}}},
      {"采购入库",
       {{"编辑框_入库_产品编号", {60, 55, 158, 21}},
        {"编辑框_入库_产品名称", {60, 104, 97, 21}},
        {"编辑框_入库_产品品牌", {60, 153, 158, 21}},
        {"编辑框_入库_产品型号", {60, 202, 158, 21}},
        {"编辑框_入库_单位", {60, 251, 158, 21}},
        {"编辑框_入库_入库数量", {60, 303, 158, 21}},
        {"按钮_入库_名称查询", {163, 102, 58, 24}},
        {"按钮_入库_确定", {31, 350, 56, 32}},
        {"按钮_入库_清空1", {107, 350, 56, 32}},
        {"按钮_确定入库", {810, 525, 96, 52}},
        {"透明标签12", {13, 390, 206, 120}},
        {"透明标签13", {13, 512, 206, 56}},
        {"超级列表框4", {224, 26, 682, 488}},
        {"标签_扫码", {228, 532, 32, 20}},
        {"编辑框_扫码", {262, 528, 170, 26}},
        {"标签_扫码状态", {440, 520, 364, 42}}}},
      {"入库查询",
       {{"单选框_产品名称查询1", {8, 46, 110, 19}},
        {"编辑框_产品名称2", {30, 75, 120, 20}},
        {"单选框_产品编号查询1", {8, 120, 110, 19}},
        {"编辑框_产品编号2", {30, 153, 120, 20}},
        {"单选框_时间范围查询1", {8, 200, 110, 19}},
        {"日期框_起始日期", {7, 234, 164, 21}},
        {"日期框_结束日期", {7, 282, 164, 21}},
        {"透明标签15", {80, 259, 9, 16}},
        {"按钮_今日1", {11, 316, 38, 25}},
        {"按钮_昨日1", {51, 316, 38, 25}},
        {"按钮_本月1", {91, 316, 38, 25}},
        {"按钮_上月1", {132, 316, 38, 25}},
        {"按钮_查询1", {25, 378, 129, 45}},
        {"按钮_导出1", {25, 447, 129, 45}},
        {"透明标签18", {16, 522, 64, 24}},
        {"透明标签_入库合计", {93, 522, 57, 24}},
        {"超级列表框5", {172, 21, 737, 563}}}},
      {"项目设置",
       {{"分组框3", {109, 50, 280, 504}},
        {"透明标签17", {27, 162, 81, 32}},
        {"编辑框_项目名称", {26, 204, 216, 24}},
        {"按钮_确认项目名称", {160, 253, 81, 35}},
        {"分组框4", {488, 50, 280, 504}},
        {"按钮_读取项目名称", {67, 32, 142, 48}},
        {"超级列表框6", {3, 99, 272, 401}}}},
      {"库存查询",
       {{"标签_库存关键字", {16, 40, 140, 18}},
        {"编辑框_库存关键字", {16, 60, 140, 22}},
        {"标签_库存库房", {16, 100, 140, 18}},
        {"组合框_库存库房", {16, 120, 140, 22}},
        {"选择框_只看低库存", {16, 160, 150, 20}},
        {"按钮_库存查询", {24, 373, 129, 45}},
        {"按钮_库存导出", {24, 440, 129, 45}},
        {"超级列表框_库存", {172, 21, 737, 533}},
        {"标签_库存合计", {176, 560, 729, 22}},
        {"按钮_库存条码", {24, 196, 129, 30}},
        {"按钮_打印标签", {24, 236, 129, 30}},
        {"组合框_标签规格", {16, 276, 140, 22}},
        {"选择框_标签二维码", {16, 306, 150, 20}}}},
      {"库存调拨",
       {{"编辑框_调出库房", {76, 14, 120, 25}},
        {"组合框_调入库房", {362, 14, 140, 25}},
        {"编辑框_调拨商品名称", {152, 50, 134, 25}},
        {"按钮_调拨查询", {294, 50, 66, 25}},
        {"列表_调拨库存", {8, 82, 901, 220}},
        {"分组框_调拨栏", {7, 308, 904, 236}},
        {"列表_调拨栏", {4, 16, 896, 216}},
        {"按钮_调拨删除", {652, 549, 72, 34}},
        {"按钮_调拨清空", {732, 549, 72, 34}},
        {"按钮_确认调拨", {828, 549, 72, 34}},
        {"标签_扫码", {8, 556, 30, 20}},
        {"编辑框_扫码", {38, 553, 160, 26}},
        {"标签_扫码状态", {206, 549, 440, 36}}}},
      {"单据查询",
       {{"选择框_按日期查询", {8, 8, 150, 18}},
        {"日期框_单据开始日期", {5, 48, 164, 21}},
        {"日期框_单据结束日期", {5, 92, 164, 21}},
        {"按钮_单据今日", {7, 120, 38, 25}},
        {"按钮_单据上月", {128, 120, 38, 25}},
        {"组合框_单据类型", {16, 172, 140, 22}},
        {"编辑框_单据项目", {16, 220, 140, 22}},
        {"编辑框_单据操作员", {16, 268, 140, 22}},
        {"编辑框_单据单号", {16, 316, 140, 22}},
        {"按钮_单据查询", {24, 352, 129, 30}},
        {"按钮_单据导出", {24, 532, 129, 30}},
        {"超级列表框_单据", {172, 21, 737, 533}},
        {"标签_单据合计", {176, 560, 729, 22}}}},
      {"库存盘点",
       {{"组合框_盘点库房", {16, 40, 140, 22}},
        {"编辑框_盘点关键字", {16, 92, 140, 22}},
        {"按钮_新建盘点", {24, 124, 129, 30}},
        {"按钮_继续盘点", {24, 160, 129, 30}},
        {"按钮_保存盘点", {24, 196, 129, 30}},
        {"选择框_打印账面数量", {16, 244, 150, 20}},
        {"按钮_打印盘点表", {24, 268, 129, 30}},
        {"按钮_盘点过账", {24, 420, 129, 30}},
        {"按钮_盘点作废", {24, 460, 129, 30}},
        {"标签_盘点信息", {176, 21, 729, 20}},
        {"表格_盘点", {172, 44, 737, 510}},
        {"标签_盘点合计", {176, 560, 729, 22}},
        {"标签_扫码", {16, 306, 140, 18}},
        {"编辑框_扫码", {16, 326, 140, 24}},
        {"标签_扫码状态", {16, 352, 140, 62}}}},
      {"库存核对",
       {{"组合框_核对库房", {16, 60, 140, 22}},
        {"数值框_核对天数", {16, 120, 140, 22}},
        {"按钮_库存核对", {24, 373, 129, 45}},
        {"按钮_按账面修正", {24, 440, 129, 45}},
        {"超级列表框_核对差异", {172, 21, 737, 280}},
        {"标签_核对结果", {176, 305, 729, 22}},
        {"标签_无单据记录", {176, 331, 729, 18}},
        {"超级列表框_无单据记录", {172, 352, 737, 202}},
        {"标签_无单据结果", {176, 560, 729, 22}}}},
      // Reports.
      {"商品明细账",
       {{"编辑框_明细账商品名称", {16, 26, 140, 22}},
        {"组合框_明细账商品", {5, 74, 164, 22}},
        {"组合框_明细账库房", {16, 126, 140, 22}},
        {"日期框_明细账开始日期", {5, 186, 164, 21}},
        {"日期框_明细账结束日期", {5, 228, 164, 21}},
        {"按钮_明细账今日", {7, 256, 38, 25}},
        {"按钮_明细账上月", {128, 256, 38, 25}},
        {"按钮_明细账查询", {24, 300, 129, 36}},
        {"按钮_明细账导出", {24, 346, 129, 36}},
        {"按钮_明细账打印", {24, 392, 129, 36}},
        {"超级列表框_明细账", {172, 21, 737, 533}},
        {"标签_明细账结存", {176, 560, 729, 22}}}},
      {"统计报表",
       {{"组合框_报表类型", {16, 26, 140, 22}},
        {"组合框_报表库房", {16, 74, 140, 22}},
        {"编辑框_报表项目", {16, 122, 140, 22}},
        {"编辑框_报表关键字", {16, 170, 140, 22}},
        {"日期框_报表开始日期", {5, 234, 164, 21}},
        {"日期框_报表结束日期", {5, 276, 164, 21}},
        {"按钮_报表今日", {7, 304, 38, 25}},
        {"按钮_报表上月", {128, 304, 38, 25}},
        {"按钮_报表查询", {24, 346, 129, 36}},
        {"按钮_报表导出", {24, 392, 129, 36}},
        {"按钮_报表导出图片", {24, 438, 129, 36}},
        {"报表列表区", {172, 21, 470, 533}},  // six columns without scrolling
        {"图表_报表", {648, 21, 261, 533}},
        {"标签_报表合计", {176, 560, 729, 22}}}},
  };
  return table;
}

// Adds helpers that open a main window through the fixture's ws and compare every control in the
// table with what that window lays out.
class WindowFitTest : public ShellTest {
 protected:
  // By default operator 3 signs in at 宁波. Tests that need the 总库房 view pass 1 and that storeroom
  // instead.
  MainWindow* Open(int id = 3, const QString& storeroom = QStringLiteral("宁波")) {
    // The window is created with new and handed back as a raw pointer; the tests keep it in a
    // QPointer.
    auto* w = new MainWindow(ws.SignIn(id, storeroom, QStringLiteral("u%1").arg(id)));
    w->show();
    return w;
  }

  // The page (or, for "", the client area) with its controls laid out for
  // the window's present size.
  static QWidget* Shown(MainWindow* w, const char* page) {
    // An empty page name selects the central widget, which needs no page switch.
    if (!*page) return w->centralWidget();
    QStackedWidget* pages = w->Pages();
    for (int i = 0; i < pages->count(); ++i) {
      if (pages->widget(i)->objectName() != QString::fromUtf8(page)) continue;
      // Making the page current and then processing events lets its layout apply the window's
      // present size before any geometry is read.
      pages->setCurrentIndex(i);
      QCoreApplication::processEvents();
      return pages->widget(i);
    }
    // Reached when no page carries that name. ExpectGeometry accepts this only for 库存调拨 when the
    // window has no Transfer page.
    return nullptr;
  }

  // Checks every control of the table: at `moved` (page → name → rect) where
  // listed there, else at its default place.
  static void ExpectGeometry(MainWindow* w, const std::map<std::string, std::map<std::string, QRect>>& moved = {}) {
    // Walks the default table. For each control, an entry in `moved` under the same page and
    // control name replaces the expected rect; any control not listed there must stay at its
    // default.
    for (const auto& [page, controls] : DefaultGeometry()) {
      SCOPED_TRACE(page);
      QWidget* root = Shown(w, page);
      // 库存调拨 is made only for who may issue goods.
      if (!root && std::string(page) == "库存调拨" && !w->Transfer()) continue;
      // Any other missing page fails here. Because this is an ASSERT inside a void helper, the
      // rest of the pages go unchecked.
      ASSERT_NE(root, nullptr);
      const auto movedHere = moved.find(page);
      for (const Placed& c : controls) {
        SCOPED_TRACE(c.name);
        // findChild searches recursively, so controls nested in group boxes or list areas are
        // still found from the page root.
        auto* control = root->findChild<QWidget*>(QString::fromUtf8(c.name));
        ASSERT_NE(control, nullptr);
        QRect expected = c.rect;
        if (movedHere != moved.end()) {
          const auto at = movedHere->second.find(c.name);
          if (at != movedHere->second.end()) expected = at->second;
        }
        // Compares the full rectangle, position and size together, so a control that moved and one
        // that was resized fail alike.
        EXPECT_EQ(control->geometry(), expected);
      }
    }
  }
};

// The window must open at its default size, and that size must also be its minimum. Its maximum
// must be larger, so that only growth is possible.
TEST_F(WindowFitTest, DefaultSizeIsTheSmallestAndKeepsEveryControlInPlace) {
  QPointer<MainWindow> w = Open();
  // Frame geometry includes the title bar and borders, so 1111 x 662 is the outer size, not the
  // client size.
  EXPECT_EQ(w->frameGeometry().size(), QSize(1111, 662));
  EXPECT_EQ(w->minimumSize(), w->size());
  EXPECT_GT(w->maximumWidth(), w->width());
  EXPECT_GT(w->maximumHeight(), w->height());
  ExpectGeometry(w);

  // Back from a larger size, and asked to be smaller than the default: the
  // same places.
  const QSize normal = w->size();
  // Growing and then shrinking back must return every control to its exact default place, with no
  // rounding drift left by the layout.
  w->resize(normal + QSize(300, 200));
  w->resize(normal);
  ExpectGeometry(w);
  w->resize(700, 450);
  EXPECT_EQ(w->size(), normal);
  ExpectGeometry(w);
}

// Grows the window by 200 x 120. Each moved entry follows from these deltas: for example 按钮_清空
// goes from (732, 549) to (932, 669), and the stacked lists of 产品出库 each gain 60 of the 120.
TEST_F(WindowFitTest, LargerWindowGrowsTheListsAndKeepsTheRestInPlace) {
  QPointer<MainWindow> w = Open(1, QStringLiteral("总库房"));
  // Signs in as operator 1 at 总库房 rather than the default operator used by the other test.
  w->resize(w->size() + QSize(200, 120));
  // 913 and 587 are the default width and height of 高级选择夹1 in the table, so the page stack must
  // grow by exactly the 200 and 120 added to the window.
  EXPECT_EQ(w->Pages()->size(), QSize(913 + 200, 587 + 120));
  // The lists and what holds them grow; what lies below or right of a list
  // moves along with its size unchanged; everything else stays.
  ExpectGeometry(
      w, {
             {"",
              {{"卷帘式菜单1", {4, 3, 176, 728}},
               {"选择夹1", {184, 0, 1120, 732}},
               {"高级选择夹1", {187, 22, 1113, 707}}}},
             {"产品出库",
              {{"超级列表框1", {8, 52, 1101, 325}},  // half of the new height each
               {"分组框1", {7, 382, 1104, 285}},
               {"超级列表框2", {4, 16, 1096, 265}},
               {"图片框2", {383, 238, 346, 92}},  // over the middle of the result list
               {"按钮_清空", {932, 669, 72, 34}},
               {"透明标签4", {669, 675, 245, 22}},
               {"按钮_确认出库", {1028, 669, 72, 34}},
               // The scan strip keeps to the bottom-left corner, its status line grows.
               {"标签_扫码", {8, 676, 30, 20}},
               {"编辑框_扫码", {38, 673, 140, 26}},
               {"标签_指定项目", {182, 676, 56, 20}},
               {"编辑框_指定项目", {238, 673, 130, 26}},
               {"标签_扫码状态", {372, 669, 295, 36}}}},
             {"出库查询", {{"超级列表框3", {172, 21, 937, 683}}}},
             {"采购入库",
              {{"超级列表框4", {224, 26, 882, 608}},
               {"按钮_确定入库", {1010, 645, 96, 52}},
               {"标签_扫码", {228, 652, 32, 20}},
               {"编辑框_扫码", {262, 648, 170, 26}},
               {"标签_扫码状态", {440, 640, 564, 42}}}},
             {"入库查询", {{"超级列表框5", {172, 21, 937, 683}}}},
             {"项目设置", {{"分组框4", {488, 50, 480, 624}}, {"超级列表框6", {3, 99, 472, 521}}}},
             {"库存查询", {{"超级列表框_库存", {172, 21, 937, 653}}, {"标签_库存合计", {176, 680, 929, 22}}}},
             {"单据查询", {{"超级列表框_单据", {172, 21, 937, 653}}, {"标签_单据合计", {176, 680, 929, 22}}}},
             {"库存盘点",
              {{"标签_盘点信息", {176, 21, 929, 20}},
               {"表格_盘点", {172, 44, 937, 630}},
               {"标签_盘点合计", {176, 680, 929, 22}}}},
             // The two lists share the growth; the lines between them move by half.
             {"库存核对",
              {{"超级列表框_核对差异", {172, 21, 937, 340}},
               {"标签_核对结果", {176, 365, 929, 22}},
               {"标签_无单据记录", {176, 391, 929, 18}},
               {"超级列表框_无单据记录", {172, 412, 937, 262}},
               {"标签_无单据结果", {176, 680, 929, 22}}}},
             {"商品明细账", {{"超级列表框_明细账", {172, 21, 937, 653}}, {"标签_明细账结存", {176, 680, 929, 22}}}},
             {"统计报表",
              {{"报表列表区", {172, 21, 570, 653}},
               {"图表_报表", {748, 21, 361, 653}},
               {"标签_报表合计", {176, 680, 929, 22}}}},
         });
}

// Within one pixel: the frame the picker gets when shown may be odd.
void ExpectCentredOver(const QWidget* picker, const QWidget* window) {
  // Compares the frame centres of the picker and the window. Halving an odd width or height
  // truncates, so each axis may differ by one pixel.
  const QPoint delta = picker->frameGeometry().center() - window->frameGeometry().center();
  EXPECT_LE(std::abs(delta.x()), 1) << picker->objectName().toStdString();
  EXPECT_LE(std::abs(delta.y()), 1) << picker->objectName().toStdString();
}

// Adds two projects at 宁波 after the base SetUp has run. The project picker cases rely on them: row
// 0 must be 一号工程 and row 1 must be 二号工程.
class PickerFitTest : public WindowFitTest {
 protected:
  void SetUp() override {
    WindowFitTest::SetUp();
    ws.Exec(
        QStringLiteral("INSERT INTO xiangmu_mc (ming_cheng, di_dian) VALUES ('一号工程','宁波'),('二号工程','宁波')"));
  }
  // The main window away from the middle of the screen, so that centred over
  // it is not centred on the screen.
  MainWindow* OpenOffCentre(int id) {
    // Operator 1 signs in at 总库房 and any other operator at 宁波, matching the sign-ins used
    // elsewhere in this file.
    MainWindow* w = Open(id, id == 1 ? QStringLiteral("总库房") : QStringLiteral("宁波"));
    // Takes a point 60 pixels left of and 40 below the centre of the available screen area, so
    // that a picker centred on the screen would fail ExpectCentredOver.
    const QPoint centre = w->screen()->availableGeometry().center() + QPoint(-60, 40);
    // move() positions the frame's top-left corner, so subtracting half the frame size puts the
    // frame's centre on that point.
    w->move(centre - QPoint(w->frameGeometry().width() / 2, w->frameGeometry().height() / 2));
    return w;
  }
  // Sends Return to the focused widget and then reads the dialog's result. Returning that result
  // lets a modal script report to its caller whatever the key did.
  static int PressEnter(QWidget* at, QDialog* d) {
    QTest::keyClick(at, Qt::Key_Return);
    return d->result();
  }
};

TEST_F(PickerFitTest, ProjectPickerOpensOverTheWindowAndTakesTheSelectionWithEnterOrOk) {
  QPointer<MainWindow> w = OpenOffCentre(3);
  // One pass per case: the row to select, whether Enter or the 确定 button accepts, and the project
  // PickProject must return.
  const struct {
    const char* label;
    // With -1, the list's selection is only cleared and no current row is set.
    int row;  // -1: none selected
    bool enter;
    std::optional<QString> expected;
  } cases[] = {
      {"Enter on the second project", 1, true, QStringLiteral("二号工程")},
      {"确定 on the first project", 0, false, QStringLiteral("一号工程")},
      {"Enter with none selected", -1, true, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The script captures c and w by reference. This holds because PickProject, in the same loop
    // iteration, runs the script before c goes out of scope.
    dialogs.modalScripts.push_back([&](QDialog* d) {
      d->show();
      ExpectCentredOver(d, w);
      auto* list = d->findChild<QListWidget*>(QStringLiteral("列表框1"));
      list->setFocus();
      list->clearSelection();
      if (c.row >= 0) list->setCurrentRow(c.row);
      if (c.enter) return PressEnter(list, d);
      // If the button is missing, the EXPECT fails against an empty text, nothing is clicked, and
      // the dialog's unchanged result is returned.
      auto* ok = d->findChild<QPushButton*>(QStringLiteral("按钮_确定"));
      EXPECT_EQ(ok ? ok->text() : QString(), QStringLiteral("确定"));
      if (ok) QTest::mouseClick(ok, Qt::LeftButton);
      return d->result();
    });
    EXPECT_EQ(PickProject(w->Work(), QStringLiteral("宁波"), w->StockOut()), c.expected);
  }
}

TEST_F(PickerFitTest, StorePickerOpensOverTheWindowAndTakesTheEntryWithEnter) {
  QPointer<MainWindow> w = OpenOffCentre(1);
  // A single script: the store picker is expected to open one modal dialog.
  dialogs.modalScripts.push_back([&](QDialog* d) {
    d->show();
    ExpectCentredOver(d, w);
    auto* combo = d->findChild<QComboBox*>(QStringLiteral("组合框1"));
    combo->setFocus();
    combo->setCurrentIndex(2);
    return PressEnter(combo, d);
  });
  EXPECT_EQ(PickStoreroom(w->Work(), w), std::optional<QString>(QStringLiteral("宁波")));
}

TEST_F(PickerFitTest, ProductPickerOpensOverTheWindowAndTakesTheSelectionWithEnterOrOk) {
  QPointer<MainWindow> w = OpenOffCentre(3);
  // Two rows. The Taken cases check that the chosen product equals products[row].
  const std::vector<StockProduct> products = {{"P1", "网线", "安普", "CAT6", "箱", "5"},
                                              {"P2", "水晶头", "安普", "RJ45", "盒", "9"}};
  const struct {
    const char* label;
    int row;
    bool enter;
    ProductChoice::Kind kind;
  } cases[] = {
      {"Enter on the second row", 1, true, ProductChoice::Kind::Taken},
      {"确定 on the first row", 0, false, ProductChoice::Kind::Taken},
      // As a double-click with nothing selected: no product, and never a new one.
      {"Enter with none selected", -1, true, ProductChoice::Kind::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Made as the stock-in page makes it, over the main window.
    ProductPickerWindow picker(products, w->StockIn());
    // A fresh picker is built on the stack for each case and destroyed at the end of the
    // iteration, so no selection or result carries over from one case to the next.
    picker.show();
    ExpectCentredOver(&picker, w);
    picker.List()->setFocus();
    // c.row is passed straight to SelectRow, including -1 for the case where nothing should be
    // selected.
    picker.List()->SelectRow(c.row);
    if (c.enter) {
      PressEnter(picker.List(), &picker);
    } else {
      auto* ok = picker.findChild<QPushButton*>(QStringLiteral("按钮_确定"));
      ASSERT_NE(ok, nullptr);
      EXPECT_EQ(ok->text(), QStringLiteral("确定"));
      QTest::mouseClick(ok, Qt::LeftButton);
    }
    // Every case must accept, including the one with nothing selected. There, the choice kind is
    // None rather than a rejected dialog.
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.Choice().kind, c.kind);
    // The product is compared only for Taken cases. Those have row 0 or 1, so the size_t cast
    // cannot wrap a negative row.
    if (c.kind == ProductChoice::Kind::Taken) {
      EXPECT_EQ(picker.Choice().product, products[size_t(c.row)]);
    }
  }
}

}  // namespace
}  // namespace jxc::test
