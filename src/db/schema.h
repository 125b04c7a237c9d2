#pragma once
// The tables of the embedded database and its demo data.
#include <QSqlDatabase>
#include <QString>

namespace jxc {

// Creates the seven tables and their indexes in an open SQLite database.
bool CreateSqliteSchema(QSqlDatabase& db, QString* error = nullptr);
// Fills an empty schema with the demo operators, products, projects and ledgers.
bool InsertDemoData(QSqlDatabase& db, QString* error = nullptr);
// Creates the SQLite file with schema and demo data unless it already exists.
bool EnsureEmbeddedDatabase(const QString& path, QString* error = nullptr);

}  // namespace jxc
