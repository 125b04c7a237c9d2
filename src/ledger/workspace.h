#pragma once
// One login's workspace: the one database connection of that login, the
// operator who signed in and his rights, and everything the windows ask of
// the domain through them: the searches, the picker lists, the bookings, the
// storeroom rule and the online state. Windows get it passed in; they open
// no connection and read no settings of their own. The services check the
// operator's rights themselves: a window that offers an action by mistake
// still books nothing.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ledger/accounts/operator_accounts.h"
#include "ledger/accounts/operators.h"
#include "ledger/accounts/rights.h"
#include "ledger/documents/documents.h"
#include "ledger/issue/issue_booking.h"
#include "ledger/issue/issue_lookup.h"
#include "ledger/posting/booking_clock.h"
#include "ledger/receipt/product_codes.h"
#include "ledger/receipt/receipt_booking.h"
#include "ledger/receipt/receipt_lookup.h"
#include "ledger/reports/ledger_query.h"
#include "ledger/reports/reports.h"
#include "ledger/reports/stock_check.h"
#include "ledger/reports/stock_overview.h"
#include "ledger/stocktake/stocktake.h"
#include "ledger/transfer/transfers.h"
#include "settings/app_config.h"

struct sqlite3;

namespace jxc {

// The operator of a workspace; id 0 until someone signed in.
struct SignedInOperator {
  int id = 0;
  QString account;    // the user name he signed in with
  QString storeroom;  // his own storeroom (user_tab.address)
  Rights rights;
};

// Where the rights of an account come from. Without one given, the
// workspace reads them from the rights table (user_rights) over the id rule,
// and from the id rule alone where the table is missing.
using RightsLoader = std::function<Rights(const Operator& account)>;

// What the database needs of the process before its first connection (the
// embedded engine's file locks); called once at program start.
void PrepareDatabaseAccess();

class Workspace {
 public:
  // Nothing is opened yet: Connect() does.
  explicit Workspace(AppConfig config, RightsLoader rights = nullptr);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const AppConfig& Config() const;

  // --- the connection ------------------------------------------------------
  // Opens the database of the settings unless it is open; false on failure
  // (ConnectionError() tells why).
  bool Connect();
  bool IsConnected() const;
  QString ConnectionError() const;
  void Disconnect();
  // The embedded engine's handle while open, nullptr otherwise: benchmarks
  // send their yardstick statements through the very connection the pages use.
  ::sqlite3* SqliteHandle() const;

  // --- login -----------------------------------------------------------------
  enum class LoginResult { SignedIn, Refused, Disabled, ConnectionLost };
  // The account of that exact name with that password (compared as
  // SamePassword does) becomes the operator. Refused: no such account or a
  // wrong password; Disabled: the right password of a disabled account
  // (DisabledLoginText()); ConnectionLost: the look-up failed with the
  // connection, or the rights table could not be read (ConnectionError()).
  // Anything but SignedIn leaves the operator as he was.
  LoginResult LogIn(const QString& name, const QString& password);
  // Makes the account the operator, with the rights the loader gives it (the
  // login after checking the password; tests directly).
  void SetOperator(const Operator& account);
  const SignedInOperator& Me() const;
  const Rights& MyRights() const;
  // The version the database announces ("" when none or on failure).
  QString ReleasedVersion();
  // Marks the operator online or offline; false with `error` set when the
  // statement did not run.
  bool SetOnline(bool online, QString* error);

  // --- the storeroom rule ----------------------------------------------------
  // Every call below that names a storeroom, a stock line's place or a
  // document or count of one keeps to StoreroomPolicy: an operator who does
  // not see every storeroom reads and books his own storeroom only (a
  // transfer leaves it for any other). Another storeroom is refused before
  // any statement, with the text in the outcome's message or error field; a
  // list comes back empty and a project change false. The listings said to
  // give "his own storeroom's, whatever the query says" take his own instead.
  // Asks the operator for a storeroom: the entry chosen, nullopt for none.
  using StoreroomPicker = std::function<std::optional<QString>()>;
  // The storeroom an operation works on: an operator who sees every
  // storeroom gets the picker ("" when it gave none, or there is no picker);
  // everybody else works on his own storeroom, or, with copyOwnStoreroom
  // false (the stock-out search), on "" .
  QString ChooseStoreroom(const StoreroomPicker& pick, bool copyOwnStoreroom = true) const;
  // Every storeroom of the accounts once, in the order of its first account
  // as the database returns them (an empty address too, once); nullopt with
  // `error` set when the statement failed.
  std::optional<QStringList> Storerooms(QString* error);

  // --- time ------------------------------------------------------------------
  // The one stamp of a confirmation (BookingClock); nullopt when no trusted
  // time could be had.
  std::optional<BookingStamp> BookingTime();
  // How many bookings (stock-out, stock-in, transfer, its receipt and
  // take-back, stocktake, reversal, return) this login has committed: a page that shows stock figures reads
  // them again when the count moved since it last did.
  int BookingsMade() const;
  // Beijing time for what the operator sees (BeijingNow of the time server).
  QDateTime BeijingNow() const;

