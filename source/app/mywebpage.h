#pragma once

#include <QString>
#include <QWebPage>

// The page of both map views: a page's JavaScript alerts come back as sendData and never open a
// dialog, every request carries one fixed user agent, and the engine keeps no loaded resources or
// pages in memory between loads.
class myWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit myWebPage(QObject* parent = nullptr);
    ~myWebPage() override;

    static const char* const userAgent;

public slots:
    void javaScriptAlert(QWebFrame* frame, const QString& msg) override;

signals:
    void sendData(QString msg);

protected:
    QString userAgentForUrl(const QUrl& url) const override;
};
