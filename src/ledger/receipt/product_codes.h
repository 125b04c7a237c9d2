#pragma once
// Product codes (条码): the codes a hand scanner reads, each belonging to one
// product (number and name); a product may have several. The product number
// itself always works as a code, also where the database has no code table
// (product_code) yet.
#include <QString>
#include <QStringList>
#include <optional>

#include "db/db_access.h"

namespace jxc {

// The product behind a scanned code, with its stock row in the storeroom
// asked about when it has one there.
struct ScannedProduct {
  enum class Kind {
    Found,    // num and name known (details when some storeroom stocks it)
    Unknown,  // neither a code nor a product number
    Failed,   // the database refused the look-up (error)
  };
  Kind kind = Kind::Unknown;
  QString num, name, brand, model, unitOfMeasure;
  bool stocked = false;  // the storeroom holds a stock row of it
  QString stockText;     // that row's stored figure as text
  QString error;
};

// code → product number and name (the code table first, then the number
// itself) → its stock row in `place`, else any stock row for its details.
ScannedProduct LookUpScannedCode(DbConnection& db, const QString& code, const QString& place);

struct CodeListing {
  bool ok = false;
  bool tableAvailable = true;  // false: the server has no product_code table
  QString error;
  QStringList codes;  // in the order they were given
};
CodeListing ListProductCodes(DbConnection& db, const QString& num, const QString& name);

enum class CodeWrite {
  Saved,
  Taken,         // the code belongs to another product (ownerNum, ownerName)
  Empty,         // no code given
  TableMissing,  // the server has no product_code table
  Failed,
  NotPermitted,  // the operator may not assign codes (Workspace)
};
struct CodeWriteResult {
  CodeWrite outcome = CodeWrite::Failed;
  QString ownerNum, ownerName;  // Taken
  QString error;                // Failed, NotPermitted: what the operator is told
};

// Gives the product the code. The unique key on the code decides between two
// clients giving one code at once; the loser is told who has it. A code that
// is another product's number is refused likewise. Giving a product a code it
// already has changes nothing and counts as saved.
CodeWriteResult AddProductCode(DbConnection& db, const QString& code, const QString& num, const QString& name);
// Takes the code from the product (only from that product).
CodeWriteResult RemoveProductCode(DbConnection& db, const QString& code, const QString& num, const QString& name);

// The statements, each value bound.
SqlStatement CodeOwnerStatement(const QString& code);
// The stock rows of a product (name "" : any name) in `place` ("" : any storeroom).
SqlStatement ProductStockStatement(const QString& num, const QString& name, const QString& place);
SqlStatement ListCodesStatement(const QString& num, const QString& name);
SqlStatement InsertCodeStatement(const QString& code, const QString& num, const QString& name);
SqlStatement DeleteCodeStatement(const QString& code, const QString& num, const QString& name);
SqlStatement CodesProbeStatement();

// What the pages and the refusals say.
QString CodeTakenText(const QString& code, const QString& ownerNum, const QString& ownerName);
QString CodeTableMissingText();

}  // namespace jxc
