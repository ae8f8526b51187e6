/*
 * Equality and prefix tests that leave letter case to Qt's case-insensitive comparison.
 */
#include "CaseFold.h"

bool SameTextIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool StartsWithIgnoringCase(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}
