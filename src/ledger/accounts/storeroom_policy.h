#pragma once
// The storeroom rule: an operator who does not see every storeroom reads and
// books in his own storeroom only; who sees every storeroom reads each of them
// and books in each what his other rights let him. The workspace asks it
// before the first statement of every call that names a storeroom, so a page
// that passes another storeroom by mistake reads and books nothing there.
#include <QString>

#include "ledger/accounts/rights.h"

namespace jxc {

class StoreroomPolicy {
 public:
  StoreroomPolicy(const Rights& rights, const QString& ownStoreroom);

  // Whether the operator may work on `place` at all.
  bool Allows(const QString& place) const;
  // "" when he may read the storeroom's figures, else what he is told.
  QString ReadRefusal(const QString& place) const;
  // "" when he may book in the storeroom, else what he is told.
  QString BookRefusal(const QString& place) const;
  // "" when he may, else `text`: for the calls whose refusal has long had a
  // wording of its own.
  QString Refusal(const QString& place, const QString& text) const;
  // The storeroom of a listing that has always quietly shown the operator his
  // own figures: the asked one ("" every storeroom) for who sees every
  // storeroom, his own otherwise.
  QString ListingPlace(const QString& asked) const;

 private:
  bool seesEveryStoreroom_;
  QString own_;
};

}  // namespace jxc
