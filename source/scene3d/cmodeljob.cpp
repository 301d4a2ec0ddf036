/*
 * Turns one pool task into one database read and one queued delivery. run() blocks in readFile(),
 * then wraps the result in a closure that it either executes at once or gives to the hook. The
 * cancel flag, shared with the job's creator, is tested before the read, after it and again on
 * delivery.
 */
#include "cmodeljob.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

namespace {

// Keeps connection names distinct: Qt's registry is process-wide, and adding a name already in use
// replaces that connection.
QAtomicInt connectionCounter;
QAtomicInt liveJobs;

QMutex hookMutex;
CModelJob::PostHook& postHook()
{
    // Returned by reference, so callers hold hookMutex while they use it.
    static CModelJob::PostHook hook;
    return hook;
}

} // namespace

CModelJob::CModelJob(const QString& m3dPath, const QString& model, QObject* receiver, Deliver deliver,
                     std::shared_ptr<std::atomic<bool>> cancelled)
    : m_m3dPath(m3dPath), m_model(model), m_receiver(receiver), m_deliver(std::move(deliver)),
      m_cancelled(std::move(cancelled))
{
    liveJobs.ref();
}

CModelJob::~CModelJob()
{
    liveJobs.deref();
}

void CModelJob::run()
{
    if (m_cancelled && m_cancelled->load())
        return;
    const ModelFootprint result = readFile(m_m3dPath, m_model);
    if (m_cancelled && m_cancelled->load())
        return;
    // The receiver outlives every running job: it cancels and waits for them before it goes away,
    // and a call still queued for it is dropped with it.
    QObject* receiver = m_receiver;
    if (!receiver)
        return;
    // Local copies keep this out of the closure, which may run after the pool has deleted the job.
    const Deliver deliver = m_deliver;
    const std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    const std::function<void()> post = [receiver, deliver, cancelled, result]() {
        QMetaObject::invokeMethod(
            receiver,
            [deliver, cancelled, result]() {
                // Cancelling can happen while the call waits in the event queue; a null flag means
                // the job cannot be cancelled.
                if (!cancelled || !cancelled->load())
                    deliver(result);
            },
            Qt::QueuedConnection);
    };
    PostHook hook;
    {
        // The hook is copied under the lock but called outside it, so it may itself call
        // setPostHook().
        QMutexLocker lock(&hookMutex);
        hook = postHook();
    }
    if (hook)
        hook(m_model, post);
    else
        post();
}

ModelFootprint CModelJob::readFile(const QString& m3dPath, const QString& model)
{
    ModelFootprint result;
    const QString name = QStringLiteral("M3D-job-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Opened read-write but never created: a model database that is gone must be reported,
        // not replaced by an empty file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        // Encoding keeps a # or ? in the path from ending it: a folder a#1 becomes a%231.
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(m3dPath).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?mode=rw"));
        if (m3dPath.isEmpty() || !db.open()) {
            result.status = ModelFootprint::DatabaseError;
            result.errorText = db.lastError().text();
            // An empty path skips open(), which leaves no driver text to report.
            if (result.errorText.trimmed().isEmpty())
                result.errorText = QStringLiteral("unable to open database file");
        } else {
            result = CObject3D::readModel(db, model);
        }
        db.close();
    }
    // The inner scope has destroyed db by now; removing a connection while a handle remains makes
    // Qt warn that it is still in use.
    QSqlDatabase::removeDatabase(name);
    return result;
}

void CModelJob::setPostHook(PostHook hook)
{
    QMutexLocker lock(&hookMutex);
    postHook() = std::move(hook);
}

int CModelJob::liveCount()
{
    return liveJobs.loadRelaxed();
}
