// The check that decides whether config.ini can be trusted, on arbitrary
// files. Input: the file's bytes. Rules:
//  - it never crashes, and a problem always names the file;
//  - the verdict and its text do not depend on which line ends the file uses
//    (CR LF, LF or a bare CR), since the settings are read line by line with
//    any of them;
//  - a file it accepts loads a backend the client knows (sqlite or odbc).
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_support.h"
#include "settings/app_config.h"
#include "settings/config_check.h"

namespace {

// The file with every line end (CR LF, LF, bare CR) replaced by `lineEnd`.
QByteArray WithLineEnds(QByteArray data, const char* lineEnd) {
  data.replace("\r\n", "\n");
  data.replace('\r', '\n');
  return data.replace("\n", lineEnd);
}

std::optional<QString> Check(const QString& path, const QByteArray& contents) {
  QFile::remove(path);
  {
    QFile f(path);
    Require(f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size());
  }
  return jxc::ConfigProblem(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every line opens a GBK decoder: short files keep the run quick.
  if (size > 2000) return 0;
  const QByteArray contents(reinterpret_cast<const char*>(data), qsizetype(size));
  static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/jxc-check-fuzz-XXXXXX")
                                                                     : QString());
  const QString path = dir.filePath(QStringLiteral("config.ini"));

  const std::optional<QString> problem = Check(path, contents);
  if (problem) {
    Require(problem->contains(QFileInfo(path).absoluteFilePath()));
  } else {
    const QString backend = jxc::AppConfig::Load(path).backend;
    Require(backend.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0 ||
            backend.compare(QLatin1String("odbc"), Qt::CaseInsensitive) == 0);
  }
  for (const char* lineEnd : {"\r\n", "\n", "\r"}) Require(Check(path, WithLineEnds(contents, lineEnd)) == problem);
  return 0;
}
