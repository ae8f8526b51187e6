// Qt's own texts (the buttons of message boxes, the context menus of
// fields) in Russian, as the rest of the window is, whatever the locale.
#pragma once

class QCoreApplication;

// Installs Qt's Russian translation from Qt's translations folder, when
// it is there; without it Qt's texts stay English.
void LoadQtTranslation(QCoreApplication& application);
