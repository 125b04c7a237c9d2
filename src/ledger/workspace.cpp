/*
 * Gives the user interface one session object: a database connection, two record sets on it, and
 * the signed-in operator with his rights. Connect comes first, then LogIn or SetOperator fills the
 * operator, because every later check reads his rights and builds a StoreroomPolicy from his
 * rights and storeroom. Nearly every action first asks a refusal method or the policy, returns a
 * NotPermitted-style outcome when the answer is non-empty, and otherwise hands the work to the
 * free function of the same name. Actions that commit stock changes go through Counted, so
 * BookingsMade tells pages when to read stock again.
 */
#include "ledger/workspace.h"

#include <QHash>
#include <algorithm>

#include "core/date_time.h"
#include "db/db_access.h"
#include "db/sqlite_locks.h"
#include "ledger/accounts/projects.h"
#include "ledger/accounts/storeroom_policy.h"
#include "ledger/accounts/storerooms.h"
#include "ledger/posting/network_clock.h"
#include "ledger/posting/quantity.h"
#include "settings/app_config.h"
#include "settings/print_paper.h"

namespace jxc {

void PrepareDatabaseAccess() { UseDescriptorOwnedSqliteLocks(); }

// Holds all session state behind the Workspace pointer. Both record sets and every delegated call
// share the single connection db.
struct Workspace::Impl {
  explicit Impl(AppConfig config) : db(std::move(config)) {}

  DbConnection db;
  RecordSet rs;         // login, online state, picker lists
  RecordSet lookup;     // the stock-out search and suggestions: its storage stays warm between keystrokes
  RightsLoader rights;  // given by the caller; none: the rights table
  SignedInOperator me;
  int bookings = 0;  // bookings committed through this login

  // Counts a committed booking: the pages that show stock read it again.
  template <typename Outcome>
  Outcome Counted(Outcome outcome, bool booked) {
    // Only outcomes whose caller passes booked as true raise the count; refusals and failures
    // leave it unchanged.
    if (booked) ++bookings;
    return outcome;
  }

