#include "mywebpage.h"

#include <QWebSettings>

const char* const myWebPage::userAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/535.2 (KHTML, like Gecko) "
    "Chrome/15.0.874.121 Safari/535.2";

myWebPage::myWebPage(QObject* parent) : QWebPage(parent)
{
    // These hold for every page of the process.
    QWebSettings::clearMemoryCaches();
    QWebSettings::setObjectCacheCapacities(0, 0, 0);
    QWebSettings::setMaximumPagesInCache(0);
}

myWebPage::~myWebPage() = default;

void myWebPage::javaScriptAlert(QWebFrame*, const QString& msg)
{
    emit sendData(msg);
}

QString myWebPage::userAgentForUrl(const QUrl&) const
{
    return QLatin1String(userAgent);
}
