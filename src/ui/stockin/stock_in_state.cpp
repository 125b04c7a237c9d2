/*
 * Hands out the one process-wide StockInState, created on first call.
 */
#include "ui/stockin/stock_in_state.h"

namespace jxc {

StockInState& stockInState() {
  static StockInState instance;
  return instance;
}

}  // namespace jxc
