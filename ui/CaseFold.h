// Comparison of list texts without regard to letter case. The texts come
// from code page 1251, so the letters that matter are Latin A-Z, Cyrillic
// А-Я, Ё and the other paired letters of the code page (Ђ, Ѓ, Є, Ѕ, І, Ї,
// Ј, Љ, Њ, Ћ, Ќ, Ў, Џ, Ґ); Unicode simple case folding pairs exactly these
// and no other characters of the code page with each other.
#pragma once

#include <QString>

bool SameTextIgnoringCase(const QString& a, const QString& b);

// True when text begins with prefix, letter case ignored.
bool StartsWithIgnoringCase(const QString& text, const QString& prefix);
