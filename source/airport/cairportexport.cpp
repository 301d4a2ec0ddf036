#include "cairportexport.h"

#include "cairport.h"
#include "ccsvwriter.h"
#include "ciodatabase.h"
#include "cuserprompt.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTextStream>

#include <memory>
#include <vector>

namespace {

using Table = CIODataBase::Table;

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// The tables of each kind, in the order of their blocks in the file.
std::vector<const char*> blockTables(int kind)
{
    switch (kind) {
    case CAirportExport::All:
        return {"APT", "COM", "RWY", "ILS"};
    case CAirportExport::Apt:
        return {"APT"};
    case CAirportExport::Rwy:
        return {"RWY"};
    case CAirportExport::Ils:
        return {"ILS"};
    case CAirportExport::Com:
        return {"COM"};
    default:
        return {};
    }
}

QVariant cell(const QSqlTableModel* model, int row, int column)
{
    return model->data(model->index(row, column), Qt::EditRole);
}

// The type column of APT or COM. A relational model holds, for a row as it was read, the name the
// lookup join gives (nothing at all for an id without a lookup row), and the id itself only for a
// cell set in the form or in a new record. The file must carry the id in every case.
class TypeIds
{
public:
    TypeIds(QSqlRelationalTableModel* model, int column, const QString& storedSql)
        : m_model(model), m_column(column), m_stored(model->database())
    {
        const QSqlRelation relation = model->relation(column);
        m_relational = relation.isValid();
        if (!m_relational)
            return;
        QSqlQuery lookup(model->database());
        lookup.setForwardOnly(true);
        if (!lookup.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                             .arg(quoted(relation.indexColumn()), quoted(relation.displayColumn()),
                                  quoted(relation.tableName())))) {
            qWarning() << "CAirportExport: lookup" << relation.tableName() << lookup.lastError().text();
        }
        QSet<QString> twice;
        while (lookup.next()) {
            const QString name = lookup.value(1).toString();
            if (m_ids.contains(name))
                twice.insert(name);
            m_ids.insert(name, lookup.value(0));
        }
        // A name given to two ids could only be mapped to one of them by chance.
        for (const QString& name : twice)
            m_ids.remove(name);
        m_stored.prepare(storedSql);
    }

    // binds: the values that find the row in its table, for the ids the model cannot tell.
    QVariant id(int row, const QVariantList& binds)
    {
        const QModelIndex index = m_model->index(row, m_column);
        const QVariant shown = m_model->data(index, Qt::EditRole);
        // Without a lookup the column shows what it stores.
        if (!m_relational)
            return shown;
        // A row waiting for deletion shows its name again even though it counts as changed, so a
        // name is looked up first; no id is written as a lookup name.
        if (!shown.isNull()) {
            const auto found = m_ids.constFind(shown.toString());
            if (found != m_ids.constEnd())
                return found.value();
        }
        if (m_model->isDirty(index))
            return shown;
        for (int i = 0; i < binds.size(); ++i)
            m_stored.bindValue(i, binds.at(i));
        if (!m_stored.exec()) {
            qWarning() << "CAirportExport: stored type" << m_stored.lastQuery()
                       << m_stored.lastError().text();
            return shown;
        }
        if (!m_stored.next())
            return shown;
        const QVariant id = m_stored.value(0);
        if (m_stored.next())
            qWarning() << "CAirportExport: rows sharing their key have different types" << binds;
        m_stored.finish();
        return id;
    }

private:
    QSqlRelationalTableModel* m_model;
    int m_column;
    bool m_relational = false;
    QSqlQuery m_stored;
    QHash<QString, QVariant> m_ids;
};

void refuse(const QString& text)
{
    qWarning() << "CAirportExport:" << text;
    CUserPrompt::warning(nullptr, CAirportExport::tr("Erreur CSV"), text, QMessageBox::Ok,
                         QMessageBox::NoButton, Qt::PlainText);
}

} // namespace

CAirportExport::CAirportExport(const CAirport& airport) : m_airport(airport) {}

QString CAirportExport::label(int kind)
{
    static const char* const labels[] = {"ALL", "APT", "RWY", "ILS", "COM"};
    if (kind < All || kind > Com)
        return QString();
    return QLatin1String(labels[kind]);
}

