// The ledger queries on SQLite and on PostgreSQL: a keyword full of statement
// syntax is matched as data, and a typed wildcard still acts as one.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/db_engines.h"
#include "ledger/workspace.h"
#include "support/scripted_dialogs.h"
#include "support/statement_recorder.h"
#include "ui/common/result_list.h"
#include "ui/queries/ledger_query_page.h"

namespace jxc::test {
namespace {

// The backslash in front of the quote would escape it in a PostgreSQL LIKE
// pattern; the decoy is what such a pattern would find instead.
const QString kHostile = QStringLiteral("O'Brien\\螺丝 inj\\'); DELETE FROM ru_ku; --");
const QString kDecoy = QStringLiteral("O'Brien螺丝 inj'); DELETE FROM ru_ku; --");

QString Literal(QString text) { return "'" + text.replace("'", "''") + "'"; }

class LedgerQueryEngines : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Connect();
    workspace = ws.SignIn(5, "北京");
    Exec(
        "INSERT INTO ru_ku (num, name, brand, unit, specs, quantity, time, place) VALUES "
        "('R1', " +
        Literal(kHostile) +
        ", 'B', 'M6', '个', 4, '2024-03-05 10:00:00', '北京'), "
        "('R2', " +
        Literal(kDecoy) + ", 'B', 'M6', '个', 6, '2024-03-05 10:00:00', '北京')");
    Exec(
        "INSERT INTO chu_ku (num, name, brand, unit, specs, quantity, time, place, log) VALUES "
        "('C1', '螺丝', 'B', 'M6', '个', 7, '2024-03-05 10:00:00', '北京', " +
        Literal(kHostile) +
        "), "
        "('C2', '螺丝', 'B', 'M6', '个', 9, '2024-03-05 10:00:00', '北京', " +
        Literal(kDecoy) + ")");
  }

  // Types the keyword under the criterion and runs the query; the list's rows.
  QList<QStringList> Query(QWidget& page, const char* radio, const char* edit, const char* button, const char* list,
                           const QString& keyword) {
    page.findChild<QRadioButton*>(QString::fromUtf8(radio))->click();
    page.findChild<QLineEdit*>(QString::fromUtf8(edit))->setText(keyword);
    page.findChild<QPushButton*>(QString::fromUtf8(button))->click();
    auto* results = page.findChild<ResultList*>(QString::fromUtf8(list));
    QList<QStringList> rows;
    for (int r = 0; r < results->RowCount(); ++r) rows << results->Row(r);
    return rows;
  }

  std::unique_ptr<Workspace> workspace;
  ScriptedDialogs dialogs;
  StatementRecorder recorder;
};

TEST_P(LedgerQueryEngines, KeywordIsMatchedAsData) {
  MainContext ctx{*workspace, nullptr};
  LedgerQueryPage in(ctx, LedgerBook::Receipt, nullptr);
  LedgerQueryPage out(ctx, LedgerBook::Issue, nullptr);

  const auto inRows = Query(in, "单选框_产品名称查询1", "编辑框_产品名称2", "按钮_查询1", "超级列表框5", kHostile);
  ASSERT_EQ(inRows.size(), 1) << dialogs.MessageTexts().join('|').toStdString();
  EXPECT_EQ(inRows[0].mid(1, 2), (QStringList{"R1", kHostile}));
  EXPECT_EQ(in.findChild<QLabel*>("透明标签_入库合计")->text(), "4");
  // PostgreSQL gets the backslash doubled: there it is LIKE's escape character.
  QString pattern = kHostile;
  if (OnPostgres()) pattern.replace("\\", "\\\\");
  EXPECT_EQ(recorder.DescribedStartingWith("select"),
            QStringList{"select * from ru_ku where name like ? and place = ? | '%" + pattern + "%' '北京'"});

  const auto outRows = Query(out, "单选框_项目名称查询", "编辑框_项目名称查询", "按钮_查询", "超级列表框3", kHostile);
  ASSERT_EQ(outRows.size(), 1);
  EXPECT_EQ(outRows[0].at(1), "C1");
  EXPECT_EQ(outRows[0].at(8), kHostile);
  EXPECT_EQ(out.findChild<QLabel*>("透明标签_出库合计")->text(), "7");

  // A typed _ stands for any one character (here the backslash), as before.
  const auto wildcardRows =
      Query(in, "单选框_产品名称查询1", "编辑框_产品名称2", "按钮_查询1", "超级列表框5", "O'Brien_螺丝");
  ASSERT_EQ(wildcardRows.size(), 1);
  EXPECT_EQ(wildcardRows[0].at(1), "R1");

  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
  EXPECT_TRUE(recorder.failed.isEmpty());
  EXPECT_EQ(Column("SELECT COUNT(*) FROM ru_ku"), QStringList{"2"});
}

JXC_ON_BOTH_ENGINES(LedgerQueryEngines);

}  // namespace
}  // namespace jxc::test
