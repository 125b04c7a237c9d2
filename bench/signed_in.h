#pragma once
// The client's workspace of a benchmark: connected, with an operator signed in
// as the login leaves him.
#include <QString>
#include <cstdio>
#include <memory>

#include "ledger/workspace.h"

namespace bench {

inline std::unique_ptr<jxc::Workspace> SignedIn(const jxc::AppConfig& config, int id, const QString& storeroom) {
  auto workspace = std::make_unique<jxc::Workspace>(config);
  if (!workspace->Connect()) {
    std::fprintf(stderr, "connect: %s\n", qPrintable(workspace->ConnectionError()));
    return nullptr;
  }
  jxc::Operator me;
  me.id = id;
  me.name = QStringLiteral("bench");
  me.storeroom = storeroom;
  workspace->SetOperator(me);
  return workspace;
}

}  // namespace bench
