/*
 * Wires a receiver's slots to signals by name at run time, through Qt's meta-object data. For each
 * slot that carries the prefix, connectSlotsByPrefix searches root and its descendants for an
 * object whose name comes next, and matchingSignal picks that object's signal by the rest of the
 * name and by its arguments. The objects must exist and have their names before the call.
 */
#include "slotsbyprefix.h"

#include <QByteArray>
#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

namespace {

// The first signal of sender that the slot's name after "<objectName>_" names and whose
// arguments the slot can take; an invalid method when there is none.
QMetaMethod matchingSignal(const QObject* sender, const QByteArray& signalName, const QMetaMethod& slot)
{
    const QMetaObject* meta = sender->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod signal = meta->method(i);
        if (signal.methodType() != QMetaMethod::Signal || signal.name() != signalName)
            continue;
        // Overloads share a name, so the arguments decide; a slot may take fewer than the signal
        // sends.
        if (QMetaObject::checkConnectArgs(signal, slot))
            return signal;
    }
    return QMetaMethod();
}

} // namespace

int connectSlotsByPrefix(QObject* receiver, QObject* root, const char* prefix)
{
    const QByteArray start(prefix);
    QList<QObject*> senders = root->findChildren<QObject*>();
    senders.prepend(root);
    const QMetaObject* meta = receiver->metaObject();
    int made = 0;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod slot = meta->method(i);
        const QByteArray name = slot.name();
        if (slot.methodType() != QMetaMethod::Slot || !name.startsWith(start))
            continue;
        bool found = false;
        for (const QObject* sender : qAsConst(senders)) {
            const QByteArray objectName = sender->objectName().toLatin1();
            if (objectName.isEmpty() || !name.startsWith(start + objectName + '_'))
                continue;
            const QMetaMethod signal =
                matchingSignal(sender, name.mid(start.size() + objectName.size() + 1), slot);
            // Object names may contain '_': for "p_a_b_clicked" an object "a" fits but has no
            // signal "b_clicked", so the search goes on to "a_b".
            if (!signal.isValid())
                continue;
            QObject::connect(sender, signal, receiver, slot);
            ++made;
            found = true;
            break;
        }
        if (!found)
            qWarning() << "connectSlotsByPrefix: no signal for" << slot.methodSignature();
    }
    return made;
}
