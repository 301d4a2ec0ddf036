/*
 * Swaps in a Qt message handler for the object's lifetime and stores each message with its type in
 * one list, which of() filters. Qt takes a plain function pointer without an object, so the list
 * and its mutex are static and shared: a second capture made while one lives clears what the first
 * collected.
 */
#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the diagnostics written while it lives, from any thread, instead of printing them.
class CMessageCapture
{
public:
    CMessageCapture()
    {
        QMutexLocker lock(&mutex());
        messages().clear();
        m_previous = qInstallMessageHandler(&CMessageCapture::handle);
    }
    ~CMessageCapture()
    {
        // The earlier handler returns first, so that later messages go to it and not into the list
        // being cleared.
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&mutex());
        messages().clear();
    }
    CMessageCapture(const CMessageCapture&) = delete;
    CMessageCapture& operator=(const CMessageCapture&) = delete;

    QStringList of(QtMsgType type) const
    {
        QMutexLocker lock(&mutex());
        QStringList texts;
        for (const auto& m : messages()) {
            if (m.first == type)
                texts << m.second;
        }
        return texts;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        QMutexLocker lock(&mutex());
        messages().append({type, text});
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QList<QPair<QtMsgType, QString>>& messages()
    {
        static QList<QPair<QtMsgType, QString>> m;
        return m;
    }
    QtMessageHandler m_previous = nullptr;
};
