#pragma once
// The one range every quantity lives in: stock figures, quantities issued or
// received, the stock a booking leaves and the snapshot it is checked against.
#include <QString>
#include <QtGlobal>
#include <optional>

#include "core/text_rules.h"

namespace jxc {

// The quantity columns are `int` on SQL Server and PostgreSQL (32 bits); the
// embedded database keeps the same bound so that a file can move to a server.
inline constexpr qint64 kMaxQuantity = 2147483647;

inline bool QuantityInRange(qint64 q) { return q >= 0 && q <= kMaxQuantity; }

// A stock text as the database holds it, read strictly: a whole number in
// range (ASCII digits, an optional leading '+'), else nullopt, so that a figure
// written by another program is reported instead of being taken for a
// different number. A decimal, numeric or float column reads back with a
// fraction ("12.00000000", "12.0000"): a fraction of zeros only is the whole
// number, any other fraction is not.
inline std::optional<qint64> StrictQuantity(const QString& text) {
  QStringView t = QStringView(text).trimmed();
  if (const qsizetype dot = t.indexOf(QLatin1Char('.')); dot >= 0) {
    const QStringView fraction = t.mid(dot + 1);
    if (fraction.isEmpty()) return std::nullopt;
    for (const QChar c : fraction)
      if (c != QLatin1Char('0')) return std::nullopt;
    t = t.left(dot);
  }
  if (t.isEmpty() || t.size() > 12) return std::nullopt;
  qint64 v = 0;
  for (qsizetype i = (t[0] == QLatin1Char('+') ? 1 : 0); i < t.size(); ++i) {
    const QChar c = t[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    v = v * 10 + (c.unicode() - '0');
  }
  if (t == QLatin1String("+") || !QuantityInRange(v)) return std::nullopt;
  return v;
}

// A quantity the operator typed: the whole text a whole number in range
// (full-width digits and blanks folded), else nullopt.
inline std::optional<qint64> TypedQuantity(const QString& text) {
  const std::optional<qint64> v = WholeNumber(text);
  if (!v || !QuantityInRange(*v)) return std::nullopt;
  return v;
}

}  // namespace jxc
