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

// The code column's length (characters).
inline constexpr int kMaxProductCodeLength = 100;
// A code as it is stored and looked up: blanks trimmed at both ends (Trim).
QString NormalProductCode(const QString& typed);
// Why a (normal) code cannot be stored, in Chinese; "" when it can: longer
// than the column, or holding a control character (a scanner's tab or line
// feed, which no operator could type back).
QString ProductCodeProblem(const QString& code);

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
  Invalid,       // too long or with control characters (error: what the operator is told)
};
struct CodeWriteResult {
  CodeWrite outcome = CodeWrite::Failed;
  QString ownerNum, ownerName;  // Taken
  QString error;                // Failed, NotPermitted: what the operator is told
};

// Gives the product the code (normalised; Invalid when ProductCodeProblem
// finds one). The unique key on the code decides between two
// clients giving one code at once; the loser is told who has it. A code that
// is another product's number is refused likewise. Giving a product a code it
// already has changes nothing and counts as saved.
CodeWriteResult AddProductCode(DbConnection& db, const QString& code, const QString& num, const QString& name);
// Whether the database has the code table; asked once per connection, never
// inside a transaction (a failed probe would end PostgreSQL's).
bool ProductCodesAvailable(DbConnection& db);
// Gives the product the (normal) code inside the caller's transaction (a
// receipt's): a taken code is looked for first, since a failing insert would
// end a PostgreSQL transaction. Saved, Taken, Invalid, or Failed with the
// database's text (another client gave the code at this moment: after the
// rollback, CodeWriteFailure tells by whom).
CodeWriteResult WriteProductCode(RecordSet& rs, const QString& code, const QString& num, const QString& name);
// A code write the database refused with `error`, told once the transaction
// is over: Taken when another product has the code now, Saved when this one
// does, else Failed with `error`.
CodeWriteResult CodeWriteFailure(DbConnection& db, const QString& code, const QString& num, const QString& name,
                                 const QString& error);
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
