// AppConfig::Load on arbitrary config.ini files. Input: the file's bytes. The
// load never crashes, and what it gives round-trips: each setting written back
// with WriteIni (into that same file, and into a new one) loads as the same
// value, where its text has a GBK form (as in ini_fuzz).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/text_rules.h"
#include "fuzz_support.h"
#include "settings/app_config.h"
#include "settings/ini_file.h"

namespace {

struct Setting {
  const char* section;
  const char* key;
  QString jxc::AppConfig::*field;
};

const Setting kSettings[] = {
    {"database", "backend", &jxc::AppConfig::backend},   {"database", "sqlite_file", &jxc::AppConfig::sqliteFile},
    {"database", "driver", &jxc::AppConfig::odbcDriver}, {"database", "server", &jxc::AppConfig::server},
    {"database", "port", &jxc::AppConfig::port},         {"database", "database", &jxc::AppConfig::database},
    {"database", "user", &jxc::AppConfig::user},         {"database", "password", &jxc::AppConfig::password},
    {"web", "time_url", &jxc::AppConfig::timeServerUrl}, {"web", "download_url", &jxc::AppConfig::downloadUrl},
};

bool RoundTrips(const QString& text) { return jxc::FromGbk(jxc::ToGbk(text)) == text; }

void WriteFile(const QString& path, const QByteArray& contents) {
  QFile::remove(path);
  QFile f(path);
  Require(f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size());
}

// Writes every setting of `loaded` that has a GBK form into `path` and checks
// that loading the file again gives the same settings.
void RequireRoundTrip(const QString& path, const jxc::AppConfig& loaded) {
  std::vector<const Setting*> written;
  for (const Setting& s : kSettings) {
    const QString& value = loaded.*s.field;
    if (!RoundTrips(value) || jxc::ToGbk(value).size() > jxc::kIniValueMaxBytes) continue;
    // No file name holds a NUL (and the settings check refuses a file with one).
    if (s.field == &jxc::AppConfig::sqliteFile && value.contains(QChar(0))) continue;
    Require(jxc::WriteIni(path, QString::fromLatin1(s.section), QString::fromLatin1(s.key), value));
    written.push_back(&s);
  }
  Require(jxc::WriteIni(path, QStringLiteral("database"), QStringLiteral("login_timeout"),
                        QString::number(loaded.loginTimeoutSec)));
  const jxc::AppConfig again = jxc::AppConfig::Load(path);
  for (const Setting* s : written) {
    if (again.*s->field != loaded.*s->field)
      std::fprintf(stderr, "[%s] %s: \"%s\" reads back as \"%s\"\n", s->section, s->key, qPrintable(loaded.*s->field),
                   qPrintable(again.*s->field));
    Require(again.*s->field == loaded.*s->field);
    // The same path written back is the default exactly when it was.
    if (s->field == &jxc::AppConfig::sqliteFile) Require(again.createSqliteFile == loaded.createSqliteFile);
  }
  Require(again.loginTimeoutSec == loaded.loginTimeoutSec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every key looked up decodes the file's names as GBK: short files keep the run quick.
  if (size > 1000) return 0;
  const QByteArray contents(reinterpret_cast<const char*>(data), qsizetype(size));
  // Every write is committed with a sync: memory-backed storage keeps that cheap.
  static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/jxc-config-fuzz-XXXXXX")
                                                                     : QString());
  const QString path = dir.filePath(QStringLiteral("config.ini"));
  WriteFile(path, contents);
  const jxc::AppConfig loaded = jxc::AppConfig::Load(path);
  Require(loaded.loginTimeoutSec >= 1 && loaded.loginTimeoutSec <= 60);

  // Back into the file it came from, the rest of it left as it was …
  RequireRoundTrip(path, loaded);
  // … and into a new one.
  QFile::remove(path);
  RequireRoundTrip(path, loaded);
  return 0;
}
