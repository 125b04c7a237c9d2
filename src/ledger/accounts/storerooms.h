#pragma once
// The storerooms the super administrator may choose from: the address of
// every account, and the names that stand for all of them.
#include <QString>
#include <QStringList>
#include <optional>

#include "db/db_access.h"

namespace jxc {

// The storeroom name that stands for "all storerooms" in the super
// administrator's stock search (the address of his account): the stock is
// summed over every place.
inline const QString kAllStorerooms = QStringLiteral("总库房");

// What the windows show for every storeroom at once: the first entry of the
// super administrator's storeroom box, and a heading's storeroom when none
// was chosen.
inline const QString kAllStoreroomsCaption = QStringLiteral("全部库房");

SqlStatement StoreroomListStatement();

// Every account's storeroom in the order the database returns them, as they
// are (equal and empty ones included); nullopt when the statement failed
// (rs.LastError() names the database's error). The record set is left closed.
std::optional<QStringList> Storerooms(RecordSet& rs);

}  // namespace jxc
