#pragma once

#include <QString>

class QTranslator;

// What the program decides from the system language at start: the translations and the 3D page.
class CStartup
{
public:
    // What must be set before the application object exists. The windows of widgets are plain
    // raster windows: no widget of the program draws through the window's OpenGL surface (the model
    // preview is a window of its own), and the system's OpenGL libraries are then loaded the first
    // time a preview is made instead of with the first window, which took a fifth of the start.
    static void prepareApplication();
    // The language of a locale name: the text before its first "_" ("fr" for "fr_FR").
    static QString languageOf(const QString& localeName);
    static QString systemLanguage();
    // Anything but French gets the English texts, loaded from "vantorscenery_en" in the working
    // directory and installed on the application. A missing file leaves the French texts.
    // Returns whether the translator was installed.
    static bool installTranslator(QTranslator* translator, const QString& language);
    // French also needs Qt's own texts (the standard buttons of the message boxes and dialogs), taken
    // from Qt's installed "qtbase_fr"; every other language keeps Qt's built-in English. Returns
    // whether the translation was found and installed.
    static bool installQtTranslator(QTranslator* translator, const QString& language);
    // The file name of the 3D map page for the language, with its leading "/".
    static QString map3DPage(const QString& language);
    static QString map2DPage();
};
