#include "ui/main/navigation_table.h"

#include "ui/documents/documents_page.h"
#include "ui/operators/operators_page.h"
#include "ui/projects/projects_page.h"
#include "ui/queries/ledger_query_page.h"
#include "ui/reports/reports_page.h"
#include "ui/reports/stock_card_page.h"
#include "ui/stock/stock_overview_page.h"
#include "ui/stockcheck/stock_check_page.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/stocktake/stocktake_page.h"
#include "ui/transfer/transfer_page.h"

namespace jxc {
namespace {

template <typename Page>
QWidget* Make(MainContext& context, QWidget* parent) {
  return new Page(context, parent);
}

template <LedgerBook book>
QWidget* MakeLedgerQuery(MainContext& context, QWidget* parent) {
  return new LedgerQueryPage(context, book, parent);
}

// The operator list is read each time the page is opened.
void ReloadOperators(QWidget* page) { static_cast<OperatorsPage*>(page)->Reload(); }

constexpr NavigationEntry kTable[] = {
    {PageId::StockOut, "产品管理", "产品出库", " 产品出库 ", nullptr, nullptr, Make<StockOutPage>, nullptr},
    {PageId::OutLedger, "出库查询", "出库明细查询", " 出库查询 ", nullptr, nullptr, MakeLedgerQuery<LedgerBook::Issue>,
     nullptr},
    // An operator who may not receive goods sees the item greyed.
    {PageId::StockIn, "采购管理", "采购入库", " 采购入库 ", nullptr, &Rights::mayReceive, Make<StockInPage>, nullptr},
    {PageId::InLedger, "入库查询", "入库明细查询", " 入库查询 ", nullptr, nullptr, MakeLedgerQuery<LedgerBook::Receipt>,
     nullptr},
    {PageId::Projects, "项目管理", "添加/删除项目", " 项目管理 ", nullptr, nullptr, Make<ProjectsPage>, nullptr},
    {PageId::StockOverview, "产品管理", "库存查询", " 库存查询 ", nullptr, nullptr, Make<StockOverviewPage>, nullptr},
    {PageId::Documents, "出库查询", "单据查询", " 单据查询 ", nullptr, nullptr, Make<DocumentsPage>, nullptr},
    // Only who may manage operators sees the group at all.
    {PageId::Operators, "系统管理", "操作员管理", " 操作员管理 ", &Rights::mayManageOperators, nullptr,
     Make<OperatorsPage>, ReloadOperators},
    {PageId::Stocktake, "产品管理", "库存盘点", " 库存盘点 ", nullptr, nullptr, Make<StocktakePage>, nullptr},
    {PageId::StockCard, "出库查询", "商品明细账", " 商品明细账 ", nullptr, nullptr, Make<StockCardPage>, nullptr},
    {PageId::Reports, "出库查询", "统计报表", " 统计报表 ", nullptr, nullptr, Make<ReportsPage>, nullptr},
    {PageId::Transfer, "产品管理", "库存调拨", " 库存调拨 ", &Rights::mayIssue, nullptr, Make<TransferPage>, nullptr},
    // Every operator checks his own storeroom; the group shows with this item alone.
    {PageId::StockCheck, "系统管理", "库存核对", " 库存核对 ", nullptr, nullptr, Make<StockCheckPage>, nullptr},
};

constexpr bool OneRowPerPageInOrder() {
  if (std::size(kTable) != size_t(kPageIdCount)) return false;
  for (int i = 0; i < kPageIdCount; ++i)
    if (kTable[i].page != PageId(i)) return false;
  return true;
}
// The stack holds the pages in the order of their ids, which finds each row.
static_assert(OneRowPerPageInOrder());

}  // namespace

std::span<const NavigationEntry> NavigationTable() { return kTable; }

const NavigationEntry& NavigationEntryOf(PageId page) { return kTable[int(page)]; }

}  // namespace jxc
