/*
 * Keeps one airport of the scenery database in four editable models (airport, runways, radios,
 * ILS) and turns it into map scripts, scene items and export files. createModels must come first;
 * selectAirportData then filters all four by one key, and that key, held in ukey, is what saving
 * and deleting go by. Edits from forms, drags and the new-record methods stay in the models'
 * caches until a submit method writes them inside a transaction. Positions are held in seconds of
 * arc and headings in degrees. Scripts for the map page leave through the aEvaluateJS signal.
 */
#include "cairport.h"

#include "airportcolumns.h"
#include "angles.h"
#include "cairportexport.h"
#include "cairportkeycarry.h"
#include "cnode.h"
#include "crecorddelegate.h"
#include "crecordrelationalmodel.h"
#include "crunway.h"
#include "csceneryglobalvar.h"
#include "ctaxiexport.h"
#include "ctaxiprojectfile.h"
#include "ctaxiscene.h"
#include "cuserprompt.h"
#include "jstext.h"
#include "maptype.h"
#include "planprojection.h"
#include "sqlmgr.h"

#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDateTime>
#include <QDebug>
#include <QPainter>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QStyleOptionGraphicsItem>

#include <cmath>
#include <iterator>

namespace {


// One fixed row of a type table: the id stored in the airport or radio record, and the name shown
// for it.
struct LookupRow
{
    int id;
    const char* name;
};

// The order counts as well as the content: holdsExactly compares row by row in insertion order, so
// moving, adding or renaming an entry makes the next start refill the table. newApt stores 2 from
// this list as the type of a new airport.
const LookupRow kAptTypes[] = {{0, "Unknown"},       {2, "Airport"},      {4, "Heliport"},
                               {8, "Seaplane base"}, {16, "Balloonport"}, {32, "Gliderport"},
                               {64, "Stolport"},     {128, "Ultralight"}};
// newCom gives a new radio the id 0, so that entry has to stay for the type box to have a name to
// show.
const LookupRow kComTypes[] = {{0, "Unknown"},  {1, "Tower"},      {2, "Clearance"},  {4, "Ground"},
                               {8, "Approach"}, {16, "Departure"}, {32, "FSS"},       {64, "Center"},
                               {128, "ATIS"},   {256, "CTAF"},     {512, "Multicom"}, {1024, "Emergency"}};

// Reads through the model, so an edit that is still pending is returned instead of the stored
// value.
QVariant cell(const QSqlTableModel* model, int row, int column)
{
    return model->data(model->index(row, column), Qt::EditRole);
}

// A missing row, a null and a text that is no number all convert to 0. The check is for texts such
// as "nan" or "inf", which do convert: one of them would spread through every heading and
// coordinate computed from it.
double number(const QSqlTableModel* model, int row, int column)
{
    const double value = cell(model, row, column).toDouble();
    return std::isfinite(value) ? value : 0.0;
}

QString text(const QSqlTableModel* model, int row, int column)
{
    return cell(model, row, column).toString();
}

// Changes the model's cache only, since the models are set to manual submit; the database sees the
// value at the next submit.
void setCell(QSqlTableModel* model, int row, int column, const QVariant& value)
{
    model->setData(model->index(row, column), value, Qt::EditRole);
}

// Every ident of an ILS names its runway end with two characters; a one-character "9" means "09".
QString paddedRunwayEnd(const QString& irwy)
{
    // The padded form is for comparing with runway end ids: "9" becomes "09", while "27" and "09L"
    // stay as they are.
    return irwy.size() == 1 ? QLatin1Char('0') + irwy : irwy;
}

// Runway number of an end from its magnetic heading: 01 to 36, north being 36.
QString runwayId(double magneticHeading)
{
    // Rounds to the nearest ten degrees: 94 gives 9.4 and so "09", while 4 gives 0, which has no
    // runway and becomes "36". 355 gives 35.5, rounds up and is "36" too.
    int n = static_cast<int>(std::round(degreesZeroTo360(magneticHeading) / 10.0));
    if (n == 0)
        n = 36;
    else if (n > 36)
        n -= 36;
    // The field width of 2 with a zero as filler makes "09" out of 9, the form in which ids are
    // stored and compared.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The letter that tells parallel runways apart ends an end's id: "17L" and "35R" are one runway, the
// left one of a pair. Renumbering an end keeps it.
QString parallelLetter(const QString& endId)
{
    // "17l" gives "L" and "09" gives an empty string, so the result can be appended to a new
    // number without a test.
    const QString last = endId.right(1).toUpper();
    return last.size() == 1 && QStringLiteral("LRC").contains(last) ? last : QString();
}

// Fixed notation never switches to an exponent, and QString::number writes a point whatever the
// user's locale, so the text is valid in a script. Eight decimals of a degree are about a
// millimetre on the ground.
QString number8(double value)
{
    return QString::number(value, 'f', 8);
}

// Guards the methods that take coordinates from outside, so that no NaN or infinity reaches a
// model or a script.
bool finite(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

// True when the table already holds exactly these rows, in this order, with whole-number ids and
// text names: what a refill would write.
bool holdsExactly(const QSqlDatabase& db, const QString& table, const LookupRow* rows, size_t count)
{
    // A table that does not exist makes the query fail, which counts as a mismatch and leads to
    // the refill that creates it.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT id, name, typeof(id), typeof(name) FROM %1 ORDER BY rowid").arg(table)))
        return false;
    size_t i = 0;
    while (query.next()) {
        // The test for i == count must stay first: with a surplus row in the table it stops the
        // comparison before rows[i] is read past the end of the array.
        if (i == count || query.value(2).toString() != QLatin1String("integer") ||
            query.value(3).toString() != QLatin1String("text") || query.value(0).toLongLong() != rows[i].id ||
            query.value(1).toString() != QLatin1String(rows[i].name))
            return false;
        ++i;
    }
    // Catches the table that is too short: every row it has matched, but some of ours are missing.
    return i == count;
}

} // namespace

// The models do not exist until createModels runs. The scene may be null, in which case
// addRunwaysToScene does nothing. The clock is a callable member, so record keys and export dates
// follow whatever function it holds.
CAirport::CAirport(CTaxiScene* scene, const QString& iden)
    : QObject(nullptr), settings(CSceneryGlobalVar::instance()), iden(iden), scene(scene),
      clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
}

// The square is centred on the item's own position and has the size of the circle that paint
// draws; Qt repaints by this rectangle, so the two have to change together.
QRectF CAirport::boundingRect() const
{
    return QRectF(-20, -20, 40, 40);
}

void CAirport::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(isSelected() ? settings->penColorSelected : settings->penColorAxialLine);
    painter->setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
    painter->drawLine(QPointF(-20, 0), QPointF(20, 0));
    painter->drawLine(QPointF(0, 20), QPointF(0, -20));
    painter->drawEllipse(QRect(-20, -20, 40, 40));
}

