#pragma once

#include <QString>
#include <QUrl>
#include <QWebPage>

// The page of both map views: a page's JavaScript alerts come back as sendData and never open a
// dialog, every request carries one fixed user agent, and the engine keeps no loaded resources or
// pages in memory between loads.
//
// A map page runs scripts of an online map library, and the 3D page is handed the "Scenery"
// object that can create airports. So the page shows the program's own page file and nothing
// else: links, form submissions, script-driven location changes, new windows and dropped files
// are refused, and only the page file the program loaded (again, as a reload does) is accepted.
class myWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit myWebPage(QObject* parent = nullptr);
    ~myWebPage() override;

    static const char* const userAgent;

    // Makes url the page's own page file and loads it in the main frame.
    void loadOwnPage(const QUrl& url);
    QUrl ownPage() const { return m_ownPage; }
    // Whether url names the own page file; a fragment or a query does not make another file.
    bool isOwnPage(const QUrl& url) const;

public slots:
    void javaScriptAlert(QWebFrame* frame, const QString& msg) override;

signals:
    void sendData(QString msg);

protected:
    QString userAgentForUrl(const QUrl& url) const override;
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;

private:
    QUrl m_ownPage;
};