bool CAirportExport::write(int kind, const QDir& projectDir, const QDate& date)
{
    m_fileName.clear();
    const QString kindLabel = label(kind);
    QSqlRelationalTableModel* apt = m_airport.aptModel();
    if (kindLabel.isEmpty() || !apt || !m_airport.comModel() || !m_airport.rwyModel() ||
        !m_airport.ilsModel()) {
        qWarning() << "CAirportExport: nothing to export, kind" << kind;
        return false;
    }
    // With no APT row both are empty, and both are refused below.
    const bool hasApt = apt->rowCount() > 0;
    const QString key = hasApt ? cell(apt, 0, apt->fieldIndex(QStringLiteral("ukey"))).toString() : QString();
    const QString ident =
        hasApt ? cell(apt, 0, apt->fieldIndex(QStringLiteral("iden"))).toString() : QString();

    // The ident can come from an imported file, and it names a folder and a file: it must stay one
    // plain name inside the project folder.
    if (!CIODataBase::checkPathComponent(ident))
        return false;
    // The whole text first: a refused key or value then leaves no folder and no file behind.
    QString text;
    if (!buildText(kind, key, &text))
        return false;

    // One level only. A project folder that is not there is not made here; the file then cannot be
    // opened. An empty path would put the folder at the root of the disk.
    const bool projectReady = !projectDir.path().isEmpty() && projectDir.exists();
    if (projectReady && !QFileInfo::exists(projectDir.filePath(ident)))
        projectDir.mkdir(ident);
    m_fileName = CIODataBase::airportFileName(projectDir, ident, kindLabel, date);
    if (!projectReady) {
        refuse(tr("Impossible d'ouvrir le fichier %1").arg(m_fileName));
        return false;
    }
    // A full disk is reported by the commit, and the old file, if any, stays.
    const bool ok = CCsvWriter::writeFile(m_fileName, tr("Impossible d'ouvrir le fichier %1"),
                                          [&](CCsvWriter& writer) {
                                              writer.stream() << text;
                                              return true;
                                          });
    if (!ok)
        return false;
    CUserPrompt::information(
        nullptr, QString(),
        tr("Les données de l'aéroport %1 ont été ajoutées dans %2").arg(ident, m_fileName), QMessageBox::Ok,
        QMessageBox::NoButton, Qt::PlainText);
    return true;
}

bool CAirportExport::buildText(int kind, const QString& key, QString* text) const
{
    QTextStream out(text);
    for (const char* name : blockTables(kind)) {
        const Table& t = *CIODataBase::findTable(QStringLiteral("GEN"), QLatin1String(name));
        const QString table = t.table;
        QSqlTableModel* model = nullptr;
        QSqlRelationalTableModel* relational = nullptr;
        QString typeSql;
        int typeColumn = -1;
        int ckeyColumn = -1;
        if (table == QLatin1String("APT")) {
            model = relational = m_airport.aptModel();
            typeColumn = t.columnIndex(QStringLiteral("atyp"));
            typeSql = QStringLiteral("SELECT DISTINCT atyp FROM APT WHERE ukey = ?");
        } else if (table == QLatin1String("COM")) {
            model = relational = m_airport.comModel();
            typeColumn = t.columnIndex(QStringLiteral("ctyp"));
            ckeyColumn = t.columnIndex(QStringLiteral("ckey"));
            typeSql = QStringLiteral("SELECT DISTINCT ctyp FROM COM WHERE capt = ? AND ckey = ?");
        } else if (table == QLatin1String("RWY")) {
            model = m_airport.rwyModel();
        } else {
            model = m_airport.ilsModel();
        }

        // The model's columns are those of the table as stored; each exchange column is found there
        // by name, so the line never depends on the order the table was created in.
        const QSqlRecord stored = model->database().record(model->tableName());
        QVector<int> positions;
        for (const QString& column : t.columns) {
            const int position = stored.indexOf(column);
            if (position < 0) {
                refuse(tr("La table %1 n'a pas de colonne %2.\nAucun fichier n'a été écrit.")
                           .arg(table, column));
                return false;
            }
            positions << position;
        }
        std::unique_ptr<TypeIds> typeIds;
        if (relational)
            typeIds = std::make_unique<TypeIds>(relational, positions.at(typeColumn), typeSql);

        // APT: the airport's own row only.
        const int rowCount = table == QLatin1String("APT") ? qMin(1, model->rowCount()) : model->rowCount();
        QList<QSqlRecord> rows;
        for (int row = 0; row < rowCount; ++row) {
            QSqlRecord record;
            for (int i = 0; i < t.count(); ++i) {
                QSqlField field(t.columns.at(i));
                if (i == typeColumn) {
                    QVariantList binds{m_airport.ukey};
                    if (ckeyColumn >= 0)
                        binds << cell(model, row, positions.at(ckeyColumn));
                    field.setValue(typeIds->id(row, binds));
                } else {
                    field.setValue(cell(model, row, positions.at(i)));
                }
                record.append(field);
            }
            rows << record;
        }
        if (CIODataBase::writeBlock(out, t, key, rows) < 0)
            return false;
    }
    out.flush();
    return out.status() == QTextStream::Ok;
}
