// Every text the operator reads fits its room: the pages and dialogs on the
// demo database, at the main window's default size and maximised, with no
// label, button, tab, field, header or visible cell cut off, elided or pushed
// out of its list's view, and no window title cut off by a narrow dialog.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <set>
#include <vector>

#include "support/scripted_dialogs.h"
#include "support/test_workspace.h"
#include "ui/common/result_list.h"
#include "ui/common/scan_field.h"
#include "ui/common/window_geometry.h"
#include "ui/documents/documents_page.h"
#include "ui/main/main_window.h"
#include "ui/main/navigation_table.h"
#include "ui/operators/operators_page.h"
#include "ui/projects/projects_page.h"
#include "ui/queries/ledger_query_page.h"
#include "ui/reports/reports_page.h"
#include "ui/reports/stock_card_page.h"
#include "ui/stock/stock_overview_page.h"
#include "ui/stockcheck/stock_check_page.h"
#include "ui/stockin/product_picker.h"
#include "ui/stockin/stock_in_page.h"
#include "ui/stockout/stock_out_page.h"
#include "ui/stocktake/stocktake_page.h"
#include "ui/transfer/transfer_page.h"

namespace jxc::test {
namespace {

// One text that does not fit.
struct Misfit {
  QString window, widget, text, what;
  int needed = 0, available = 0;
};

// One line per control and kind of misfit (a column's cells are many).
std::string Describe(const std::vector<Misfit>& misfits) {
  QString out;
  std::set<QString> seen;
  for (const Misfit& m : misfits) {
    if (!seen.insert(m.window + m.widget + m.what).second) continue;
    out += QStringLiteral("\n  %1 / %2: \"%3\" %4 needs %5, has %6")
               .arg(m.window, m.widget, m.text, m.what)
               .arg(m.needed)
               .arg(m.available);
  }
  return out.toStdString();
}

// NameOf walks up from the widget to the nearest ancestor that has an object name, stopping at a
// window, but always reports the widget's own class. For example, an unnamed QLineEdit inside a
// named date box comes out as "<date box's name> (QLineEdit)".
QString NameOf(const QWidget* w) {
  // A control's inner parts (the line of a date box or a combo box) are
  // named after the control.
  const QWidget* named = w;
  while (named && named->objectName().isEmpty() && !named->isWindow()) named = named->parentWidget();
  const QString name = named && !named->objectName().isEmpty() ? named->objectName() : QString();
  return QStringLiteral("%1 (%2)").arg(name, QString::fromLatin1(w->metaObject()->className()));
}

// Measures the texts of one window (or a page of it).
class TextFit {
 public:
  explicit TextFit(QString window) : window_(std::move(window)) {}

  const std::vector<Misfit>& Misfits() const { return misfits_; }

