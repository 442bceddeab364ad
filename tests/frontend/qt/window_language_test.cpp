// The window in the user's language: the catalogue chosen from the locale, every text of the
// window and of the portable code in it, and room for the longer texts (German) in the layout.
#include "window_language.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <cstdio>
#include <ostream>
#include <string>

#include "about_dlg.h"
#include "app_lifetime.h"
#include "failure_details_dlg.h"
#include "portable_wording.h"
#include "status_line.h"
#include "veltrane_dlg.h"
#include "window_words_table.h"

namespace {

struct LanguageRow {
  const char* locale;
  const char* cancel;
  const char* drop_hint;
  const char* complete;
  const char* some_failed;  // "2 of 12 files could not be converted."
  const char* place;        // "(3 of 120)"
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
  EXPECT_EQ(window_words({WordId::kConversionComplete, {}, {}}), text_of(row.complete));
  EXPECT_EQ(window_words({WordId::kFilesFailed, {2, 12, 0}, {}}), text_of(row.some_failed));
  EXPECT_EQ(window_words({WordId::kPlaceInBatch, {3, 120, 0}, {}}), text_of(row.place));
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
  const QString longest = window_words({WordId::kFilesFailed, {120, 120, 0}, {}});
  EXPECT_LE(status->fontMetrics().horizontalAdvance(longest), status->width())
      << longest.toStdString();
  CAboutDlg about;
  for (QLabel* label : about.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
        << label->text().toStdString();
  }
}

// Every last word, with counts as long as a large batch gives, at 100 % and 200 % (the window
// lays itself out in units of its font): shown whole, or with letters gone from its middle and
// every count kept, never cut at its end.
TEST_P(WindowLanguage, EveryLastWordShowsWholeOrLosesOnlyItsMiddle) {
  AppLifetime lifetime;
  CVeltraneDlg window(lifetime);
  auto* status = window.findChild<StatusLine*>(QStringLiteral("statusLine"));
  ASSERT_NE(status, nullptr);
  const QFont normal = window.font();
  for (int scale : {1, 2}) {
    QFont font = normal;
    font.setPointSizeF(normal.pointSizeF() * scale);
    window.setFont(font);
    QString widest;
    for (WordId id :
         {WordId::kConversionComplete, WordId::kNoOpusFiles, WordId::kFileFailed,
          WordId::kFileNotConvertedNotFound, WordId::kFileNotConvertedLinkToNothing,
          WordId::kFileNotConvertedNotRegular, WordId::kFileNotConvertedNotOpus,
          WordId::kFileNotConvertedOpusWithoutOpusName, WordId::kFileNotConvertedNameTooLong,
          WordId::kFileDamaged, WordId::kFilesDamaged, WordId::kFilesFailed,
          WordId::kFilesFailedAndDamaged}) {
      const QString whole = window_words({id, {120, 120, 120}, {}});
      status->show_message(whole);
      const QString shown = status->text();
      const QFontMetrics metrics(status->font());
      EXPECT_LE(metrics.horizontalAdvance(shown), status->contentsRect().width())
          << scale << ": " << shown.toStdString();
      EXPECT_EQ(status->full_text(), whole);
      if (metrics.horizontalAdvance(whole) > metrics.horizontalAdvance(widest)) widest = whole;
      if (shown == whole) continue;
      EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
      EXPECT_EQ(shown.count(QStringLiteral("120")), whole.count(QStringLiteral("120")))
          << scale << ": " << shown.toStdString();
      EXPECT_EQ(shown.front(), whole.front()) << shown.toStdString();
      EXPECT_EQ(shown.back(), whole.back()) << shown.toStdString();
    }
    // The widest of them, as the screenshots show it.
    status->show_message(widest);
    std::printf("%s at %d00 %%: %s\n", GetParam().locale, scale,
                status->text().toUtf8().constData());
  }
}

// The locale of each language the windows speak.
QLocale locale_of(const std::string& language) {
  return QLocale(QString::fromStdString(language == "en" ? std::string("en_US") : language));
}

class InLanguage {
 public:
  explicit InLanguage(const std::string& language) {
    QLocale::setDefault(locale_of(language));
    install_window_translations();
  }
  ~InLanguage() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    install_window_translations();
  }
};

// Every id in every language: a text, with its counts and names in their places, and in each
// language but English a text of its own: none shows in English in a window that speaks
// another language.
TEST(WindowWords, EveryIdInEveryLanguageKeepsItsPlaces) {
  for (const std::string& language : window_words_table::kLanguages) {
    InLanguage in(language);
    for (size_t index = 0; index < kWordIdCount; ++index) {
      const auto id = static_cast<WordId>(index);
      const Words words = window_words_table::sample(id);
      const std::string text = window_words(words).toStdString();
      EXPECT_EQ(window_words_table::problems_of(words, text), "")
          << language << ", id " << index << ": " << text;
      if (language != "en") {
        EXPECT_NE(text, english_words(words).toStdString()) << language << ", id " << index;
      }
    }
  }
}

