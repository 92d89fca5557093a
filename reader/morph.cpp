// The parsing tables of the two code systems, written from their
// documentation (the OSHB's Hebrew morphology codes; Robinson's Greek
// parsing codes), and the matching of morph: terms.
#include "morph.h"

#include <string.h>

namespace {

// Appends to a caller's buffer of size bytes without ever growing it. Text that does not fit is
// dropped silently, and len counts the bytes kept, not the bytes asked for.
struct Out {
  char *p;
  size_t size, len;
  void add(const char *s) {
    for (; *s; s++)
      if (len + 1 < size) p[len++] = *s;
    // The loop stops at size - 1, so there is room for the NUL after each add and the buffer can
    // be read as a string at any moment.
    if (size) p[len < size ? len : size - 1] = '\0';
  }
  // Keeps an unreadable letter visible instead of losing it: 'Z' comes out as "[Z]".
  void unknown(char c) {
    const char t[4] = {'[', c, ']', '\0'};
    add(t);
  }
};

// One code letter and its English. The tables carry no count, so each must end with a zero letter,
// where look stops. The words are also what word queries search through morph_matches, so
// rewording an entry changes which queries find it.
struct Letter {
  char c;
  const char *word;
};

// Case counts: in HEB_STEM 'p' is piel and 'P' is pual. Null means the letter is not in the table.
const char *look(const Letter *t, char c) {
  for (; t->c; t++)
    if (t->c == c) return t->word;
  return nullptr;
}

// Adds the word of letter c from t, or c in brackets; true when c was known.
bool put(Out &o, const Letter *t, char c) {
  const char *w = look(t, c);
  if (w) {
    o.add(w);
    return true;
  }
  o.unknown(c);
  return false;
}

// clang-format off
// ---- Hebrew and Aramaic (OSHB) -----------------------------------------
const Letter HEB_POS[] = {
  {'A', "adjective"}, {'C', "conjunction"}, {'D', "adverb"}, {'N', "noun"},
  {'P', "pronoun"}, {'R', "preposition"}, {'S', "suffix"}, {'T', "particle"},
  {'V', "verb"}, {0, nullptr}};
// Hebrew stems only. The same letters can name other stems in ARAM_STEM: 'h' is hiphil here and
// haphel there, so heb_morpheme picks the table by the analysis's language letter.
const Letter HEB_STEM[] = {
  {'q', "qal"}, {'N', "niphal"}, {'p', "piel"}, {'P', "pual"}, {'h', "hiphil"},
  {'H', "hophal"}, {'t', "hithpael"}, {'o', "polel"}, {'O', "polal"},
  {'r', "hithpolel"}, {'m', "poel"}, {'M', "poal"}, {'k', "palel"}, {'K', "pulal"},
  {'Q', "qal passive"}, {'l', "pilpel"}, {'L', "polpal"}, {'f', "hithpalpel"},
  {'D', "nithpael"}, {'j', "pealal"}, {'i', "pilel"}, {'u', "hothpaal"},
  {'c', "tiphil"}, {'v', "hishtaphel"}, {'w', "nithpalel"}, {'y', "nithpoel"},
  {'z', "hithpoel"}, {0, nullptr}};
const Letter ARAM_STEM[] = {
  {'q', "peal"}, {'Q', "peil"}, {'u', "hithpeel"}, {'p', "pael"}, {'P', "ithpaal"},
  {'M', "hithpaal"}, {'a', "aphel"}, {'h', "haphel"}, {'s', "saphel"},
  {'e', "shaphel"}, {'H', "hophal"}, {'i', "ithpeel"}, {'t', "hishtaphel"},
  {'v', "ishtaphel"}, {'w', "hithaphel"}, {'o', "polel"}, {'z', "ithpoel"},
  {'r', "hithpolel"}, {'f', "hithpalpel"}, {'b', "hephal"}, {'c', "tiphel"},
  {'m', "poel"}, {'l', "palpel"}, {'L', "ithpalpel"}, {'O', "ithpolel"},
  {'G', "ittaphal"}, {0, nullptr}};
// The letters 'r' and 's' do more than give a word: heb_morpheme tests them to decide whether
// gender, number and state follow instead of person, gender and number.
const Letter HEB_CONJ[] = {
  {'p', "perfect"}, {'q', "sequential perfect"}, {'i', "imperfect"},
  {'w', "sequential imperfect"}, {'h', "cohortative"}, {'j', "jussive"},
  {'v', "imperative"}, {'r', "participle active"}, {'s', "participle passive"},
  {'a', "infinitive absolute"}, {'c', "infinitive construct"}, {0, nullptr}};
const Letter HEB_PERSON[] = {{'1', "1st person"}, {'2', "2nd person"}, {'3', "3rd person"}, {0, nullptr}};
const Letter HEB_GENDER[] = {
  {'m', "masculine"}, {'f', "feminine"}, {'b', "both genders"}, {'c', "common"}, {0, nullptr}};
const Letter HEB_NUMBER[] = {{'s', "singular"}, {'p', "plural"}, {'d', "dual"}, {0, nullptr}};
const Letter HEB_STATE[] = {{'a', "absolute"}, {'c', "construct"}, {'d', "determined"}, {0, nullptr}};
const Letter HEB_ADJ[] = {
  {'a', "adjective"}, {'c', "cardinal number"}, {'g', "gentilic"}, {'o', "ordinal number"}, {0, nullptr}};
const Letter HEB_NOUN[] = {{'c', "common"}, {'g', "gentilic"}, {'p', "proper name"}, {0, nullptr}};
const Letter HEB_PROPER[] = {
  {'m', "of a man"}, {'f', "of a woman"}, {'l', "of a place"}, {'t', "a title"}, {0, nullptr}};
const Letter HEB_PRON[] = {
  {'d', "demonstrative"}, {'f', "indefinite"}, {'i', "interrogative"}, {'p', "personal"},
  {'r', "relative"}, {0, nullptr}};
const Letter HEB_SUFFIX[] = {
  {'d', "directional he"}, {'h', "paragogic he"}, {'n', "paragogic nun"}, {'p', "pronominal"}, {0, nullptr}};
const Letter HEB_PARTICLE[] = {
  {'a', "affirmation"}, {'d', "definite article"}, {'e', "exhortation"}, {'i', "interrogative"},
  {'j', "interjection"}, {'m', "demonstrative"}, {'n', "negative"}, {'o', "direct object marker"},
  {'r', "relative"}, {0, nullptr}};

// ---- Greek (Robinson) ---------------------------------------------------
const Letter GRK_DECLINED[] = {
  {'N', "noun"}, {'A', "adjective"}, {'R', "relative pronoun"}, {'C', "reciprocal pronoun"},
  {'D', "demonstrative pronoun"}, {'T', "definite article"}, {'K', "correlative pronoun"},
  {'I', "interrogative pronoun"}, {'X', "indefinite pronoun"},
  {'Q', "correlative or interrogative pronoun"}, {'F', "reflexive pronoun"},
  {'S', "possessive pronoun"}, {'P', "personal pronoun"}, {0, nullptr}};
const Letter GRK_TENSE[] = {
  {'P', "present"}, {'I', "imperfect"}, {'F', "future"}, {'A', "aorist"}, {'R', "perfect"},
  {'L', "pluperfect"}, {'X', "no tense stated"}, {0, nullptr}};
const Letter GRK_VOICE[] = {
  {'A', "active"}, {'M', "middle"}, {'P', "passive"}, {'E', "middle or passive"},
  {'D', "middle deponent"}, {'O', "passive deponent"}, {'N', "middle or passive deponent"},
  {'Q', "impersonal active"}, {'X', "no voice stated"}, {0, nullptr}};
const Letter GRK_MOOD[] = {
  {'I', "indicative"}, {'S', "subjunctive"}, {'O', "optative"}, {'M', "imperative"},
  {'N', "infinitive"}, {'P', "participle"}, {'R', "imperative participle"}, {0, nullptr}};
const Letter GRK_CASE[] = {
  {'N', "nominative"}, {'V', "vocative"}, {'G', "genitive"}, {'D', "dative"}, {'A', "accusative"},
  {0, nullptr}};
const Letter GRK_NUMBER[] = {{'S', "singular"}, {'P', "plural"}, {0, nullptr}};
const Letter GRK_GENDER[] = {{'M', "masculine"}, {'F', "feminine"}, {'N', "neuter"}, {0, nullptr}};
const Letter GRK_PERSON[] = {{'1', "1st person"}, {'2', "2nd person"}, {'3', "3rd person"}, {0, nullptr}};

struct Word {
  const char *code;
  const char *word;
};
const Word GRK_WHOLE[] = {
  {"ADV", "adverb"}, {"CONJ", "conjunction"}, {"COND", "conditional particle"},
  {"PRT", "particle"}, {"PREP", "preposition"}, {"INJ", "interjection"},
  {"ARAM", "Aramaic word"}, {"HEB", "Hebrew word"}, {nullptr, nullptr}};
// Meanings that hold only for parts left over after the main reading, or for indeclinables. The
// same letters mean other things elsewhere: 'S' is superlative here, singular in GRK_NUMBER and
// subjunctive in GRK_MOOD.
const Word GRK_EXTRA[] = {
  {"PRI", "proper name, indeclinable"}, {"NUI", "numeral, indeclinable"},
  {"LI", "letter, indeclinable"}, {"OI", "indeclinable"}, {"ATT", "Attic form"},
  {"ABB", "abbreviated"}, {"AP", "apocopated"}, {"IRR", "irregular"}, {"C", "comparative"},
  {"S", "superlative"}, {"I", "interrogative"}, {"N", "negative"}, {"K", "crasis with kai"},
  {"M", "middle significance"}, {nullptr, nullptr}};
// clang-format on

const char *whole(const Word *t, const char *s, size_t n) {
  // The length is compared too, because s points into a longer code and is not terminated; it also
  // keeps "A" from passing for "AP".
  for (; t->code; t++)
    if (strlen(t->code) == n && memcmp(t->code, s, n) == 0) return t->word;
  return nullptr;
}

// Person, gender, number ("3ms"): "3rd person masculine singular"; 'x' is
// left out.
void heb_pgn(Out &o, const char *&s, bool person) {
  bool any = false;
  // Writes a blank only between words really written, so a skipped 'x' leaves no double blank:
  // "3xs" gives "3rd person singular".
  auto sep = [&]() {
    if (any) o.add(" ");
    any = true;
  };
  if (person && *s && *s != '/') {
    if (*s != 'x') {
      sep();
      put(o, HEB_PERSON, *s);
    }
    // An 'x' is consumed though nothing is written, which keeps the letters after it in their own
    // positions.
    s++;
  }
  const Letter *const gn[] = {HEB_GENDER, HEB_NUMBER};
  for (const Letter *t : gn) {
    // A code may stop early; the positions it lacks are simply not written, and s stays on the '/'
    // for the caller.
    if (!*s || *s == '/') return;
    if (*s != 'x') {
      sep();
      put(o, t, *s);
    }
    s++;
  }
}

// Gender, number, state ("fsa").
void heb_gns(Out &o, const char *&s) {
  // Remembered to tell whether gender or number wrote anything: "xxa" must give "absolute" without
  // a leading blank.
  const size_t before = o.len;
  heb_pgn(o, s, false);
  if (*s && *s != '/') {
    if (*s != 'x') {
      if (o.len != before) o.add(" ");
      put(o, HEB_STATE, *s);
    }
    s++;
  }
}

// Reads one morpheme and leaves s on the '/' or the end, which spell_hebrew relies on. The first
// letter is consumed whatever it is, so that loop always moves on. "Vqp3ms" becomes "verb, qal,
// perfect, 3rd person masculine singular".
void heb_morpheme(Out &o, const char *&s, bool aramaic) {
  const char pos = *s ? *s++ : '\0';
  put(o, HEB_POS, pos);
  // Each part after the first is written after ", "; one that holds
  // nothing ('x', not applicable) takes its comma away again.
  auto part = [&](const Letter *t) {
    if (!*s || *s == '/') return false;
    if (*s == 'x') {
      s++;
      return true;
    }
    o.add(", ");
    put(o, t, *s++);
    return true;
  };
  auto rest = [&](void (*f)(Out &, const char *&)) {
    if (!*s || *s == '/') return;
    const size_t before = o.len;
    o.add(", ");
    const size_t after = o.len;
    f(o, s);
    // Nothing but 'x' was read, so the comma is rolled back: "Ncxxx" ends as "noun, common".
    if (o.len == after) {
      o.len = before;
      o.p[before] = '\0';
    }
  };
  switch (pos) {
    case 'A':
      part(HEB_ADJ);
      rest(heb_gns);
      break;
    case 'N':
      // Proper names are taken apart from other nouns because their next letter is a kind of name,
      // not a gender: "Npm" is "noun, proper name of a man", where HEB_GENDER would read 'm' as
      // masculine.
      if (*s == 'p') {
        s++;
        o.add(", proper name");
        if (*s && *s != '/') {
          o.add(" ");
          put(o, HEB_PROPER, *s++);
        }
        break;
      }
      part(HEB_NOUN);
      rest(heb_gns);
      break;
    case 'P':
      part(HEB_PRON);
      if (*s && *s != '/') {
        o.add(", ");
        heb_pgn(o, s, true);
      }
      break;
    case 'R':
      if (*s == 'd') {
        s++;
        o.add(" with definite article");
      }
      break;
    case 'S': {
      // Saved before part moves s on. Only a pronominal suffix has a person: "Sp3ms" goes on to
      // "3rd person masculine singular", while "Sd" is complete with its kind.
      const char t = *s;
      part(HEB_SUFFIX);
      if (t == 'p' && *s && *s != '/') {
        o.add(", ");
        heb_pgn(o, s, true);
      }
      break;
    }
    case 'T': part(HEB_PARTICLE); break;
    case 'V': {
      part(aramaic ? ARAM_STEM : HEB_STEM);
      const char conj = *s;
      part(HEB_CONJ);
      // Infinitives can end here, as in "Vqc"; leaving before the comma avoids a dangling ", ".
      if (!*s || *s == '/') break;
      o.add(", ");
      // Participles are inflected like nouns: "Vqrmsa" reads "msa" as "masculine singular
      // absolute", whereas the finite "Vqp3ms" starts with a person.
      if (conj == 'r' || conj == 's')
        heb_gns(o, s);
      else
        heb_pgn(o, s, true);
      break;
    }
    default: break;
  }
  while (*s && *s != '/') o.unknown(*s++);  // what the tables left unread
}

void spell_hebrew(Out &o, const char *s, const char *end) {
  // s..end is one analysis: a language letter, then morphemes
  char one[64];
  // The morpheme readers stop only at '/' or NUL, not at the '|' between analyses, so they work on
  // a terminated copy. An analysis longer than 63 bytes is cut to fit.
  size_t n = (size_t)(end - s);
  if (n >= sizeof one) n = sizeof one - 1;
  memcpy(one, s, n);
  one[n] = '\0';
  const char *p = one;
  // A leading 'A' is taken as the language, though it is also the adjective's letter, so the
  // analysis must bring its language letter: "HAamsa" is a Hebrew adjective.
  const bool aramaic = *p == 'A';
  if (*p == 'H' || *p == 'A') p++;
  bool first = true;
  while (*p) {
    if (!first) o.add(" + ");
    first = false;
    heb_morpheme(o, p, aramaic);
    // Steps over the separator so that the next round starts on a part of speech: "HC/Vqp3ms"
    // gives "conjunction + verb, qal, ...".
    if (*p == '/') p++;
  }
  if (aramaic) o.add(" (Aramaic)");
}

// Case, number, gender ("NSM"), with a person or a possessor's number
// before it for pronouns ("1NS", "3GSM", "1SNSM").
void grk_declension(Out &o, const char *s, size_t n, char pos) {
  size_t i = 0;
  bool any = false;
  auto sep = [&]() {
    if (any) o.add(" ");
    any = true;
  };
  if (i < n && s[i] >= '1' && s[i] <= '3') {
    sep();
    put(o, GRK_PERSON, s[i++]);
    // Only possessive pronouns name the possessor's number, and only when four letters remain for
    // possessor, case, number and gender. "1SNSM" gives "1st person (one possessor) nominative
    // singular masculine".
    if (pos == 'S' && i < n && (s[i] == 'S' || s[i] == 'P') && n - i >= 4) {
      o.add(s[i++] == 'S' ? " (one possessor)" : " (several possessors)");
    }
  }
  const Letter *order[] = {GRK_CASE, GRK_NUMBER, GRK_GENDER};
  for (const Letter *t : order) {
    // Trailing positions may be missing: "1NS" has no gender and ends after "singular".
    if (i >= n) break;
    sep();
    put(o, t, s[i++]);
  }
  while (i < n) o.unknown(s[i++]);
}

void spell_greek(Out &o, const char *s, const char *end) {
  // parts separated by '-'
  const char *part[6];
  size_t len[6];
  int parts = 0;
  // The first round always stores a part, even an empty one, so part[0] can be read below without
  // a check. Parts after the sixth are not read.
  for (const char *p = s; parts < 6;) {
    const char *q = p;
    while (q < end && *q != '-') q++;
    part[parts] = p;
    len[parts++] = (size_t)(q - p);
    if (q >= end) break;
    p = q + 1;
  }
  // Index of the first part not yet spelled. Each branch raises it past what it used, and the loop
  // at the end looks up the rest in GRK_EXTRA.
  int next = 1;
  const char *w = whole(GRK_WHOLE, part[0], len[0]);
  if (w) {
    o.add(w);
  } else if (len[0] == 1 && part[0][0] == 'V') {
    o.add("verb");
    if (parts > 1) {
      const char *t = part[1];
      size_t k = 0, n = len[1];
      o.add(", ");
      // A leading '2' marks a second tense form and shifts the other letters by one: "2AAI" is
      // "second aorist active indicative".
      if (k < n && t[k] == '2') {
        o.add("second ");
        k++;
      }
      if (k < n) put(o, GRK_TENSE, t[k++]);
      if (k < n) {
        o.add(" ");
        put(o, GRK_VOICE, t[k++]);
      }
      // Kept because the mood decides how the next part is read: "V-AAP-NSM" declines like a noun,
      // "V-AAI-3S" has person and number.
      const char mood = k < n ? t[k] : '\0';
      if (k < n) {
        o.add(" ");
        put(o, GRK_MOOD, t[k++]);
      }
      while (k < n) o.unknown(t[k++]);
      next = 2;
      if (parts > 2 && (mood == 'P' || mood == 'R')) {
        o.add(", ");
        grk_declension(o, part[2], len[2], 'V');
        next = 3;
      } else if (parts > 2 && len[2] == 2 && part[2][0] >= '1' && part[2][0] <= '3') {
        o.add(", ");
        put(o, GRK_PERSON, part[2][0]);
        o.add(" ");
        put(o, GRK_NUMBER, part[2][1]);
        // When neither form fits, next stays 2 and the third part is treated as an extra:
        // "V-AAN-ATT" ends in "Attic form".
        next = 3;
      }
    }
  } else if (len[0] == 1 && look(GRK_DECLINED, part[0][0])) {
    o.add(look(GRK_DECLINED, part[0][0]));
    if (parts > 1) {
      // indeclinables stand where the declension would
      const bool indeclinable =
          (len[1] == 3 && (!memcmp(part[1], "PRI", 3) || !memcmp(part[1], "NUI", 3))) ||
          (len[1] == 2 && (!memcmp(part[1], "LI", 2) || !memcmp(part[1], "OI", 2)));
      // Read as a declension, "PRI" would be taken for case, number and gender letters; tested
      // first, "N-PRI" gives "noun, proper name, indeclinable".
      o.add(", ");
      if (indeclinable)
        o.add(whole(GRK_EXTRA, part[1], len[1]));
      else
        grk_declension(o, part[1], len[1], part[0][0]);
      next = 2;
    }
  } else {
    for (size_t k = 0; k < len[0]; k++) o.unknown(part[0][k]);
  }
  // What is left qualifies the whole form: the last part of "A-NSM-C" adds ", comparative".
  // Unknown parts are kept letter by letter in brackets.
  for (int i = next; i < parts; i++) {
    const char *x = whole(GRK_EXTRA, part[i], len[i]);
    o.add(", ");
    if (x) {
      o.add(x);
    } else {
      for (size_t k = 0; k < len[i]; k++) o.unknown(part[i][k]);
    }
  }
}

}  // namespace

