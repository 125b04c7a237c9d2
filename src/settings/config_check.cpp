#include "settings/config_check.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "settings/ini_file.h"

namespace jxc {

std::optional<QString> ConfigProblem(const QString& configFile) {
  const QString shown = QFileInfo(configFile).absoluteFilePath();
  if (!QFileInfo::exists(configFile)) return std::nullopt;
  QFile f(configFile);
  if (!f.open(QIODevice::ReadOnly))
    return QStringLiteral("无法读取设置文件 %1 (%2).\n请检查该文件后重新启动程序.").arg(shown, f.errorString());
  QByteArray data = f.readAll();
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  const auto notSettings = [&](int line) {
    return QStringLiteral("设置文件 %1 已损坏,无法读取设置(第 %2 行).\n"
                          "请修复或删除该文件后重新启动程序.")
        .arg(shown)
        .arg(line);
  };
  int lineNo = 0;
  for (QByteArray line : data.split('\n')) {
    ++lineNo;
    if (line.endsWith('\r')) line.chop(1);
    if (line.contains('\0')) return notSettings(lineNo);
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(line);
    if (gbk.hasError() || text.contains(QChar::ReplacementCharacter)) return notSettings(lineNo);
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) continue;
    if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) continue;
    if (t.indexOf(QLatin1Char('=')) > 0) continue;
    return notSettings(lineNo);
  }
  const QString backend = ReadIni(configFile, QStringLiteral("database"), QStringLiteral("backend"));
  if (!backend.isEmpty() && backend.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) != 0 &&
      backend.compare(QLatin1String("odbc"), Qt::CaseInsensitive) != 0)
    return QStringLiteral("设置文件 %1 中 [database] backend=%2 无法识别(应为 sqlite 或 odbc).\n"
                          "请修复该文件后重新启动程序.")
        .arg(shown, backend);
  return std::nullopt;
}

}  // namespace jxc
