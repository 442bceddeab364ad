/*
 * Turns the portable code's language-neutral Words (an id, numbers and perhaps an argument) into
 * sentences for the user. An id picks an English source text, word_shape() tells which number
 * governs the plural and which values fill the numbered places, and words_from() puts them
 * together. The lookup is a function passed in, so the translated and the plain English wording
 * share one path and differ only in where the text comes from. The translated path reads whatever
 * translators are installed in the application at the time of the call, so
 * install_window_translations() has to run before the first text is asked for.
 */
#include "window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTranslator>
#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "word_shape.h"

namespace {

// The catalogue context of the portable code's texts.
constexpr char kPortableContext[] = "PortableText";

// One source text of the catalogue: its count for the plural form (%n), -1 for none.
struct Source {
  const char* text;
  // Zero is a real count with a plural form of its own, so only a negative value can mean that
  // there is none.
  int count = -1;
};

// Qt takes the plural count as an int. A larger number is held at INT_MAX, since a plain cast
// could turn it negative and so make it look like no count: 3000000000 gives 2147483647.
int count_of(size_t number) {
  return static_cast<int>(std::min<size_t>(number, INT_MAX));
}

// The length is passed along, so a null byte inside the text does not cut it short. Bytes that are
// not valid UTF-8 become replacement characters, so a file name with such bytes cannot be
// recovered from the result.
QString from_utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every source text of the portable code's ids; the catalogues translate them. Which number picks
// a text's plural form is its shape's (word_shape.h).
const char* source_text(WordId id) {
  // The macros yield the bare literal and only mark it for Qt's extraction tool, which reads the
  // source without running it. Context and text must therefore stay literals, and the context must
  // equal kPortableContext, or the lookup at run time misses the entry. Changing a text's wording
  // also changes its key, so its translations have to follow.
  switch (id) {
    case WordId::kConversionComplete:
      return QT_TRANSLATE_NOOP("PortableText", "Conversion Complete.");
    case WordId::kNoOpusFiles:
      return QT_TRANSLATE_NOOP("PortableText", "No Opus files were found.");
    case WordId::kFileFailed:
      return QT_TRANSLATE_NOOP("PortableText", "The file could not be converted.");
    case WordId::kFileNotConvertedNotFound:
      return QT_TRANSLATE_NOOP("PortableText", "The file was not converted: not found.");
    case WordId::kFileNotConvertedLinkToNothing:
      return QT_TRANSLATE_NOOP("PortableText",
                               "The file was not converted: a link to a missing file.");
    case WordId::kFileNotConvertedNotRegular:
      return QT_TRANSLATE_NOOP("PortableText", "The file was not converted: not a regular file.");
    case WordId::kFileNotConvertedNotOpus:
      return QT_TRANSLATE_NOOP("PortableText",
                               "The file was not converted: not an Opus recording.");
    case WordId::kFileNotConvertedOpusWithoutOpusName:
      return QT_TRANSLATE_NOOP("PortableText",
                               "The file was not converted: an Opus recording not named .opus.");
    case WordId::kFileNotConvertedNameTooLong:
      return QT_TRANSLATE_NOOP("PortableText", "The file was not converted: name too long.");
    case WordId::kFileDamaged:
      return QT_TRANSLATE_NOOP("PortableText", "Converted, but the file had damage.");
    case WordId::kFilesDamaged:
      // The N form marks a text that has plural forms. Its %n is filled from the count during the
      // lookup, while %1 is filled afterwards by words_from().
      return QT_TRANSLATE_N_NOOP("PortableText", "Converted, but %n of %1 files had damage.");
    case WordId::kFilesFailed:
      return QT_TRANSLATE_N_NOOP("PortableText", "%n of %1 files could not be converted.");
    case WordId::kFilesFailedAndDamaged:
      // No full stop here: %2 takes the whole clause from damaged_clause(), which brings its own.
      return QT_TRANSLATE_N_NOOP("PortableText", "%n of %1 files could not be converted, and %2");
    case WordId::kPlaceInBatch: return QT_TRANSLATE_NOOP("PortableText", "(%1 of %2)");
    case WordId::kNoConverterMessage:
      return QT_TRANSLATE_NOOP("PortableText", "(the converter gave no message)");
    case WordId::kConvertedWithDamage:
      return QT_TRANSLATE_NOOP("PortableText",
                               "Converted with damage: what was missing is left out.");
    case WordId::kOlderFileKept:
      return QT_TRANSLATE_NOOP("PortableText",
                               "The WAV file that was already there was kept as it was.");
    case WordId::kLinesLeftOut:
      return QT_TRANSLATE_N_NOOP("PortableText", "[lines left out here: %n]");
    case WordId::kPassedOverNotFound: return QT_TRANSLATE_NOOP("PortableText", "Not found.");
    case WordId::kPassedOverLinkToNothing:
      return QT_TRANSLATE_NOOP("PortableText", "A link to a missing file.");
    case WordId::kPassedOverNotRegular:
      return QT_TRANSLATE_NOOP("PortableText", "Not a regular file.");
    case WordId::kPassedOverNotOpus:
      return QT_TRANSLATE_NOOP("PortableText", "Not an Opus recording.");
    case WordId::kPassedOverOpusWithoutOpusName:
      return QT_TRANSLATE_NOOP("PortableText", "An Opus recording not named .opus.");
    case WordId::kPassedOverNameTooLong: return QT_TRANSLATE_NOOP("PortableText", "Name too long.");
    case WordId::kNoSuchFile:
      return QT_TRANSLATE_NOOP("PortableText", "No such file: it was moved or deleted.");
    case WordId::kInputPermission:
      return QT_TRANSLATE_NOOP("PortableText", "Permission denied: the file may not be read.");
    case WordId::kInputIsFolder:
      return QT_TRANSLATE_NOOP("PortableText", "It is a folder, not a file.");
    case WordId::kInputUnreadable:
      return QT_TRANSLATE_NOOP("PortableText", "The file could not be read.");
    case WordId::kInputUnreadableWhy:
      return QT_TRANSLATE_NOOP("PortableText", "The file could not be read (%1).");
    case WordId::kNotOggOpus: return QT_TRANSLATE_NOOP("PortableText", "Not an Ogg Opus stream.");
    case WordId::kDamagedHeader:
      return QT_TRANSLATE_NOOP("PortableText", "Damaged header: the start of the file is broken.");
    case WordId::kNewerVersion:
      return QT_TRANSLATE_NOOP(
          "PortableText",
          "Made in a newer version of the Opus format, which this program cannot read.");
    case WordId::kChannelLayout:
      return QT_TRANSLATE_NOOP("PortableText",
                               "Uses a channel layout that this program cannot decode.");
    case WordId::kDamagedAudio:
      return QT_TRANSLATE_NOOP("PortableText",
                               "Damaged audio data: decoding stopped at the damage.");
    case WordId::kChannelsChange:
      return QT_TRANSLATE_NOOP("PortableText",
                               "The number of channels changes partway through the file.");
    case WordId::kOutputIsInput:
      return QT_TRANSLATE_NOOP("PortableText",
                               "The WAV file would overwrite the recording itself.");
    case WordId::kDiskFull:
      return QT_TRANSLATE_NOOP("PortableText", "Disk full: the WAV file could not be written.");
    case WordId::kOutputTooLarge:
      return QT_TRANSLATE_NOOP("PortableText", "The WAV file grew too large for its disk.");
    case WordId::kOutputPermission:
      return QT_TRANSLATE_NOOP(
          "PortableText", "Permission denied: the WAV file may not be written in this folder.");
    case WordId::kReadOnlyDisk:
      return QT_TRANSLATE_NOOP("PortableText",
                               "The disk is read-only: the WAV file could not be written.");
    case WordId::kOutputIsFolder:
      return QT_TRANSLATE_NOOP("PortableText", "A folder has the WAV file's name.");
    case WordId::kOutputUnwritable:
      return QT_TRANSLATE_NOOP("PortableText", "The WAV file could not be written.");
    case WordId::kOutputUnwritableWhy:
      return QT_TRANSLATE_NOOP("PortableText", "The WAV file could not be written (%1).");
    case WordId::kOutOfMemory: return QT_TRANSLATE_NOOP("PortableText", "Out of memory.");
    case WordId::kOutputIsLink:
      return QT_TRANSLATE_NOOP(
          "PortableText",
          "The WAV file's name is a symbolic link: nothing was written through it.");
    case WordId::kOutputNotRegular:
      return QT_TRANSLATE_NOOP(
          "PortableText",
          "Something that is not a file (a pipe, a device) has the WAV file's name.");
    case WordId::kOutputInUse:
      return QT_TRANSLATE_NOOP("PortableText", "Another program has the WAV file open.");
    case WordId::kDecoderStopped:
      return QT_TRANSLATE_NOOP("PortableText",
                               "The decoder stopped on this file: it may be damaged or crafted; "
                               "nothing else was affected.");
    case WordId::kNeitherSwitchNorPath:
      return QT_TRANSLATE_NOOP("PortableText",
                               "\"%1\" is neither a switch nor an existing file or folder.");
    case WordId::kArgumentNotFound:
      return QT_TRANSLATE_NOOP("PortableText", "\"%1\" was not found.");
  }
  // Reached only by a value that has no case above.
  return "";
}

// The clause that ends kFilesFailedAndDamaged, with its own plural form.
Source damaged_clause(size_t damaged) {
  // One Qt message can follow only one count, and this sentence has two. The clause is looked up
  // by itself, so that "2 of 9 files could not be converted, and 1 had damage." can inflect for 2
  // and for 1 separately.
  return {QT_TRANSLATE_N_NOOP("PortableText", "%n had damage."), count_of(damaged)};
}

using Catalogue = QString (*)(const Source& source);

// The null pointer means no disambiguating comment, matching the macros above, which give none.
// Without a matching entry Qt returns the source text, with %n still replaced when the count is
// not negative.
QString translated(const Source& source) {
  return QCoreApplication::translate(kPortableContext, source.text, nullptr, source.count);
}

// What the toolkit itself gives without a catalogue: the source with its count put in.
QString untranslated(const Source& source) {
  QString text = QString::fromUtf8(source.text);
  // Only the number is put in and no plural form is chosen, so a count of 1 keeps the wording of
  // the source.
  if (source.count >= 0) text.replace(QLatin1String("%n"), QString::number(source.count));
  return text;
}

// The arguments are gathered in a fixed order: plain numbers by slot, then the clause, then the
// textual argument. The numbered places in the source texts rely on that order. Every slot the
// shape names must exist in words.numbers.
QString words_from(const Words& words, Catalogue catalogue) {
  const WordShape shape = word_shape(words.id);
  Source source{source_text(words.id)};
  if (shape.counted) source.count = count_of(words.numbers[*shape.counted]);
  // In one pass: a clause or an argument never has its own places filled again.
  QStringList arguments;
  for (size_t slot = 0; slot < shape.numbers; ++slot) {
    // An empty optional equals no slot, so a shape without a count or clause skips nothing here.
    // With numbers 2, 9 and 1, slot 0 counted and slot 2 the clause, only "9" is added, and it
    // becomes %1.
    if (slot == shape.counted || slot == shape.clause) continue;
    arguments << QString::number(words.numbers[slot]);
  }
  if (shape.clause) arguments << catalogue(damaged_clause(words.numbers[*shape.clause]));
  if (shape.argument) arguments << from_utf8(words.argument);
  // By now %n is already replaced, and only the numbered places are left to fill.
  QString text = catalogue(source);
  // Chained calls of arg() would search text already put in: a file named "%2.opus" would have its
  // own name altered by the next call. The overloads with several strings replace all places
  // together. The last case takes three arguments, so a shape that yields a fourth needs a case of
  // its own.
  switch (arguments.size()) {
    case 0: return text;
    case 1: return text.arg(arguments[0]);
    case 2: return text.arg(arguments[0], arguments[1]);
    default: return text.arg(arguments[0], arguments[1], arguments[2]);
  }
}

}  // namespace

