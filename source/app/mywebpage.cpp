/*
 * Holds a map view to the one page file the program loads: loadOwnPage records the address, and
 * acceptNavigationRequest lets a request through only if it comes from the main frame and
 * isOwnPage finds the same file in it.
 */
#include "mywebpage.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QWebFrame>
#include <QWebSettings>

namespace {

QUrl pageFile(const QUrl& url)
{
    // Makes spellings of one file comparable: maps/../map.html?z=3#top and map.html come out
    // equal.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::NormalizePathSegments);
}

} // namespace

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

void myWebPage::loadOwnPage(const QUrl& url)
{
    m_ownPage = url;
    mainFrame()->load(url);
}

bool myWebPage::isOwnPage(const QUrl& url) const
{
    // Before the first loadOwnPage the stored address is empty and no local file, so nothing
    // matches.
    return m_ownPage.isLocalFile() && url.isLocalFile() && pageFile(url) == pageFile(m_ownPage);
}

void myWebPage::javaScriptAlert(QWebFrame*, const QString& msg)
{
    emit sendData(msg);
}

QString myWebPage::userAgentForUrl(const QUrl&) const
{
    return QLatin1String(userAgent);
}

bool myWebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType)
{
    // No frame is a new window. Frames inside the page get nothing either: the pages have none.
    if (frame == mainFrame() && isOwnPage(request.url()))
        return true;
    qWarning() << "myWebPage: navigation refused" << request.url().toString();
    return false;
}