size_t morph_spell(const char *code, int hebrew, char *out, size_t size) {
  Out o{out, size, 0};
  if (size) out[0] = '\0';
  const char *s = code;
  bool first = true;
  for (;;) {
    const char *e = strchr(s, '|');
    if (!e) e = s + strlen(s);
    // morph_matches splits the text at exactly this string and skips its 5 bytes, so the two must
    // change together.
    if (!first) o.add("; or ");
    first = false;
    // Each analysis is spelled from scratch, so in Hebrew every one after a '|' needs its own
    // language letter.
    if (hebrew)
      spell_hebrew(o, s, e);
    else
      spell_greek(o, s, e);
    if (!*e) break;
    s = e + 1;
  }
  // The length written, which is below size when the text was cut.
  return o.len;
}

// ---- morph: terms ----------------------------------------------------------

int morph_query_parse(const char *value, size_t n, MorphQuery *q) {
  // The zeros matter later: words == 0 marks a code query, and the zero fill ends each stored
  // word.
  memset(q, 0, sizeof *q);
  while (n && (*value == ' ')) value++, n--;
  while (n && value[n - 1] == ' ') n--;
  if (n == 0 || n >= MORPH_QUERY_MAX) return -1;
  // The case of the first letter alone chooses the kind of query: "aorist passive" is words, "Vqp"
  // or "V-AAI" is a code and keeps its case.
  if (value[0] >= 'a' && value[0] <= 'z') {  // plain words
    size_t i = 0;
    while (i < n) {
      while (i < n && (value[i] == ' ' || value[i] == ',' || value[i] == '+' || value[i] == '_'))
        i++;
      if (i >= n) break;
      if (q->words == MORPH_QUERY_WORDS) return -1;
      size_t k = 0;
      while (i < n && value[i] != ' ' && value[i] != ',' && value[i] != '+' && value[i] != '_') {
        // Leaves the last byte as the terminator. A word that is too long is refused rather than
        // cut, since a cut word could match something else.
        if (k + 1 >= sizeof q->word[0]) return -1;
        const char c = value[i++];
        // Lowered because morph_matches lowers the spelled text before comparing.
        q->word[q->words][k++] = c >= 'A' && c <= 'Z' ? (char)(c + 32) : c;
      }
      q->words++;
    }
    return q->words ? 0 : -1;
  }
  memcpy(q->code, value, n);
  q->code[n] = '\0';
  return 0;
}

