#pragma once

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Closes any modal window that a test left open by mistake, so that a missing answer fails the
// test that showed the window instead of hanging the whole program; the titles tell which.
class CModalGuard : public QObject
{
public:
    CModalGuard()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_closed << modal->windowTitle();
                modal->close();
            }
        });
        m_timer.start(200);
    }

    // The titles of the windows closed since the last call, joined for a failure message.
    QString takeClosed()
    {
        const QString closed = m_closed.join(QLatin1Char(','));
        m_closed.clear();
        return closed;
    }

private:
    QTimer m_timer;
    QStringList m_closed;
};
