/*
 * Reduces the system locale to a language code and tests it only for French or not French, which
 * settles the translator and the 3D page. The two install functions make opposite tests, so one
 * language never gets both translators.
 */
#include "cstartup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void CStartup::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

QString CStartup::languageOf(const QString& localeName)
{
    // A name without "_", such as "C", comes back whole and so counts as not French.
    return localeName.section(QLatin1Char('_'), 0, 0);
}

QString CStartup::systemLanguage()
{
    return languageOf(QLocale::system().name());
}

bool CStartup::installTranslator(QTranslator* translator, const QString& language)
{
    if (language == QLatin1String("fr"))
        return false;
    qDebug() << "english version loaded";
    translator->load(QStringLiteral("vantorscenery_en"));
    // The application keeps only the pointer, so the caller's translator must outlive its use.
    QCoreApplication::installTranslator(translator);
    return true;
}

bool CStartup::installQtTranslator(QTranslator* translator, const QString& language)
{
    if (language != QLatin1String("fr"))
        return false;
    if (!translator->load(QStringLiteral("qtbase_fr"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator);
    return true;
}

QString CStartup::map3DPage(const QString& language)
{
    return language == QLatin1String("fr") ? QStringLiteral("/gm_scenery_fr.html")
                                           : QStringLiteral("/gm_scenery_en.html");
}

QString CStartup::map2DPage()
{
    return QStringLiteral("/bm_scenery.html");
}