namespace {

// Whether the Greek code part by part begins with the query.
bool greek_code_match(const char *query, const char *code, const char *code_end) {
  const char *q = query, *c = code;
  for (;;) {
    const char *qe = strchr(q, '-');
    if (!qe) qe = q + strlen(q);
    const char *ce = c;
    while (ce < code_end && *ce != '-') ce++;
    const size_t qn = (size_t)(qe - q);
    // Each query part need only begin the code part in the same position: "V-AA" finds "V-AAI-3S".
    // An empty part fits anything, so "V--3S" leaves tense, voice and mood open.
    if (qn > (size_t)(ce - c) || memcmp(q, c, qn) != 0) return false;
    if (!*qe) return true;
    // The query asks for more parts than the code has.
    if (ce >= code_end) return false;
    q = qe + 1;
    c = ce + 1;
  }
}

// Whether a Hebrew query ("Vqp", "HVqp", "Ncmp") begins one of the
// morphemes of one analysis.
bool hebrew_code_match(const char *query, const char *code, const char *code_end) {
  const char *q = query;
  // 'H' or 'A' counts as a language only before another capital, the part of speech: "AVqp" asks
  // for Aramaic, while "Aamsa" is an adjective in either language.
  if ((q[0] == 'H' || q[0] == 'A') && q[1] >= 'A' && q[1] <= 'Z') {
    if (*code != q[0]) return false;  // the language asked
    q++;
  }
  const size_t qn = strlen(q);
  const char *c = code;
  if (c < code_end && (*c == 'H' || *c == 'A')) c++;
  while (c < code_end) {
    const char *e = c;
    while (e < code_end && *e != '/') e++;
    // Any morpheme may match, not just the first: "Vqp" finds "HC/Vqp3ms". The match is anchored
    // at a morpheme's start, so "qp" does not.
    if (qn <= (size_t)(e - c) && memcmp(q, c, qn) == 0) return true;
    c = e + 1;
  }
  return false;
}

// Looks for w as a whole word, so "perfect" is not found inside "imperfect". Only lower-case
// letters and digits count as part of a word, so text must be lowered first.
bool has_word(const char *text, const char *w) {
  const size_t n = strlen(w);
  // Goes on one byte after a rejected hit, because a later one may stand alone.
  for (const char *p = strstr(text, w); p; p = strstr(p + 1, w)) {
    const bool start = p == text ||
                       !((p[-1] >= 'a' && p[-1] <= 'z') || (p[-1] >= '0' && p[-1] <= '9'));
    const char after = p[n];
    const bool end = !((after >= 'a' && after <= 'z') || (after >= '0' && after <= '9'));
    if (start && end) return true;
  }
  return false;
}

}  // namespace