  // --- this PC's print settings ----------------------------------------------
  // The issue sheet's paper as chosen on this PC ("" none chosen yet).
  QString IssuePaper() const;
  bool SetIssuePaper(const QString& paper);

  // --- stock-out -------------------------------------------------------------
  QStringList NameSuggestions(const QString& keyword);
  StockSearchResult SearchStock(const QString& nameBoxText, const QString& place);
  QStringList ProjectNames(const QString& storeroom);
  // "" when the operator may issue goods, else what he is told.
  QString IssueRefusal() const;
  // BookIssue for the operator: refused (Kind::NotPermitted, the refusal in
  // `error`) without a statement when he may not issue goods.
  IssueOutcome BookIssue(const std::vector<IssueLine>& lines, const BookingStamp& stamp);

  // --- stock-in --------------------------------------------------------------
  std::optional<std::vector<StockProduct>> FindReceiptProducts(const QString& queryName, const QString& place,
                                                               QString* error);
  QString ReceiptRefusal() const;
  // BookReceipt for the operator, refused likewise when he may not receive
  // goods. `codes`: the codes new products were declared with on the stock-in
  // page, stored with the receipt in its transaction (under the receipt
  // right, not the right to set codes).
  ReceiptOutcome BookReceipt(const std::vector<ReceiptLine>& lines, const BookingStamp& stamp,
                             const std::vector<QString>& codes = {});

  // --- ledger queries ----------------------------------------------------------
  LedgerListing StreamLedger(const LedgerQuery& query, const LedgerRowSink& row);

  // --- projects ----------------------------------------------------------------
  QStringList StoreroomProjects(const QString& storeroom);
  bool AddProject(const QString& name, const QString& storeroom);
  bool DeleteProject(const QString& name, const QString& storeroom);

  // --- stock overview ----------------------------------------------------------
  StockOverview StreamStockOverview(const StockOverviewQuery& query, const StockOverviewSink& row);
  // "" when the operator may set the minimums of the storeroom's rows.
  QString MinimumRefusal(const QString& place) const;
  // SetMinimum for the operator: NotPermitted (the refusal in `error`)
  // without a statement when MinimumRefusal(place) says so.
  MinimumWriteResult SetMinimum(const QString& num, const QString& name, const QString& place,
                                std::optional<qint64> minimum);
  // The rows of the operator's own storeroom below their minimum; of every
  // storeroom for the operator who sees every storeroom.
  std::optional<int> CountBelowMinimum();

  // --- operators -----------------------------------------------------------------
  // "" when the operator may manage operators, else what he is told. Every
  // call below but ChangeMyPassword is refused (NotPermitted, or a listing
  // that is not ok with the refusal as its error) without a statement
  // otherwise; only the super administrator changes the super
  // administrator's account, and nobody disables himself.
  QString ManageRefusal() const;
  OperatorListing ListOperators();
  OperatorChange AddOperator(const AccountForm& form);
  OperatorChange UpdateOperator(int id, const AccountForm& form);
  OperatorChange SetOperatorDisabled(int id, bool disabled);
  OperatorChange ResetPassword(int id, const QString& password);
  // Every operator's own password (ChangeOwnPassword).
  OperatorChange ChangeMyPassword(const QString& oldPassword, const QString& newPassword, const QString& repeated);

  // --- documents (单据) --------------------------------------------------------
  // The documents the filters give, newest first. An operator who does not
  // see every storeroom gets his own storeroom's and the transfers to it
  // (query.direction picks either), whatever query.place says.
  // NoDocuments (NoDocumentsText()) while the database lacks the tables.
  DocumentListing SearchDocuments(DocumentQuery query);
  // One document with its lines (the page's lines and the reprint:
  // IssueSheetRows, DocumentTimeText). Under the rule of SearchDocuments: an
  // operator who does not see every storeroom gets NotFound for another
  // storeroom's document that is no transfer to his own.
  DocumentRead ReadDocument(const QString& number);
  // "" when the operator may reverse the document / book a return on it,
  // else what he is told (the pages disable the action with it).
  QString ReversalRefusal(const DocumentHeader& header) const;
  QString ReturnRefusal(const DocumentHeader& header) const;
  // For a listed document: whether it can be reversed / returned at all
  // (its kind and state, ReversalBlocked), then the operator's refusal above.
  QString ReversalRefusal(const DocumentSummary& summary) const;
  QString ReturnRefusal(const DocumentSummary& summary) const;
  // ReverseDocument / ReturnGoods for the operator, stamped `stamp`: refused
  // (NotPermitted, the refusal in `message`) when he may not; NotFound and
  // NoDocuments likewise before anything is written.
  DocumentOutcome ReverseDocument(const QString& number, const QString& reason, const BookingStamp& stamp);
  DocumentOutcome ReturnGoods(const QString& number, const std::vector<ReturnQuantity>& quantities,
                              const BookingStamp& stamp, const QString& reason = QString());

