#pragma once
// Shared by the fuzz targets: stopping at a broken rule, and turning fuzz
// bytes into texts that hit the interesting characters often.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Stops the run at a broken rule, naming its line.
inline void Check(bool condition, const char* file, int line) {
  if (condition) return;
  std::fprintf(stderr, "rule broken at %s:%d\n", file, line);
  std::abort();
}
#define Require(condition) ::fuzz::Check((condition), __FILE__, __LINE__)

// One character per byte: ASCII as it is; bytes from 0x80 pick one of the
// given special characters (full-width forms, Chinese units …).
inline QString MappedText(const uint8_t* data, size_t size, const char16_t* special) {
  size_t count = 0;
  while (special[count]) ++count;
  QString out;
  out.reserve(qsizetype(size));
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    out.append(b < 0x80 || count == 0 ? QChar(char16_t(b)) : QChar(special[(b - 0x80) % count]));
  }
  return out;
}

}  // namespace fuzz