// ---------------------------------------------------------------------------------------------
// Models

bool CAirport::rebuildLookupTables(const QSqlDatabase& db)
{
    // Ties a table's name to its rows and their number, so that the check and the refill below run
    // over the same list.
    struct Table
    {
        const char* name;
        const LookupRow* rows;
        size_t count;
    };
    const Table tables[] = {{"AptType", kAptTypes, std::size(kAptTypes)},
                            {"ComType", kComTypes, std::size(kComTypes)}};
    // The lookups must always hold exactly our rows. They are rewritten only when they do not:
    // a write at every start would cost a synchronised commit and touch the user's database for
    // nothing. A refill that fails half-way must not leave the forms without types: the old rows
    // stay.
    bool same = true;
    // Once one table differs the other is no longer compared, because the refill rewrites both
    // anyway.
    for (const Table& table : tables)
        same = same && holdsExactly(db, QLatin1String(table.name), table.rows, table.count);
    if (same)
        return true;
    // The copy refers to the same connection; it is needed because a transaction cannot be begun
    // on a const object.
    QSqlDatabase gen = db;
    if (!gen.transaction()) {
        SqlMgr::showQueryError(QStringLiteral("BEGIN"), gen.lastError());
        return false;
    }
    QSqlQuery query(gen);
    // Prepares and runs one statement, with its values bound in order. The shared query object
    // keeps the error of the statement that failed, which is what gets shown further down.
    auto run = [&query](const QString& sql, const QVariantList& values = {}) {
        if (!query.prepare(sql))
            return false;
        for (const QVariant& value : values)
            query.addBindValue(value);
        return query.exec();
    };
    bool ok = true;
    for (const Table& table : tables) {
        const QString name = QLatin1String(table.name);
        // The table is emptied rather than dropped, so one that already exists keeps its
        // definition.
        ok = run(QStringLiteral("create table if not exists %1(id int, name varchar(20))").arg(name)) &&
             run(QStringLiteral("delete from %1").arg(name));
        for (size_t i = 0; ok && i < table.count; ++i) {
            ok = run(QStringLiteral("insert into %1 values(?, ?)").arg(name),
                     {table.rows[i].id, QLatin1String(table.rows[i].name)});
        }
        // Leaves the loop before the next table's statements can replace the error held in the
        // query.
        if (!ok)
            break;
    }
    if (!ok) {
        // The message comes before finish and rollback, while the query still holds the error of
        // the failed statement.
        SqlMgr::showQueryError(query);
        query.finish();
        gen.rollback();
        return false;
    }
    // The statement is ended before the commit, so that no active query on the connection stands
    // in its way.
    query.finish();
    if (!gen.commit()) {
        SqlMgr::showQueryError(QStringLiteral("COMMIT"), gen.lastError());
        // A failed commit can leave the transaction open; without this rollback the next one on
        // the connection could not begin.
        gen.rollback();
        return false;
    }
    return true;
}

// The models and mappers become children of owner and are destroyed with it. The lookup tables
// come before the relations that join to them, and a failure to rebuild them does not stop the
// forms from being set up.
void CAirport::createModels(QObject* owner)
{
    const QSqlDatabase db = QSqlDatabase::database(settings->connGEN);
    rebuildLookupTables(db);

    // An APT or COM row whose type id has no lookup row must still be shown and kept, hence the
    // left join and the model that finds rows without the lookup column.
    auto* apt = new CRecordRelationalModel(owner, db);
    apt->setTable(QStringLiteral("APT"));
    // With manual submit an edit waits in the cache until one of the submit methods writes it; the
    // transactions and the dirty flags of this class rest on that.
    apt->setEditStrategy(QSqlTableModel::OnManualSubmit);
    apt->setJoinMode(QSqlRelationalTableModel::LeftJoin);
    apt->setRelation(AptAtyp,
                     QSqlRelation(QStringLiteral("AptType"), QStringLiteral("id"), QStringLiteral("name")));
    m_aptModel = apt;

    auto* com = new CRecordRelationalModel(owner, db);
    com->setTable(QStringLiteral("COM"));
    com->setEditStrategy(QSqlTableModel::OnManualSubmit);
    com->setJoinMode(QSqlRelationalTableModel::LeftJoin);
    com->setRelation(ComCtyp,
                     QSqlRelation(QStringLiteral("ComType"), QStringLiteral("id"), QStringLiteral("name")));
    com->setSort(ComCnam, Qt::AscendingOrder);
    m_comModel = com;

    // Without a lookup column the same model only adds its check that every write found its row.
    m_rwyModel = new CRecordRelationalModel(owner, db);
    rwyModel()->setTable(QStringLiteral("RWY"));
    rwyModel()->setEditStrategy(QSqlTableModel::OnManualSubmit);

    m_ilsModel = new CRecordRelationalModel(owner, db);
    ilsModel()->setTable(QStringLiteral("ILS"));
    ilsModel()->setEditStrategy(QSqlTableModel::OnManualSubmit);
    ilsModel()->setSort(IlsName, Qt::AscendingOrder);

    // Every form shows an empty column as an empty field, and the type boxes their lookup names.
    auto makeMapper = [owner](QSqlTableModel* model) {
        // Auto-submit moves a field's content into the model when the user leaves the field or
        // presses Enter. The model itself submits manually, so this still writes nothing to the
        // database.
        auto* mapper = new QDataWidgetMapper(owner);
        mapper->setModel(model);
        mapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
        // A mapper creates a delegate of its own and does not delete it when another is set, so
        // the first one is fetched before the exchange and deleted after it.
        QAbstractItemDelegate* stock = mapper->itemDelegate();
        mapper->setItemDelegate(new CRecordDelegate(mapper));
        delete stock;
        return mapper;
    };
    m_aptMapper = makeMapper(m_aptModel);
    m_comMapper = makeMapper(m_comModel);
    m_rwyMapper = makeMapper(m_rwyModel);
    m_ilsMapper = makeMapper(m_ilsModel);
}

// ---------------------------------------------------------------------------------------------
// Selection, submits, deletions