  // Includes the root itself and every descendant that is visible and has a non-zero size. The
  // order of the casts matters: QHeaderView is itself a QAbstractItemView, so it has to be tested
  // before the item-view branch, or a header's sections would be measured as cells. Vertical
  // headers are skipped.
  void CheckTree(QWidget* root) {
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
      if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
      if (auto* l = qobject_cast<QLabel*>(w)) {
        Label(l);
      } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        Button(b);
      } else if (auto* t = qobject_cast<QTabBar*>(w)) {
        Tabs(t);
      } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        Line(e);
      } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable combo box owns a QLineEdit child, and the loop reaches that child on its
        // own, so the text is not measured twice.
        if (!c->isEditable()) Combo(c);  // an editable one's line is checked as a line
      } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
        if (h->orientation() == Qt::Horizontal) Header(h);
      } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
        Cells(v);
      }
    }
  }

  // A window's title against the window's width, the title bar's buttons
  // and icon taken off.
  void CheckTitle(QWidget* window) {
    // The need comes from TitleBarWidth with the application font, and the room is the whole width
    // of the window.
    const int needed = TitleBarWidth(window->windowTitle(), QApplication::font());
    if (needed > window->width()) Add(window, window->windowTitle(), QStringLiteral("title"), needed, window->width());
  }

 private:
  // The window label comes from the constructor, and the control's name comes from NameOf.
  void Add(const QWidget* w, const QString& text, const QString& what, int needed, int available) {
    misfits_.push_back({window_, NameOf(w), text, what, needed, available});
  }

  // The room left of the first sibling stacked above `w` that covers part of
  // `room` (in w's coordinates): a label over a tab strip hides the tab's text.
  static int Uncovered(const QWidget* w, const QRect& room) {
    // `right` is exclusive: room.right() + 1. So with no sibling in the way, the result is
    // room.width().
    int right = room.right() + 1;
    const QWidget* parent = w->parentWidget();
    if (!parent) return room.width();
    bool above = false;
    // Siblings later in children() are stacked above earlier ones. The scan therefore only looks
    // at siblings listed after `w`.
    for (QObject* o : parent->children()) {
      if (o == w) {
        above = true;
        continue;
      }
      auto* s = qobject_cast<QWidget*>(o);
      if (!above || !s || !s->isVisible() || s->isWindow()) continue;
      // The sibling's rectangle is moved into w's coordinates, so it can be compared with `room`.
      const QRect r(w->mapFromParent(s->pos()), s->size());
      // A covering sibling that starts inside the room cuts it at that sibling's left edge.
      // Example: room 0..99 with a sibling from x=60 gives 60. A sibling over the room's left edge
      // leaves nothing, so the result is 0.
      if (r.intersects(room) && r.left() > room.left()) right = std::min(right, r.left());
      if (r.intersects(room) && r.left() <= room.left()) right = room.left();
    }
    return right - room.left();
  }

  void Label(QLabel* l) {
    // Labels with no text, or labels that show a pixmap, have nothing to measure.
    if (l->text().isEmpty() || !l->pixmap().isNull()) return;
    // The room is the contents rect minus the margin on every side and the indent on the left. A
    // negative indent counts as 0.
    const QRect room =
        l->contentsRect().adjusted(l->margin() + std::max(0, l->indent()), l->margin(), -l->margin(), -l->margin());
    const QFontMetrics fm(l->font());
    int neededWidth = 0, neededHeight = 0;
    // Rich text is laid out with a QTextDocument at zero document margin. A wrapped label only
    // needs its height checked at the room's width. An unwrapped one is checked for both its ideal
    // width and its height.
    if (Qt::mightBeRichText(l->text()) && l->textFormat() != Qt::PlainText) {
      QTextDocument doc;
      doc.setDefaultFont(l->font());
      doc.setDocumentMargin(0);
      doc.setHtml(l->text());
      if (l->wordWrap()) {
        doc.setTextWidth(room.width());
        neededHeight = int(std::ceil(doc.size().height()));
      } else {
        neededWidth = int(std::ceil(doc.idealWidth()));
        neededHeight = int(std::ceil(doc.size().height()));
      }
    } else if (l->wordWrap()) {
      // The 100000-pixel-tall box leaves the height free, so the bounding rect reports the full
      // height the wrapped text needs.
      neededHeight =
          fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | int(l->alignment()), l->text())
              .height();
    } else {
      // Unwrapped plain text needs the width of its widest line. Height is only checked when there
      // are two or more lines. A single line keeps neededHeight at 0, so it is never flagged for
      // height.
      const QStringList lines = l->text().split(QLatin1Char('\n'));
      for (const QString& line : lines) neededWidth = std::max(neededWidth, fm.horizontalAdvance(line));
      if (lines.size() > 1) neededHeight = fm.height() * int(lines.size());
    }
    // Width is checked against the room that no sibling covers. Height is checked against the
    // plain room.
    const int available = Uncovered(l, room);
    if (neededWidth > available) Add(l, l->text(), QStringLiteral("width"), neededWidth, available);
    if (neededHeight > room.height()) Add(l, l->text(), QStringLiteral("height"), neededHeight, room.height());
  }

  void Button(QAbstractButton* b) {
    if (b->text().isEmpty()) return;
    // Icon-only tool buttons show no text, so there is nothing to fit.
    if (auto* t = qobject_cast<QToolButton*>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QRect room;
    int needed = b->fontMetrics().horizontalAdvance(b->text());
    if (qobject_cast<QCheckBox*>(b)) {
      room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    } else if (qobject_cast<QRadioButton*>(b)) {
      room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    } else if (qobject_cast<QPushButton*>(b)) {
      room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
      // Example: text 40 px on a push button with a 16 px icon needs 40 + 4 + 16 + 4 = 64.
      needed += 4;  // a little air either side, as the style's own size hint has
      if (!b->icon().isNull()) needed += b->iconSize().width() + 4;
    } else {
      // Other buttons, such as tool buttons that show text, use their whole rect as the room.
      room = b->rect();
      needed += 4;
    }
    const int available = Uncovered(b, room);
    if (needed > available) Add(b, b->text(), QStringLiteral("width"), needed, available);
  }

  void Tabs(QTabBar* t) {
    // Half of the style's horizontal tab space comes off each side of every tab's rect.
    const int pad = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t) / 2;
    for (int i = 0; i < t->count(); ++i) {
      const QString text = t->tabText(i);
      if (text.trimmed().isEmpty()) continue;
      const QRect room = t->tabRect(i).adjusted(pad, 0, -pad, 0);
      const int needed = t->fontMetrics().horizontalAdvance(text);
      // A label or other sibling stacked over the bar can shorten a tab's room further.
      const int available = std::min(room.width(), Uncovered(t, room));
      if (needed > available) Add(t, text, QStringLiteral("tab"), needed, available);
    }
  }

  void Line(QLineEdit* e) {
    // When nothing is typed, the placeholder is measured instead.
    const bool placeholder = e->displayText().isEmpty();
    const QString text = placeholder ? e->placeholderText() : e->displayText();
    if (text.isEmpty()) return;
    QStyleOptionFrame panel;
    panel.initFrom(e);
    panel.rect = e->rect();
    panel.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, e) : 0;
    panel.state |= QStyle::State_Sunken;
    const QMargins margins = e->textMargins();
    const QRect room = e->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &panel, e)
                           .marginsRemoved(margins)
                           .adjusted(2, 0, -2, 0);  // the line's own margin
    // As the line paints: a placeholder is elided past the room its left
    // bearing leaves, a text scrolls once it and the cursor do not fit.
    const QFontMetrics& fm = e->fontMetrics();
    // A placeholder adds any overhang from its left bearing. A typed text adds 1 px for the cursor
    // plus any overhang from its right bearing. Example: 100 px of text with minRightBearing -2
    // needs 103.
    const int needed = fm.horizontalAdvance(text) +
                       (placeholder ? std::max(0, -fm.minLeftBearing()) : 1 + std::max(0, -fm.minRightBearing()));
    if (needed > room.width())
      Add(e, text, placeholder ? QStringLiteral("placeholder") : QStringLiteral("text"), needed, room.width());
  }

  void Combo(QComboBox* c) {
    if (c->currentText().isEmpty()) return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    // Only non-editable combo boxes reach this method, so the edit-field rect is asked for as
    // non-editable.
    opt.editable = false;
    opt.frame = c->hasFrame();
    opt.currentText = c->currentText();
    const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const int needed = c->fontMetrics().horizontalAdvance(c->currentText()) + 4;
    if (needed > room.width()) Add(c, c->currentText(), QStringLiteral("text"), needed, room.width());
  }

  void Header(QHeaderView* h) {
    QAbstractItemModel* model = h->model();
    if (!model) return;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QFontMetrics fm(h->font());
    for (int i = 0; i < h->count(); ++i) {
      if (h->isSectionHidden(i)) continue;
      const QString text = model->headerData(i, Qt::Horizontal).toString();
      const int size = h->sectionSize(i);
      // The viewport position allows for horizontal scrolling. A section that ends past the
      // viewport's width would need a sideways scroll to be seen.
      const int at = h->sectionViewportPosition(i);
      // The main figures must be seen without scrolling sideways.
      if (at + size > h->viewport()->width())
        Add(h, text, QStringLiteral("column outside the list's view"), at + size, h->viewport()->width());
      // An empty title is never flagged for its width, though its column is still checked against
      // the view.
      const int needed = fm.horizontalAdvance(text) + 2 * margin;
      if (!text.isEmpty() && needed > size) Add(h, text, QStringLiteral("header"), needed, size);
    }
  }

  // The cells of the rows in view; a cell's text has the delegate's margin either side.
  void Cells(QAbstractItemView* v) {
    QAbstractItemModel* model = v->model();
    if (!model) return;
    // The margin is taken off each side: the focus frame's horizontal margin plus 1.
    const int margin = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    const QFontMetrics fm(v->font());
    const QRect viewport = v->viewport()->rect();
    auto* table = qobject_cast<QTableView*>(v);
    // Only top-level rows of the model are visited. Cells that are not laid out, or that lie
    // wholly above or below the viewport, are skipped, so only rows in view count.
    for (int r = 0; r < model->rowCount(); ++r) {
      for (int c = 0; c < model->columnCount(); ++c) {
        if (table && table->isColumnHidden(c)) continue;
        const QModelIndex index = model->index(r, c);
        const QRect cell = v->visualRect(index);
        if (cell.isEmpty() || cell.top() >= viewport.bottom() || cell.bottom() <= 0) continue;
        const QString text = model->data(index).toString();
        if (text.isEmpty()) continue;
        // A list view's item is as wide as its text; the view's edge cuts it.
        const int available = std::min(cell.right(), viewport.right()) - std::max(cell.left(), 0) + 1;
        const int needed = fm.horizontalAdvance(text) + 2 * margin;
        if (needed > available) Add(v, text, QStringLiteral("cell"), needed, available);
      }
    }
  }

  QString window_;
  std::vector<Misfit> misfits_;
};

