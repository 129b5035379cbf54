// The window's side of the catalogues (host/translate.h): a translated text
// as a QString, and Qt's own texts (the file dialog, the standard buttons)
// in the language the program's texts come in.
#pragma once

#include "host/translate.h"

#include <QString>

class QCoreApplication;

inline QString QTr(const char* text) { return QString::fromUtf8(Tr(text)); }

// Installs Qt's own catalogue (qt6-translations-l10n) for the language of the
// program's catalogue, so the file dialog never speaks another language than
// the window. English, or a language Qt has no catalogue for, installs none.
void LoadQtTranslations(QCoreApplication& application);
