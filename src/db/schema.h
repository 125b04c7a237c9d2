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
// An existing file is brought up to date (UpgradeEmbeddedSchema) on a
// connection of its own, unless the caller does that on the connection it
// opens anyway (upgradeExisting false).
bool EnsureEmbeddedDatabase(const QString& path, QString* error = nullptr, bool upgradeExisting = true);
// Adds what later versions brought to an older embedded file: the unique
// stock-row index and the minimum stock table. Only a read when all is there.
void UpgradeEmbeddedSchema(QSqlDatabase& db);

}  // namespace jxc