// The sentences written out by hand: each counted text in each plural form, and texts with a
// name in them.
TEST(WindowWords, ReadAsWrittenByHandInEveryPluralForm) {
  for (const std::string& language : window_words_table::kLanguages) {
    InLanguage in(language);
    for (const window_words_table::Row& row : window_words_table::rows()) {
      if (row.language != language) continue;
      EXPECT_EQ(window_words(row.words).toStdString(), row.text) << language;
    }
  }
}

// What goes to standard error stays English in every language: scripts read it.
TEST(WindowWords, StandardErrorKeepsEnglish) {
  InLanguage in("de");
  const Words problem{WordId::kNeitherSwitchNorPath, {}, "-bogus"};
  EXPECT_EQ(english_words(problem).toStdString(),
            "\"-bogus\" is neither a switch nor an existing file or folder.");
  EXPECT_EQ(
      window_words(problem).toStdString(),
      "„-bogus“ ist weder ein Schalter noch eine vorhandene Datei oder ein vorhandener Ordner.");
  EXPECT_EQ(english_words({WordId::kFilesFailed, {1, 3, 0}, {}}).toStdString(),
            "1 of 3 files could not be converted.");
}

// The Details in the user's language: our lines worded, the paths and the engine's messages as
// they are.
TEST(WindowWords, DetailsWordOnlyOurOwnLines) {
  InLanguage in("de");
  BatchResult result;
  result.started = 1;
  result.failures.push_back({"/r/Not found.opus", Words{WordId::kDiskFull, {}, {}},
                             "Error writing to the output file.\n", true});
  // A long run's messages with the count of those left out, in the language's singular.
  result.failures.push_back({"/r/long.opus", Words{WordId::kDamagedAudio, {}, {}},
                             KeptMessages{"Warning: Hole in data.\n", 1, "Decoding error.\n"},
                             false});
  result.passed_over.push_back({"/r/x.ogg", PassOverReason::kOpusWithoutOpusName});
  EXPECT_EQ(window_details(batch_details(result)).toStdString(),
            "/r/Not found.opus\n"
            "    Datenträger voll: Die WAV-Datei konnte nicht geschrieben werden.\n"
            "    Die bereits vorhandene WAV-Datei wurde unverändert beibehalten.\n"
            "    Error writing to the output file.\n"
            "\n"
            "/r/long.opus\n"
            "    Beschädigte Audiodaten: Die Dekodierung endete an der beschädigten Stelle.\n"
            "    Warning: Hole in data.\n"
            "    [hier 1 Zeile ausgelassen]\n"
            "    Decoding error.\n"
            "\n"
            "/r/x.ogg\n"
            "    Eine Opus-Aufnahme ohne die Endung .opus.\n");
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
                    "2 of 12 files could not be converted.", "(3 of 120)", "About Veltrane"},
        // A language without a catalogue keeps the English texts.
        LanguageRow{"nl_NL", "Cancel", "Drag and Drop Opus files here.", "Conversion Complete.",
                    "2 of 12 files could not be converted.", "(3 of 120)", "About Veltrane"},
        LanguageRow{"de_DE", "Abbrechen", "Opus-Dateien hierher ziehen und ablegen.",
                    "Umwandlung abgeschlossen.",
                    "2 von 12 Dateien konnten nicht umgewandelt werden.", "(3 von 120)",
                    "Info über Veltrane"},
        LanguageRow{"fr_FR", "Annuler", "Glissez-déposez les fichiers Opus ici.",
                    "Conversion terminée.", "2 fichiers sur 12 n’ont pas pu être convertis.",
                    "(3 sur 120)", "À propos de Veltrane"},
        LanguageRow{"es_ES", "Cancelar", "Arrastre y suelte aquí los archivos Opus.",
                    "Conversión completada.", "No se pudieron convertir 2 de 12 archivos.",
                    "(3 de 120)", "Acerca de Veltrane"},
        LanguageRow{"pt_BR", "Cancelar", "Arraste e solte os arquivos Opus aqui.",
                    "Conversão concluída.", "Não foi possível converter 2 de 12 arquivos.",
                    "(3 de 120)", "Sobre o Veltrane"},
        LanguageRow{"ja_JP", "キャンセル", "Opus ファイルをここにドラッグ＆ドロップしてください。",
                    "変換が完了しました。", "12 個中 2 個のファイルを変換できませんでした。",
                    "(3/120)", "Veltrane のバージョン情報"},
        LanguageRow{"zh_CN", "取消", "将 Opus 文件拖放到此处。", "转换完成。",
                    "12 个文件中有 2 个无法转换。", "（第 3 个，共 120 个）", "关于 Veltrane"}),
    row_name);

}  // namespace
