/*
 * Decides per storeroom whether the operator may read or book there. It uses only two facts, both
 * copied when the policy is built: whether he sees every storeroom, and the name of his own
 * storeroom.
 */
#include "ledger/accounts/storeroom_policy.h"

namespace jxc {

namespace {
// "本库房(北京)"; an account without a storeroom just "本库房".
QString OwnStoreroom(const QString& own) {
  return own.isEmpty() ? QStringLiteral("本库房") : QStringLiteral("本库房(%1)").arg(own);
}
}  // namespace

StoreroomPolicy::StoreroomPolicy(const Rights& rights, const QString& ownStoreroom)
    : seesEveryStoreroom_(rights.seesEveryStoreroom), own_(ownStoreroom) {}

// The comparison is exact, so letter case and blanks count. An account whose own storeroom is
// empty matches only an empty place.
bool StoreroomPolicy::Allows(const QString& place) const { return seesEveryStoreroom_ || place == own_; }

QString StoreroomPolicy::ReadRefusal(const QString& place) const {
  return Refusal(place, QStringLiteral("只能查询%1的数据.").arg(OwnStoreroom(own_)));
}

QString StoreroomPolicy::BookRefusal(const QString& place) const {
  return Refusal(place, QStringLiteral("只能在%1办理.").arg(OwnStoreroom(own_)));
}

QString StoreroomPolicy::Refusal(const QString& place, const QString& text) const {
  return Allows(place) ? QString() : text;
}

QString StoreroomPolicy::ListingPlace(const QString& asked) const { return seesEveryStoreroom_ ? asked : own_; }

}  // namespace jxc
