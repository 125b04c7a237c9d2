#pragma once
// Classic INI access key by key, GBK on disk, lines ending in CR LF, LF or a
// bare CR. Everything in the file that a write does not touch stays byte for
// byte; a new line takes the line end the file already uses.
#include <QByteArray>
#include <QString>

namespace jxc {

inline constexpr int kIniValueMaxBytes = 10239;

// Missing file, section or key reads as "". Blanks (space, tab) at both ends
// of the value are removed; values longer than kIniValueMaxBytes GBK bytes are
// cut. Section and key names match case-insensitively.
QString ReadIni(const QString& file, const QString& section, const QString& key);
// The same from the file's bytes as read once (several keys from one reading).
QString ReadIniValue(const QByteArray& contents, const QString& section, const QString& key);

// Creates the file (owner-only permissions), the section or the key as needed
// and replaces an existing key's value in place. The file is replaced
// atomically, so a crash never leaves it half written.
bool WriteIni(const QString& file, const QString& section, const QString& key, const QString& value);

}  // namespace jxc
