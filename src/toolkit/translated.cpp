/*
 * Loads the Qt base catalogue that matches the program's language, and installs nothing when there
 * is no language or loading fails.
 */
#include "toolkit/translated.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void LoadQtTranslations(QCoreApplication& application)
{
    const std::string language = CatalogueLanguage();
    if (language.empty())
        return;
    auto* translator = new QTranslator(&application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qtbase_pt_BR", else "qtbase_pt".
    if (translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language), folder)
        && QCoreApplication::installTranslator(translator))
        return;
    // An installed translator must outlive this call, so its parent, the application, frees it; a
    // failed one goes now.
    delete translator;
}
