#include "db/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "db/schema_def.h"
#include "db/schema_sql.h"
#include "jxc_version.h"

namespace jxc {
namespace {

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

bool Run(QSqlQuery& q, const QString& sql, QString* error) {
  if (q.exec(sql)) return true;
  SetError(error, sql + QStringLiteral(": ") + q.lastError().text());
  return false;
}

bool RunPrepared(QSqlQuery& q, QString* error) {
  if (q.exec()) return true;
  SetError(error, q.lastQuery() + QStringLiteral(": ") + q.lastError().text());
  return false;
}

// Rolls back unless committed, so a failure leaves nothing half done.
class ScopedTransaction {
 public:
  explicit ScopedTransaction(QSqlDatabase& db) : db_(db), open_(db.transaction()) {}
  ~ScopedTransaction() {
    if (open_) db_.rollback();
  }
  bool open() const { return open_; }
  bool Commit() {
    if (!open_) return false;
    open_ = false;
    return db_.commit();
  }

 private:
  QSqlDatabase& db_;
  bool open_;
};

// Creates the folder and every missing one above it readable by the owner
// only; folders that exist already keep their mode.
bool MakeOwnerOnlyFolders(const QString& folder) {
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (QFileInfo(clean).isDir()) return true;
  const QString parent = QFileInfo(clean).absolutePath();
  if (parent != clean && !MakeOwnerOnlyFolders(parent)) return false;
  return QDir().mkdir(clean, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
         QFileInfo(clean).isDir();  // made by another client meanwhile
}

// ---- Demo data -------------------------------------------------------------

struct DemoProduct {
  const char* num;
  const char* name;
  const char* brand;
  const char* model;    // goes into `unit`
  const char* measure;  // goes into `specs`
};

const DemoProduct kProducts[] = {
    {"P1001", "超五类网线", "安普", "6-219590-2", "箱"},
    {"P1002", "六类网线", "安普", "1427071-6", "箱"},
    {"P1003", "光纤跳线", "康宁", "LC-LC-3M", "根"},
    {"P1004", "水晶头", "安普", "RJ45-CAT6", "盒"},
    {"P1005", "交换机", "华为", "S5735-L24T4S", "台"},
    {"P1006", "路由器", "华三", "MSR3620", "台"},
    {"P1007", "无线AP", "锐捷", "RG-AP820-L", "台"},
    {"P1008", "网络机柜", "图腾", "G36042", "台"},
    {"P1009", "配线架", "西蒙", "24口六类", "个"},
    {"P1010", "理线架", "西蒙", "1U", "个"},
    {"P1011", "PDU电源插座", "公牛", "GN-P8", "个"},
    {"P1012", "UPS电源", "山特", "C3KS", "台"},
    {"P1013", "蓄电池", "松下", "LC-P12100", "块"},
    {"P1014", "网络摄像机", "海康威视", "DS-2CD3T46", "台"},
    {"P1015", "硬盘录像机", "海康威视", "DS-7816N-K2", "台"},
    {"P1016", "监控硬盘", "希捷", "ST4000VX", "块"},
    {"P1017", "显示器", "戴尔", "P2422H", "台"},
    {"P1018", "笔记本电脑", "联想", "ThinkPad E14", "台"},
    {"P1019", "台式电脑", "联想", "启天M437", "台"},
    {"P1020", "激光打印机", "惠普", "M405dn", "台"},
    {"P1021", "硒鼓", "惠普", "CF228A", "个"},
    {"P1022", "A4复印纸", "得力", "70g", "箱"},
    {"P1023", "电源线", "公牛", "3x1.5平方", "卷"},
    {"P1024", "PVC线管", "联塑", "DN20", "根"},
    {"P1025", "镀锌桥架", "正泰", "100x50", "米"},
    {"P1026", "空气开关", "正泰", "NXB-63 C32", "个"},
    {"P1027", "漏电保护器", "施耐德", "IC65N 2P", "个"},
    {"P1028", "LED平板灯", "欧普", "600x600 40W", "套"},
    {"P1029", "电工胶布", "3M", "1712", "卷"},
    {"P1030", "尼龙扎带", "德力西", "4x200", "包"},
    {"P1031", "膨胀螺丝", "晋亿", "M8x80", "盒"},
    {"P1032", "冲击钻", "博世", "GSB 600", "把"},
    {"P1033", "万用表", "优利德", "UT39A", "台"},
    {"P1034", "光纤熔接机", "一诺", "6201", "台"},
    {"P1035", "光模块", "华为", "SFP-GE-LX", "个"},
    {"P1036", "网线测试仪", "福禄克", "MS2-100", "台"},
};

struct DemoUser {
  int id;
  const char* username;
  const char* password;
  const char* address;
};

// Id 1 is the super administrator, id 2 the operator without stock-in.
const DemoUser kUsers[] = {
    {1, "admin", "admin888", "总库房"}, {2, "liming", "123456", "北京"},  {3, "wangfang", "123456", "北京"},
    {4, "chenjing", "123456", "宁波"},  {5, "zhaolei", "123456", "宁波"}, {6, "sunli", "123456", "宁波"},
};
// A disabled account (user_rights), to show that it cannot log in.
constexpr int kDemoDisabledUser = 6;

const char* const kStorerooms[] = {"北京", "宁波"};

const char* const kBeijingProjects[] = {"国贸大厦弱电改造", "首都机场T3机房扩容", "中关村办公楼装修",
                                        "亦庄数据中心二期"};
const char* const kNingboProjects[] = {"宁波港监控系统", "鄞州区政府网络改造", "北仑工业园配电工程",
                                       "杭州湾大桥照明维护"};

// Fixed seed: the same rows (relative to today) on every creation. Only the
// raw mt19937 output is used; its sequence is fixed by the standard, unlike
// the distributions'.
class DemoRandom {
 public:
  int Between(int lo, int hi) { return lo + static_cast<int>(gen_() % std::uint32_t(hi - lo + 1)); }

 private:
  std::mt19937 gen_{20240305u};
};

struct LedgerEvent {
  QDateTime time;
  bool receipt = true;
};

// Products (from the first) that get a minimum stock in each storeroom.
constexpr std::ptrdiff_t kDemoMinimumProducts = 4;

QString Stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A file made by an earlier release gets what later ones brought, on a
// connection of its own.
void UpgradeFile(const QString& path) {
  const QString connection = QStringLiteral("jxc-upgrade-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (db.open()) {
      UpgradeEmbeddedSchema(db);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(connection);
}

// ---- Demo documents ----------------------------------------------------------

// A few documents over the last three days, booked as the client books them:
// receipts, two stock-outs, a partial return of the first and a reversal of
// the second, each with its ledger rows and the stock moved.
struct DemoDocLine {
  const char* num;
  int quantity;  // as the ledger row holds it: negative for a return or reversal
  int refLine;   // the original's line, 0 for none
};

struct DemoDocument {
  const char* kind;
  int daysAgo;
  const char* clock;  // HH:mm:ss
  const char* place;
  const char* account;
  const char* project;
  int refDocument;  // index of the original in kDemoDocuments, -1 for none
  const char* reason;
  std::vector<DemoDocLine> lines;
};

const DemoDocument kDemoDocuments[] = {
    {"RK", 3, "16:20:00", "北京", "wangfang", "", -1, "", {{"P1001", 20, 0}, {"P1005", 6, 0}}},
    {"RK", 3, "16:40:00", "宁波", "chenjing", "", -1, "", {{"P1014", 12, 0}, {"P1016", 8, 0}}},
    {"CK", 2, "10:15:00", "北京", "wangfang", "国贸大厦弱电改造", -1, "", {{"P1001", 8, 0}, {"P1005", 2, 0}}},
    {"CK", 2, "11:30:00", "宁波", "chenjing", "宁波港监控系统", -1, "", {{"P1014", 4, 0}, {"P1016", 2, 0}}},
    {"TK", 1, "09:05:00", "北京", "wangfang", "国贸大厦弱电改造", 2, "", {{"P1001", -3, 1}}},
    {"HC",
     1,
     "15:30:00",
     "宁波",
     "chenjing",
     "宁波港监控系统",
     3,
     "项目延期,设备退回库房",
     {{"P1014", -4, 1}, {"P1016", -2, 2}}},
};

const DemoProduct& DemoProductOf(const char* num) {
  for (const DemoProduct& p : kProducts)
    if (qstrcmp(p.num, num) == 0) return p;
  return kProducts[0];
}

bool InsertDemoDocuments(QSqlDatabase& db, QString* error) {
  QSqlQuery head(db), line(db), in(db), out(db), stock(db), returned(db), reversed(db);
  head.prepare(
      QStringLiteral("insert into danju (doc_no, kind, serial, time, place, project, account, ref_no, "
                     "reason, reversed_by) values (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"));
  line.prepare(
      QStringLiteral("insert into danju_mx (doc_no, line_no, num, name, brand, unit, specs, quantity, "
                     "project, returned, ref_line) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"));
  in.prepare(
      QStringLiteral("insert into ru_ku (num, name, brand, unit, specs, quantity, time, place) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?)"));
  out.prepare(
      QStringLiteral("insert into chu_ku (num, name, brand, unit, specs, quantity, time, place, log) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  // A receipt also makes the stock row's time its last receipt.
  stock.prepare(
      QStringLiteral("update tab_total set quantity = quantity + ?, time = case when ? > time then ? "
                     "else time end where num = ? and place = ?"));
  returned.prepare(QStringLiteral("update danju_mx set returned = returned - ? where doc_no = ? and line_no = ?"));
  reversed.prepare(QStringLiteral("update danju set reversed_by = ? where doc_no = ?"));

  const QDate today = QDate::currentDate();
  QStringList numbers;
  QHash<QString, int> serials;  // kind + day
  for (const DemoDocument& d : kDemoDocuments) {
    const QDate day = today.addDays(-d.daysAgo);
    const QString kind = QString::fromUtf8(d.kind);
    const int serial = ++serials[kind + day.toString(Qt::ISODate)];
    const QString number = kind + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
                           QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
    numbers << number;
    const QString time = day.toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromUtf8(d.clock);
    const QString place = QString::fromUtf8(d.place);
    const QString project = QString::fromUtf8(d.project);
    const QString ref = d.refDocument >= 0 ? numbers.value(d.refDocument) : QString();
    for (const QVariant& v :
         {QVariant(number), QVariant(kind), QVariant(serial), QVariant(time), QVariant(place), QVariant(project),
          QVariant(QString::fromUtf8(d.account)), QVariant(ref), QVariant(QString::fromUtf8(d.reason))})
      head.addBindValue(v);
    if (!RunPrepared(head, error)) return false;
    const bool receipt = kind == QLatin1String("RK");
    int lineNo = 0;
    for (const DemoDocLine& l : d.lines) {
      const DemoProduct& p = DemoProductOf(l.num);
      const QVariantList product = {QString::fromUtf8(p.num), QString::fromUtf8(p.name), QString::fromUtf8(p.brand),
                                    QString::fromUtf8(p.model), QString::fromUtf8(p.measure)};
      line.addBindValue(number);
      line.addBindValue(++lineNo);
      for (const QVariant& v : product) line.addBindValue(v);
      line.addBindValue(l.quantity);
      line.addBindValue(project);
      line.addBindValue(l.refLine);
      if (!RunPrepared(line, error)) return false;
      QSqlQuery& ledger = receipt ? in : out;
      for (const QVariant& v : product) ledger.addBindValue(v);
      ledger.addBindValue(l.quantity);
      ledger.addBindValue(time);
      ledger.addBindValue(place);
      if (!receipt) ledger.addBindValue(project);
      if (!RunPrepared(ledger, error)) return false;
      // Receipts add, issues take off; returns and reversals are negative issues.
      stock.addBindValue(receipt ? l.quantity : -l.quantity);
      stock.addBindValue(receipt ? time : QString());
      stock.addBindValue(time);
      stock.addBindValue(QString::fromUtf8(p.num));
      stock.addBindValue(place);
      if (!RunPrepared(stock, error)) return false;
      if (kind == QLatin1String("TK")) {
        returned.addBindValue(l.quantity);
        returned.addBindValue(ref);
        returned.addBindValue(l.refLine);
        if (!RunPrepared(returned, error)) return false;
      }
    }
    if (kind == QLatin1String("HC")) {
      reversed.addBindValue(number);
      reversed.addBindValue(ref);
      if (!RunPrepared(reversed, error)) return false;
    }
  }
  return true;
}

}  // namespace

// Only a read when all is there, which is the usual case. What cannot be
// made (the unique stock-row index over a file that already holds duplicate
// stock rows, a locked or read-only file) is left out: the client works on
// without it, as before, and the next open tries again.
void UpgradeEmbeddedSchema(QSqlDatabase& db) {
  const schema::Schema& declared = schema::JxcSchema();
  schema::SqliteContents contents;
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select name from sqlite_master where type in ('table', 'index')"))) return;
  while (q.next()) contents.objects.insert(q.value(0).toString());
  for (const QString& table : schema::SqliteTablesToInspect(declared)) {
    q.prepare(QStringLiteral("select name from pragma_table_info(?)"));
    q.addBindValue(table);
    if (!q.exec()) return;
    while (q.next()) contents.columns.insert(table + QLatin1Char('.') + q.value(0).toString());
  }
  for (const QString& statement : schema::SqliteUpgradeStatements(declared, contents)) q.exec(statement);
  q.finish();
}

bool CreateSqliteSchema(QSqlDatabase& db, QString* error) {
  ScopedTransaction tx(db);
  if (!tx.open()) {
    SetError(error, db.lastError().text());
    return false;
  }
  QSqlQuery q(db);
  for (const QString& statement : schema::SqliteCreateStatements(schema::JxcSchema()))
    if (!Run(q, statement, error)) return false;
  if (!tx.Commit()) {
    SetError(error, db.lastError().text());
    return false;
  }
  return true;
}

bool InsertDemoData(QSqlDatabase& db, QString* error) {
  ScopedTransaction tx(db);
  if (!tx.open()) {
    SetError(error, db.lastError().text());
    return false;
  }
  QSqlQuery q(db);
  if (!Run(q, QStringLiteral("insert into banben (version) values ('" JXC_VERSION "')"), error)) return false;

  q.prepare(QStringLiteral("insert into user_tab (id, username, password, address, state) values (?, ?, ?, ?, 0)"));
  for (const DemoUser& u : kUsers) {
    q.addBindValue(u.id);
    q.addBindValue(QString::fromUtf8(u.username));
    q.addBindValue(QString::fromUtf8(u.password));
    q.addBindValue(QString::fromUtf8(u.address));
    if (!RunPrepared(q, error)) return false;
  }
  q.prepare(QStringLiteral("insert into user_rights (user_id, name, value) values (?, 'disabled', 1)"));
  q.addBindValue(kDemoDisabledUser);
  if (!RunPrepared(q, error)) return false;

  q.prepare(QStringLiteral("insert into xiangmu_mc (ming_cheng, di_dian) values (?, ?)"));
  auto addProjects = [&](const char* place, const auto& names) {
    for (const char* name : names) {
      q.addBindValue(QString::fromUtf8(name));
      q.addBindValue(QString::fromUtf8(place));
      if (!RunPrepared(q, error)) return false;
    }
    return true;
  };
  if (!addProjects(kStorerooms[0], kBeijingProjects) || !addProjects(kStorerooms[1], kNingboProjects)) return false;

  QSqlQuery stock(db), in(db), out(db);
  stock.prepare(
      QStringLiteral("insert into tab_total (num, name, brand, unit, specs, quantity, time, place) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?)"));
  in.prepare(
      QStringLiteral("insert into ru_ku (num, name, brand, unit, specs, quantity, time, place) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?)"));
  out.prepare(
      QStringLiteral("insert into chu_ku (num, name, brand, unit, specs, quantity, time, place, log) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  QSqlQuery minimum(db);
  minimum.prepare(QStringLiteral("insert into min_stock (num, name, place, min_quantity) values (?, ?, ?, ?)"));
  auto bindProduct = [](QSqlQuery& query, const DemoProduct& p) {
    query.addBindValue(QString::fromUtf8(p.num));
    query.addBindValue(QString::fromUtf8(p.name));
    query.addBindValue(QString::fromUtf8(p.brand));
    query.addBindValue(QString::fromUtf8(p.model));
    query.addBindValue(QString::fromUtf8(p.measure));
  };

  // Per product and storeroom: receipts and issues on the days before today
  // (up to three months back), replayed in time order so that the stock never
  // goes negative and ends at receipts minus issues.
  DemoRandom rng;
  const QDate today = QDate::currentDate();
  for (const DemoProduct& p : kProducts) {
    for (int s = 0; s < 2; ++s) {
      const QString place = QString::fromUtf8(kStorerooms[s]);
      std::vector<LedgerEvent> events(static_cast<size_t>(rng.Between(2, 6)));
      for (LedgerEvent& e : events) {
        const QDate day = today.addDays(-rng.Between(1, 90));
        e.time = QDateTime(day, QTime(rng.Between(8, 17), rng.Between(0, 59), rng.Between(0, 59)));
        e.receipt = rng.Between(0, 99) < 40;
      }
      std::sort(events.begin(), events.end(),
                [](const LedgerEvent& a, const LedgerEvent& b) { return a.time < b.time; });
      events.front().receipt = true;

      int onHand = 0;
      QDateTime lastReceipt;
      for (const LedgerEvent& e : events) {
        if (e.receipt || onHand == 0) {
          const int quantity = rng.Between(5, 60);
          onHand += quantity;
          lastReceipt = e.time;
          bindProduct(in, p);
          in.addBindValue(quantity);
          in.addBindValue(Stamp(e.time));
          in.addBindValue(place);
          if (!RunPrepared(in, error)) return false;
        } else {
          const int quantity = rng.Between(1, std::min(onHand, 20));
          onHand -= quantity;
          const char* project = s == 0 ? kBeijingProjects[rng.Between(0, 3)] : kNingboProjects[rng.Between(0, 3)];
          bindProduct(out, p);
          out.addBindValue(quantity);
          out.addBindValue(Stamp(e.time));
          out.addBindValue(place);
          out.addBindValue(QString::fromUtf8(project));
          if (!RunPrepared(out, error)) return false;
        }
      }
      bindProduct(stock, p);
      stock.addBindValue(onHand);
      stock.addBindValue(Stamp(lastReceipt));
      stock.addBindValue(place);
      if (!RunPrepared(stock, error)) return false;

      // The first few products get a minimum stock, every second one above
      // what is on hand, so that the stock overview shows rows to reorder.
      const std::ptrdiff_t index = &p - kProducts;
      if (index < kDemoMinimumProducts) {
        minimum.addBindValue(QString::fromUtf8(p.num));
        minimum.addBindValue(QString::fromUtf8(p.name));
        minimum.addBindValue(place);
        minimum.addBindValue((index + s) % 2 == 0 ? onHand + 10 : onHand / 2);
        if (!RunPrepared(minimum, error)) return false;
      }
    }
  }

  if (!InsertDemoDocuments(db, error)) return false;

  if (!tx.Commit()) {
    SetError(error, db.lastError().text());
    return false;
  }
  return true;
}

bool EnsureEmbeddedDatabase(const QString& path, QString* error, bool upgradeExisting, bool createMissing) {
  const QFileInfo target(path);
  // An empty file (left by an earlier open of a missing path) holds no tables.
  if (target.exists() && target.size() > 0) {
    if (upgradeExisting) UpgradeFile(path);
    return true;
  }
  if (!createMissing) {
    SetError(error,
             (target.exists() ? QStringLiteral("数据库文件 %1 是空文件.") : QStringLiteral("数据库文件 %1 不存在."))
                 .arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    return false;
  }
  if (!MakeOwnerOnlyFolders(target.absolutePath())) {
    SetError(error, QStringLiteral("cannot create folder ") + target.absolutePath());
    return false;
  }

  // Built under a temporary name and renamed at the end, so an interrupted
  // creation never leaves a half-filled database that would count as existing.
  const QString building =
      target.absoluteFilePath() + QStringLiteral(".new-") + QString::number(QCoreApplication::applicationPid());
  QFile::remove(building);
  // The file holds the operators' passwords: readable by its owner only,
  // whatever the umask. Created before SQLite opens it, because SQLite gives
  // the -wal and -shm files the mode of the database file.
  {
    QFile file(building);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
      SetError(error, QStringLiteral("cannot create ") + building + QStringLiteral(": ") + file.errorString());
      return false;
    }
  }
  const QString connection = QStringLiteral("jxc-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(building);
    if (!db.open()) {
      SetError(error, db.lastError().text());
    } else {
      ok = CreateSqliteSchema(db, error) && InsertDemoData(db, error);
      // Statistics from the start: without them the planner takes every
      // storeroom for a small one (see planner_statistics.h).
      if (ok) {
        QSqlQuery q(db);
        ok = Run(q, QStringLiteral("ANALYZE"), error);
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(connection);
  if (!ok) {
    QFile::remove(building);
    return false;
  }

  if (target.exists() && QFileInfo(path).size() == 0) QFile::remove(path);
  if (!QFile::rename(building, path)) {
    QFile::remove(building);
    // Another client may have created it meanwhile; that one is as good.
    if (QFileInfo(path).exists() && QFileInfo(path).size() > 0) return true;
    SetError(error, QStringLiteral("cannot create ") + path);
    return false;
  }
  return true;
}

}  // namespace jxc