// Lets the real input box come up, measures it and cancels it; the other
// modals are scripted.
class MeasuredInputs : public ScriptedDialogs {
 public:
  // Set by a test to inspect the real input box. When it is empty, the box is only cancelled.
  std::function<void(QDialog*)> measure;
  std::optional<QString> Input(QWidget* parent, const QString& prompt, const QString& title, bool integerMode,
                               const QString& initial) override {
    // The scripted base is still called, and its answer is discarded.
    ScriptedDialogs::Input(parent, prompt, title, integerMode, initial);
    // The zero-delay timer fires inside the real box's own event loop, where that box is the
    // active modal widget.
    QTimer::singleShot(0, qApp, [this] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (measure) measure(d);
        // Rejecting the box ends its loop, so the real Input call below returns.
        d->reject();
      }
    });
    return QtDialogs().Input(parent, prompt, title, integerMode, initial);
  }
};

class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from the demo database; the bar-code products below are added to it.
    ws.CreateDemoDatabase();
    // Products known by their 13-digit bar code, as many storerooms number them.
    ws.Exec(
        QStringLiteral("INSERT INTO tab_total (num, name, brand, unit, specs, quantity, time, place) VALUES "
                       "('6901234567892', '网络跳线', '安普', '1859239-4', '根', 120, "
                       "'2026-01-05 09:00:00', '北京'),"
                       "('6923456789013', '超五类室外屏蔽网线', '康普', 'CS24-U5E', '箱', 35, "
                       "'2026-01-05 09:00:00', '北京')"));
  }
  // Only main windows still open are deleted. QPointer skips any window already destroyed earlier
  // in the loop. The deferred deletes are flushed afterwards, so nothing carries over to the next
  // test.
  void TearDown() override {
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<MainWindow*>(w)) open << w;
    for (const QPointer<QWidget>& w : open) delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Events are processed after show(), so layouts settle before anything is measured.
  MainWindow* Open(int id, const QString& storeroom, const QString& account) {
    auto* w = new MainWindow(ws.SignIn(id, storeroom, account));
    w->show();
    QCoreApplication::processEvents();
    return w;
  }

  // Fills the page with what an operator would have on it from the demo data.
  void Fill(QWidget* page) {
    // Every page moves to last month, and any start date goes back 90 days, so that queries reach
    // the demo data. Each page is then given the rows an operator would see.
    const QDate today = QDate::currentDate();
    for (auto* b : page->findChildren<QPushButton*>())
      if (QString(b->text()).remove(u' ') == QStringLiteral("上月")) b->click();
    for (auto* d : page->findChildren<QDateTimeEdit*>())
      if (d->objectName().contains(QStringLiteral("开始"))) d->setDate(today.addDays(-90));
    if (auto* p = qobject_cast<StockOutPage*>(page)) {
      p->SetNameText(QStringLiteral("网"));
      p->SearchStockForIssue();
      p->resultList()->SelectRow(0);
      p->AddOutListRow();
      p->scanProjectBox()->setText(QStringLiteral("首都机场T3机房扩容"));
    } else if (auto* p = qobject_cast<StockInPage*>(page)) {
      // The product with the bar code, taken from the picker as the operator would.
      dialogs.modalScripts.push_back([](QDialog* d) {
        // The picker is shown, and its first row is chosen with Return as an operator would. The
        // dialog's result after that key press is returned.
        auto* picker = static_cast<ProductPickerWindow*>(d);
        picker->show();
        picker->List()->setFocus();
        picker->List()->SelectRow(0);
        QTest::keyClick(picker->List(), Qt::Key_Return);
        return d->result();
      });
      p->findChild<QLineEdit*>(QStringLiteral("编辑框_入库_产品名称"))->setText(QStringLiteral("网络跳线"));
      p->QueryClicked();
      // Querying by name has to fill in the bar code of the product the picker chose.
      EXPECT_EQ(p->findChild<QLineEdit*>(QStringLiteral("编辑框_入库_产品编号"))->text(),
                QStringLiteral("6901234567892"));
    } else if (auto* p = qobject_cast<TransferPage*>(page)) {
      p->SearchStock();
      for (int r = 0; r < 3; ++r) {
        p->resultList()->SelectRow(r);
        p->AddLine();
      }
    } else if (auto* p = qobject_cast<StockOverviewPage*>(page)) {
      p->RunQuery();
    } else if (auto* p = qobject_cast<DocumentsPage*>(page)) {
      page->findChild<QCheckBox*>(QStringLiteral("选择框_按日期查询"))->setChecked(false);
      p->RunQuery();
    } else if (auto* p = qobject_cast<StocktakePage*>(page)) {
      p->StartCount();
    } else if (auto* p = qobject_cast<StockCheckPage*>(page)) {
      p->RunCheck();
    } else if (auto* p = qobject_cast<StockCardPage*>(page)) {
      p->FindProducts();
      p->RunQuery();
    } else if (qobject_cast<ReportsPage*>(page) == nullptr) {
      // The reports page is skipped here because CheckPages runs each of its report kinds. Other
      // pages press their query or project-name button.
      for (auto* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("查询") || b->text() == QStringLiteral("读取项目名称")) b->click();
    }
  }

  // Each page of the window, shown as its navigation item shows it, at the
  // window's present size.
  void CheckPages(MainWindow* w, const QString& size, std::set<QString>* done) {
    // Keys in `done` combine item and size. A page that both sign-ins can open is therefore
    // measured once per size. A page missing from one window can still be checked in the next.
    for (const NavigationEntry& entry : NavigationTable()) {
      const QString item = QString::fromUtf8(entry.item);
      if (done->contains(item + size)) continue;
      // Pages this window does not have give -1 and are skipped. So does a PageId that PageOf does
      // not list, because PageOf returns nullptr for it.
      const int index = w->Pages()->indexOf(PageOf(w, entry.page));
      if (index < 0) continue;
      done->insert(item + size);
      w->ShowPage(index, QString::fromUtf8(entry.caption));
      QWidget* shown = w->Pages()->widget(index);
      // The page is laid out before Fill, and laid out again afterwards, before it is measured.
      QCoreApplication::processEvents();
      Fill(shown);
      if (auto* reports = qobject_cast<ReportsPage*>(shown)) {
        // Each kind of report has columns of its own.
        auto* kinds = reports->findChild<QComboBox*>(QStringLiteral("组合框_报表类型"));
        // Each report kind has its own columns. Each one is run and measured under a name that
        // includes the kind.
        for (int k = 0; k < kinds->count(); ++k) {
          kinds->setCurrentIndex(k);
          reports->RunQuery();
          QCoreApplication::processEvents();
          Measure(w, item + QStringLiteral(" / ") + kinds->itemText(k) + size);
        }
        continue;
      }
      QCoreApplication::processEvents();
      Measure(w, item + size);
    }
  }

  static QWidget* PageOf(MainWindow* w, PageId id) {
    switch (id) {
      case PageId::StockOut:
        return w->StockOut();
      case PageId::OutLedger:
        return w->OutLedger();
      case PageId::StockIn:
        return w->StockIn();
      case PageId::InLedger:
        return w->InLedger();
      case PageId::Projects:
        return w->Projects();
      case PageId::StockOverview:
        return w->StockPage();
      case PageId::Documents:
        return w->Documents();
      case PageId::Operators:
        return w->Operators();
      case PageId::Stocktake:
        return w->Stocktake();
      case PageId::StockCard:
        return w->StockCard();
      case PageId::Reports:
        return w->Reports();
      case PageId::Transfer:
        return w->Transfer();
      case PageId::StockCheck:
        return w->StockCheck();
    }
    return nullptr;
  }

  // The whole window is measured, not just the page, so the navigation and title controls count as
  // well. Results build up across every call.
  void Measure(QWidget* window, const QString& name) {
    TextFit fit(name);
    fit.CheckTree(window);
    misfits.insert(misfits.end(), fit.Misfits().begin(), fit.Misfits().end());
  }

  TestWorkspace ws;
  MeasuredInputs dialogs;
  std::vector<Misfit> misfits;
};

