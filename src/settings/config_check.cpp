#include "settings/config_check.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>

#include "settings/ini_file.h"

namespace jxc {
namespace {

// Lines as the settings are read: ended by CR LF, LF or a bare CR.
QList<QByteArray> Lines(QByteArray data) {
  data.replace("\r\n", "\n");
  data.replace('\r', '\n');
  return data.split('\n');
}

// Length of the UTF-8 sequence starting at data[i] (1 for ASCII), 0 when the
// bytes there are no well-formed UTF-8.
int Utf8Sequence(const QByteArray& data, qsizetype i) {
  const auto at = [&](qsizetype k) { return k < data.size() ? static_cast<unsigned char>(data.at(k)) : 0; };
  const unsigned char c = at(i);
  if (c < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF)
    length = 2;
  else if (c >= 0xE0 && c <= 0xEF)
    length = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
  else if (c >= 0xF0 && c <= 0xF4)
    length = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
  else
    return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (int k = 2; k < length; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return length;
}

// Line (from 1) of the first Chinese character when the file is UTF-8 text,
// 0 otherwise. UTF-8 Chinese mostly reads as valid GBK too, as other, rare
// characters, so decoding errors do not show it. The file counts as UTF-8
// when all of it is well-formed UTF-8 with characters of three bytes or more
// and its GBK reading holds characters outside GB2312, which text written as
// GBK by the client and by Chinese editors practically never does both.
int Utf8Line(const QByteArray& data) {
  int firstWideLine = 0;
  int line = 1;
  for (qsizetype i = 0; i < data.size();) {
    const int length = Utf8Sequence(data, i);
    if (length == 0) return 0;
    if (length >= 3 && firstWideLine == 0) firstWideLine = line;
    if (data.at(i) == '\n' || (data.at(i) == '\r' && (i + 1 == data.size() || data.at(i + 1) != '\n'))) ++line;
    i += length;
  }
  if (firstWideLine == 0) return 0;
  for (qsizetype i = 0; i < data.size(); ++i) {
    const auto lead = static_cast<unsigned char>(data.at(i));
    if (lead < 0x80) continue;
    const auto trail = i + 1 < data.size() ? static_cast<unsigned char>(data.at(i + 1)) : 0;
    if (lead < 0xA1 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return firstWideLine;
    ++i;
  }
  return 0;
}

}  // namespace

std::optional<QString> ConfigProblem(const QString& configFile) {
  const QString shown = QFileInfo(configFile).absoluteFilePath();
  if (!QFileInfo::exists(configFile)) return std::nullopt;
  QFile f(configFile);
  if (!f.open(QIODevice::ReadOnly))
    return QStringLiteral("无法读取设置文件 %1 (%2).\n请检查该文件后重新启动程序.").arg(shown, f.errorString());
  QByteArray data = f.readAll();
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  const auto notSettings = [&](int line) {
    return QStringLiteral(
               "设置文件 %1 已损坏,无法读取设置(第 %2 行).\n"
               "请修复或删除该文件后重新启动程序.")
        .arg(shown)
        .arg(line);
  };
  if (const int line = Utf8Line(data))
    return QStringLiteral(
               "设置文件 %1 不是 GBK 编码的文本,无法读取设置(第 %2 行是 UTF-8 编码).\n"
               "请将该文件另存为 GBK 编码,或删除该文件后重新启动程序.")
        .arg(shown)
        .arg(line);
  int lineNo = 0;
  for (const QByteArray& line : Lines(data)) {
    ++lineNo;
    if (line.contains('\0')) return notSettings(lineNo);
    // Stateless: half a character at the end of the line is an error too,
    // not a byte kept back for a next call that never comes.
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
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
    return QStringLiteral(
               "设置文件 %1 中 [database] backend=%2 无法识别(应为 sqlite 或 odbc).\n"
               "请修复该文件后重新启动程序.")
        .arg(shown, backend);
  return std::nullopt;
}

}  // namespace jxc