int morph_matches(const MorphQuery *q, const char *code, int hebrew) {
  if (q->words) {
    // Word queries are answered from the English text, not the code, so they follow the tables
    // above; only the first 511 bytes of the spelling are searched.
    char plain[512];
    morph_spell(code, hebrew, plain, sizeof plain);
    for (char *p = plain; *p; p++)
      if (*p >= 'A' && *p <= 'Z') *p = (char)(*p + 32);
    // each analysis on its own: "aorist imperative" holds for one of them
    for (char *a = plain; a;) {
      char *e = strstr(a, "; or ");
      if (e) *e = '\0';
      // All words must occur in the same analysis, in any order: "plural noun" finds "noun,
      // common, masculine plural absolute".
      bool all = true;
      for (int i = 0; all && i < q->words; i++) all = has_word(a, q->word[i]);
      if (all) return 1;
      a = e ? e + 5 : nullptr;
    }
    return 0;
  }
  // For a code query one matching analysis is enough, so the first hit ends the search.
  const char *s = code;
  for (;;) {
    const char *e = strchr(s, '|');
    if (!e) e = s + strlen(s);
    if (hebrew ? hebrew_code_match(q->code, s, e) : greek_code_match(q->code, s, e)) return 1;
    if (!*e) return 0;
    s = e + 1;
  }
}
