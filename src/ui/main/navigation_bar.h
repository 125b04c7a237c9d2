#pragma once
// Outlook-style navigation bar: stacked group headers; the open group shows
// its items below its header. Items are addressed by (group, item) index.
#include <QToolBox>
#include <vector>

class QToolButton;

namespace jxc {

class NavigationBar : public QToolBox {
  Q_OBJECT
 public:
  explicit NavigationBar(QWidget* parent = nullptr);

  int AddGroup(const QString& caption);            // returns the group index
  int AddItem(int group, const QString& caption);  // returns the item index in the group
  int GroupCount() const { return int(items_.size()); }
  int ItemCount(int group) const;
  QString GroupCaption(int group) const;
  QString ItemText(int group, int item) const;
  // A disabled item is drawn disabled and does not respond to clicks.
  void SetItemEnabled(int group, int item, bool enabled);
  bool IsItemEnabled(int group, int item) const;
  QToolButton* ItemButton(int group, int item) const;

 Q_SIGNALS:
  void ItemClicked(int group, int item);

 private:
  std::vector<std::vector<QToolButton*>> items_;
};

}  // namespace jxc