  // --- stocktake (库存盘点) ------------------------------------------------------
  // Counting (start, save, void) needs the issue and the receive right in the
  // operator's own storeroom, since the posting books both; the operator who
  // sees every storeroom may prepare and count in each. Posting needs both
  // rights in any case, so the super administrator (who issues nothing)
  // leaves it to an operator of the storeroom. "" when he may, else what he
  // is told; every call below is refused (NotPermitted) without a statement
  // otherwise.
  QString StocktakeRefusal(const QString& place) const;
  QString StocktakePostRefusal(const QString& place) const;
  // Whether the database has the stocktake tables (StocktakeTablesMissingText()).
  bool StocktakesAvailable();
  // The storeroom's open count, to continue it (who may read the storeroom).
  StocktakeOutcome OpenStocktake(const QString& place);
  StocktakeOutcome StartStocktake(const QString& place, const QString& keyword, const BookingStamp& stamp);
  StocktakeOutcome SaveStocktakeCounts(int id, const std::vector<StocktakeCount>& counts);
  StocktakeOutcome VoidStocktake(int id);
  StocktakeOutcome PostStocktake(int id, const BookingStamp& stamp);
  // --- stock check (库存核对) ------------------------------------------------------
  // Every operator checks his own storeroom ("" stands for it); the operator
  // who sees every storeroom names one, or "" for all of them. Another
  // storeroom is refused without a statement, the refusal as the error.
  StockCheck CheckStock(const QString& place, const StockCheckSink& row);
  // The ledger rows of the last `days` days (today's included) that no
  // document lists, under the same rule.
  UndocumentedRows ListUndocumentedRows(const QString& place, int days);
  // 按账面修正: a correction count (StartStocktakeOf) of the storeroom over the
  // rows' products, each counted at its book figure, for the operator to
  // post on the stocktake page. Under the rule of StartStocktake; AlreadyOpen
  // when the storeroom has an open count.
  StocktakeOutcome StartBookCorrection(const QString& place, const std::vector<StockCheckRow>& rows,
                                       const BookingStamp& stamp);
  // --- transfers (库存调拨) ------------------------------------------------------
  // "" when the operator may transfer goods (the issue right), else what he is told.
  QString TransferRefusal() const;
  // BookTransfer for the operator: NotPermitted (the refusal in `message`)
  // without a statement when he may not issue goods, or when `source` is not
  // his own storeroom and he does not see every storeroom.
  TransferOutcome BookTransfer(const QString& source, const QString& target, const std::vector<TransferLine>& lines,
                               const BookingStamp& stamp);
  // The transfer and what of it is in transit, for who may read its source
  // or its target (NotFound for anybody else).
  TransferState ReadTransfer(const QString& number);
  // How many transfers to his own storeroom have something in transit; to
  // any storeroom for the operator who sees every storeroom. 0 without the
  // transit table; nullopt with `error` set when the statement failed.
  std::optional<int> PendingTransfers(QString* error);
  // "" when the operator may receive the transfer (签收: the receive right
  // and the target his own storeroom) / take it back (退回: the issue right
  // and the source his own storeroom); who sees every storeroom may both.
  QString ReceiveRefusal(const TransferState& transfer) const;
  QString TakeBackRefusal(const TransferState& transfer) const;
  // ReceiveTransfer / TakeBackTransfer for the operator: NotPermitted (the
  // refusal in `message`) when he may not, before any statement when he
  // lacks the right altogether; NoTransit, NotFound and NotATransfer
  // likewise before anything is written.
  TransitOutcome ReceiveTransfer(const QString& number, const std::vector<TransitQuantity>& quantities,
                                 const BookingStamp& stamp);
  TransitOutcome TakeBackTransfer(const QString& number, const std::vector<TransitQuantity>& quantities,
                                  const BookingStamp& stamp);
  // --- product codes (条码) ------------------------------------------------------
  // The product behind a scanned code, with its stock row in `place`.
  ScannedProduct LookUpCode(const QString& code, const QString& place);
  // "" when the operator may assign codes (who may set minimums may).
  QString CodeRefusal() const;
  CodeListing ListCodes(const QString& num, const QString& name);
  // Refused (NotPermitted, the refusal in `error`) without a statement when
  // CodeRefusal() says so.
  CodeWriteResult AddCode(const QString& code, const QString& num, const QString& name);
  CodeWriteResult RemoveCode(const QString& code, const QString& num, const QString& name);

  // --- reports (商品明细账, 统计报表) ----------------------------------------------
  // An operator who does not see every storeroom gets his own storeroom's
  // figures, whatever the query's place says.
  StockCard ReadStockCard(StockCardQuery query);
  std::optional<std::vector<CardProduct>> FindCardProducts(const QString& keyword, QString* error);
  ReportResult RunReport(ReportQuery query);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace jxc
