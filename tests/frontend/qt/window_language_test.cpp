// The window in the user's language: the catalogue chosen from the locale, every text of the
// window and of the portable code in it, and room for the longer texts (German) in the layout.
#include "window_language.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <ostream>
#include <string>

#include "about_dlg.h"
#include "app_lifetime.h"
#include "failure_details_dlg.h"
#include "portable_wording.h"
#include "veltrane_dlg.h"

namespace {

struct LanguageRow {
  const char* locale;
  const char* cancel;
  const char* drop_hint;
  const char* complete;
  const char* some_failed;  // "2 of 12 files could not be converted."
  const char* place;        // "talk.opus (3 of 120)"
  const char* about_title;
};

// The locale stands for the row in test names, which then stay the same from build to build.
void PrintTo(const LanguageRow& row, std::ostream* out) {
  *out << row.locale;
}

class WindowLanguage : public ::testing::TestWithParam<LanguageRow> {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale)));
    install_window_translations();
  }
  void TearDown() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    install_window_translations();
  }
};

QString text_of(const char* utf8) {
  return QString::fromUtf8(utf8);
}

TEST_P(WindowLanguage, TheWindowAndThePortableTextsSpeakTheLocalesLanguage) {
  const LanguageRow& row = GetParam();
  AppLifetime lifetime;
  CVeltraneDlg window(lifetime);
  EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(),
            text_of(row.cancel));
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("dropHint"))->text(), text_of(row.drop_hint));
  EXPECT_EQ(translated_portable_text("Conversion Complete."), text_of(row.complete));
  EXPECT_EQ(translated_portable_text("2 of 12 files could not be converted."),
            text_of(row.some_failed));
  EXPECT_EQ(translated_portable_text("talk.opus (3 of 120)"), text_of(row.place));
  CAboutDlg about;
  EXPECT_EQ(about.windowTitle(), text_of(row.about_title));
}

// Every text of the window's own controls fits its control: no word is cut.
TEST_P(WindowLanguage, EveryControlHoldsItsWholeText) {
  AppLifetime lifetime;
  CVeltraneDlg window(lifetime);
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    const QString shown = QString(button->text()).remove(QLatin1Char('&'));
    EXPECT_LE(button->fontMetrics().horizontalAdvance(shown) + 8, button->width())
        << shown.toStdString();
  }
  QLabel* hint = window.findChild<QLabel*>(QStringLiteral("dropHint"));
  EXPECT_LE(hint->fontMetrics().horizontalAdvance(hint->text()), hint->contentsRect().width());
  // The longest status line of our own, with a long count.
  QLabel* status = window.findChild<QLabel*>(QStringLiteral("statusLine"));
  const QString longest = translated_portable_text("120 of 120 files could not be converted.");
  EXPECT_LE(status->fontMetrics().horizontalAdvance(longest), status->width())
      << longest.toStdString();
  CAboutDlg about;
  for (QLabel* label : about.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
        << label->text().toStdString();
  }
}

// Every catalogue translates every text of the portable code, the failures' reasons too, with
// the same places: none shows in English in a window that speaks another language.
TEST(WindowCatalogues, TranslateEveryPortableText) {
  install_window_translations();
  const QDir folder(QStringLiteral(":/veltrane/translations"));
  for (const char* language : {"de", "fr", "es", "pt_BR", "ja", "zh_CN"}) {
    const QString name = QStringLiteral("veltrane_%1.qm").arg(QString::fromLatin1(language));
    QTranslator catalogue;
    ASSERT_TRUE(catalogue.load(folder.filePath(name))) << language;
    for (std::string_view pattern : portable_patterns()) {
      const std::string source(pattern);
      const QString text = catalogue.translate("PortableText", source.c_str());
      EXPECT_FALSE(text.isEmpty()) << language << ": " << source;
      // A translation keeps the pattern's places: a count or a name is never lost.
      for (const char* slot : {"%1", "%2", "%3"})
        EXPECT_EQ(source.find(slot) == std::string::npos, !text.contains(QLatin1String(slot)))
            << language << ": " << source << " -> " << text.toStdString();
    }
  }
}

std::string row_name(const ::testing::TestParamInfo<LanguageRow>& info) {
  std::string name(info.param.locale);
  std::erase(name, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, WindowLanguage,
    ::testing::Values(
        LanguageRow{"en_US", "Cancel", "Drag and Drop Opus files here.", "Conversion Complete.",
                    "2 of 12 files could not be converted.", "talk.opus (3 of 120)",
                    "About Veltrane"},
        // A language without a catalogue keeps the English texts.
        LanguageRow{"nl_NL", "Cancel", "Drag and Drop Opus files here.", "Conversion Complete.",
                    "2 of 12 files could not be converted.", "talk.opus (3 of 120)",
                    "About Veltrane"},
        LanguageRow{"de_DE", "Abbrechen", "Opus-Dateien hierher ziehen und ablegen.",
                    "Umwandlung abgeschlossen.",
                    "2 von 12 Dateien konnten nicht umgewandelt werden.", "talk.opus (3 von 120)",
                    "Info über Veltrane"},
        LanguageRow{"fr_FR", "Annuler", "Glissez-déposez les fichiers Opus ici.",
                    "Conversion terminée.", "2 fichiers sur 12 n’ont pas pu être convertis.",
                    "talk.opus (3 sur 120)", "À propos de Veltrane"},
        LanguageRow{"es_ES", "Cancelar", "Arrastre y suelte aquí los archivos Opus.",
                    "Conversión completada.", "No se pudieron convertir 2 de 12 archivos.",
                    "talk.opus (3 de 120)", "Acerca de Veltrane"},
        LanguageRow{"pt_BR", "Cancelar", "Arraste e solte os arquivos Opus aqui.",
                    "Conversão concluída.", "Não foi possível converter 2 de 12 arquivos.",
                    "talk.opus (3 de 120)", "Sobre o Veltrane"},
        LanguageRow{"ja_JP", "キャンセル", "Opus ファイルをここにドラッグ＆ドロップしてください。",
                    "変換が完了しました。", "12 個中 2 個のファイルを変換できませんでした。",
                    "talk.opus (3/120)", "Veltrane のバージョン情報"},
        LanguageRow{"zh_CN", "取消", "将 Opus 文件拖放到此处。", "转换完成。",
                    "12 个文件中有 2 个无法转换。", "talk.opus（第 3 个，共 120 个）",
                    "关于 Veltrane"}),
    row_name);

}  // namespace
