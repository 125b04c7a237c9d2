#pragma once
// The tables of the embedded database and its demo data.
#include <QSqlDatabase>
#include <QString>

namespace jxc {

// Creates the tables and their indexes (schema_def.cpp) in an open SQLite database.
bool CreateSqliteSchema(QSqlDatabase& db, QString* error = nullptr);
// Fills an empty schema with the demo operators, products, projects and ledgers.
bool InsertDemoData(QSqlDatabase& db, QString* error = nullptr);
// Creates the SQLite file with schema and demo data unless it already exists,
// readable by its owner only (0600, and so are its -wal and -shm files), in
// a folder made for it readable by its owner only (0700). With createMissing
// false a missing (or empty) file is an error naming it and nothing is made.
// An existing file is brought up to date (UpgradeEmbeddedSchema) on a
// connection of its own, unless the caller does that on the connection it
// opens anyway (upgradeExisting false).
bool EnsureEmbeddedDatabase(const QString& path, QString* error = nullptr, bool upgradeExisting = true,
                            bool createMissing = true);
// Adds what later versions brought to an older embedded file (the steps of
// schema_def.cpp after the base: the unique stock-row index, the minimum
// stock, documents, rights, stocktakes, product codes). Only a read when all is there.
void UpgradeEmbeddedSchema(QSqlDatabase& db);

}  // namespace jxc
