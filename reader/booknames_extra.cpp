// The extra book-name forms (see booknames_extra.h).
#include "booknames_extra.h"

const BnExtraForm BN_EXTRA_FORMS[] = {
    // Hebrew: the spellings without the vowel letters beside the data's
    {"heb", 7, "שפטים"},     // שופטים
    {"heb", 19, "תהלים"},    // תהילים
    {"heb", 72, "בן סירא"},  // משלי בן סירא, ספר בן סירא
    // Russian: the nominative names of the Synodal edition's titles
    {"rus", 22, "Песнь песней"},
    {"rus", 67, "Товит"},
    {"rus", 68, "Иудифь"},
    {"rus", 71, "Премудрость Соломона"},
    {"rus", 72, "Сирах"},
    {"rus", 73, "Варух"},
    // German and Spanish full names the data lacks
    {"deu", 72, "Sirach"},
    {"spa", 67, "Tobías"},
};

const size_t BN_EXTRA_FORM_COUNT = sizeof BN_EXTRA_FORMS / sizeof BN_EXTRA_FORMS[0];
