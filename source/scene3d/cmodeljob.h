#pragma once

#include "cobject3d.h"

#include <QRunnable>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// Reads one model of a loading project on a pool thread. It is given the model database's file
// and the model's name, never an object: it opens a connection of its own, reads the model, drops
// the connection and hands the result to the receiver's thread by a queued call. Nothing is posted
// once the load it belongs to has been cancelled.
class CModelJob : public QRunnable
{
public:
    using Deliver = std::function<void(const ModelFootprint&)>;

    CModelJob(const QString& m3dPath, const QString& model, QObject* receiver, Deliver deliver,
              std::shared_ptr<std::atomic<bool>> cancelled);
    ~CModelJob() override;

    void run() override;

    // The whole work of a job, on the calling thread: a connection of its own to the file, the
    // model's rows read, the connection removed. A file that cannot be opened is a database error.
    static ModelFootprint readFile(const QString& m3dPath, const QString& model);

    // For the tests: when set, a job hands the posting of its result to this function instead of
    // posting it at once, so that a test chooses the order and the moment results arrive. It is
    // called on the job's thread; post() may be called later from any thread.
    using PostHook = std::function<void(const QString& model, const std::function<void()>& post)>;
    static void setPostHook(PostHook hook);
    // For the tests: jobs that exist (queued, running or holding a result), so a test sees none
    // is left behind.
    static int liveCount();

private:
    QString m_m3dPath;
    QString m_model;
    QObject* m_receiver;
    Deliver m_deliver;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
