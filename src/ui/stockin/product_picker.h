#pragma once
// ProductPickerWindow: the stock products that match the stock-in lookup, in
// the storeroom being received into. Opens its own database connection for
// its lifetime.
#include <QDialog>
#include <QStringList>

#include "db/db_access.h"
#include "settings/app_config.h"

class QPushButton;

namespace jxc {

class ResultList;

class ProductPickerWindow : public QDialog {
  Q_OBJECT
 public:
  // Runs the query for StockInQueryName in `place` and lists the rows.
  ProductPickerWindow(const QString& place, QWidget* parent = nullptr);
  ~ProductPickerWindow() override;

  ResultList* List() const { return list_; }

 Q_SIGNALS:
  // A double-click took the selected row over: num, name, brand, model, unit
  // of measure, stock quantity (all "" when no row was selected).
  void ProductTaken(const QStringList& cells);
  // "没有同型号产品,需要新增." was pressed.
  void NewProductDeclared();

 private:
  void Fill(const QString& place);

  DbConnection db_{AppConfig::Load()};
  RecordSet rs_;
  ResultList* list_;
  QPushButton* newButton_;
};

}  // namespace jxc
