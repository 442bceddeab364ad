#include "word_shape.h"

WordShape word_shape(WordId id) {
  switch (id) {
    // Numbers: not converted or damaged, files in the batch; the first picks the form.
    case WordId::kFilesDamaged:
    case WordId::kFilesFailed: return {0, 2, std::nullopt, false};
    // Numbers: not converted, files in the batch, damaged (in a clause of its own form).
    case WordId::kFilesFailedAndDamaged: return {0, 3, 2, false};
    // Numbers: the file's place, files in the batch; "(3 of 120)" takes no plural form.
    case WordId::kPlaceInBatch: return {std::nullopt, 2, std::nullopt, false};
    case WordId::kLinesLeftOut: return {0, 1, std::nullopt, false};
    // The system's own words, or an argument as given.
    case WordId::kInputUnreadableWhy:
    case WordId::kOutputUnwritableWhy:
    case WordId::kNeitherSwitchNorPath:
    case WordId::kArgumentNotFound: return {std::nullopt, 0, std::nullopt, true};
    default: return {};
  }
}