void CAirport::selectAirportData(const QString& key)
{
    // Nothing to select before createModels has run.
    if (!aptModel())
        return;
    // Remembers the key under which the records are stored. keyEdited compares the form with it,
    // and the delete goes by it.
    ukey = key;
    // A model filter takes no bound value, so the key goes in as the driver's own literal.
    QSqlField field(QStringLiteral("key"), QVariant::String);
    field.setValue(key);
    // The driver adds the quotes and doubles those inside, so a key such as A'B goes into the
    // filter as 'A''B' and cannot end the literal early.
    const QString literal = aptModel()->database().driver()->formatValue(field);
    struct Selection
    {
        QSqlTableModel* model;
        QDataWidgetMapper* mapper;
        const char* column;
    };
    // The columns carry their table's name because the airport and radio models join a lookup
    // table, where a bare column name could be ambiguous.
    const Selection selections[] = {{aptModel(), aptMapper(), "APT.ukey"},
                                    {comModel(), comMapper(), "COM.capt"},
                                    {rwyModel(), rwyMapper(), "RWY.rapt"},
                                    {ilsModel(), ilsMapper(), "ILS.iapt"}};
    for (const Selection& s : selections) {
        // Selecting again throws away the model's pending edits, so whoever calls this for another
        // airport has to have saved or given up the changes before.
        s.model->setFilter(QStringLiteral("%1 = %2").arg(QLatin1String(s.column), literal));
        if (!s.model->select())
            qWarning() << "CAirport::selectAirportData" << s.model->tableName()
                       << s.model->lastError().text();
        // Qt loads the rows in portions when the driver cannot tell the size of a result, as with
        // SQLite. Without this loop rowCount would count only the first portion, and the loops
        // over runways and ILS would miss the rest.
        while (s.model->canFetchMore())
            s.model->fetchMore();
        s.mapper->toFirst();
    }
    qDebug() << "aptModel->rowCount" << aptModel()->rowCount();
    qDebug() << "rwyModel->rowCount" << rwyModel()->rowCount();
    qDebug() << "comModel->rowCount" << comModel()->rowCount();
    qDebug() << "ilsModel->rowCount" << ilsModel()->rowCount();
    // Comes last because it reads the airport's position from the row just selected.
    updateReferencePoint();
}

void CAirport::updateReferencePoint()
{
    // With no airport row both values read as 0, so an empty selection puts the reference point at
    // latitude 0, longitude 0.
    settings->setReferencePoint(number(aptModel(), 0, AptAlat), number(aptModel(), 0, AptAlon));
    // The map centre is taken from the settings after setReferencePoint has run, not from the
    // model, so it is the same point that centerMap sends to the page.
    settings->mapCenterLon = settings->refLon;
    settings->mapCenterLat = settings->refLatS;
    qDebug() << "ref lon/lat" << settings->refLon << settings->refLatS << settings->refLon / 3600.0
             << settings->refLatS / 3600.0;
}

