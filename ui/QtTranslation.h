// Qt's own texts (message box buttons, field context menus) in Russian, whatever the locale.
#pragma once

class QCoreApplication;

// Installs Qt's Russian translation when Qt's translations folder has it; else Qt's texts stay English.
void LoadQtTranslation(QCoreApplication& application);
