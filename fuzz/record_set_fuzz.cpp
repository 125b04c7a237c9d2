// The record set's value conversions on arbitrary SQLite values: rows of
// random integers, reals, texts, blobs and NULLs go into columns of every
// declared type of an embedded database, and every cell reads back by the
// conversion rules (NULL reads as "", integers through ReadInteger, texts
// exactly, bits as TRUE/FALSE, blobs as [BLOB]).
#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "db/db_access.h"
#include "fuzz_support.h"

namespace {

struct Column {
  const char* name;
  const char* declared;
};
// Declared types as the schemas write them, and none (an expression-like column).
const Column kColumns[] = {{"c_int", "INTEGER"},       {"c_big", "BIGINT"},  {"c_text", "TEXT"},
                           {"c_var", "VARCHAR(20)"},   {"c_real", "REAL"},   {"c_float", "FLOAT"},
                           {"c_num", "NUMERIC(18,2)"}, {"c_money", "MONEY"}, {"c_date", "DATETIME"},
                           {"c_bit", "BIT"},           {"c_blob", "BLOB"},   {"c_none", ""}};
constexpr int kColumnCount = int(sizeof kColumns / sizeof kColumns[0]);

jxc::DbConnection* g_db = nullptr;

QVariant RandomValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
      return QVariant();
    case 1:
      return QVariant::fromValue(in.ConsumeIntegral<qint64>());
    case 2:
      return QVariant(in.ConsumeFloatingPoint<double>());
    case 3:
      return QVariant(QByteArray::fromStdString(in.ConsumeRandomLengthString(64)));
    default: {
      const std::string raw = in.ConsumeRandomLengthString(64);
      return QVariant(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  // Every statement is a synced transaction: memory-backed storage keeps that cheap.
  static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/jxc-record-fuzz-XXXXXX")
                                                                     : QString());
  jxc::AppConfig config = jxc::AppConfig::Defaults();
  config.sqliteFile = dir.filePath(QStringLiteral("fuzz.sqlite"));
  // Kept for the whole run and never destroyed: QtSql's connection registry,
  // created after it, is gone by the time function statics are torn down.
  g_db = new jxc::DbConnection(config);
  jxc::DbConnection& db = *g_db;
  Require(db.ConnectDefault());
  QString create = QStringLiteral("create table fuzz_values (");
  for (int c = 0; c < kColumnCount; ++c)
    create += QStringLiteral("%1%2 %3").arg(c ? ", " : "", kColumns[c].name, kColumns[c].declared);
  Require(db.Execute(create + QStringLiteral(")")));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  jxc::RecordSet rs;
  rs.AttachConnection(*g_db);
  Require(rs.OpenStatement(jxc::SqlStatement(QStringLiteral("delete from fuzz_values"))));
  const int rows = in.ConsumeIntegralInRange(1, 3);
  QString insert = QStringLiteral("insert into fuzz_values values (");
  for (int c = 0; c < kColumnCount; ++c) insert += c ? QStringLiteral(", ?") : QStringLiteral("?");
  insert += u')';
  std::vector<QVariantList> bound;
  for (int r = 0; r < rows; ++r) {
    QVariantList values;
    for (int c = 0; c < kColumnCount; ++c) values << RandomValue(in);
    Require(rs.OpenStatement(jxc::SqlStatement(insert, values)));
    bound.push_back(values);
  }

  // The storage class of each cell comes along as text, to judge the conversion by.
  QString select = QStringLiteral("select ");
  for (int c = 0; c < kColumnCount; ++c)
    select += QStringLiteral("%1%2, typeof(%2) as t_%2").arg(c ? ", " : "", kColumns[c].name);
  select += QStringLiteral(" from fuzz_values order by rowid");
  Require(rs.OpenStatement(jxc::SqlStatement(select)));
  Require(rs.RecordCount() == rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kColumnCount; ++c) {
      const QString name = QString::fromLatin1(kColumns[c].name);
      const QString declared = QString::fromLatin1(kColumns[c].declared);
      QString storage, text;
      Require(rs.ReadText(QStringLiteral("t_") + name, storage));
      Require(rs.ReadText(name, text));
      Require(!text.isNull());
      qint64 integer = 0;
      const bool isInteger = rs.ReadInteger(name, integer);
      const QVariant& value = bound[size_t(r)][c];
      if (storage == QLatin1String("null")) {
        Require(text.isEmpty() && !isInteger);
        continue;
      }
      if (isInteger) {
        Require(text == QString::number(integer));
        int narrow = 0;
        Require(rs.ReadInteger(name, narrow) && narrow == std::clamp<qint64>(integer, INT_MIN, INT_MAX));
      }
      if (declared.contains(QLatin1String("INT"))) {
        Require(isInteger);
        if (storage == QLatin1String("integer") && value.typeId() == QMetaType::LongLong)
          Require(integer == value.toLongLong());
      } else if (!declared.isEmpty()) {
        Require(!isInteger);
      }
      if ((declared == QLatin1String("TEXT") || declared.startsWith(QLatin1String("VARCHAR"))) &&
          value.typeId() == QMetaType::QString)
        Require(text == value.toString());
      if (declared == QLatin1String("BIT")) Require(text == QLatin1String("TRUE") || text == QLatin1String("FALSE"));
      if (declared == QLatin1String("BLOB")) Require(text == QLatin1String("[BLOB]"));
      if (declared == QLatin1String("REAL") || declared == QLatin1String("FLOAT"))
        Require(text.endsWith(QLatin1String("inf")) ||
                (text.size() > 9 && text[text.size() - 9] == u'.'));  // eight decimals
    }
    Require(rs.MoveNext());
  }
  Require(!rs.MoveNext());
  return 0;
}