// Gives the key of the first airport the database returns for the ident, or an empty string when
// there is none or the query fails.
QString CAirport::ukeyFromIden(const QString& ident) const
{
    QSqlQuery query(QSqlDatabase::database(settings->connGEN));
    query.prepare(QStringLiteral("SELECT ukey FROM APT WHERE iden = ?"));
    query.addBindValue(ident);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

// Asks the stored table, not the model, so a key that has only been typed into the form is not
// taken for an existing one.
bool CAirport::aptKeyExists(const QString& key) const
{
    QSqlQuery query(QSqlDatabase::database(settings->connGEN));
    query.prepare(QStringLiteral("SELECT 1 FROM APT WHERE ukey = ? LIMIT 1"));
    query.addBindValue(key);
    return query.exec() && query.next();
}

void CAirport::clearDirty()
{
    aptDirty = comDirty = rwyDirty = ilsDirty = false;
}

// Selects with the filter the model already has and loads every row. Pending edits are lost in
// this, so it is called only after a commit or on a model that has none.
void CAirport::selectAllRows(QSqlTableModel* model)
{
    if (!model->select())
        qWarning() << "CAirport::selectAllRows" << model->tableName() << model->lastError().text();
    while (model->canFetchMore())
        model->fetchMore();
}

// The record model has its own way of writing and keeps the statement it ran last, which
// showWriteError shows; any other model goes through Qt's submitAll.
bool CAirport::writeChanges(QSqlTableModel* model)
{
    if (auto* records = qobject_cast<CRecordRelationalModel*>(model))
        return records->writeChanges();
    return model->submitAll();
}

void CAirport::showWriteError(QSqlTableModel* model)
{
    auto* records = qobject_cast<CRecordRelationalModel*>(model);
    SqlMgr::showQueryError(records ? records->lastStatement() : model->tableName(), model->lastError());
}

// On success the model is selected again, so its cache agrees with what was stored; on failure it
// is left alone and keeps the pending rows.
bool CAirport::writeInTransaction(QSqlTableModel* model)
{
    // All of a table's changes or none: a refused row must not leave the rows before it written
    // while the cache still counts them as pending.
    QSqlDatabase db = model->database();
    if (!db.transaction()) {
        SqlMgr::showQueryError(QStringLiteral("BEGIN"), db.lastError());
        return false;
    }
    if (!writeChanges(model)) {
        // The transaction is ended before the message is shown. The error text is not lost by
        // this, as the model keeps its own.
        db.rollback();
        showWriteError(model);
        return false;
    }
    if (!db.commit()) {
        SqlMgr::showQueryError(QStringLiteral("COMMIT"), db.lastError());
        db.rollback();
        return false;
    }
    selectAllRows(model);
    return true;
}

// The flag is passed by reference, so each caller hands over the one that belongs to its table; it
// is cleared only after a successful commit.
bool CAirport::submitModel(QSqlTableModel* model, QDataWidgetMapper* mapper, bool& dirty)
{
    if (writeInTransaction(model)) {
        // The new selection has reset the model, so the form has to be put on a row again.
        mapper->toFirst();
        dirty = false;
        return true;
    }
    // The refused rows stay in the cache with the flag set, so the user can mend them and submit
    // again.
    qDebug() << "submit failled" << model->tableName() << model->lastError().text();
    return false;
}

// Compares the key in the form with the one the records are stored under. It is false when no
// airport is shown, so the submit methods then take the ordinary path.
bool CAirport::keyEdited() const
{
    return !ukey.isEmpty() && aptModel() && aptModel()->rowCount() > 0 &&
           text(aptModel(), 0, AptUkey) != ukey;
}

// Called only when the key has changed, so finding it in the table means that it is in use; the
// airport's own unchanged key never gets here.
bool CAirport::acceptableNewKey(const QString& key) const
{
    // Without a key the airport could never be chosen again; under another airport's key the two
    // would share their records, and deleting one would delete the other's.
    if (key.trimmed().isEmpty()) {
        CUserPrompt::warning(nullptr, QStringLiteral("Attention"),
                             tr("La clé de l'aéroport ne peut pas être vide.\n"
                                "Les modifications n'ont pas été enregistrées."));
        return false;
    }
    if (aptKeyExists(key)) {
        CUserPrompt::warning(nullptr, QStringLiteral("Attention"),
                             QCoreApplication::translate("MainWindow", "La clé %1 existe déjà dans GEN.db.\n"
                                                                       "L'aéroport n'a pas été créé.")
                                 .arg(key));
        return false;
    }
    return true;
}

bool CAirport::submitWithNewKey()
{
    // The other tables find the airport by its key, so a new key is written with all of the
    // airport's pending rows and carried to every stored row that names the old one, or none of
    // it is written. The pending rows are written first: they are still found under the old key.
    const QString newKey = text(aptModel(), 0, AptUkey);
    // Checked before the transaction begins, so a refused key leaves database, cache and flags as
    // they were.
    if (!acceptableNewKey(newKey))
        return false;
    CAirportKeyCarry carry(settings, ukey, newKey);
    if (!carry.begin())
        return false;
    // The casts give the list a single element type, since the airport and radio accessors return
    // a more derived model class than the other two.
    for (QSqlTableModel* model : {static_cast<QSqlTableModel*>(aptModel()), rwyModel(),
                                  static_cast<QSqlTableModel*>(comModel()), ilsModel()}) {
        if (!writeChanges(model)) {
            // Undoes the tables already written in this loop as well. The models keep their
            // pending rows, so the user can correct the refused one and save again.
            carry.rollback();
            showWriteError(model);
            return false;
        }
    }
    if (!carry.carry() || !carry.commit())
        return false;
    qDebug() << "CAirport: key" << ukey << "is now" << newKey;
    // The filters still name the old key, under which nothing is stored any more; this selects by
    // the new one and stores it in ukey.
    selectAirportData(newKey);
    clearDirty();
    return true;
}

bool CAirport::submitApt()
{
    // A changed key cannot be saved for the airport alone: this path writes the pending rows of
    // all four tables, or none.
    if (keyEdited())
        return submitWithNewKey();
    return submitModel(aptModel(), aptMapper(), aptDirty);
}

bool CAirport::submitRwy()
{
    return submitModel(rwyModel(), rwyMapper(), rwyDirty);
}

bool CAirport::submitCom()
{
    return submitModel(comModel(), comMapper(), comDirty);
}

bool CAirport::submitIls()
{
    return submitModel(ilsModel(), ilsMapper(), ilsDirty);
}

bool CAirport::submitAllApt()
{
    // Without a key change each table has a transaction of its own, and the first refusal stops
    // the loop: if the radios are refused, airport and runways are already stored and the ILS rows
    // are not tried. The flags are cleared only when all four have succeeded.
    bool saved = true;
    if (keyEdited()) {
        saved = submitWithNewKey();
    } else {
        QSqlTableModel* const models[] = {aptModel(), rwyModel(), comModel(), ilsModel()};
        for (QSqlTableModel* model : models) {
            saved = writeInTransaction(model);
            if (!saved)
                break;
        }
    }
    if (!saved) {
        qWarning() << "submitAll apt error" << aptModel()->lastError().text();
        qWarning() << "submitAll rwy error" << rwyModel()->lastError().text();
        qWarning() << "submitAll com error" << comModel()->lastError().text();
        qWarning() << "submitAll ils error" << ilsModel()->lastError().text();
        return false;
    }
    clearDirty();
    return true;
}

void CAirport::reselectUnchanged()
{
    // No airport shown: the models have no filter yet, and would select whole tables.
    if (ukey.isEmpty() || !aptModel())
        return;
    // Puts each model together with its form and its flag, so the loop below treats the four
    // alike.
    struct Table
    {
        QSqlTableModel* model;
        QDataWidgetMapper* mapper;
        bool* dirty;
    };
    const Table tables[] = {{aptModel(), aptMapper(), &aptDirty},
                            {comModel(), comMapper(), &comDirty},
                            {rwyModel(), rwyMapper(), &rwyDirty},
                            {ilsModel(), ilsMapper(), &ilsDirty}};
    for (const Table& t : tables) {
        // A new selection would throw the pending edits away, so a model that has some keeps its
        // rows, its form position and its flag.
        if (t.model->isDirty())
            continue;
        selectAllRows(t.model);
        t.mapper->toFirst();
        *t.dirty = false;
    }
}

// The kind chooses table and database: 0 to 4 go to the GEN connection, 10 and 11 to the TXY
// connection. Any other number returns false without running a query.
bool CAirport::deleteData(const QString& key, int kind)
{
    SqlMgr* sql = settings->sqlMgr;
    if (kind >= 0 && kind <= 4) {
        QSqlQuery gen(QSqlDatabase::database(settings->connGEN));
        switch (kind) {
        case 0:
            return sql->deleteAPT(key, gen);
        case 1:
            return sql->deleteCOM(key, gen);
        case 2:
            return sql->deleteRWY(key, gen);
        case 3:
            return sql->deleteILS(key, gen);
        default:
            return sql->deleteNAV(key, gen);
        }
    }
    if (kind == 10 || kind == 11) {
        QSqlQuery txy(QSqlDatabase::database(settings->connTXY));
        return kind == 10 ? sql->deletePAVE(key, txy) : sql->deleteLIGHT(key, txy);
    }
    return false;
}

bool CAirport::deleteShownAirport()
{
    // ukey is empty after a successful delete, so a second call ends here.
    if (ukey.isEmpty() || !aptModel())
        return false;
    // The key the airport was shown or created with, never what the key field holds now: a typo
    // there must not delete another airport.
    const QString key = ukey;
    QSqlDatabase gen = QSqlDatabase::database(settings->connGEN);
    // The deletions run even when no transaction could be begun; the flag keeps commit and
    // rollback from being called in that case.
    const bool inTransaction = gen.transaction();
    bool ok = true;
    // Stops at the first kind that fails, so that the rollback below can restore those already
    // deleted.
    for (int kind = 0; ok && kind <= 3; ++kind)
        ok = deleteData(key, kind);
    if (inTransaction) {
        if (ok)
            ok = gen.commit();
        // Also reached when the commit itself failed, because ok then holds its result.
        if (!ok)
            gen.rollback();
    }
    if (!ok)
        return false;
    // Pending rows of the deleted airport would come back with the next "save all".
    selectAirportData(key);
    clearDirty();
    // These resets have to follow selectAirportData, which has just stored the deleted key in ukey
    // again.
    iden.clear();
    ukey.clear();
    editable = false;
    return true;
}

// Every call adds new items and removes none. The scene takes ownership of them, so nothing is
// deleted here.
void CAirport::addRunwaysToScene()
{
    if (!scene || !rwyModel())
        return;
    for (int i = 0; i < rwyModel()->rowCount(); ++i) {
        auto* runway = new CRunway(rwyModel()->record(i));
        // The link is a row number, valid only as long as the model keeps its rows in this order;
        // a new selection can make it point elsewhere.
        runway->rwyRow = i;
        scene->addItem(runway);
        scene->addItem(runway->first);
        scene->addItem(runway->last);
    }
}

bool CAirport::saveProject(QGraphicsScene* plan)
{
    // Without an airport row the project is saved under an empty ident rather than refused.
    const QString ident = aptModel() && aptModel()->rowCount() > 0 ? text(aptModel(), 0, AptIden) : QString();
    return CTaxiProjectFile(plan).save(settings->dirProject.path(), ident);
}

void CAirport::loadProject(const QString& file)
{
    CTaxiProjectFile(scene).load(file);
}

// ---------------------------------------------------------------------------------------------
// New records

QString CAirport::freeClockKey(QSqlTableModel* model, int column, const char* table, const char* columnName,
                               KeyForm form) const
{
    // Keys have a resolution of one second; two records made within the same second would share
    // one, so a key already in use moves on to the next number.
    QSqlQuery query(model->database());
    // Names of tables and columns cannot be bound as values, so they are put into the text; the
    // key is bound, and the statement is prepared once for all tries.
    query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                      .arg(QLatin1String(table), QLatin1String(columnName)));
    // The same second in both forms: 1700000000 is "6553F100" in hex and "1700000000" as a number.
    // If it is taken, the next try is "6553F101" or "1700000001".
    auto keyText = [form](quint32 n) {
        return form == KeyHex ? QString::number(n, 16).toUpper() : QString::number(n);
    };
    // Looks at the model first, because records made but not yet saved are not in the table; the
    // query then covers stored records, those of other airports included.
    auto used = [&](const QString& key) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (text(model, row, column) == key)
                return true;
        }
        query.bindValue(0, key);
        return query.exec() && query.next();
    };
    quint32 n = static_cast<quint32>(clock());
    while (used(keyText(n)))
        ++n;
    return keyText(n);
}

