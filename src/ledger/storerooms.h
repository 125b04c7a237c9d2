#pragma once
// The storerooms the super administrator may choose from: the address of
// every account.
#include <QStringList>
#include <optional>

#include "db/db_access.h"

namespace jxc {

SqlStatement StoreroomListStatement();

// Every account's storeroom in the order the database returns them, as they
// are (equal and empty ones included); nullopt when the statement failed
// (rs.LastError() names the database's error). The record set is left closed.
std::optional<QStringList> Storerooms(RecordSet& rs);

}  // namespace jxc
