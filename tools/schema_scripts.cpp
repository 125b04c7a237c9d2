// Writes the administrator's scripts (src/db/schema/*.sql) from the schema
// declaration (src/db/schema_def.cpp) into a folder:
//   schema_scripts FOLDER
// `cmake --build build --target update_schema_scripts` runs it on
// src/db/schema; the test schema_scripts runs it on a folder of its own and
// compares. A file whose text is unchanged is left alone.
#include <QDir>
#include <QFile>
#include <cstdio>

#include "db/schema_def.h"
#include "db/schema_sql.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: schema_scripts FOLDER\n");
    return 2;
  }
  const jxc::schema::Schema& schema = jxc::schema::JxcSchema();
  const QStringList problems = jxc::schema::Problems(schema);
  for (const QString& p : problems) std::fprintf(stderr, "schema_def.cpp: %s\n", qPrintable(p));
  if (!problems.isEmpty()) return 1;
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(folder.absolutePath())) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.absolutePath()));
    return 1;
  }
  for (const jxc::schema::ScriptFile& script : jxc::schema::Scripts(schema)) {
    QFile file(folder.filePath(script.name));
    const QByteArray text = script.text.toUtf8();
    if (file.open(QIODevice::ReadOnly) && file.readAll() == text) continue;
    file.close();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
      std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
      return 1;
    }
    std::printf("wrote %s\n", qPrintable(file.fileName()));
  }
  return 0;
}
