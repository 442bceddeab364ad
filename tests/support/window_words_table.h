// What each window must say, written out by hand (never read back from a catalogue), shared by
// the Qt and the Win32 tests of the windows' wording: the counted texts for counts that take
// each plural form (1, 2 and 5, and 0 where a language counts it with 1), and texts with a name
// in them. The windows' tests also walk every id's shape (word_shape.h) for a text with its
// places kept.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "portable_wording.h"
#include "word_shape.h"

namespace window_words_table {

// The languages the windows speak; English is the programs' own.
inline const std::vector<std::string> kLanguages = {"en", "de", "fr", "es", "pt_BR", "ja", "zh_CN"};

// One expected wording: the language, the message with its values, and the finished text. The
// three fields are filled in this order by the braces in rows(), so reordering them means
// reordering each entry of the table.
struct Row {
  // A code spelled exactly as in kLanguages, region included ("pt_BR", not "pt"). Nothing here
  // ties the two together: a misspelled code compiles, and a language added there gets no rows by
  // itself.
  const char* language;
  // What is to be worded: the id, three number slots and the name. The helpers below build it, so
  // that a row states just the values that matter for its id.
  Words words;
  // The complete text, punctuation and typographic marks included, such as the curly apostrophe in
  // "n’a" or the full-width brackets in Chinese. It points at a string literal, so nothing has to
  // free it and it stays valid as long as the program runs.
  const char* text;
};

// The order of the arguments is that of the slots, not that of the sentence: failed(1, 3) is "1 of
// 3 files" in English, but in Japanese and Chinese the total, 3, is printed first.
inline Words failed(size_t count, size_t of) {
  // The third slot has no part in this message and is held at 0.
  return {WordId::kFilesFailed, {count, of, 0}, {}};
}
// Same slots as failed(): the count that decides the plural form comes first, the total second. In
// German, damaged(1, 3) asks for "war" and damaged(2, 3) for "waren".
inline Words damaged(size_t count, size_t of) {
  return {WordId::kFilesDamaged, {count, of, 0}, {}};
}
// Two counts here inflect independently, which is why the table crosses them. In German (1, 9, 2)
// needs "konnte" with "waren", and (2, 9, 1) needs "konnten" with "war"; a wording that took both
// forms from one count would fail one of these rows.
inline Words failed_and_damaged(size_t count, size_t of, size_t damaged_count) {
  // The total keeps the second slot, as in the messages with one count, and the damaged count goes
  // behind it. Swapping the two would still compile, since all three have the same type.
  return {WordId::kFilesFailedAndDamaged, {count, of, damaged_count}, {}};
}
// For messages without a count. The argument is the name or switch to be put into the text, and it
// is left out for ids whose text has no place for one.
inline Words plain(WordId id, std::string argument = {}) {
  return {id, {}, std::move(argument)};
}
// A single count with no total, so the other two slots stay 0. The rows use 1 and 5, one for the
// singular and one for the plural where the language has both.
inline Words left_out(size_t lines) {
  return {WordId::kLinesLeftOut, {lines, 0, 0}, {}};
}
// The index is given as it is to be printed, counted from 1: place(3, 120) is "(3 of 120)", and
// nothing here adds one to it.
inline Words place(size_t index, size_t of) {
  return {WordId::kPlaceInBatch, {index, of, 0}, {}};
}

// Rows are grouped by language, except those for left_out, which stand together at the end. A
// caller after one language therefore has to go through the whole table and compare each row's
// language, not stop at the first row of another.
inline const std::vector<Row>& rows() {
  // Built on the first call and kept from then on. Being local to the function, it does not depend
  // on the order in which global objects are set up, and C++ makes its first use by several
  // threads build it just once.
  static const std::vector<Row> table = {
      // English.
      {"en", failed(1, 3), "1 of 3 files could not be converted."},
      {"en", failed(2, 3), "2 of 3 files could not be converted."},
      {"en", failed(5, 9), "5 of 9 files could not be converted."},
      {"en", damaged(1, 3), "Converted, but 1 of 3 files had damage."},
      {"en", damaged(2, 3), "Converted, but 2 of 3 files had damage."},
      {"en", damaged(5, 9), "Converted, but 5 of 9 files had damage."},
      {"en", failed_and_damaged(1, 9, 2), "1 of 9 files could not be converted, and 2 had damage."},
      {"en", failed_and_damaged(2, 9, 1), "2 of 9 files could not be converted, and 1 had damage."},
      {"en", failed_and_damaged(5, 9, 5), "5 of 9 files could not be converted, and 5 had damage."},
      {"en", place(3, 120), "(3 of 120)"},
      {"en", plain(WordId::kFileNotConvertedOpusWithoutOpusName),
       "The file was not converted: an Opus recording not named .opus."},
      {"en", plain(WordId::kFileNotConvertedNameTooLong),
       "The file was not converted: name too long."},
      {"en", plain(WordId::kNeitherSwitchNorPath, "-bogus"),
       "\"-bogus\" is neither a switch nor an existing file or folder."},
      {"en", plain(WordId::kOlderFileKept),
       "The WAV file that was already there was kept as it was."},
      // German: the verb follows the files not converted or damaged.
      {"de", failed(1, 3), "1 von 3 Dateien konnte nicht umgewandelt werden."},
      {"de", failed(2, 3), "2 von 3 Dateien konnten nicht umgewandelt werden."},
      {"de", failed(5, 9), "5 von 9 Dateien konnten nicht umgewandelt werden."},
      {"de", damaged(1, 3), "Umgewandelt, aber 1 von 3 Dateien war beschädigt."},
      {"de", damaged(2, 3), "Umgewandelt, aber 2 von 3 Dateien waren beschädigt."},
      {"de", damaged(5, 9), "Umgewandelt, aber 5 von 9 Dateien waren beschädigt."},
      {"de", failed_and_damaged(1, 9, 2),
       "1 von 9 Dateien konnte nicht umgewandelt werden, und 2 waren beschädigt."},
      {"de", failed_and_damaged(2, 9, 1),
       "2 von 9 Dateien konnten nicht umgewandelt werden, und 1 war beschädigt."},
      {"de", failed_and_damaged(5, 9, 5),
       "5 von 9 Dateien konnten nicht umgewandelt werden, und 5 waren beschädigt."},
      {"de", place(3, 120), "(3 von 120)"},
      {"de", plain(WordId::kFileNotConvertedOpusWithoutOpusName),
       "Die Datei wurde nicht umgewandelt: eine Opus-Aufnahme ohne die Endung .opus."},
      {"de", plain(WordId::kFileNotConvertedNameTooLong),
       "Die Datei wurde nicht umgewandelt: Name zu lang."},
      {"de", plain(WordId::kNeitherSwitchNorPath, "-bogus"),
       "„-bogus“ ist weder ein Schalter noch eine vorhandene Datei oder ein vorhandener Ordner."},
      {"de", plain(WordId::kOlderFileKept),
       "Die bereits vorhandene WAV-Datei wurde unverändert beibehalten."},
      // French: 0 and 1 take the singular.
      {"fr", failed(0, 3), "0 fichier sur 3 n’a pas pu être converti."},
      {"fr", failed(1, 3), "1 fichier sur 3 n’a pas pu être converti."},
      {"fr", failed(2, 3), "2 fichiers sur 3 n’ont pas pu être convertis."},
      {"fr", failed(5, 9), "5 fichiers sur 9 n’ont pas pu être convertis."},
      {"fr", damaged(0, 3), "Converti, mais 0 fichier sur 3 était endommagé."},
      {"fr", damaged(1, 3), "Converti, mais 1 fichier sur 3 était endommagé."},
      {"fr", damaged(2, 3), "Converti, mais 2 fichiers sur 3 étaient endommagés."},
      {"fr", damaged(5, 9), "Converti, mais 5 fichiers sur 9 étaient endommagés."},
      {"fr", failed_and_damaged(1, 9, 0),
       "1 fichier sur 9 n’a pas pu être converti, et 0 était endommagé."},
      {"fr", failed_and_damaged(1, 9, 2),
       "1 fichier sur 9 n’a pas pu être converti, et 2 étaient endommagés."},
      {"fr", failed_and_damaged(2, 9, 1),
       "2 fichiers sur 9 n’ont pas pu être convertis, et 1 était endommagé."},
      {"fr", failed_and_damaged(5, 9, 5),
       "5 fichiers sur 9 n’ont pas pu être convertis, et 5 étaient endommagés."},
      {"fr", place(3, 120), "(3 sur 120)"},
      {"fr", plain(WordId::kFileNotConvertedOpusWithoutOpusName),
       "Le fichier n’a pas été converti : un enregistrement Opus dont le nom ne finit pas par "
       ".opus."},
      {"fr", plain(WordId::kFileNotConvertedNameTooLong),
       "Le fichier n’a pas été converti : nom trop long."},
      {"fr", plain(WordId::kNeitherSwitchNorPath, "-bogus"),
       "« -bogus » n’est ni une option ni un fichier ou dossier existant."},
      {"fr", plain(WordId::kOlderFileKept),
       "Le fichier WAV qui existait déjà a été conservé tel quel."},
      // Spanish.
      {"es", failed(1, 3), "No se pudo convertir 1 de 3 archivos."},
      {"es", failed(2, 3), "No se pudieron convertir 2 de 3 archivos."},
      {"es", failed(5, 9), "No se pudieron convertir 5 de 9 archivos."},
      {"es", damaged(1, 3), "Convertido, pero 1 de 3 archivos tenía daños."},
      {"es", damaged(2, 3), "Convertido, pero 2 de 3 archivos tenían daños."},
      {"es", damaged(5, 9), "Convertido, pero 5 de 9 archivos tenían daños."},
      {"es", failed_and_damaged(1, 9, 2),
       "No se pudo convertir 1 de 9 archivos, y 2 tenían daños."},
      {"es", failed_and_damaged(2, 9, 1),
       "No se pudieron convertir 2 de 9 archivos, y 1 tenía daños."},
      {"es", failed_and_damaged(5, 9, 5),
       "No se pudieron convertir 5 de 9 archivos, y 5 tenían daños."},
      {"es", place(3, 120), "(3 de 120)"},
      {"es", plain(WordId::kFileNotConvertedOpusWithoutOpusName),
       "El archivo no se convirtió: es una grabación Opus cuyo nombre no termina en .opus."},
      {"es", plain(WordId::kFileNotConvertedNameTooLong),
       "El archivo no se convirtió: el nombre es demasiado largo."},
      {"es", plain(WordId::kNeitherSwitchNorPath, "-bogus"),
       "«-bogus» no es una opción ni un archivo o carpeta existente."},
      {"es", plain(WordId::kOlderFileKept),
       "El archivo WAV que ya existía se conservó tal como estaba."},
      // Brazilian Portuguese: 0 and 1 take the singular.
      {"pt_BR", failed(0, 3), "Não foi possível converter 0 de 3 arquivos."},
      {"pt_BR", failed(1, 3), "Não foi possível converter 1 de 3 arquivos."},
      {"pt_BR", failed(2, 3), "Não foi possível converter 2 de 3 arquivos."},
      {"pt_BR", failed(5, 9), "Não foi possível converter 5 de 9 arquivos."},
      {"pt_BR", damaged(0, 3), "Convertido, mas 0 de 3 arquivos tinha danos."},
      {"pt_BR", damaged(1, 3), "Convertido, mas 1 de 3 arquivos tinha danos."},
      {"pt_BR", damaged(2, 3), "Convertido, mas 2 de 3 arquivos tinham danos."},
      {"pt_BR", damaged(5, 9), "Convertido, mas 5 de 9 arquivos tinham danos."},
      {"pt_BR", failed_and_damaged(1, 9, 0),
       "Não foi possível converter 1 de 9 arquivos, e 0 tinha danos."},
      {"pt_BR", failed_and_damaged(1, 9, 2),
       "Não foi possível converter 1 de 9 arquivos, e 2 tinham danos."},
      {"pt_BR", failed_and_damaged(2, 9, 1),
       "Não foi possível converter 2 de 9 arquivos, e 1 tinha danos."},
      {"pt_BR", failed_and_damaged(5, 9, 5),
       "Não foi possível converter 5 de 9 arquivos, e 5 tinham danos."},
      {"pt_BR", place(3, 120), "(3 de 120)"},
      {"pt_BR", plain(WordId::kFileNotConvertedOpusWithoutOpusName),
       "O arquivo não foi convertido: é uma gravação Opus cujo nome não termina em .opus."},
      {"pt_BR", plain(WordId::kFileNotConvertedNameTooLong),
       "O arquivo não foi convertido: nome longo demais."},
      {"pt_BR", plain(WordId::kNeitherSwitchNorPath, "-bogus"),
       "\"-bogus\" não é uma opção nem um arquivo ou pasta existente."},
      {"pt_BR", plain(WordId::kOlderFileKept),
       "O arquivo WAV que já existia foi mantido como estava."},
      // Japanese: one form.
      {"ja", failed(1, 3), "3 個中 1 個のファイルを変換できませんでした。"},
      {"ja", failed(2, 3), "3 個中 2 個のファイルを変換できませんでした。"},
      {"ja", failed(5, 9), "9 個中 5 個のファイルを変換できませんでした。"},
      {"ja", damaged(1, 3), "変換しましたが、3 個中 1 個のファイルに破損がありました。"},
      {"ja", damaged(2, 3), "変換しましたが、3 個中 2 個のファイルに破損がありました。"},
      {"ja", damaged(5, 9), "変換しましたが、9 個中 5 個のファイルに破損がありました。"},
      {"ja", failed_and_damaged(1, 9, 2),
       "9 個中 1 個のファイルを変換できず、2 個に破損がありました。"},
      {"ja", failed_and_damaged(2, 9, 1),
       "9 個中 2 個のファイルを変換できず、1 個に破損がありました。"},
      {"ja", failed_and_damaged(5, 9, 5),
       "9 個中 5 個のファイルを変換できず、5 個に破損がありました。"},
      {"ja", place(3, 120), "(3/120)"},
      {"ja", plain(WordId::kFileNotConvertedOpusWithoutOpusName),
       "ファイルは変換されませんでした: 名前が .opus で終わらない Opus の録音です。"},
      {"ja", plain(WordId::kFileNotConvertedNameTooLong),
       "ファイルは変換されませんでした: 名前が長すぎます。"},
      {"ja", plain(WordId::kNeitherSwitchNorPath, "-bogus"),
       "「-bogus」はスイッチでも、既存のファイルやフォルダーでもありません。"},
      {"ja", plain(WordId::kOlderFileKept), "既存の WAV ファイルはそのまま残されています。"},
      // Simplified Chinese: one form.
      {"zh_CN", failed(1, 3), "3 个文件中有 1 个无法转换。"},
      {"zh_CN", failed(2, 3), "3 个文件中有 2 个无法转换。"},
      {"zh_CN", failed(5, 9), "9 个文件中有 5 个无法转换。"},
      {"zh_CN", damaged(1, 3), "已转换，但 3 个文件中有 1 个有损坏。"},
      {"zh_CN", damaged(2, 3), "已转换，但 3 个文件中有 2 个有损坏。"},
      {"zh_CN", damaged(5, 9), "已转换，但 9 个文件中有 5 个有损坏。"},
      {"zh_CN", failed_and_damaged(1, 9, 2), "9 个文件中有 1 个无法转换，另有 2 个有损坏。"},
      {"zh_CN", failed_and_damaged(2, 9, 1), "9 个文件中有 2 个无法转换，另有 1 个有损坏。"},
      {"zh_CN", failed_and_damaged(5, 9, 5), "9 个文件中有 5 个无法转换，另有 5 个有损坏。"},
      {"zh_CN", place(3, 120), "（第 3 个，共 120 个）"},
      {"zh_CN", plain(WordId::kFileNotConvertedOpusWithoutOpusName),
       "文件未转换：是名称不以 .opus 结尾的 Opus 录音。"},
      {"zh_CN", plain(WordId::kFileNotConvertedNameTooLong), "文件未转换：名称过长。"},
      {"zh_CN", plain(WordId::kNeitherSwitchNorPath, "-bogus"),
       "“-bogus”既不是开关，也不是现有的文件或文件夹。"},
      {"zh_CN", plain(WordId::kOlderFileKept), "已有的 WAV 文件保持原样。"},
      // The Details' count of the engine's lines left out, in each plural form.
      {"en", left_out(1), "[lines left out here: 1]"},
      {"en", left_out(5), "[lines left out here: 5]"},
      {"de", left_out(1), "[hier 1 Zeile ausgelassen]"},
      {"de", left_out(5), "[hier 5 Zeilen ausgelassen]"},
      {"fr", left_out(1), "[1 ligne omise ici]"},
      {"fr", left_out(5), "[5 lignes omises ici]"},
      {"es", left_out(1), "[1 línea omitida aquí]"},
      {"es", left_out(5), "[5 líneas omitidas aquí]"},
      {"pt_BR", left_out(1), "[1 linha omitida aqui]"},
      {"pt_BR", left_out(5), "[5 linhas omitidas aqui]"},
      {"ja", left_out(1), "[ここで 1 行を省略]"},
      {"ja", left_out(5), "[ここで 5 行を省略]"},
      {"zh_CN", left_out(1), "[此处省略了 1 行]"},
      {"zh_CN", left_out(5), "[此处省略了 5 行]"},
  };
  return table;
}

// A text for every id with every place it can have filled: numbers that no text holds by itself
// and a name with a placeholder of its own in it.
inline constexpr std::array<size_t, 3> kSampleNumbers = {7, 83, 4};
// The "%2" is a trap for filling places one after another: if the name went in first and the
// second number after it, the name would turn into "Grüße 83.opus" and no longer be found. The
// letters outside ASCII show up a wrong conversion of the text. The only digit is a 2, so the name
// cannot stand in for 7, 83 or 4.
inline const std::string kSampleArgument = "Grüße %2.opus";

// What of the sample each id's text must show: its shape, from the one table both windows word
// it by (word_shape.h).
struct Shows {
  // Indexed like the slots of Words::numbers: true where that slot's number has to appear.
  bool numbers[3];
  bool argument;
};
// Turns the shape's count of numbers into one flag per slot, filled from the front: a count of 2
// gives true, true, false. An id can thus use the second slot only together with the first.
inline Shows shows(WordId id) {
  const WordShape shape = word_shape(id);
  return {{shape.numbers > 0, shape.numbers > 1, shape.numbers > 2}, shape.argument};
}

// Fills all the slots and the name whatever the id uses; shows() later tells which of them the
// text must hold. That lets one call serve each id, and lets problems_of() notice a name where
// none belongs.
inline Words sample(WordId id) {
  return {id, kSampleNumbers, kSampleArgument};
}

// The checks every worded sample passes: not empty, its numbers and name in it, no placeholder
// left; empty when it passes, else what is wrong.
inline std::string problems_of(const Words& words, const std::string& text) {
  // Without a text the checks below would only list each missing part, so this one reason stands
  // for them all.
  if (text.empty()) return "no text";
  // Meant for words made by sample(). An empty argument would be found in every text, and an id
  // without a place for a name would then be reported as holding one.
  const Shows expected = shows(words.id);
  std::string wrong;
  for (size_t slot = 0; slot < 3; ++slot) {
    const std::string number = std::to_string(words.numbers[slot]);
    // Slots the id does not use are passed over. For an id with two numbers the sample's 7 and 83
    // are looked for and the 4 is not.
    if (expected.numbers[slot] && text.find(number) == std::string::npos)
      wrong += "lost number " + number + "; ";
  }
  // Compared byte by byte, so the text has to come in the same encoding as the name.
  const bool has_name = text.find(words.argument) != std::string::npos;
  if (expected.argument && !has_name) wrong += "lost the name; ";
  if (!expected.argument && has_name) wrong += "holds a name it has no place for; ";
  // The name's own "%2" is the only placeholder that may remain.
  std::string without_name = text;
  // Takes out one occurrence, the one place a name can have. A text showing the name twice keeps
  // the second "%2" and is reported below.
  if (const size_t at = without_name.find(words.argument); at != std::string::npos)
    without_name.erase(at, words.argument.size());
  // Looks at what remains once the name is gone, so a "%2" found here belongs to the wording
  // itself: a place that was never filled.
  for (const char* placeholder : {"%1", "%2", "%3", "%n"}) {
    if (without_name.find(placeholder) != std::string::npos)
      wrong += std::string("left ") + placeholder + "; ";
  }
  // Findings are collected, not cut off at the first, and each ends in "; ". A text that lost the
  // 7 and kept its "%1" gives "lost number 7; left %1; ".
  return wrong;
}

}  // namespace window_words_table
