#pragma once
// The result list as a source of the print engine.
#include "print/table_source.h"

namespace jxc {

class ResultList;

class ResultListSource : public TableSource {
 public:
  explicit ResultListSource(const ResultList& list) : list_(list) {}
  int RowCount() const override;
  int ColumnCount() const override;
  QString Text(int row, int column) const override;
  QString ColumnTitle(int column) const override;
  int ColumnWidth(int column) const override;

 private:
  const ResultList& list_;
};

}  // namespace jxc
