#pragma once
// Whether config.ini can be trusted before anything is opened from it.
#include <QString>
#include <optional>

namespace jxc {

// Nothing when the file is missing (first start: the embedded demo database
// is created beside it) or holds readable settings. Otherwise the problem in
// the operator's language, naming the file: it cannot be read, it is not
// settings text (binary bytes, a line that is neither a section, a key, a
// comment nor blank), it is UTF-8 text rather than GBK (its Chinese would read
// as other characters), or its database backend is neither sqlite nor odbc.
// The client must stop on such a file instead of falling back to defaults,
// which would quietly open a demo database in place of the real one.
std::optional<QString> ConfigProblem(const QString& configFile);

}  // namespace jxc
