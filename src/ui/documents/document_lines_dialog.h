#pragma once
// "单据明细": one document's heading and its lines, read only.
#include <QDialog>

#include "ledger/documents/documents.h"

class QLabel;

namespace jxc {

class ResultList;

class DocumentLinesDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DocumentLinesDialog(const Document& document, QWidget* parent = nullptr);

  ResultList* Lines() const { return lines_; }
  QString Heading() const;

 private:
  QLabel* heading_ = nullptr;
  ResultList* lines_ = nullptr;
};

}  // namespace jxc
