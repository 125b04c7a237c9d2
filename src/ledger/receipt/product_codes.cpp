/*
 * Maps scanned or typed product codes to products and maintains the product_code table, which
 * links a code to a product number and name. A lookup resolves the code through that table when
 * the database has one, otherwise takes the code itself as the product number, then reads a stock
 * row of the product. Adding a code refuses over-long codes, codes with control characters and
 * codes that read as another product's number. AddProductCode lets the insert decide and then asks
 * who owns the code, while WriteProductCode, on the caller's record set, looks for an owner first.
 * Whether the table exists is probed once per connection and remembered.
 */
#include "ledger/receipt/product_codes.h"

#include "core/text_rules.h"

namespace jxc {
namespace {

const QString kCodesFact = QStringLiteral("product_code table");

}  // namespace

// Asked once per connection: a server without the table answers every scan
// from the product numbers without a failing statement each time.
bool ProductCodesAvailable(DbConnection& db) {
  // Only a successful probe or a confirmed absence is stored, so any other answer is worked out
  // again on the next call.
  if (const std::optional<bool> known = db.KnownFact(kCodesFact)) return *known;
  RecordSet rs;
  rs.AttachConnection(db);
  if (rs.OpenStatement(CodesProbeStatement())) {
    rs.Close();
    db.SetKnownFact(kCodesFact, true);
    return true;
  }
  // A failed statement can abort a PostgreSQL transaction, so no second probe is sent; the table
  // is assumed present and nothing is remembered.
  if (db.InTransaction()) return true;
  // A live connection that cannot read the table: the database has none yet.
  if (rs.OpenStatement(SqlStatement(db.dialect().ProbeStatement()))) {
    rs.Close();
    db.SetKnownFact(kCodesFact, false);
    return false;
  }
  // Both probes failed, so the failure is not taken as proof that the table is missing: the table
  // is assumed present, nothing is remembered, and a later call asks again.
  return true;
}

namespace {

QString Text(const RecordSet& rs, const char* column) {
  QString value;
  rs.ReadText(QString::fromLatin1(column), value);
  return value;
}

// The owner of a code in the code table: nullopt when none; false on failure.
bool CodeOwner(RecordSet& rs, const QString& code, std::optional<std::pair<QString, QString>>* owner) {
  owner->reset();
  if (!rs.OpenStatement(CodeOwnerStatement(code))) return false;
  // Only the current row is read; an empty result leaves `owner` reset.
  if (rs.RecordCount() > 0) *owner = std::make_pair(Text(rs, "num"), Text(rs, "name"));
  rs.Close();
  return true;
}

// First stock row of the product (name "" : any name) in `place` ("" : any storeroom).
bool ReadStockRow(RecordSet& rs, const QString& num, const QString& name, const QString& place, ScannedProduct* out,
                  bool* found) {
  // An empty name or place drops that condition (see ProductStockStatement), so the row read is
  // whichever one the server returns first.
  if (!rs.OpenStatement(ProductStockStatement(num, name, place))) return false;
  *found = rs.RecordCount() > 0;
  if (*found) {
    out->num = Text(rs, "num");
    out->name = Text(rs, "name");
    out->brand = Text(rs, "brand");
    // The columns are crossed: "unit" holds the model and "specs" holds the unit of measure,
    // matching PostingLine's column list.
    out->model = Text(rs, "unit");
    out->unitOfMeasure = Text(rs, "specs");
    out->stockText = Text(rs, "quantity");
  }
  rs.Close();
  return true;
}

ScannedProduct Failure(const RecordSet& rs) {
  ScannedProduct p;
  p.kind = ScannedProduct::Kind::Failed;
  p.error = rs.LastError();
  return p;
}

}  // namespace

QString NormalProductCode(const QString& typed) { return Trim(typed); }

QString ProductCodeProblem(const QString& code) {
  // Length is counted in QString units (UTF-16); newline and tab, which a scanner may append,
  // count as control characters.
  if (code.size() > kMaxProductCodeLength)
    return QStringLiteral("条码太长(%1 个字符),条码最多 %2 个字符.").arg(code.size()).arg(kMaxProductCodeLength);
  for (const QChar c : code)
    if (c.category() == QChar::Other_Control)
      return QStringLiteral("条码中不能有控制字符(如换行、制表符),请重新扫描或输入.");
  return QString();
}

// "where 1 = 0" returns no rows but fails when the table or the column is missing, so success
// alone shows the table is there.
SqlStatement CodesProbeStatement() { return SqlStatement(QStringLiteral("select code from product_code where 1 = 0")); }

SqlStatement CodeOwnerStatement(const QString& code) {
  return {QStringLiteral("select num, name from product_code where code = ?"), {code}};
}

SqlStatement ProductStockStatement(const QString& num, const QString& name, const QString& place) {
  // Conditions are appended only for a non-empty name and place; for example ("A1", "", "W2")
  // gives "... where num = ? and place = ?" with the values A1 and W2.
  QString text = QStringLiteral("select num, name, brand, unit, specs, quantity from tab_total where num = ?");
  QVariantList values{num};
  if (!name.isEmpty()) {
    text += QStringLiteral(" and name = ?");
    values << name;
  }
  if (!place.isEmpty()) {
    text += QStringLiteral(" and place = ?");
    values << place;
  }
  return {text, values};
}

SqlStatement ListCodesStatement(const QString& num, const QString& name) {
  return {QStringLiteral("select code from product_code where num = ? and name = ? order by id"), {num, name}};
}

SqlStatement InsertCodeStatement(const QString& code, const QString& num, const QString& name) {
  return {QStringLiteral("insert into product_code (code, num, name) values (?, ?, ?)"), {code, num, name}};
}

SqlStatement DeleteCodeStatement(const QString& code, const QString& num, const QString& name) {
  return {QStringLiteral("delete from product_code where code = ? and num = ? and name = ?"), {code, num, name}};
}

QString CodeTakenText(const QString& code, const QString& ownerNum, const QString& ownerName) {
  return QStringLiteral("条码 %1 已属于产品 %2(%3),不能再给其他产品.").arg(code, ownerNum, ownerName);
}

QString CodeTableMissingText() {
  return QStringLiteral("数据库中还没有条码表,请管理员执行升级脚本(upgrade-product-codes)后再设置条码.");
}

ScannedProduct LookUpScannedCode(DbConnection& db, const QString& scanned, const QString& place) {
  const QString code = NormalProductCode(scanned);
  RecordSet rs;
  rs.AttachConnection(db);
  std::optional<std::pair<QString, QString>> owner;
  // A code no row can hold is not asked for in the code table.
  if (ProductCodeProblem(code).isEmpty() && ProductCodesAvailable(db) && !CodeOwner(rs, code, &owner))
    return Failure(rs);

  ScannedProduct p;
  // With an owner, both number and name narrow the stock read; without one, the code is the number
  // and any name matches.
  const QString num = owner ? owner->first : code;
  const QString name = owner ? owner->second : QString();
  bool found = false;
  if (!ReadStockRow(rs, num, name, place, &p, &found)) return Failure(rs);
  // `stocked` tells only whether the first read, in `place` or in any storeroom when `place` is
  // empty, found the product; the fallback read below only identifies the product.
  p.stocked = found;
  // Not in this storeroom: another storeroom's row still tells what it is.
  if (!found && !place.isEmpty() && !ReadStockRow(rs, num, name, QString(), &p, &found)) return Failure(rs);
  // Found in no storeroom: without an owner p keeps its default kind; with one, the code table
  // alone supplies number and name, and the other fields stay empty.
  if (!found) {
    if (!owner) return p;  // Unknown
    p.num = num;
    p.name = name;
  }
  // A figure read from another storeroom is dropped, so stockText only ever describes `place`.
  p.stockText = p.stocked ? p.stockText : QString();
  p.kind = ScannedProduct::Kind::Found;
  return p;
}

CodeListing ListProductCodes(DbConnection& db, const QString& num, const QString& name) {
  CodeListing listing;
  if (!ProductCodesAvailable(db)) {
    listing.tableAvailable = false;
    listing.ok = true;
    return listing;
  }
  RecordSet rs;
  rs.AttachConnection(db);
  // cells[0] is the single selected column, so the codes arrive in id order.
  if (!rs.ForEachRow(ListCodesStatement(num, name),
                     [&](const QStringList&, QString* cells) { listing.codes << cells[0]; })) {
    listing.error = rs.LastError();
    return listing;
  }
  listing.ok = true;
  return listing;
}

CodeWriteResult AddProductCode(DbConnection& db, const QString& typed, const QString& num, const QString& name) {
  const QString code = NormalProductCode(typed);
  if (code.isEmpty()) return {CodeWrite::Empty, {}, {}, {}};
  if (const QString problem = ProductCodeProblem(code); !problem.isEmpty())
    return {CodeWrite::Invalid, {}, {}, problem};
  if (!ProductCodesAvailable(db)) return {CodeWrite::TableMissing, {}, {}, CodeTableMissingText()};
  RecordSet rs;
  rs.AttachConnection(db);
  // A code that reads as another product's number would be ambiguous.
  if (code != num) {
    ScannedProduct other;
    bool found = false;
    if (!ReadStockRow(rs, code, QString(), QString(), &other, &found))
      return {CodeWrite::Failed, {}, {}, rs.LastError()};
    if (found) return {CodeWrite::Taken, other.num, other.name, {}};
  }
  // No look first: the unique key alone decides, also against a client
  // giving the same code at this very moment.
  if (db.Execute(InsertCodeStatement(code, num, name))) return {CodeWrite::Saved, {}, {}, {}};
  // Whether the failed insert was a duplicate is decided afterwards by asking for the code's
  // owner.
  return CodeWriteFailure(db, code, num, name, db.LastError());
}

CodeWriteResult CodeWriteFailure(DbConnection& db, const QString& code, const QString& num, const QString& name,
                                 const QString& error) {
  RecordSet rs;
  rs.AttachConnection(db);
  std::optional<std::pair<QString, QString>> owner;
  // If the code already belongs to this same number and name, for example when two clients added
  // it at once, the result is Saved. Another owner gives Taken. A failed owner query, or one that
  // finds no owner, returns the insert's own error.
  if (CodeOwner(rs, code, &owner) && owner) {
    if (owner->first == num && owner->second == name) return {CodeWrite::Saved, {}, {}, {}};
    return {CodeWrite::Taken, owner->first, owner->second, {}};
  }
  return {CodeWrite::Failed, {}, {}, error};
}

// Unlike AddProductCode, this neither trims nor rejects an empty code, does not probe for the
// table, and works on the caller's record set; it asks for the owner before inserting rather than
// reading the insert's failure.
CodeWriteResult WriteProductCode(RecordSet& rs, const QString& code, const QString& num, const QString& name) {
  if (const QString problem = ProductCodeProblem(code); !problem.isEmpty())
    return {CodeWrite::Invalid, {}, {}, problem};
  if (code != num) {
    ScannedProduct other;
    bool found = false;
    if (!ReadStockRow(rs, code, QString(), QString(), &other, &found))
      return {CodeWrite::Failed, {}, {}, rs.LastError()};
    if (found) return {CodeWrite::Taken, other.num, other.name, {}};
  }
  std::optional<std::pair<QString, QString>> owner;
  if (!CodeOwner(rs, code, &owner)) return {CodeWrite::Failed, {}, {}, rs.LastError()};
  if (owner) {
    if (owner->first == num && owner->second == name) return {CodeWrite::Saved, {}, {}, {}};
    return {CodeWrite::Taken, owner->first, owner->second, {}};
  }
  const bool ok = rs.OpenStatement(InsertCodeStatement(code, num, name));
  // The error is captured before Close.
  const QString error = rs.LastError();
  rs.Close();
  if (!ok) return {CodeWrite::Failed, {}, {}, error};
  return {CodeWrite::Saved, {}, {}, {}};
}

CodeWriteResult RemoveProductCode(DbConnection& db, const QString& code, const QString& num, const QString& name) {
  if (!ProductCodesAvailable(db)) return {CodeWrite::TableMissing, {}, {}, CodeTableMissingText()};
  // Only a row matching code, number and name is deleted; Saved is returned whenever the statement
  // succeeds, whatever it matched.
  if (db.Execute(DeleteCodeStatement(code, num, name))) return {CodeWrite::Saved, {}, {}, {}};
  return {CodeWrite::Failed, {}, {}, db.LastError()};
}

}  // namespace jxc
