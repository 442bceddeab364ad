#include "window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <string>

#include "portable_wording.h"

namespace {

// The catalogue context of the portable code's texts.
constexpr char kPortableContext[] = "PortableText";

std::string translate_portable_pattern(std::string_view pattern) {
  const std::string source(pattern);
  return QCoreApplication::translate(kPortableContext, source.c_str()).toStdString();
}

QString from_utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Resources of a static library are linked only when named; outside any namespace, as Qt asks.
static void load_translation_resources() {
  Q_INIT_RESOURCE(veltrane_translations);
}

void install_window_translations() {
  load_translation_resources();
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  // A second call (another locale) replaces the catalogues of the first.
  static QPointer<QTranslator> own;
  static QPointer<QTranslator> toolkit;
  for (QPointer<QTranslator>* installed : {&own, &toolkit}) {
    if (*installed == nullptr) continue;
    QCoreApplication::removeTranslator(*installed);
    delete installed->data();
  }
  // Owned by the application: they live as long as it does.
  const QLocale locale;
  own = new QTranslator(application);
  if (own->load(locale, QStringLiteral("veltrane"), QStringLiteral("_"),
                QStringLiteral(":/veltrane/translations")))
    QCoreApplication::installTranslator(own);
  toolkit = new QTranslator(application);
  if (toolkit->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(toolkit);
}

QString translated_portable_text(std::string_view english) {
  return from_utf8(reword_portable_text(english, translate_portable_pattern));
}

QString translated_failure_details(std::string_view english) {
  return from_utf8(reword_failure_details(english, translate_portable_pattern));
}
