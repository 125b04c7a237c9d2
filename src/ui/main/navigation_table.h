#pragma once
// The main window's pages and the navigation items that show them, one row
// each: the navigation bar, the page stack, the location captions and the
// rights that make or grey an item all come from this table. A new page is a
// new row (and its library in this folder's CMakeLists.txt).
#include <span>

#include "ledger/accounts/rights.h"
#include "ui/common/main_context.h"

class QWidget;

namespace jxc {

// The pages, in the order of the page stack after the home page.
enum class PageId {
  StockOut,
  OutLedger,
  StockIn,
  InLedger,
  Projects,
  StockOverview,
  Documents,
  Operators,
  Stocktake,
  StockCard,
  Reports,
  Transfer,
  StockCheck,
};
inline constexpr int kPageIdCount = int(PageId::StockCheck) + 1;

struct NavigationEntry {
  PageId page;
  const char* group;    // the navigation group, made where it first appears
  const char* item;     // the item's text in its group
  const char* caption;  // the location tab's caption while the page shows
  // The item and its page are made only for an operator with this right.
  bool Rights::*madeFor;
  // Without this right the item is greyed and does not respond.
  bool Rights::*enabledFor;
  QWidget* (*make)(MainContext& context, QWidget* parent);
  // Run each time the item shows the page (nullptr: nothing).
  void (*entered)(QWidget* page);

  bool MadeFor(const Rights& rights) const { return !madeFor || rights.*madeFor; }
  bool EnabledFor(const Rights& rights) const { return !enabledFor || rights.*enabledFor; }
};

// Every row, in the order of the page stack; a group lists its items in the
// same order.
std::span<const NavigationEntry> NavigationTable();

// The row of a page.
const NavigationEntry& NavigationEntryOf(PageId page);

}  // namespace jxc