// Resources of a static library are linked only when named; outside any namespace, as Qt asks.
static void load_translation_resources() {
  Q_INIT_RESOURCE(veltrane_translations);
}

// Needs the application object, and takes the language from the default QLocale at the time of the
// call. Strings fetched earlier keep their old language.
void install_window_translations() {
  load_translation_resources();
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  // A second call (another locale) replaces the catalogues of the first.
  static QPointer<QTranslator> own;
  // QPointer turns null when the application deletes its children, so a later call with a new
  // application object does not delete a translator twice.
  static QPointer<QTranslator> toolkit;
  for (QPointer<QTranslator>* installed : {&own, &toolkit}) {
    if (*installed == nullptr) continue;
    // Taken out of the application's list before it is deleted; the deletion then clears the
    // QPointer too.
    QCoreApplication::removeTranslator(*installed);
    delete installed->data();
  }
  // Owned by the application: they live as long as it does.
  const QLocale locale;
  own = new QTranslator(application);
  // Qt tries the locale's languages from the most specific name to the more general, such as
  // veltrane_de_AT and then veltrane_de. If none loads, the translator stays uninstalled and the
  // texts appear in English.
  if (own->load(locale, QStringLiteral("veltrane"), QStringLiteral("_"),
                QStringLiteral(":/veltrane/translations")))
    QCoreApplication::installTranslator(own);
  // Qt's own texts, such as the labels of standard buttons, come from the catalogues of the Qt
  // installation. The two loads are independent: one can fail while the other takes effect.
  toolkit = new QTranslator(application);
  if (toolkit->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(toolkit);
}

QString window_words(const Words& words) {
  return words_from(words, translated);
}

// Ignores the installed translators, so the result is the same in every locale.
QString english_words(const Words& words) {
  return words_from(words, untranslated);
}

// details_text() works on std::string, so each piece is worded in the user's language, handed over
// as UTF-8, and the assembled text is converted back once.
QString window_details(const std::vector<DetailsEntry>& entries) {
  return from_utf8(
      details_text(entries, [](const Words& words) { return window_words(words).toStdString(); }));
}