double CAirport::magneticVariation() const
{
    // amag is a text column; an empty text reads as 0.
    return number(aptModel(), 0, AptAmag);
}

// The key is expected to be unused: selecting it empties all four models, and the airport row is
// then added to the empty one. Coordinates come in degrees and are stored in seconds of arc.
void CAirport::newApt(const QString& key, const QString& ident, double latDeg, double lonDeg)
{
    if (!finite(latDeg, lonDeg))
        return;
    iden = ident;
    ukey = key;
    selectAirportData(key);

    // Longitudes are stored from 0 to 360 degrees: -1.5 becomes 358.5, which is 1290600 seconds of
    // arc.
    const double lonDeg360 = degreesZeroTo360(lonDeg);
    const double lat = latDeg * 3600.0;
    const double lon = lonDeg360 * 3600.0;
    const int row = aptModel()->rowCount();
    aptModel()->insertRow(row);
    // The columns are filled with zeros first, and those with a real value are overwritten below;
    // in the reverse order the zeros would wipe them out.
    for (int column = 11; column < AptColumns; ++column)
        setCell(aptModel(), row, column, 0);
    setCell(aptModel(), row, AptTile, settings->getQgtKey(lat, lon));
    setCell(aptModel(), row, AptUkey, key);
    setCell(aptModel(), row, 2, QStringLiteral(""));
    setCell(aptModel(), row, AptIden, ident);
    setCell(aptModel(), row, AptName, ident);
    for (int column = 5; column <= 7; ++column)
        setCell(aptModel(), row, column, QStringLiteral(""));
    setCell(aptModel(), row, AptAtyp, 2);
    setCell(aptModel(), row, AptAlat, lat);
    setCell(aptModel(), row, AptAlon, lon);
    setCell(aptModel(), row, AptAmag, 0.0);
    setCell(aptModel(), row, AptAnrw, 1);
    aptMapper()->toLast();
    // The new airport is the reference point at once: its runways are measured and drawn from it.
    updateReferencePoint();

    // Needs the airport row and its position in place, since the runway takes its key and both its
    // ends from them.
    newRwy();
    // The marker gets the degrees as they were passed in, not the 0 to 360 form that is stored.
    emitJs(aptMarkerJs(latDeg, lonDeg, ident));
}

// Lays an east-west runway across the airport's position, the low end 10 seconds of arc to the
// west and the high end 10 to the east. The length is a starting value, not measured from the
// ends; updateQFU replaces it with the measured one.
void CAirport::newRwy()
{
    qDebug() << "CAirport::newRwy" << rwyModel()->rowCount();
    const QString nseq = freeClockKey(rwyModel(), RwyNseq, "RWY", "nseq", KeyNumber);
    const double alat = number(aptModel(), 0, AptAlat);
    const double alon = number(aptModel(), 0, AptAlon);
    const double mag = magneticVariation();
    const int row = rwyModel()->rowCount();
    rwyModel()->insertRow(row);
    // Zeros first, real values after, as in newApt.
    for (int column = 1; column < RwyColumns; ++column)
        setCell(rwyModel(), row, column, 0.0);
    setCell(rwyModel(), row, RwyNseq, nseq.toUInt());
    setCell(rwyModel(), row, RwyRapt, text(aptModel(), 0, AptUkey));
    setCell(rwyModel(), row, RwyRlen, 1000);
    setCell(rwyModel(), row, RwyRwid, 50);
    setCell(rwyModel(), row, RwyRsfc, 1);
    setCell(rwyModel(), row, RwyRhid, QStringLiteral("27"));
    setCell(rwyModel(), row, RwyRhla, alat);
    // Wraps at the zero meridian: with the airport at 5 seconds, the low end below would lie at -5
    // and is stored as 1295995.
    setCell(rwyModel(), row, RwyRhlo, arcsecZeroToTurnInclusive(alon + 10.0));
    setCell(rwyModel(), row, RwyRhhd, 270);
    // The magnetic heading is the true one plus the airport's variation: with a variation of 5 the
    // ends get 275 and 95.
    setCell(rwyModel(), row, RwyRhmh, degreesZeroTo360(270.0 + mag));
    setCell(rwyModel(), row, RwyRlid, QStringLiteral("09"));
    setCell(rwyModel(), row, RwyRlla, alat);
    setCell(rwyModel(), row, RwyRllo, arcsecZeroToTurnInclusive(alon - 10.0));
    setCell(rwyModel(), row, RwyRlhd, 90);
    setCell(rwyModel(), row, RwyRlmh, degreesZeroTo360(90.0 + mag));
    rwyMapper()->toLast();
}

