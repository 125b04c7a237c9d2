/*
 * Builds a collapsible bar of named groups, each holding a vertical column of text-only item
 * buttons. AddGroup must run before AddItem for a group: it creates the group's page, layout and
 * closing stretch, which AddItem relies on. items_ keeps one button list per group, so a (group,
 * item) pair reaches a button without searching the layout. Each button's click is re-emitted as
 * ItemClicked with the indices it had when added. Out-of-range indices return -1, 0, nullptr, an
 * empty string or false, or are ignored.
 */
#include "ui/main/navigation_bar.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace jxc {

NavigationBar::NavigationBar(QWidget* parent) : QToolBox(parent) {
  setFrameShape(QFrame::StyledPanel);
  // The navItem selectors match the object name that AddItem gives each button, so only item
  // buttons get that look.
  setStyleSheet(QStringLiteral(
      "QToolBox { background: #dfe8f5; }"
      "QToolBox::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7fbff, stop:1 #c4d6ef);"
      "  border: 1px solid #8aa6cf; border-radius: 2px; color: #15335e; min-height: 24px; }"
      "QToolBox::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff3cf, stop:1 #f7cf75);"
      "  font-weight: bold; }"
      "QToolBox > QScrollArea > QWidget > QWidget { background: #eef3fa; }"
      "QToolButton#navItem { border: 1px solid transparent; border-radius: 3px; padding: 6px;"
      "  color: #0b3b8c; background: transparent; }"
      "QToolButton#navItem:hover { border-color: #8aa6cf; background: #ffffff; }"
      "QToolButton#navItem:pressed { background: #f7cf75; }"
      "QToolButton#navItem:disabled { color: #9aa3ad; }"));
}

int NavigationBar::AddGroup(const QString& caption) {
  auto* page = new QWidget;
  auto* box = new QVBoxLayout(page);
  box->setContentsMargins(6, 8, 6, 8);
  box->setSpacing(4);
  // The stretch goes in first so that AddItem can insert every button above it and keep the items
  // packed at the top.
  box->addStretch(1);
  // The empty button list is added before addItem so that GroupCount already counts the new group.
  items_.emplace_back();
  return addItem(page, caption);
}

int NavigationBar::AddItem(int group, const QString& caption) {
  if (group < 0 || group >= GroupCount()) return -1;
  QWidget* page = widget(group);
  // The cast depends on the page having been made by AddGroup with a QVBoxLayout.
  auto* box = static_cast<QVBoxLayout*>(page->layout());
  auto* button = new QToolButton(page);
  button->setObjectName(QStringLiteral("navItem"));
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setCursor(Qt::PointingHandCursor);
  auto& list = items_[size_t(group)];
  const int item = int(list.size());
  list.push_back(button);
  // With only the stretch, count() is 1 and the first button goes to index 0; the second goes to
  // index 1, so the stretch always stays last.
  box->insertWidget(box->count() - 1, button);  // above the closing stretch
  // The indices are captured by value, so the signal reports this button's position even after
  // more items are added.
  connect(button, &QToolButton::clicked, this, [this, group, item] { emit ItemClicked(group, item); });
  return item;
}

int NavigationBar::ItemCount(int group) const {
  return group >= 0 && group < GroupCount() ? int(items_[size_t(group)].size()) : 0;
}

QString NavigationBar::GroupCaption(int group) const { return itemText(group); }

QToolButton* NavigationBar::ItemButton(int group, int item) const {
  // An invalid group gives an ItemCount of 0, so this check also rejects bad groups before items_
  // is indexed.
  if (item < 0 || item >= ItemCount(group)) return nullptr;
  return items_[size_t(group)][size_t(item)];
}

QString NavigationBar::ItemText(int group, int item) const {
  QToolButton* b = ItemButton(group, item);
  return b ? b->text() : QString();
}

void NavigationBar::SetItemEnabled(int group, int item, bool enabled) {
  if (QToolButton* b = ItemButton(group, item)) b->setEnabled(enabled);
}

bool NavigationBar::IsItemEnabled(int group, int item) const {
  QToolButton* b = ItemButton(group, item);
  return b && b->isEnabled();
}

}  // namespace jxc