const QSize kMaximised(1920, 1040);

TEST_F(TextFitTest, EveryPageReadsAtTheDefaultSizeAndMaximised) {
  std::set<QString> done;
  // A storeroom operator sees the storeroom's pages; the administrator also
  // the operators.
  for (const auto& [id, storeroom, account] : {std::tuple{3, "北京", "wangfang"}, std::tuple{1, "总库房", "admin"}}) {
    MainWindow* w = Open(id, QString::fromUtf8(storeroom), QString::fromUtf8(account));
    // The first pass measures the window at the size it opens with, labelled as the default size.
    CheckPages(w, QStringLiteral(" at 1111 × 662"), &done);
    // The window frame is subtracted, so the frame itself fills kMaximised. Example: a frame
    // adding 16 × 39 gives a client area of 1904 × 1001.
    w->resize(kMaximised - (w->frameGeometry().size() - w->size()));
    QCoreApplication::processEvents();
    CheckPages(w, QStringLiteral(" maximised"), &done);
    // The window is deleted before the next sign-in opens its own.
    delete w;
  }
  // All misfits from both sign-ins and both sizes are reported together, at most one line per
  // control and kind.
  EXPECT_TRUE(misfits.empty()) << misfits.size() << " texts do not fit:" << Describe(misfits);
}