// The radio takes its tile, key and position from the airport row, so the airport has to be there
// first.
void CAirport::newCom()
{
    const QString ckey = freeClockKey(comModel(), ComCkey, "COM", "ckey", KeyHex);
    const int row = comModel()->rowCount();
    comModel()->insertRow(row);
    setCell(comModel(), row, ComTile, text(aptModel(), 0, AptTile));
    setCell(comModel(), row, ComCkey, ckey);
    setCell(comModel(), row, ComCapt, text(aptModel(), 0, AptUkey));
    setCell(comModel(), row, ComCnam, QStringLiteral("COM"));
    setCell(comModel(), row, ComCtyp, 0);
    setCell(comModel(), row, ComFrq1, 118.0);
    // Relies on the column order: everything between the first frequency and the latitude is set
    // to 0.
    for (int column = ComFrq1 + 1; column < ComClat; ++column)
        setCell(comModel(), row, column, 0.0);
    setCell(comModel(), row, ComClat, number(aptModel(), 0, AptAlat));
    setCell(comModel(), row, ComClon, number(aptModel(), 0, AptAlon));
    comMapper()->toLast();
}

QString CAirport::newIls(bool lowEnd)
{
    const QString ikey = freeClockKey(ilsModel(), IlsIkey, "ILS", "ikey", KeyHex);
    // The ILS belongs to the runway the runway form stands on at this moment, so the form has to
    // be on the right row before the call.
    const int runway = rwyMapper()->currentIndex();
    // The localizer stands at the other end of the runway.
    const QString end = text(rwyModel(), runway, lowEnd ? RwyRlid : RwyRhid);
    // Position and height come from the end opposite to the one named in the record: an ILS for
    // "09" gets those of the "27" end. updateIlsPositions keeps to the same rule.
    const int lat = lowEnd ? RwyRhla : RwyRlla;
    const int lon = lowEnd ? RwyRhlo : RwyRllo;
    const int alt = lowEnd ? RwyRhht : RwyRlht;
    const int row = ilsModel()->rowCount();
    ilsModel()->insertRow(row);
    setCell(ilsModel(), row, IlsTile, text(aptModel(), 0, AptTile));
    setCell(ilsModel(), row, IlsIkey, ikey);
    setCell(ilsModel(), row, IlsIapt, text(aptModel(), 0, AptUkey));
    setCell(ilsModel(), row, IlsIrwy, end);
    setCell(ilsModel(), row, IlsIils, QStringLiteral("ILS"));
    setCell(ilsModel(), row, IlsName, QStringLiteral("LOC %1").arg(end));
    setCell(ilsModel(), row, IlsNtyp, 64);
    setCell(ilsModel(), row, IlsIlat, number(rwyModel(), runway, lat));
    setCell(ilsModel(), row, IlsIlon, number(rwyModel(), runway, lon));
    setCell(ilsModel(), row, IlsIalt, number(rwyModel(), runway, alt));
    setCell(ilsModel(), row, IlsFreq, 108.0);
    setCell(ilsModel(), row, IlsGsan, 3.0);
    setCell(ilsModel(), row, IlsMdev, text(aptModel(), 0, AptAmag));
    setCell(ilsModel(), row, IlsRang, 25.0);
    ilsMapper()->toLast();
    return text(rwyModel(), runway, RwyRhid);
}

QString CAirport::newIlsLo()
{
    return newIls(true);
}

QString CAirport::newIlsHi()
{
    return newIls(false);
}

