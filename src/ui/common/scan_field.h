#pragma once
// The scan field "扫码" a page plugs a hand scanner into. A keyboard-wedge
// scanner types the code and Enter; so does an operator by hand. Each Enter
// is one scan: "code" goes to the page's CodeScanned, "*5" to its
// QuantityTyped (the last scanned line's quantity). The field is emptied and
// keeps the focus; what the page answers appears in the status line beside
// it, a refusal with a beep, never in a message box.
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

namespace jxc {

// A page's answer to one scan.
struct ScanReply {
  bool refused = false;
  QString status;  // for the status line; "" empties it
  // Runs once the status is shown and the field emptied (a question that
  // follows a refusal, such as declaring an unknown product).
  std::function<void()> then;

  static ScanReply Done(QString status = QString()) { return {false, std::move(status), nullptr}; }
  static ScanReply Refused(QString why) { return {true, std::move(why), nullptr}; }
};

// What a page does with the scans.
class ScanTarget {
 public:
  virtual ~ScanTarget() = default;
  virtual ScanReply CodeScanned(const QString& code) = 0;
  // The text after "*", untouched.
  virtual ScanReply QuantityTyped(const QString& typed) = 0;
};

// A scanned text as a status line quotes it: at most 40 characters, a longer
// one cut to its first 39 and "…" (a scanner left in a text field or a
// pasted page would otherwise fill the page's status line).
inline constexpr int kMaxQuotedScan = 40;
QString QuotedScan(const QString& scanned);
// The unknown-code refusal every page shows.
QString UnknownCodeText(const QString& code);

class ScanField : public QObject {
  Q_OBJECT
 public:
  // Makes the caption "扫码", the field and the status line on `page` at the
  // rectangles given (the page's own coordinates).
  ScanField(QWidget* page, ScanTarget& target, const QRect& caption, const QRect& field, const QRect& status);

  QLineEdit* Field() const { return field_; }
  QLabel* Caption() const { return caption_; }
  QLabel* StatusLine() const { return status_; }
  void TakeFocus();
  // Shows a reply as a scan's would be (the page's own refusals outside a scan).
  void Show(const ScanReply& reply);
  // Beeps made so far (tests; the speaker itself cannot be heard offscreen).
  int Beeps() const { return beeps_; }

 private:
  void Entered();

  ScanTarget& target_;
  QLabel* caption_ = nullptr;
  QLineEdit* field_ = nullptr;
  QLabel* status_ = nullptr;
  int beeps_ = 0;
};

}  // namespace jxc
