/*
 * Free functions that drive a ledger query page through the widgets collected in a LedgerControls.
 * SelectLedgerCriterion and ApplyLedgerPreset keep exactly one criterion usable. RunLedgerQuery
 * finds the checked criterion, asks for a storeroom through the session and builds a SQL statement
 * from the page's opening piece. It then runs the statement on the context's record set and copies
 * the rows into the list while summing the quantity column. The Make* helpers create and place
 * widgets under their object names; pickers and criterion edits start disabled.
 */
#include "ui/queries/ledger_query.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "settings/session.h"
#include "core/text_rules.h"
#include "db/db_access.h"
#include "ui/common/dialogs.h"
#include "ui/common/main_context.h"
#include "ui/common/result_list.h"
#include "ui/common/statement_error.h"
#include "ui/storeroom/store_picker.h"

namespace jxc {
namespace {
const QString kNotice = QStringLiteral("提示");
const QString kError = QStringLiteral("错误");

// Both pickers are always switched together.
void SetPickersEnabled(const LedgerControls& page, bool enabled) {
  page.start->setEnabled(enabled);
  page.end->setEnabled(enabled);
}
}  // namespace

void SelectLedgerCriterion(const LedgerControls& page, QRadioButton* clicked) {
  // The pickers are enabled only for the time radio button. Each text edit is enabled only for its
  // own radio button, and the others are emptied so no text is left in a disabled box.
  SetPickersEnabled(page, clicked == page.timeRadio);
  for (const LedgerTextCriterion& c : page.textCriteria) {
    const bool chosen = c.radio == clicked;
    c.edit->setEnabled(chosen);
    if (!chosen) c.edit->clear();
  }
}

void ApplyLedgerPreset(const LedgerControls& page, DatePreset preset) {
  // Checking the time radio button alone already unchecks the others through exclusivity.
  page.timeRadio->setChecked(true);  // the page's radio buttons exclude each other
  for (const LedgerTextCriterion& c : page.textCriteria) c.radio->setChecked(false);
  SetPickersEnabled(page, true);
  for (const LedgerTextCriterion& c : page.textCriteria) {
    c.edit->clear();
    c.edit->setEnabled(false);
  }
  // Start and end come from the preset applied to the current Now().
  const PresetValues values = PresetRange(preset, Now());
  page.start->setDateTime(values.start);
  page.end->setDateTime(values.end);
  // Only the date is a field; the times are shown literally.
  page.start->setDisplayFormat(kStartPickerFormat);
  page.end->setDisplayFormat(kEndPickerFormat);
}

void RunLedgerQuery(MainContext& context, const LedgerControls& page) {
  QWidget* parent = context.window;
  // Exclusivity allows only one checked radio button; if more were checked, the last in
  // textCriteria would win.
  const LedgerTextCriterion* chosen = nullptr;
  for (const LedgerTextCriterion& c : page.textCriteria)
    if (c.radio->isChecked()) chosen = &c;
  const bool byTime = page.timeRadio->isChecked();
  if (!chosen && !byTime) {
    dialogs().Message(parent, QStringLiteral("请选择查询条件"), kNotice, MsgIcon::Information);
    return;
  }

  Session& s = session();
  // Cleared first so a cancelled picker leaves an empty storeroom rather than the previous choice.
  s.ChosenPlace.clear();
  // The list is emptied before any check below, so a refused query still removes earlier results;
  // the export button keeps its state.
  page.list->DeleteAllRows();

  // The range covers whole days: up to the day after the end date.
  const QString startBound = FormatDateTime(page.start->dateTime(), 1, 1);
  const QString endBound = FormatDateTime(page.end->dateTime().addDays(1), 1, 1);

  // The picker runs through the callback; its choice arrives in s.ChosenPlace.
  ChooseStoreroom(s, [parent] { ShowStorePicker(parent); });
  const QString place = Quote(s.ChosenPlace);

  QString sql;
  if (chosen) {
    const QString text = chosen->edit->text();
    // An empty text is refused only after the storeroom picker has already been shown.
    if (text.isEmpty()) {
      dialogs().Message(parent, QStringLiteral("请输入要查询的内容."), kNotice, MsgIcon::Information);
      return;
    }
    sql = chosen->firstPiece + Quote(text) + QStringLiteral("%' and place = '") + place +
          QStringLiteral("'");
  } else {
    // The bounds are parsed back from their formatted strings; the range is refused if either
    // fails to parse or the end lies before the start.
    const QDateTime from = ParseDateTime(startBound);
    const QDateTime to = ParseDateTime(endBound);
    if (!from.isValid() || !to.isValid() || to < from) {
      dialogs().Message(parent, QStringLiteral("当前选择的日期不正确."), kError, MsgIcon::Stop);
      return;
    }
    // The result reads "... time>= 'start' and time<='end' and place ='storeroom'", where end is
    // the day after the chosen end date.
    sql = page.timeFirstPiece + Quote(startBound) + QStringLiteral("' and time<='") +
          Quote(endBound) + QStringLiteral("' and place ='") + place + QStringLiteral("'");
  }

  RecordSet& rs = context.rs;
  if (!rs.OpenStatement(sql)) {
    // A rejected statement or a lost connection is not an empty result.
    const QString reason = rs.LastError();
    rs.Close();
    ReportStatementError(parent, reason);
    return;
  }
  // With no records the list stays empty and the total label stays cleared.
  const int count = rs.RecordCount();
  if (count == 0) {
    rs.Close();
    dialogs().Message(parent, QStringLiteral("未查询到相关产品"), kError, MsgIcon::Exclamation);
    return;
  }

  QList<QStringList> rows;
  rows.reserve(count);
  qint64 total = 0;
  const int fieldCount = int(page.fields.size());
  // The record set is walked exactly count times with MoveNext, and each field is read by name in
  // the order of page.fields.
  for (int n = 1; n <= count; ++n) {
    QStringList row;
    row.reserve(fieldCount + 1);
    row << QString::number(n);  // the list was emptied above: its row count after the append
    QString value;
    for (int f = 0; f < fieldCount; ++f) {
      rs.ReadText(page.fields.at(f), value);
      row << value;
    }
    // quantityColumn indexes the row including the serial number at 0.
    total += TextToInt64(row.at(page.quantityColumn));
    rows << std::move(row);
    rs.MoveNext();
  }
  // All rows go into the list in one call after the loop.
  page.list->AppendRows(std::move(rows));
  rs.Close();
  page.total->setText(QString::number(total));
  // Export is enabled only after a non-empty result.
  page.exportButton->setEnabled(true);
}

QDateTimeEdit* MakeDatePicker(QWidget* page, const QString& name, int x, int y) {
  auto* picker = new QDateTimeEdit(page);
  picker->setObjectName(name);
  picker->setGeometry(x, y, 140, 21);
  picker->setCalendarPopup(true);
  // Before any preset: today, shown as a plain date.
  picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  // Before any preset the picker shows Now() and stays disabled until the time criterion is
  // chosen.
  picker->setDateTime(Now());
  picker->setEnabled(false);
  return picker;
}

QPushButton* MakeButton(QWidget* page, const QString& name, const QString& caption, int x, int y,
                        int w, int h) {
  auto* button = new QPushButton(caption, page);
  button->setObjectName(name);
  button->setGeometry(x, y, w, h);
  return button;
}

QRadioButton* MakeRadio(QWidget* page, const QString& name, const QString& caption, int x, int y,
                        int w, int h) {
  auto* radio = new QRadioButton(caption, page);
  radio->setObjectName(name);
  radio->setGeometry(x, y, w, h);
  return radio;
}

QLineEdit* MakeCriterionEdit(QWidget* page, const QString& name, int x, int y) {
  auto* edit = new QLineEdit(page);
  edit->setObjectName(name);
  edit->setGeometry(x, y, 120, 20);
  edit->setEnabled(false);
  return edit;
}

QLabel* MakeLabel(QWidget* page, const QString& name, const QString& caption, int x, int y, int w,
                  int h) {
  auto* label = new QLabel(caption, page);
  label->setObjectName(name);
  label->setGeometry(x, y, w, h);
  return label;
}

}  // namespace jxc
