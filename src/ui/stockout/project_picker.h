#pragma once
// ProjectPickerWindow: the modal "选择项目" dialog that asks which project the
// goods of the next out-list line are issued to.
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class QListWidget;

namespace jxc {

class DbConnection;
class RecordSet;

class ProjectPickerWindow : public QDialog {
  Q_OBJECT
 public:
  // Opens its own connection and lists the projects of `storeroom`. A failed
  // connection or query leaves the list empty.
  explicit ProjectPickerWindow(const QString& storeroom, QWidget* parent = nullptr);
  ~ProjectPickerWindow() override;

  QListWidget* projectList() const { return list_; }
  // The project a double-click took ("" : one below the projects); nullopt
  // while the dialog was closed without one.
  std::optional<QString> Chosen() const { return chosen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A double-click takes the selected project and ends the dialog.
  void TakeProject();

  std::unique_ptr<DbConnection> db_;
  std::unique_ptr<RecordSet> rs_;
  QListWidget* list_;
  std::optional<QString> chosen_;
};

}  // namespace jxc