// The project completer of 产品出库 lists whole project names.
TEST_F(TextFitTest, ProjectCompleterShowsWholeNames) {
  MainWindow* w = Open(3, QStringLiteral("北京"), QStringLiteral("wangfang"));
  w->ShowPage(w->Pages()->indexOf(w->StockOut()), QStringLiteral(" 产品出库 "));
  QCoreApplication::processEvents();
  QLineEdit* box = w->StockOut()->scanProjectBox();
  QCompleter* completer = box->completer();
  ASSERT_NE(completer, nullptr);
  box->setFocus();
  // An empty prefix makes the completer list every project name.
  completer->setCompletionPrefix(QString());
  completer->complete();
  QCoreApplication::processEvents();
  ASSERT_TRUE(completer->popup()->isVisible());
  TextFit fit(QStringLiteral("产品出库 / 项目 completer"));
  // The popup is an item view, so each project name in view is measured as a cell.
  fit.CheckTree(completer->popup());
  EXPECT_TRUE(fit.Misfits().empty()) << Describe(fit.Misfits());
}

// The dialogs of 单据查询: the reason box of 冲销 with its title, the lines
// and the return.
TEST_F(TextFitTest, DocumentDialogsReadWhole) {
  MainWindow* w = Open(3, QStringLiteral("北京"), QStringLiteral("wangfang"));
  DocumentsPage* page = w->Documents();
  w->ShowPage(w->Pages()->indexOf(page), QStringLiteral(" 单据查询 "));
  // Clearing the date filter lists every document, so there is at least one row to select.
  page->findChild<QCheckBox*>(QStringLiteral("选择框_按日期查询"))->setChecked(false);
  page->RunQuery();
  ASSERT_GT(page->List()->RowCount(), 0);
  page->List()->SelectRow(0);

  bool measured = false;
  // The script shows the reason box, measures its title and controls, and returns Rejected, so
  // nothing is reversed.
  dialogs.modalScripts.push_back([&](QDialog* d) {
    measured = true;
    d->show();
    QCoreApplication::processEvents();
    TextFit fit(QStringLiteral("冲销"));
    fit.CheckTitle(d);
    fit.CheckTree(d);
    misfits.insert(misfits.end(), fit.Misfits().begin(), fit.Misfits().end());
    return int(QDialog::Rejected);
  });
  page->Reverse();
  EXPECT_TRUE(measured);

  // The scripts are queued in order: the first for ShowLines' detail dialog, the second for
  // Return's dialog. `name` is captured by value because the loop variable changes.
  for (const char* name : {"单据明细", "退库"}) {
    dialogs.modalScripts.push_back([&, name](QDialog* d) {
      d->show();
      QCoreApplication::processEvents();
      TextFit fit(QString::fromUtf8(name));
      fit.CheckTitle(d);
      fit.CheckTree(d);
      misfits.insert(misfits.end(), fit.Misfits().begin(), fit.Misfits().end());
      return int(QDialog::Rejected);
    });
  }
  page->ShowLines(0);
  page->Return();
  // This covers the misfits from all three dialogs.
  EXPECT_TRUE(misfits.empty()) << misfits.size() << " texts do not fit:" << Describe(misfits);
}

}  // namespace
}  // namespace jxc::test
