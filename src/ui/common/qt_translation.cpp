/*
 * Loads Qt's qtbase translation for Chinese (China) and installs it on the application, which also
 * parents the translator.
 */
#include "ui/common/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace jxc {

bool InstallChineseQtTranslation() {
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  static QTranslator* translator = nullptr;
  // After one success later calls return true without loading again; after a failure each call
  // tries again.
  if (translator) return true;
  auto* t = new QTranslator(app);
  if (!t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  translator = t;
  return true;
}

}  // namespace jxc