// Puts every radio of the airport on the airport's present position, replacing positions that were
// set one by one.
void CAirport::updateComPositions()
{
    const double alat = number(aptModel(), 0, AptAlat);
    const double alon = number(aptModel(), 0, AptAlon);
    for (int row = 0; row < comModel()->rowCount(); ++row) {
        setCell(comModel(), row, ComClat, alat);
        setCell(comModel(), row, ComClon, alon);
    }
    // Moving the form to the first row makes it read the changed values.
    comMapper()->toFirst();
    comDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Runway headings and moves

void CAirport::updateQFU(const QString& endId)
{
    int row = -1;
    bool lowDragged = false;
    // Stops at the first runway that has the id, testing the low end before the high end of each
    // row.
    for (int i = 0; i < rwyModel()->rowCount() && row < 0; ++i) {
        if (text(rwyModel(), i, RwyRlid) == endId) {
            row = i;
            lowDragged = true;
        } else if (text(rwyModel(), i, RwyRhid) == endId) {
            row = i;
        }
    }
    if (row >= 0) {
        const double mag = magneticVariation();
        // D is the dragged end and O the other one, so the bearing computed below points from the
        // dragged end along the runway.
        const double latD = number(rwyModel(), row, lowDragged ? RwyRlla : RwyRhla);
        const double lonD = number(rwyModel(), row, lowDragged ? RwyRllo : RwyRhlo);
        const double latO = number(rwyModel(), row, lowDragged ? RwyRhla : RwyRlla);
        const double lonO = number(rwyModel(), row, lowDragged ? RwyRhlo : RwyRllo);
        // Bearing and length on the ground: a second of longitude is shorter than a second of
        // latitude by the cosine of the runway's own latitude. The longitude difference is taken
        // across the zero meridian, not around the world.
        const double meanLat = (latD + latO) / 2.0 / 3600.0 * kDegToRad;
        // At latitude 60 the cosine is 0.5, so 20 seconds of longitude count as 10. Between
        // 1295995 and 5 the plain difference is -1295990; folded to half a turn it is 10.
        const double dx = arcsecPlusMinusHalfTurn(lonO - lonD) * std::cos(meanLat);
        const double dy = latO - latD;
        // East goes in as the first argument and north as the second, which gives a compass
        // bearing, clockwise from north: dx 10 and dy 0 make 90. Two ends on the same spot have no
        // bearing, so 90 is used.
        const double h = (dx == 0.0 && dy == 0.0) ? 90.0 : degreesZeroTo360(std::atan2(dx, dy) / kDegToRad);
        // Folds the bearing into the half from 0 to 180 that the low end's number comes from: 250
        // gives 70, so without variation the ids become "07" and "25".
        const double low = h < 180.0 ? h : h - 180.0;
        const QString lowId = runwayId(low + mag) + parallelLetter(text(rwyModel(), row, RwyRlid));
        const QString highId = runwayId(low + 180.0 + mag) + parallelLetter(text(rwyModel(), row, RwyRhid));
        qDebug() << "CAirport::updateQFU" << highId << lowId << h; // qDebug puts each id in quotes

        setCell(rwyModel(), row, RwyRlid, lowId);
        setCell(rwyModel(), row, RwyRhid, highId);
        const bool lowHalf = h < 180.0;
        // The bearing goes to the end whose half it lies in, and the opposite heading to the
        // other: 250 is stored for the high end, and 430 brought back to 70 for the low one.
        setCell(rwyModel(), row, lowHalf ? RwyRlhd : RwyRhhd, h);
        setCell(rwyModel(), row, lowHalf ? RwyRlmh : RwyRhmh, degreesZeroTo360(h + mag));
        setCell(rwyModel(), row, lowHalf ? RwyRhhd : RwyRlhd, degreesZeroTo360(h + 180.0));
        setCell(rwyModel(), row, lowHalf ? RwyRhmh : RwyRlmh, degreesZeroTo360(h + mag + 180.0));
        // Both differences are in seconds of latitude by now, so a single factor turns the
        // distance into feet.
        setCell(rwyModel(), row, RwyRlen, std::hypot(dx, dy) * FEET_PER_ARCSEC);
        rwyMapper()->toFirst();
        rwyDirty = true;
    }
    // Tests the flag and not the match, so the map is also redrawn when no end has this id but
    // runway changes are still unsaved.
    if (rwyDirty) {
        drawRwy();
        drawRwyMarkers();
        updateIlsPositions();
        drawIls();
    }
}

// Stores only the new position. Heading, length and id of the runway stay as they were until
// updateQFU computes them from the stored ends.
void CAirport::dragRunwayEnd(const QString& endId, double lat, double lon)
{
    if (!finite(lat, lon))
        return;
    for (int row = 0; row < rwyModel()->rowCount(); ++row) {
        const bool low = text(rwyModel(), row, RwyRlid) == endId;
        if (!low && text(rwyModel(), row, RwyRhid) != endId)
            continue;
        setCell(rwyModel(), row, low ? RwyRlla : RwyRhla, lat);
        setCell(rwyModel(), row, low ? RwyRllo : RwyRhlo, lon);
        rwyMapper()->toFirst();
        // Only the first runway with this id is moved, the same one that updateQFU finds.
        return;
    }
}

// Takes the new position itself, latitude first; moveAirport takes a shift, longitude first.
void CAirport::moveApt(double lat, double lon)
{
    if (!finite(lat, lon) || aptModel()->rowCount() == 0)
        return;
    setCell(aptModel(), 0, AptAlat, lat);
    setCell(aptModel(), 0, AptAlon, lon);
    aptMapper()->toFirst();
}

// Shifts the airport by a difference in seconds of arc; its runways are shifted separately by
// moveRunways.
void CAirport::moveAirport(double dLon, double dLat)
{
    if (!finite(dLon, dLat))
        return;
    if (aptModel()->rowCount() > 0) {
        const int lat = aptModel()->fieldIndex(QStringLiteral("alat"));
        const int lon = aptModel()->fieldIndex(QStringLiteral("alon"));
        setCell(aptModel(), 0, lat, number(aptModel(), 0, lat) + dLat);
        setCell(aptModel(), 0, lon, number(aptModel(), 0, lon) + dLon);
        aptMapper()->toFirst();
    }
    setLastApt();
}

// Both ends of every runway get the same shift, so headings, ids and lengths are left as they are.
void CAirport::moveRunways(double dLon, double dLat)
{
    if (!finite(dLon, dLat))
        return;
    const int latColumns[] = {rwyModel()->fieldIndex(QStringLiteral("rhla")),
                              rwyModel()->fieldIndex(QStringLiteral("rlla"))};
    const int lonColumns[] = {rwyModel()->fieldIndex(QStringLiteral("rhlo")),
                              rwyModel()->fieldIndex(QStringLiteral("rllo"))};
    for (int row = 0; row < rwyModel()->rowCount(); ++row) {
        for (int column : latColumns)
            setCell(rwyModel(), row, column, number(rwyModel(), row, column) + dLat);
        for (int column : lonColumns)
            setCell(rwyModel(), row, column, number(rwyModel(), row, column) + dLon);
    }
    rwyMapper()->toFirst();
    refreshRwy();
}

// Copies to each ILS the position of the runway end opposite to the one it names. An ILS whose end
// matches no runway keeps its position.
void CAirport::updateIlsPositions()
{
    for (int ils = 0; ils < ilsModel()->rowCount(); ++ils) {
        // An ILS stored for "9" has to be padded to be found under the runway end "09".
        const QString end = paddedRunwayEnd(text(ilsModel(), ils, IlsIrwy));
        for (int rwy = 0; rwy < rwyModel()->rowCount(); ++rwy) {
            if (end == text(rwyModel(), rwy, RwyRhid)) {
                setCell(ilsModel(), ils, IlsIlat, number(rwyModel(), rwy, RwyRlla));
                setCell(ilsModel(), ils, IlsIlon, number(rwyModel(), rwy, RwyRllo));
            } else if (end == text(rwyModel(), rwy, RwyRlid)) {
                setCell(ilsModel(), ils, IlsIlat, number(rwyModel(), rwy, RwyRhla));
                setCell(ilsModel(), ils, IlsIlon, number(rwyModel(), rwy, RwyRhlo));
            }
        }
    }
    ilsMapper()->toFirst();
    ilsDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Map scripts

double CAirport::pageLongitude(double lonArcsec)
{
    // Stored longitudes run from 0 to a full turn, while the page gets them from -180 to 180:
    // 1290600 seconds become -5400, which is -1.5 degrees.
    return arcsecPlusMinusHalfTurn(lonArcsec) / kArcsecPerDegree;
}

// Returns an empty string for a coordinate that is not finite, and a caller that passes unchecked
// values has to test for it, as centerMap does. The runway and ILS scripts read theirs through
// number, which is always finite.
QString CAirport::latLngJs(double latArcsec, double lonArcsec)
{
    if (!finite(latArcsec, lonArcsec))
        return QString();
    return QStringLiteral("new google.maps.LatLng(%1,%2)")
        .arg(number8(latArcsec / 3600.0), number8(pageLongitude(lonArcsec)));
}

// Only emits the signal; whoever is connected to it runs the script on the page named by the
// second argument.
void CAirport::emitJs(const QString& js)
{
    emit aEvaluateJS(js, MapType::Map3D);
}

void CAirport::centerMap()
{
    const QString center = latLngJs(settings->refLatS, settings->refLon);
    if (!center.isEmpty())
        emitJs(QStringLiteral("map.setCenter(%1);").arg(center));
}

void CAirport::setLastApt()
{
    emitJs(QStringLiteral("setLastApt(%1);").arg(jsString(iden, QLatin1Char('\''))));
}

// Takes degrees, unlike latLngJs, which takes seconds of arc.
QString CAirport::aptMarkerJs(double latDeg, double lonDeg, const QString& ident)
{
    if (!finite(latDeg, lonDeg))
        return QString();
    // All texts go into one arg call, which fills the places in a single pass: an ident that
    // contains "%1" is not itself replaced.
    return QStringLiteral("addAPTMarker(new google.maps.LatLng(%1,%2),%3,%4,%5);\n")
        .arg(number8(latDeg), number8(lonDeg), jsString(ident), QString::number(1),
             jsString(QStringLiteral("Airport ") + ident));
}

void CAirport::drawRwyMarkers()
{
    // The clearing call and all new markers travel in one script, so repeated calls replace the
    // markers instead of piling them up.
    QString js = QStringLiteral("clearMkrRwy();");
    for (int row = 0; row < rwyModel()->rowCount(); ++row) {
        const QString high = latLngJs(number(rwyModel(), row, RwyRhla), number(rwyModel(), row, RwyRhlo));
        const QString low = latLngJs(number(rwyModel(), row, RwyRlla), number(rwyModel(), row, RwyRllo));
        js += QStringLiteral("addRWYMarker(%1,%2);").arg(high, jsString(text(rwyModel(), row, RwyRhid)));
        js += QStringLiteral("addRWYMarker(%1,%2)\n;").arg(low, jsString(text(rwyModel(), row, RwyRlid)));
    }
    emitJs(js);
}

void CAirport::drawRwy()
{
    QString js = QStringLiteral("clearRwy();");
    for (int row = 0; row < rwyModel()->rowCount(); ++row) {
        js += QStringLiteral("drawRwy(%1,%2);")
                  .arg(latLngJs(number(rwyModel(), row, RwyRhla), number(rwyModel(), row, RwyRhlo)),
                       latLngJs(number(rwyModel(), row, RwyRlla), number(rwyModel(), row, RwyRllo)));
    }
    emitJs(js);
    // Redraws the ILS markers too, as they are placed and turned by the runway rows just drawn.
    drawIls();
}

// Takes position and heading from the runway, not from the ILS record, whose stored position is
// that of the opposite end. An ILS without a matching runway gets no marker.
void CAirport::drawIls()
{
    QString js = QStringLiteral("clearIls();");
    for (int ils = 0; ils < ilsModel()->rowCount(); ++ils) {
        const QString end = paddedRunwayEnd(text(ilsModel(), ils, IlsIrwy));
        const QString name = jsString(text(ilsModel(), ils, IlsName));
        for (int rwy = 0; rwy < rwyModel()->rowCount(); ++rwy) {
            // The marker stands at the threshold the ILS serves.
            int lat, lon, heading;
            if (end == text(rwyModel(), rwy, RwyRlid)) {
                lat = RwyRlla, lon = RwyRllo, heading = RwyRlhd;
            } else if (end == text(rwyModel(), rwy, RwyRhid)) {
                lat = RwyRhla, lon = RwyRhlo, heading = RwyRhhd;
            } else {
                continue;
            }
            js += QStringLiteral("addILSMarker(%1,%2, %3);\n")
                      .arg(latLngJs(number(rwyModel(), rwy, lat), number(rwyModel(), rwy, lon)), name,
                           QString::number(number(rwyModel(), rwy, heading), 'g', 6));
        }
    }
    emitJs(js);
}

// The end markers are shown only while the airport is editable; otherwise those left on the page
// are removed.
void CAirport::refreshRwy()
{
    drawRwy();
    if (editable)
        drawRwyMarkers();
    else
        emitJs(QStringLiteral("clearMkrRwy();"));
}

void CAirport::setEditable(bool on)
{
    // Has to be set before refreshRwy, which reads it to decide whether the end markers are drawn.
    editable = on;
    refreshRwy();
    emitJs(on ? QStringLiteral("lastApt.setDraggable(true);")
              : QStringLiteral("lastApt.setDraggable(false);"));
}

// ---------------------------------------------------------------------------------------------
// CSV export

bool CAirport::exportAirport(int kind)
{
    // The date of the file name comes from the same clock as the record keys.
    const QDate today = QDateTime::fromSecsSinceEpoch(clock()).date();
    // The export gets this object itself and is built anew for each call, so it keeps nothing
    // between two exports.
    return CAirportExport(*this).write(kind, settings->dirProject, today);
}

bool CAirport::exportTXY()
{
    // Key and ident come from the airport row, so there is nothing to export without one.
    if (!aptModel() || aptModel()->rowCount() == 0)
        return false;
    const QString key = aptModel()->data(aptModel()->index(0, 1), Qt::EditRole).toString();
    const QString ident = aptModel()->data(aptModel()->index(0, 3), Qt::EditRole).toString();
    const QDate today = QDateTime::fromSecsSinceEpoch(clock()).date();
    // The connection passed on is the TXY one, the same that deleteData uses for kinds 10 and 11.
    return CTaxiExport(settings->connTXY, key, ident).write(settings->dirProject, today);
}