  // A rights loader given to the constructor always wins. Without one, the rights read from the
  // database are used, and when no read is at hand the rule keyed by account id decides.
  Rights RightsOf(const Operator& account, const std::optional<AccountRights>& read) {
    if (rights) return rights(account);
    return read ? read->rights : RightsByIdRule(account.id);
  }
  // The storeroom rule for the operator signed in now.
  StoreroomPolicy Policy() const { return StoreroomPolicy(me.rights, me.storeroom); }
};

// Both record sets are attached to the same connection before any call can use them.
Workspace::Workspace(AppConfig config, RightsLoader rights) : d(std::make_unique<Impl>(std::move(config))) {
  d->rights = std::move(rights);
  d->rs.AttachConnection(d->db);
  d->lookup.AttachConnection(d->db);
}

// Closes the record sets before the connection they are attached to, in the same order as
// Disconnect.
Workspace::~Workspace() {
  d->lookup.Close();
  d->rs.Close();
  d->db.Close();
}

const AppConfig& Workspace::Config() const { return d->db.config(); }

// Connecting again while open does nothing and reports success.
bool Workspace::Connect() {
  if (d->db.IsOpen()) return true;
  return d->db.ConnectDefault();
}

bool Workspace::IsConnected() const { return d->db.IsOpen(); }

QString Workspace::ConnectionError() const { return d->db.LastError(); }

// Only the connection is dropped. The signed-in operator and the booking count stay as they were.
void Workspace::Disconnect() {
  d->lookup.Close();
  d->rs.Close();
  d->db.Close();
}

::sqlite3* Workspace::SqliteHandle() const { return d->db.SqliteHandle(); }

Workspace::LoginResult Workspace::LogIn(const QString& name, const QString& password) {
  const std::optional<Operator> account = FindOperator(d->rs, name);
  // A failed lookup on a closed connection is reported as a lost connection, not as a wrong name.
  if (!account && !d->db.IsOpen()) return LoginResult::ConnectionLost;
  // An unknown name and a wrong password give the same answer.
  if (!account || !SamePassword(account->password, password)) return LoginResult::Refused;
  // The name as typed: the online state is written for it, as it always was
  // (a server collation may have matched another letter case).
  Operator signedIn = *account;
  signedIn.name = name;
  // The flag after the password: nobody learns of it without the password.
  // Without the rights table (an older server) nobody is disabled.
  const std::optional<AccountRights> read = ReadAccountRights(d->rs, account->id);
  // A failed rights read ends the login without signing anybody in.
  if (!read) return LoginResult::ConnectionLost;
  if (read->disabled) return LoginResult::Disabled;
  // The operator is stored only after every check passed, so a refused login leaves the previous
  // operator in place.
  d->me = {signedIn.id, signedIn.name, signedIn.storeroom, d->RightsOf(signedIn, read)};
  return LoginResult::SignedIn;
}

// Signs in an account without a password or disabled check. Rights are read only when no loader is
// set; if that read fails, RightsOf falls back to the id rule.
void Workspace::SetOperator(const Operator& account) {
  std::optional<AccountRights> read;
  if (!d->rights) read = ReadAccountRights(d->rs, account.id);
  d->me = {account.id, account.name, account.storeroom, d->RightsOf(account, read)};
}

int Workspace::BookingsMade() const { return d->bookings; }

const SignedInOperator& Workspace::Me() const { return d->me; }

const Rights& Workspace::MyRights() const { return d->me.rights; }

QString Workspace::ReleasedVersion() { return jxc::ReleasedVersion(d->rs); }

// The state is written for the account stored at sign-in. error may be null.
bool Workspace::SetOnline(bool online, QString* error) {
  const bool ok = SetOperatorState(d->rs, d->me.account, online ? kOperatorOnline : kOperatorOffline);
  if (!ok && error) *error = d->rs.LastError();
  return ok;
}

// An operator who sees every storeroom gets what the picker returns, or an empty string when there
// is no picker or it returns nothing. Anybody else gets his own storeroom only when
// copyOwnStoreroom is set.
QString Workspace::ChooseStoreroom(const StoreroomPicker& pick, bool copyOwnStoreroom) const {
  if (d->me.rights.seesEveryStoreroom) {
    if (!pick) return QString();
    return pick().value_or(QString());
  }
  return copyOwnStoreroom ? d->me.storeroom : QString();
}

// On failure, places is nullopt and error, if given, holds the record set's last error.
std::optional<QStringList> Workspace::Storerooms(QString* error) {
  std::optional<QStringList> places = jxc::Storerooms(d->rs);
  if (!places) {
    if (error) *error = d->rs.LastError();
    return places;
  }
  // One entry per storeroom, not per account.
  places->removeDuplicates();
  return places;
}

std::optional<BookingStamp> Workspace::BookingTime() { return BookingClock(Config().timeServerUrl).Now(d->db); }

QDateTime Workspace::BeijingNow() const { return jxc::BeijingNow(Config().timeServerUrl); }

QString Workspace::IssuePaper() const { return ReadIssuePaper(ConfigPath()); }
bool Workspace::SetIssuePaper(const QString& paper) { return SaveIssuePaper(ConfigPath(), paper); }

// Uses the lookup record set, not rs, so the login and picker queries do not disturb it.
QStringList Workspace::NameSuggestions(const QString& keyword) {
  return jxc::NameSuggestions(d->lookup, keyword, d->me.rights.seesEveryStoreroom, d->me.storeroom);
}

// A policy refusal comes back as a result with ok false and the refusal as its error, the same
// shape a failed search has.
StockSearchResult Workspace::SearchStock(const QString& nameBoxText, const QString& place) {
  if (const QString refusal = d->Policy().ReadRefusal(place); !refusal.isEmpty()) {
    StockSearchResult refused;
    refused.ok = false;
    refused.error = refusal;
    return refused;
  }
  return jxc::SearchStock(d->lookup, nameBoxText, d->me.rights.seesEveryStoreroom, place);
}

QStringList Workspace::ProjectNames(const QString& storeroom) {
  if (!d->Policy().Allows(storeroom)) return {};
  return jxc::ProjectNames(d->rs, storeroom);
}

// An empty string means the operator may issue; otherwise it is the text to show.
QString Workspace::IssueRefusal() const { return d->me.rights.mayIssue ? QString() : IssueRefusedText(d->me.rights); }

IssueOutcome Workspace::BookIssue(const std::vector<IssueLine>& lines, const BookingStamp& stamp) {
  QString refusal = IssueRefusal();
  // The right is checked first. Then each line's storeroom is checked in order, and the loop stops
  // at the first refusal, so that refusal is the one reported.
  for (size_t i = 0; refusal.isEmpty() && i < lines.size(); ++i) refusal = d->Policy().BookRefusal(lines[i].place);
  if (!refusal.isEmpty()) {
    IssueOutcome refused;
    refused.kind = IssueOutcome::Kind::NotPermitted;
    refused.error = refusal;
    return refused;
  }
  IssueOutcome o = jxc::BookIssue(d->db, lines, stamp, d->me.account);
  // An empty line list is never counted, even when the outcome reports it as booked.
  const bool booked = o.Booked() && !lines.empty();
  return d->Counted(std::move(o), booked);
}

std::optional<std::vector<StockProduct>> Workspace::FindReceiptProducts(const QString& queryName, const QString& place,
                                                                        QString* error) {
  // A refusal returns nullopt with the refusal text in error, which the caller cannot tell apart
  // from a failed query except by its wording.
  if (const QString refusal = d->Policy().ReadRefusal(place); !refusal.isEmpty()) {
    if (error) *error = refusal;
    return std::nullopt;
  }
  return jxc::FindReceiptProducts(d->db, queryName, place, error);
}

QString Workspace::ReceiptRefusal() const { return d->me.rights.mayReceive ? QString() : ReceiptRefusedText(); }

ReceiptOutcome Workspace::BookReceipt(const std::vector<ReceiptLine>& lines, const BookingStamp& stamp,
                                      const std::vector<QString>& codes) {
  QString refusal = ReceiptRefusal();
  for (size_t i = 0; refusal.isEmpty() && i < lines.size(); ++i) refusal = d->Policy().BookRefusal(lines[i].place);
  if (!refusal.isEmpty()) {
    ReceiptOutcome refused;
    refused.kind = ReceiptOutcome::Kind::NotPermitted;
    refused.error = refusal;
    return refused;
  }
  ReceiptOutcome o = jxc::BookReceipt(d->db, lines, stamp, d->me.account, codes);
  const bool booked = o.Booked();
  return d->Counted(std::move(o), booked);
}

LedgerListing Workspace::StreamLedger(const LedgerQuery& query, const LedgerRowSink& row) {
  // The ledger is refused as a whole for a storeroom the policy does not let the operator read.
  // The sink then receives no row.
  if (const QString refusal = d->Policy().ReadRefusal(query.place); !refusal.isEmpty()) {
    LedgerListing refused;
    refused.error = refusal;
    return refused;
  }
  return jxc::StreamLedger(d->db, query, row);
}

// The super administrator keeps the projects of every storeroom (the page
// asks him which); everybody else those of his own.
QStringList Workspace::StoreroomProjects(const QString& storeroom) {
  if (!d->Policy().Allows(storeroom)) return {};
  return jxc::StoreroomProjects(d->db, storeroom);
}

bool Workspace::AddProject(const QString& name, const QString& storeroom) {
  if (!d->Policy().Allows(storeroom)) return false;
  return jxc::AddProject(d->db, name, storeroom);
}

bool Workspace::DeleteProject(const QString& name, const QString& storeroom) {
  if (!d->Policy().Allows(storeroom)) return false;
  return jxc::DeleteProject(d->db, name, storeroom);
}

StockOverview Workspace::StreamStockOverview(const StockOverviewQuery& query, const StockOverviewSink& row) {
  // An empty place is every storeroom: only for who sees every storeroom.
  if (const QString refusal = d->Policy().ReadRefusal(query.place); !refusal.isEmpty()) {
    StockOverview refused;
    refused.error = refusal;
    return refused;
  }
  return jxc::StreamStockOverview(d->db, query, row);
}

// A missing right is reported before any storeroom question.
QString Workspace::MinimumRefusal(const QString& place) const {
  const Rights& r = d->me.rights;
  if (!r.mayEditMinimums) return MinimumRightMissingText();
  return d->Policy().Refusal(place, MinimumRefusedText());
}

MinimumWriteResult Workspace::SetMinimum(const QString& num, const QString& name, const QString& place,
                                         std::optional<qint64> minimum) {
  // A refusal returns NotPermitted with its text, without touching the database.
  if (const QString refusal = MinimumRefusal(place); !refusal.isEmpty()) return {MinimumWrite::NotPermitted, refusal};
  return jxc::SetMinimum(d->db, num, name, place, minimum);
}

std::optional<int> Workspace::CountBelowMinimum() {
  // Who looks into every storeroom is warned of every storeroom's low rows
  // ("" lists them all), not of his own address's, which holds no stock.
  return jxc::CountBelowMinimum(d->db, d->me.rights.seesEveryStoreroom ? QString() : d->me.storeroom);
}

namespace {

// Builds the NotPermitted change that every operator-management refusal returns.
OperatorChange Refused(const QString& text) {
  OperatorChange c;
  c.kind = OperatorChange::Kind::NotPermitted;
  c.message = text;
  return c;
}

}  // namespace

// --- documents -------------------------------------------------------------------

namespace {

// A document the operator cannot act on, for the outcome: why not, before
// anything was written.
std::optional<DocumentOutcome> Unavailable(const DocumentRead& read, const QString& number) {
  using Kind = DocumentOutcome::Kind;
  // Ok yields nullopt so the caller goes on. Every other status becomes an outcome carrying the
  // matching kind and message, and the requested number is trimmed for the message.
  DocumentOutcome o;
  switch (read.status) {
    case DocumentStatus::Ok:
      return std::nullopt;
    case DocumentStatus::NoDocuments:
      o.kind = Kind::NoDocuments;
      o.message = NoDocumentsText();
      break;
    case DocumentStatus::NotFound:
      o.kind = Kind::NotFound;
      o.message = QStringLiteral("单据 %1 不存在.").arg(number.trimmed());
      break;
    case DocumentStatus::Failed:
      o.kind = Kind::Failed;
      o.message = QStringLiteral("单据没能读出,没有记账.\n") + read.error;
      break;
  }
  return o;
}

DocumentOutcome NotPermitted(const QString& refusal) {
  DocumentOutcome o;
  o.kind = DocumentOutcome::Kind::NotPermitted;
  o.message = refusal;
  return o;
}

}  // namespace

// Guards listing and adding operators; changes to one account go through AccountRefusal instead.
QString Workspace::ManageRefusal() const { return d->me.rights.mayManageOperators ? QString() : ManageRefusedText(); }

OperatorListing Workspace::ListOperators() {
  if (const QString refusal = ManageRefusal(); !refusal.isEmpty()) {
    OperatorListing refused;
    refused.error = refusal;
    return refused;
  }
  return jxc::ListOperators(d->db);
}

namespace {
// The super administrator's account is his own to change.
QString AccountRefusal(const SignedInOperator& me, int id) {
  // The management right is checked first. The super administrator passes the second test for his
  // own account.
  if (!me.rights.mayManageOperators) return ManageRefusedText();
  if (id == kSuperAdministratorId && me.id != kSuperAdministratorId)
    return QStringLiteral("只有超级管理员能修改超级管理员的账号.");
  return QString();
}
}  // namespace

// Only the management right is checked here: no id exists yet to compare with the super
// administrator's.
OperatorChange Workspace::AddOperator(const AccountForm& form) {
  if (const QString refusal = ManageRefusal(); !refusal.isEmpty()) return Refused(refusal);
  return jxc::AddOperator(d->db, form);
}

OperatorChange Workspace::UpdateOperator(int id, const AccountForm& form) {
  if (const QString refusal = AccountRefusal(d->me, id); !refusal.isEmpty()) return Refused(refusal);
  return jxc::UpdateOperator(d->db, id, form);
}

OperatorChange Workspace::SetOperatorDisabled(int id, bool disabled) {
  if (const QString refusal = AccountRefusal(d->me, id); !refusal.isEmpty()) return Refused(refusal);
  // Ids 1 and 2 are told why they cannot be disabled at all (below).
  if (disabled && id == d->me.id && !IsFixedRight(id, kFlagDisabled)) {
    OperatorChange own;
    own.kind = OperatorChange::Kind::Invalid;
    own.message = QStringLiteral("不能停用当前登录的账号.");
    return own;
  }
  return jxc::SetOperatorDisabled(d->db, id, disabled);
}

OperatorChange Workspace::ResetPassword(int id, const QString& password) {
  if (const QString refusal = AccountRefusal(d->me, id); !refusal.isEmpty()) return Refused(refusal);
  return SetOperatorPassword(d->db, id, password);
}

OperatorChange Workspace::ChangeMyPassword(const QString& oldPassword, const QString& newPassword,
                                           const QString& repeated) {
  // Needs no right: it changes only the signed-in account and passes the old password for
  // checking.
  return ChangeOwnPassword(d->db, d->me.id, oldPassword, newPassword, repeated);
}

DocumentListing Workspace::SearchDocuments(DocumentQuery query) {
  // His own storeroom's documents and the transfers to it (the direction says which).
  query.place = d->Policy().ListingPlace(query.place);
  return jxc::SearchDocuments(d->db, query);
}

DocumentRead Workspace::ReadDocument(const QString& number) {
  DocumentRead read = jxc::ReadDocument(d->db, number);
  // The storeroom rule of the search: another storeroom's document is not
  // there for an operator who does not see every storeroom, unless it is a
  // transfer to his own.
  const DocumentHeader& h = read.document.header;
  if (read.status == DocumentStatus::Ok && !d->Policy().Allows(h.place) &&
      !(h.kind == doc::kTransfer && d->Policy().Allows(TransferTarget(h)))) {
    // A hidden document looks exactly like a missing one, and its contents are dropped.
    read.status = DocumentStatus::NotFound;
    read.document = Document();
  }
  return read;
}

// The documents' own rule decides and words it; the storeroom rule stands
// behind it with the same words.
QString Workspace::ReversalRefusal(const DocumentHeader& header) const {
  // An empty string from the documents' rule means allowed there. The storeroom policy then has
  // the last word, with its own message.
  const QString refusal = jxc::ReversalRefusal(d->me.rights, d->me.storeroom, header);
  if (!refusal.isEmpty()) return refusal;
  return d->Policy().Refusal(header.place, QStringLiteral("只能冲销本库房的单据."));
}

QString Workspace::ReturnRefusal(const DocumentHeader& header) const {
  const QString refusal = jxc::ReturnRefusal(d->me.rights, d->me.storeroom, header);
  if (!refusal.isEmpty()) return refusal;
  return d->Policy().Refusal(header.place, QStringLiteral("只能对本库房的出库单办理退库."));
}

namespace {
// Copies the summary's header fields, so the refusal rules can run on a listing row without
// reading the whole document. The result has no lines.
DocumentHeader HeaderOf(const DocumentSummary& s) {
  DocumentHeader h;
  h.number = s.number;
  h.kind = s.kind;
  h.time = s.time;
  h.place = s.place;
  h.project = s.project;
  h.account = s.account;
  h.refNo = s.refNo;
  h.reversedBy = s.reversedBy;
  return h;
}
}  // namespace

QString Workspace::ReversalRefusal(const DocumentSummary& summary) const {
  // The summary's own block comes first; only an unblocked row goes on to the rights and storeroom
  // checks.
  if (QString blocked = ReversalBlocked(summary); !blocked.isEmpty()) return blocked;
  return ReversalRefusal(HeaderOf(summary));
}

QString Workspace::ReturnRefusal(const DocumentSummary& summary) const {
  if (QString blocked = ReturnBlocked(summary); !blocked.isEmpty()) return blocked;
  return ReturnRefusal(HeaderOf(summary));
}

DocumentOutcome Workspace::ReverseDocument(const QString& number, const QString& reason, const BookingStamp& stamp) {
  // Reads through the free function, not Workspace::ReadDocument, so a document of another
  // storeroom is not turned into NotFound. ReversalRefusal then refuses it with a message of its
  // own.
  const DocumentRead read = jxc::ReadDocument(d->db, number);
  if (std::optional<DocumentOutcome> no = Unavailable(read, number)) return *no;
  if (const QString refusal = ReversalRefusal(read.document.header); !refusal.isEmpty()) return NotPermitted(refusal);
  // The header used for the checks is the one just read from the database, not anything the caller
  // passed.
  DocumentOutcome o = jxc::ReverseDocument(d->db, number, reason, stamp, d->me.account);
  const bool booked = o.Booked();
  return d->Counted(std::move(o), booked);
}

DocumentOutcome Workspace::ReturnGoods(const QString& number, const std::vector<ReturnQuantity>& quantities,
                                       const BookingStamp& stamp, const QString& reason) {
  // As for reversal, the document is read fresh and checked before anything is written.
  const DocumentRead read = jxc::ReadDocument(d->db, number);
  if (std::optional<DocumentOutcome> no = Unavailable(read, number)) return *no;
  if (const QString refusal = ReturnRefusal(read.document.header); !refusal.isEmpty()) return NotPermitted(refusal);
  DocumentOutcome o = jxc::ReturnGoods(d->db, number, quantities, stamp, d->me.account, reason);
  const bool booked = o.Booked();
  return d->Counted(std::move(o), booked);
}

// --- stocktake -------------------------------------------------------------------

namespace {

StocktakeOutcome StocktakeRefused(StocktakeOutcome::Kind kind, const QString& message) {
  StocktakeOutcome o;
  o.kind = kind;
  o.message = message;
  return o;
}

}  // namespace

QString Workspace::StocktakeRefusal(const QString& place) const {
  const Rights& r = d->me.rights;
  // An operator who sees every storeroom passes this test whatever his issue and receive rights.
  // Anybody else needs both.
  if (!r.seesEveryStoreroom && (!r.mayIssue || !r.mayReceive))
    return QStringLiteral("当前登陆ID没有出库和入库权限,不能盘点.");
  return d->Policy().Refusal(place, QStringLiteral("只能盘点本库房."));
}

QString Workspace::StocktakePostRefusal(const QString& place) const {
  const Rights& r = d->me.rights;
  // The first test catches the operator who sees every storeroom but may not issue, so he gets his
  // own message. The second applies to everybody else missing either right.
  if (!r.mayIssue && r.seesEveryStoreroom) return QStringLiteral("当前登陆ID为超级管理员,不能过账盘点单.");
  if (!r.mayIssue || !r.mayReceive) return QStringLiteral("当前登陆ID没有出库和入库权限,不能过账盘点单.");
  return d->Policy().Refusal(place, QStringLiteral("只能过账本库房的盘点."));
}

bool Workspace::StocktakesAvailable() { return jxc::StocktakesAvailable(d->db); }

StocktakeOutcome Workspace::OpenStocktake(const QString& place) {
  // The count shows the storeroom's book figures.
  if (const QString refusal = d->Policy().ReadRefusal(place); !refusal.isEmpty())
    return StocktakeRefused(StocktakeOutcome::Kind::NotPermitted, refusal);
  // Opening a count only reads, so the read rule applies, not the stocktake rights.
  return jxc::OpenStocktake(d->db, place);
}

StocktakeOutcome Workspace::StartStocktake(const QString& place, const QString& keyword, const BookingStamp& stamp) {
  if (const QString refusal = StocktakeRefusal(place); !refusal.isEmpty())
    return StocktakeRefused(StocktakeOutcome::Kind::NotPermitted, refusal);
  // That keyword marks a correction count, which posts no ledger rows.
  if (Trim(keyword) == kBookCorrectionKeyword)
    return StocktakeRefused(StocktakeOutcome::Kind::NotPermitted,
                            QStringLiteral("\"%1\"不能用作盘点关键字.").arg(kBookCorrectionKeyword));
  return jxc::StartStocktake(d->db, place, keyword, stamp, d->me.account);
}

StocktakeOutcome Workspace::StartBookCorrection(const QString& place, const std::vector<StockCheckRow>& rows,
                                                const BookingStamp& stamp) {
  if (const QString refusal = StocktakeRefusal(place); !refusal.isEmpty())
    return StocktakeRefused(StocktakeOutcome::Kind::NotPermitted, refusal);
  // Only rows of the given storeroom are taken. Each book figure is keyed by num, a newline and
  // name; a repeated key keeps the last figure.
  std::vector<StocktakeProduct> products;
  QHash<QString, qint64> books;
  for (const StockCheckRow& r : rows) {
    if (r.place != place) continue;
    products.push_back({r.num, r.name});
    books.insert(r.num + QLatin1Char('\n') + r.name, r.book);
  }
  StocktakeOutcome o = jxc::StartStocktakeOf(d->db, place, products, stamp, d->me.account);
  // A start that fails returns before any count is saved.
  if (!o.Done()) return o;
  // Each line counted at its book figure; one below zero stays for the operator.
  std::vector<StocktakeCount> counts;
  for (StocktakeLine& l : o.count.lines) {
    // A line missing from rows gets -1. A line whose figure fails QuantityInRange keeps no count,
    // and the operator enters it. For example, a row with book 12 is saved as counted 12.
    const qint64 book = books.value(l.num + QLatin1Char('\n') + l.name, -1);
    if (!QuantityInRange(book)) continue;
    l.counted = book;
    counts.push_back({l.lineNo, book});
  }
  // If saving fails, its outcome is returned and the count already started stays open.
  if (StocktakeOutcome saved = jxc::SaveStocktakeCounts(d->db, o.count.header.id, counts); !saved.Done()) return saved;
  return o;
}

namespace {
// The count's storeroom for the rights check; an outcome when it cannot be had.
std::optional<StocktakeOutcome> CountPlace(DbConnection& db, int id, QString* place) {
  // The tables are checked first, so their absence is reported as NoTables rather than as a read
  // failure.
  if (!jxc::StocktakesAvailable(db))
    return StocktakeRefused(StocktakeOutcome::Kind::NoTables, StocktakeTablesMissingText());
  QString error;
  const std::optional<StocktakeHeader> h = ReadStocktakeHeader(db, id, &error);
  // A read error is checked before the missing header, so a failed read is never reported as a
  // count that does not exist.
  if (!error.isEmpty()) return StocktakeRefused(StocktakeOutcome::Kind::Failed, error);
  if (!h) return StocktakeRefused(StocktakeOutcome::Kind::NoOpenCount, QStringLiteral("该盘点不存在."));
  *place = h->place;
  return std::nullopt;
}
}  // namespace

StocktakeOutcome Workspace::SaveStocktakeCounts(int id, const std::vector<StocktakeCount>& counts) {
  QString place;
  // The storeroom comes from the stored count, not from the caller, so a count id from another
  // storeroom is refused.
  if (std::optional<StocktakeOutcome> no = CountPlace(d->db, id, &place)) return *no;
  if (const QString refusal = StocktakeRefusal(place); !refusal.isEmpty())
    return StocktakeRefused(StocktakeOutcome::Kind::NotPermitted, refusal);
  return jxc::SaveStocktakeCounts(d->db, id, counts);
}

StocktakeOutcome Workspace::VoidStocktake(int id) {
  QString place;
  if (std::optional<StocktakeOutcome> no = CountPlace(d->db, id, &place)) return *no;
  if (const QString refusal = StocktakeRefusal(place); !refusal.isEmpty())
    return StocktakeRefused(StocktakeOutcome::Kind::NotPermitted, refusal);
  return jxc::VoidStocktake(d->db, id);
}

StocktakeOutcome Workspace::PostStocktake(int id, const BookingStamp& stamp) {
  QString place;
  if (std::optional<StocktakeOutcome> no = CountPlace(d->db, id, &place)) return *no;
  // Posting has its own stricter rule, because it writes ledger rows.
  if (const QString refusal = StocktakePostRefusal(place); !refusal.isEmpty())
    return StocktakeRefused(StocktakeOutcome::Kind::NotPermitted, refusal);
  StocktakeOutcome o = jxc::PostStocktake(d->db, id, stamp, d->me.account);
  const bool booked = o.Done();
  return d->Counted(std::move(o), booked);
}

// --- stock check -----------------------------------------------------------------

namespace {
QString CheckedPlace(const StoreroomPolicy& policy, const QString& place) {
  // An empty place is replaced by the policy's listing place; a named place is kept and then goes
  // through ReadRefusal.
  return place.isEmpty() ? policy.ListingPlace(place) : place;
}
}  // namespace

StockCheck Workspace::CheckStock(const QString& place, const StockCheckSink& row) {
  const QString checked = CheckedPlace(d->Policy(), place);
  if (const QString refusal = d->Policy().ReadRefusal(checked); !refusal.isEmpty()) {
    StockCheck refused;
    refused.error = refusal;
    return refused;
  }
  return RunStockCheck(d->db, checked, row);
}

UndocumentedRows Workspace::ListUndocumentedRows(const QString& place, int days) {
  const QString checked = CheckedPlace(d->Policy(), place);
  if (const QString refusal = d->Policy().ReadRefusal(checked); !refusal.isEmpty()) {
    UndocumentedRows refused;
    refused.error = refusal;
    return refused;
  }
  // days below 1 is treated as 1. The window starts at midnight of day today + 1 - days, so 3 days
  // asked on day 10 start at day 8, 00:00.
  const QDateTime first(BeijingNow().date().addDays(1 - std::max(days, 1)), QTime(0, 0));
  return jxc::ListUndocumentedRows(d->db, checked, FormatDateTime(first, 1, 1));
}

// --- reports -------------------------------------------------------------------

StockCard Workspace::ReadStockCard(StockCardQuery query) {
  // Like the document search, the storeroom is narrowed by the policy before the card is read.
  query.place = d->Policy().ListingPlace(query.place);
  return jxc::ReadStockCard(d->db, query);
}

std::optional<std::vector<CardProduct>> Workspace::FindCardProducts(const QString& keyword, QString* error) {
  // Searches the policy's default listing place, since no place is passed.
  return jxc::FindCardProducts(d->db, keyword, d->Policy().ListingPlace(QString()), error);
}

ReportResult Workspace::RunReport(ReportQuery query) {
  query.place = d->Policy().ListingPlace(query.place);
  return jxc::RunReport(d->db, query);
}

// --- transfers (库存调拨) --------------------------------------------------------

QString Workspace::TransferRefusal() const { return IssueRefusal(); }

TransferOutcome Workspace::BookTransfer(const QString& source, const QString& target,
                                        const std::vector<TransferLine>& lines, const BookingStamp& stamp) {
  // Goods leave the operator's own storeroom for any other.
  QString refusal = TransferRefusal();
  // The policy checks only the source. The target may be any storeroom, and jxc::BookTransfer
  // checks that it exists.
  if (refusal.isEmpty()) refusal = d->Policy().Refusal(source, QStringLiteral("只能从本库房调出."));
  if (!refusal.isEmpty()) {
    TransferOutcome refused;
    refused.kind = TransferOutcome::Kind::NotPermitted;
    refused.message = refusal;
    return refused;
  }
  TransferOutcome o = jxc::BookTransfer(d->db, source, target, lines, stamp, d->me.account);
  const bool booked = o.Booked();
  return d->Counted(std::move(o), booked);
}

namespace {

TransitOutcome TransitRefused(TransitOutcome::Kind kind, const QString& message) {
  TransitOutcome o;
  o.kind = kind;
  o.message = message;
  return o;
}

// A transfer that could not be read, as the booking would have told it.
std::optional<TransitOutcome> Unreadable(const TransferState& st) {
  using Status = TransferState::Status;
  using Kind = TransitOutcome::Kind;
  switch (st.status) {
    case Status::Ok:
      return std::nullopt;
    case Status::NoTransit:
      return TransitRefused(Kind::NoTransit, st.error);
    case Status::NotFound:
      return TransitRefused(Kind::NotFound, st.error);
    case Status::NotATransfer:
      return TransitRefused(Kind::NotATransfer, st.error);
    case Status::Failed:
      break;
  }
  return TransitRefused(Kind::Failed, st.error);
}

const QString kNoReceiveRight = QStringLiteral("当前登陆ID没有入库权限,不能签收调拨.");
const QString kNoTakeBackRight = QStringLiteral("当前登陆ID没有出库权限,不能退回调拨.");

}  // namespace

TransferState Workspace::ReadTransfer(const QString& number) {
  TransferState st = jxc::ReadTransfer(d->db, number);
  // Hidden only when the policy allows neither end. The message is the same as for a number that
  // does not exist.
  if (st.status == TransferState::Status::Ok && !d->Policy().Allows(st.source) && !d->Policy().Allows(st.target)) {
    TransferState hidden;
    hidden.status = TransferState::Status::NotFound;
    hidden.number = st.number;
    hidden.error = QStringLiteral("单据 %1 不存在.").arg(st.number);
    return hidden;
  }
  return st;
}

std::optional<int> Workspace::PendingTransfers(QString* error) {
  // An operator without a storeroom of his own has nothing to receive.
  if (!d->me.rights.seesEveryStoreroom && d->me.storeroom.isEmpty()) return 0;
  return PendingTransferCount(d->db, d->Policy().ListingPlace(QString()), error);
}

QString Workspace::ReceiveRefusal(const TransferState& transfer) const {
  const Rights& r = d->me.rights;
  // An operator who sees every storeroom may receive any transfer. Anybody else needs the receive
  // right and must own the target storeroom.
  if (r.seesEveryStoreroom) return QString();
  if (!r.mayReceive) return kNoReceiveRight;
  return transfer.target == d->me.storeroom ? QString() : QStringLiteral("只能签收调入本库房的调拨.");
}

QString Workspace::TakeBackRefusal(const TransferState& transfer) const {
  const Rights& r = d->me.rights;
  if (r.seesEveryStoreroom) return QString();
  if (!r.mayIssue) return kNoTakeBackRight;
  return transfer.source == d->me.storeroom ? QString() : QStringLiteral("只能退回本库房调出的调拨.");
}

TransitOutcome Workspace::ReceiveTransfer(const QString& number, const std::vector<TransitQuantity>& quantities,
                                          const BookingStamp& stamp) {
  const Rights& r = d->me.rights;
  // The right is checked before reading, so an operator without it causes no database read.
  if (!r.seesEveryStoreroom && !r.mayReceive)
    return TransitRefused(TransitOutcome::Kind::NotPermitted, kNoReceiveRight);
  const TransferState st = jxc::ReadTransfer(d->db, number);
  // The transfer is read through the free function; its target then decides ReceiveRefusal.
  if (std::optional<TransitOutcome> no = Unreadable(st)) return *no;
  if (const QString refusal = ReceiveRefusal(st); !refusal.isEmpty())
    return TransitRefused(TransitOutcome::Kind::NotPermitted, refusal);
  TransitOutcome o = jxc::ReceiveTransfer(d->db, number, quantities, stamp, d->me.account);
  const bool booked = o.Booked();
  return d->Counted(std::move(o), booked);
}

TransitOutcome Workspace::TakeBackTransfer(const QString& number, const std::vector<TransitQuantity>& quantities,
                                           const BookingStamp& stamp) {
  const Rights& r = d->me.rights;
  // Mirrors ReceiveTransfer: the issue right, then the read, then the source must be the
  // operator's own.
  if (!r.seesEveryStoreroom && !r.mayIssue) return TransitRefused(TransitOutcome::Kind::NotPermitted, kNoTakeBackRight);
  const TransferState st = jxc::ReadTransfer(d->db, number);
  if (std::optional<TransitOutcome> no = Unreadable(st)) return *no;
  if (const QString refusal = TakeBackRefusal(st); !refusal.isEmpty())
    return TransitRefused(TransitOutcome::Kind::NotPermitted, refusal);
  TransitOutcome o = jxc::TakeBackTransfer(d->db, number, quantities, stamp, d->me.account);
  const bool booked = o.Booked();
  return d->Counted(std::move(o), booked);
}

// --- product codes (条码) --------------------------------------------------------

ScannedProduct Workspace::LookUpCode(const QString& code, const QString& place) {
  if (const QString refusal = d->Policy().ReadRefusal(place); !refusal.isEmpty()) {
    ScannedProduct refused;
    refused.kind = ScannedProduct::Kind::Failed;
    refused.error = refusal;
    return refused;
  }
  return LookUpScannedCode(d->db, code, place);
}

QString Workspace::CodeRefusal() const {
  // Code editing is tied to the right for editing minimums.
  if (!d->me.rights.mayEditMinimums) return QStringLiteral("您没有设置条码的权限.");
  return QString();
}

// Listing codes checks no right and no storeroom.
CodeListing Workspace::ListCodes(const QString& num, const QString& name) { return ListProductCodes(d->db, num, name); }

CodeWriteResult Workspace::AddCode(const QString& code, const QString& num, const QString& name) {
  // A refusal fills only the kind and the message of the result.
  if (const QString refusal = CodeRefusal(); !refusal.isEmpty()) return {CodeWrite::NotPermitted, {}, {}, refusal};
  return AddProductCode(d->db, code, num, name);
}

CodeWriteResult Workspace::RemoveCode(const QString& code, const QString& num, const QString& name) {
  if (const QString refusal = CodeRefusal(); !refusal.isEmpty()) return {CodeWrite::NotPermitted, {}, {}, refusal};
  return RemoveProductCode(d->db, code, num, name);
}

}  // namespace jxc
