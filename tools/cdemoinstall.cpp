/*
 * Builds a demo installation under one directory: the folder tree, the settings files, one SQLite
 * database per kind and rows to look at. create() drives the work: it makes the folders, creates
 * the databases empty from schema(), fills GEN, then WPT, M3D and OBJ if the sources ask for them,
 * and writes scenery.ini last because the first-start country is looked up in the filled GEN
 * database. Each step opens a short-lived connection through withDatabase(), and the fill
 * functions receive that connection by reference or find it again by its name. The rows come from
 * tables in the code and from optional JSON and runway data. Failures travel back as false with an
 * error text, and files written by earlier steps stay on disk.
 */
#include "cdemoinstall.h"

#include "cdemonavaids.h"
#include "cdemorecords.h"
#include "cglobalvar.h"
#include "ciodatabase.h"
#include "cobject3d.h"
#include "crunwaydata.h"
#include "fielddesc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVector3D>
#include <QtEndian>

namespace {

// Maps the dictionary's type letter to an SQL column type. A 'C' field of width 40 becomes
// VARCHAR(40) and one without a width becomes TEXT; a letter without a case falls through to BLOB.
// SQLite does not enforce the VARCHAR length, so code that inserts longer text has to cut it
// itself.
QString columnType(const FieldDesc& field)
{
    switch (field.type) {
    case 'I': return QStringLiteral("INTEGER");
    case 'C': return field.width > 0 ? QStringLiteral("VARCHAR(%1)").arg(field.width) : QStringLiteral("TEXT");
    case 'D':
    case 'F': return QStringLiteral("REAL");
    default: return QStringLiteral("BLOB");
    }
}

// Joins the fields in dictionary order into one CREATE TABLE statement. Names go in unquoted, so a
// field code that is an SQL keyword would make the statement fail.
QString dictionaryTable(const FieldTable& table)
{
    QStringList columns;
    for (int i = 0; i < table.count; ++i)
        columns << QStringLiteral("%1 %2").arg(table.fields[i].code, columnType(table.fields[i]));
    return QStringLiteral("CREATE TABLE %1(%2)").arg(QLatin1String(table.table), columns.join(QStringLiteral(", ")));
}

// Runs fn on a fresh connection to path, then removes the connection.
template <typename Fn>
bool withDatabase(const QString& path, Fn fn, QString* error)
{
    // The random part keeps the name unique. addDatabase() with a name already in use would
    // replace that other connection, for example when the caller has one open on the same file.
    const QString name = QStringLiteral("demo-install-") + QUuid::createUuid().toString();
    // The inner block exists so that the db handle is destroyed before removeDatabase() runs; Qt
    // warns about a connection still in use otherwise. For the same reason fn must not let a query
    // or a copy of the handle outlive its call.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = fn(db);
            // A more precise message set by fn is kept; the general one is used only when fn
            // failed without leaving a text.
            if (!ok && error && error->isEmpty())
                *error = QStringLiteral("could not fill %1").arg(path);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Executes one statement that needs no bound values. The error text carries the SQL as well, so a
// failing CREATE TABLE can be told from its neighbours in a long schema.
bool run(QSqlQuery& query, const QString& sql, QString* error)
{
    if (query.exec(sql))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(sql, query.lastError().text());
    return false;
}

// One runway as typed in by hand, with its two ends. It has a single elevation, which runwayOf()
// gives to both ends.
struct HandRunway
{
    const char* lowId;
    const char* highId;
    double lowLat, lowLon, highLat, highLon; // degrees
    int lengthFt, widthFt, elevationFt;
};

struct HandCom
{
    // Stored as Latin-1 text in the COM row, so names entered here must stay within that character
    // set.
    const char* name;
    int type;
    double frequency;
};

// An ILS names the runway end it serves; it stands where the program stands it.
struct HandIls
{
    // Must equal lowId or highId of a runway in the same airport entry. The hand-entered runways
    // are the fallback when the runway data lacks this end, and nothing comes after them.
    const char* runwayEnd;
    const char* ident;
    const char* name;
    double frequency;
};

// Everything addHandAirports() writes for one airport. The ukey links the APT row to its runway,
// COM and ILS rows, so it has to be unique in APT.
struct HandAirport
{
    const char* ukey;
    const char* iden;
    const char* name;
    const char* country;
    double lat, lon; // degrees
    int elevationFt;
    QList<HandRunway> runways;
    QList<HandCom> coms;
    QList<HandIls> ils;
};

// A few airports entered from published aerodrome data, rounded; enough for every form and the
// 2D plan to have something to show. Their runways are the ones the fixtures know; with the runway
// data the real ones take their place.
const QList<HandAirport>& handAirports()
{
    // clang-format off
    static const QList<HandAirport> airports = {
        {"LFPG", "LFPG", "Paris Charles de Gaulle", "FR", 49.009722, 2.547778, 392,
         {{"08L", "26R", 49.024569, 2.512569, 49.026250, 2.569722, 13829, 148, 392},
          {"09R", "27L", 48.994722, 2.552500, 48.995833, 2.600833, 8858, 197, 354}},
         {{"DE GAULLE TOUR", 1, 119.250}, {"DE GAULLE SOL", 4, 121.800}, {"DE GAULLE ATIS", 128, 127.125}},
         {{"26R", "GAU", "ILS 26R", 110.10}, {"27L", "CGN", "ILS 27L", 110.70}}},
        {"LFLL", "LFLL", "Lyon Saint-Exupery", "FR", 45.726389, 5.090833, 821,
         {{"17R", "35L", 45.745833, 5.078889, 45.710278, 5.089444, 13123, 148, 821},
          {"17L", "35R", 45.739028, 5.092500, 45.715278, 5.099583, 8760, 148, 810}},
         {{"SAINT EXUPERY TOUR", 1, 120.450}, {"SAINT EXUPERY ATIS", 128, 126.425}},
         {{"35L", "LSE", "ILS 35L", 110.75}, {"17R", "LYS", "ILS 17R", 109.70}}},
        {"LFMN", "LFMN", "Nice Cote d'Azur", "FR", 43.665278, 7.215000, 12,
         {{"04L", "22R", 43.652778, 7.200000, 43.673472, 7.226250, 9711, 148, 12},
          {"04R", "22L", 43.649028, 7.207306, 43.667000, 7.230000, 8432, 148, 10}},
         {{"NICE TOUR", 1, 118.700}, {"NICE SOL", 4, 121.700}},
         {{"04L", "NI", "ILS 04L", 110.70}}},
        {"LSGG", "LSGG", "Geneve", "CH", 46.238056, 6.109167, 1411,
         {{"04", "22", 46.224722, 6.091389, 46.251389, 6.126944, 12795, 164, 1411}},
         {{"GENEVA TOWER", 1, 118.700}},
         {{"22", "IGG", "ILS 22", 110.90}}},
    };
    // clang-format on
    return airports;
}

// Brings a hand-entered runway into the form the runway data uses, so that both sources go through
// the same CDemoRecords::place() afterwards.
CRunwayData::Runway runwayOf(const HandRunway& hand)
{
    CRunwayData::Runway runway;
    runway.ends[0] = {QLatin1String(hand.lowId), hand.lowLat, hand.lowLon, hand.elevationFt, 0};
    runway.ends[1] = {QLatin1String(hand.highId), hand.highLat, hand.highLon, hand.elevationFt, 0};
    runway.lengthFt = hand.lengthFt;
    runway.widthFt = hand.widthFt;
    runway.surface = CRunwayData::surfaceCode(QStringLiteral("asphalt"));
    return runway;
}

// Keeps the order of the table; these are the runways used when no runway data is given or when it
// does not fit the airport's ILS entries.
QList<CRunwayData::Runway> ownRunways(const HandAirport& airport)
{
    QList<CRunwayData::Runway> runways;
    for (const HandRunway& hand : airport.runways)
        runways << runwayOf(hand);
    return runways;
}

QList<CDemoRecords::PlacedRunway> placed(const QList<CRunwayData::Runway>& runways, double amag)
{
    QList<CDemoRecords::PlacedRunway> result;
    for (const CRunwayData::Runway& runway : runways)
        result << CDemoRecords::place(runway, amag);
    return result;
}

// The APT amag of an airport of the runway data: null when the data gives no variation.
QVariant magneticVariation(const CRunwayData::Airport* airport)
{
    // A null QVariant is bound as SQL NULL, which keeps "no variation known" apart from a real
    // variation of 0. A null airport pointer is accepted, so callers can pass a failed lookup
    // straight in.
    if (!airport || !airport->hasVariation)
        return QVariant();
    return CDemoRecords::amagOfVariation(airport->variationDeg);
}

// The kinds create() makes under the SQL folder, each named by defaultFileName(). OSM is left out
// because its database lives in a subfolder and is created by a separate call.
const QStringList kKinds = {QStringLiteral("GEN"), QStringLiteral("M3D"), QStringLiteral("OBJ"),
                            QStringLiteral("TXY"), QStringLiteral("WPT"), QStringLiteral("ROUTE")};

// Reports success only if the file opened, took each byte and was flushed, so a full disk shows up
// here and not silently at close. An empty array is valid: write() returns 0, which equals the
// size, and an empty file remains. Existing content is truncated.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() &&
           file.flush();
}

} // namespace

QStringList CDemoInstall::kinds()
{
    return kKinds;
}

// The number createDatabase() stores as the user_version of a new database of this kind. Kinds
// without a case get 0, which is also SQLite's own default.
int CDemoInstall::expectedVersion(const QString& kind)
{
    if (kind == QLatin1String("M3D"))
        return 3;
    if (kind == QLatin1String("OBJ"))
        return 4;
    if (kind == QLatin1String("TXY"))
        return 1;
    return 0;
}

QString CDemoInstall::defaultFileName(const QString& kind)
{
    return kind + QStringLiteral(".db");
}

// Starts with the tables the field dictionary assigns to this kind, then adds those spelled out
// here. An unknown kind gives an empty list and no error, so createDatabase() would then set
// nothing but the version.
QStringList CDemoInstall::schema(const QString& kind)
{
    QStringList statements;
    for (const FieldTable& table : fieldTables) {
        if (kind == QLatin1String(table.database))
            statements << dictionaryTable(table);
    }
    if (kind == QLatin1String("M3D")) {
        statements << QStringLiteral("CREATE TABLE SCN(key INTEGER, Type TEXT, sType TEXT)");
    } else if (kind == QLatin1String("OBJ")) {
        // The column named desc needs its quotes here and in the INSERT of writeProject(), because
        // DESC is an SQL keyword.
        statements << QStringLiteral("CREATE TABLE FNM(key INTEGER PRIMARY KEY, file TEXT, scene TEXT, scnno INTEGER)")
                   << QStringLiteral(
                          "CREATE TABLE OBJ(qgt INTEGER, type INTEGER, xk INTEGER, yk INTEGER, kind INTEGER, "
                          "flag INTEGER, mday TEXT, nday TEXT, lon REAL, lat REAL, xori REAL, yori REAL, "
                          "zori REAL, fobj INTEGER, nozb INTEGER, nozu INTEGER, pm1 INTEGER, pm2 INTEGER, "
                          "name TEXT, \"desc\" TEXT, scn INTEGER)")
                   << QStringLiteral(
                          "CREATE TABLE Light(xk INTEGER, yk INTEGER, mod NUMERIC, mode NUMERIC, color NUMERIC, "
                          "texture NUMERIC, radius NUMERIC, freq NUMERIC, ontime NUMERIC, dx NUMERIC, "
                          "dy NUMERIC, dz NUMERIC)");
    } else if (kind == QLatin1String("TXY")) {
        statements << QStringLiteral(
                          "CREATE TABLE Arcs(aKey VARCHAR(10), dim1 INTEGER, tkoEdge BLOB, dim2 INTEGER, "
                          "tkoPath BLOB, dim3 INTEGER, lndEdge BLOB, dim4 INTEGER, lndPath BLOB)")
                   << QStringLiteral(
                          "CREATE TABLE Node(aKey VARCHAR(10), Ident NUMERIC, Lat NUMERIC, Lon NUMERIC, "
                          "Alt NUMERIC, rwid NUMERIC, type NUMERIC, Sector NUMERIC, rfu BLOB)");
    } else if (kind == QLatin1String("OSM")) {
        statements << QStringLiteral("CREATE TABLE OSM_OBJ(Ident TEXT)");
    }
    return statements;
}

// Always begins from nothing: an existing file at path is deleted with its data. The tables are
// then created one after the other, and the first failing statement ends the work.
bool CDemoInstall::createDatabase(const QString& path, const QString& kind, int userVersion, QString* error)
{
    // Without this the CREATE TABLE statements would fail on a second run, since they have no IF
    // NOT EXISTS.
    QFile::remove(path);
    return withDatabase(
        path,
        [&](QSqlDatabase& db) {
            QSqlQuery query(db);
            for (const QString& statement : schema(kind)) {
                if (!run(query, statement, error))
                    return false;
            }
            return run(query, QStringLiteral("PRAGMA user_version = %1").arg(userVersion), error);
        },
        error);
}

// The folder that holds scenery.ini and the data folder. The result is absolute even if dir is
// relative, in which case it depends on the current directory.
QString CDemoInstall::workDir(const QString& dir)
{
    return QDir(dir).absoluteFilePath(QStringLiteral("addons/scenery"));
}

// addDataAirports() uses this list to skip airports that are already in APT, and fillGen() uses
// its size as the number of airports added by hand.
QStringList CDemoInstall::handAirportIdents()
{
    QStringList idents;
    for (const HandAirport& airport : handAirports())
        idents << QLatin1String(airport.iden);
    return idents;
}

// Variant for callers without runway data: the hand-entered runways are used, amag stays null and
// the runway count is thrown away.
bool CDemoInstall::addHandAirports(const QString& connection, QString* error)
{
    int runways = 0;
    return addHandAirports(connection, nullptr, &runways, error);
}

// Writes the APT, runway, COM and ILS rows of the hand-entered airports. The connection must
// already be registered under this name, and its GEN tables must exist. No transaction is opened
// here, so a failure halfway leaves earlier rows in place unless the caller has begun one.
// runwayCount must not be null and is added to, not reset; runwayData and error may be null.
bool CDemoInstall::addHandAirports(const QString& connection, const CRunwayData* runwayData, int* runwayCount,
                                   QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection);
    // Each statement is prepared once and executed for many rows. addBindValue() is positional and
    // starts again after each exec(), so the calls below must follow the order of the question
    // marks, skipping the columns whose values are written as literals.
    QSqlQuery apt(db), com(db), ils(db);
    CDemoRecords records(db);
    apt.prepare(
        QStringLiteral("INSERT INTO APT(tile, ukey, iden, name, ctry, atyp, alat, alon, aele, amag, anrw) "
                       "VALUES(?, ?, ?, ?, ?, 2, ?, ?, ?, ?, ?)"));
    com.prepare(QStringLiteral("INSERT INTO COM(tile, ckey, capt, cnam, ctyp, frq1, clat, clon) "
                               "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    ils.prepare(QStringLiteral(
        "INSERT INTO ILS(tile, ikey, iapt, irwy, iils, name, ntyp, ilat, ilon, ialt, freq, gsan, mdev, rang) "
        "VALUES(?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 3.0, ?, 18)"));
    // One counter serves both COM and ILS rows, padded to six digits. The first airport has three
    // coms and two ILS, so it gets C000001 to C000003 and then I000004 and I000005; the next
    // airport goes on with C000006.
    int key = 1;
    auto fail = [&](const QSqlQuery& query) {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    for (const HandAirport& airport : handAirports()) {
        const CRunwayData::Airport* real =
            runwayData ? runwayData->airport(QLatin1String(airport.iden)) : nullptr;
        // Null without runway data or without a variation. The APT row keeps the null, while the
        // placing of runways treats it as 0.
        const QVariant amag = magneticVariation(real);
        // Prepared even when real runways were found, because the check below may have to fall
        // back to it. It uses the same amag as the real ones.
        const QList<CDemoRecords::PlacedRunway> own = placed(ownRunways(airport), amag.toDouble());
        QList<CDemoRecords::PlacedRunway> runways = real ? placed(real->runways, amag.toDouble()) : own;
        // The real runways serve only when each ILS still finds its runway end among them.
        for (const HandIls& i : airport.ils) {
            double ilsLat = 0, ilsLon = 0;
            int altitude = 0;
            // Called here only for its result; the position is computed again when the ILS row is
            // written. One ILS without its runway end switches the whole airport to the
            // hand-entered runways, so the two sources are never mixed within an airport.
            if (!CDemoRecords::ilsPosition(runways, QLatin1String(i.runwayEnd), &ilsLat, &ilsLon, &altitude))
                runways = own;
        }
        const double lat = CDemoRecords::latArcsec(airport.lat);
        const double lon = CDemoRecords::lonArcsec(airport.lon);
        // The tile is derived from the converted position and not from the degrees. The COM and
        // ILS rows below reuse the airport's tile.
        const int tile = CDemoRecords::tileKey(lat, lon);
        apt.addBindValue(tile);
        apt.addBindValue(QLatin1String(airport.ukey));
        apt.addBindValue(QLatin1String(airport.iden));
        apt.addBindValue(QString::fromUtf8(airport.name));
        apt.addBindValue(QLatin1String(airport.country));
        apt.addBindValue(lat);
        apt.addBindValue(lon);
        apt.addBindValue(airport.elevationFt);
        apt.addBindValue(amag);
        // Taken after the choice between real and hand-entered runways, so the number agrees with
        // the runway rows added next.
        apt.addBindValue(runways.size());
        if (!apt.exec())
            return fail(apt);
        for (const CDemoRecords::PlacedRunway& runway : runways) {
            // The records object reports through its own error(), so the text is copied out here
            // and the lambda for failed queries is not used.
            if (!records.addRunway(QLatin1String(airport.ukey), runway)) {
                if (error)
                    *error = records.error();
                return false;
            }
            ++*runwayCount;
        }
        // Each com gets the airport's reference position, as the table holds no position for it.
        for (const HandCom& c : airport.coms) {
            com.addBindValue(tile);
            com.addBindValue(QStringLiteral("C%1").arg(key++, 6, 10, QLatin1Char('0')));
            com.addBindValue(QLatin1String(airport.ukey));
            com.addBindValue(QLatin1String(c.name));
            com.addBindValue(c.type);
            com.addBindValue(c.frequency);
            com.addBindValue(lat);
            com.addBindValue(lon);
            if (!com.exec())
                return fail(com);
        }
        for (const HandIls& i : airport.ils) {
            double ilsLat = 0, ilsLon = 0;
            int altitude = 0;
            // The result is not tested again: the loop above has either found this end among the
            // real runways or switched to the hand-entered ones, where each ILS of the table has
            // its end.
            CDemoRecords::ilsPosition(runways, QLatin1String(i.runwayEnd), &ilsLat, &ilsLon, &altitude);
            ils.addBindValue(tile);
            ils.addBindValue(QStringLiteral("I%1").arg(key++, 6, 10, QLatin1Char('0')));
            ils.addBindValue(QLatin1String(airport.ukey));
            ils.addBindValue(QLatin1String(i.runwayEnd));
            ils.addBindValue(QLatin1String(i.ident));
            ils.addBindValue(QLatin1String(i.name));
            ils.addBindValue(ilsLat);
            ils.addBindValue(ilsLon);
            ils.addBindValue(altitude);
            ils.addBindValue(i.frequency);
            // Unlike the airport's amag, an unknown variation is stored here as 0 and not as NULL.
            ils.addBindValue(amag.isNull() ? QVariant(0) : amag);
            if (!ils.exec())
                return fail(ils);
        }
    }
    return true;
}

namespace {

// The countries every installation has even without the airport data: enough rows for the
// country selector's saved row (83 by default) to select something.
QList<QPair<QString, QString>> fallbackCountries()
{
    // The two real countries come first and invented ones fill up to 100 rows, from ZAA
    // "Territoire 001" to ZDT "Territoire 098". In name order France is row 0 and Switzerland row
    // 1, so row 83 counted from 0 is "Territoire 082".
    QList<QPair<QString, QString>> countries = {{QStringLiteral("CH"), QStringLiteral("Switzerland")},
                                                {QStringLiteral("FR"), QStringLiteral("France")}};
    for (int i = 0; countries.size() < 100; ++i)
        countries.append({QStringLiteral("Z%1").arg(QChar('A' + i / 26)) + QChar('A' + i % 26),
                          QStringLiteral("Territoire %1").arg(i + 1, 3, 10, QLatin1Char('0'))});
    return countries;
}

// False covers a file that cannot be opened, text that is not valid JSON and a document whose top
// level is an object. The array is left untouched in these cases.
bool loadJsonArray(const QString& path, QJsonArray* array)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isArray())
        return false;
    *array = doc.array();
    return true;
}

// Copies the query's error and returns false, so that callers can write it as one return
// statement. Unlike the other helpers it needs a non-null error.
bool fail(const QSqlQuery& query, QString* error)
{
    *error = query.lastError().text();
    return false;
}

// Fills CTY from the JSON array, or from the fallback list when the pointer is null. An array that
// is present but empty counts as data and adds no rows. Codes are cut to 4 characters and names to
// 40.
bool addCountries(QSqlQuery& query, const QJsonArray* countries, CDemoInstall::Report* report)
{
    query.prepare(QStringLiteral("INSERT INTO CTY(cuid, cnam) VALUES(?, ?)"));
    QList<QPair<QString, QString>> rows;
    if (countries) {
        for (const QJsonValue& value : *countries) {
            const QJsonObject country = value.toObject();
            rows.append({country.value(QStringLiteral("code")).toString().left(4),
                         country.value(QStringLiteral("name")).toString().left(40)});
        }
    } else {
        rows = fallbackCountries();
    }
    for (const auto& row : rows) {
        query.addBindValue(row.first);
        query.addBindValue(row.second);
        if (!query.exec())
            return fail(query, &report->error);
        ++report->countries;
    }
    return true;
}

// The medium and large airports of the airport data, each with its runways from the runway data.
bool addDataAirports(QSqlDatabase& db, const QJsonArray& airports, const CRunwayData* runwayData,
                     CDemoInstall::Report* report)
{
    // Airports on this list were written by addHandAirports() with their coms and ILS; a second
    // row for them from the data would be a duplicate.
    const QStringList hand = CDemoInstall::handAirportIdents();
    QSqlQuery query(db);
    CDemoRecords records(db);
    query.prepare(
        QStringLiteral("INSERT INTO APT(tile, ukey, afaa, iden, name, ctry, acty, atyp, alat, alon, "
                       "aele, amag, anrw) VALUES(?, ?, ?, ?, ?, ?, ?, 2, ?, ?, ?, ?, ?)"));
    for (const QJsonValue& value : airports) {
        const QJsonObject airport = value.toObject();
        const QString type = airport.value(QStringLiteral("type")).toString();
        if (type != QLatin1String("medium_airport") && type != QLatin1String("large_airport"))
            continue;
        const QString ident = airport.value(QStringLiteral("ident")).toString();
        const QString gpsCode = airport.value(QStringLiteral("gps_code")).toString();
        // A gps_code of exactly four characters wins; otherwise the ident is used, cut to six. For
        // example an ident US-0001 without a gps_code gives US-000.
        const QString icao = (gpsCode.size() == 4 ? gpsCode : ident).left(6);
        if (hand.contains(icao))
            continue;
        // The runway data names an airport by its OurAirports ident, which is mostly its ICAO code.
        const CRunwayData::Airport* real = nullptr;
        if (runwayData) {
            // The uncut ident is tried first, then the code chosen above, which differs when it
            // came from gps_code or was shortened. If both miss, the airport is still written,
            // with a null amag and no runways.
            real = runwayData->airport(ident);
            if (!real)
                real = runwayData->airport(icao);
        }
        const QVariant amag = magneticVariation(real);
        const QList<CDemoRecords::PlacedRunway> runways =
            real ? placed(real->runways, amag.toDouble()) : QList<CDemoRecords::PlacedRunway>();
        const double latDeg = airport.value(QStringLiteral("latitude_deg")).toString().toDouble();
        const double lonDeg = airport.value(QStringLiteral("longitude_deg")).toString().toDouble();
        const double lat = CDemoRecords::latArcsec(latDeg);
        const double lon = CDemoRecords::lonArcsec(lonDeg);
        const QString ukey =
            QStringLiteral("A%1").arg(airport.value(QStringLiteral("id")).toString()).left(10);
        query.addBindValue(CDemoRecords::tileKey(lat, lon));
        query.addBindValue(ukey);
        query.addBindValue(airport.value(QStringLiteral("iata_code")).toString().left(4));
        query.addBindValue(icao);
        query.addBindValue(airport.value(QStringLiteral("name")).toString().left(40));
        query.addBindValue(airport.value(QStringLiteral("iso_country")).toString().left(4));
        query.addBindValue(airport.value(QStringLiteral("municipality")).toString().left(20));
        query.addBindValue(lat);
        query.addBindValue(lon);
        query.addBindValue(airport.value(QStringLiteral("elevation_ft")).toString().toInt());
        query.addBindValue(amag);
        query.addBindValue(runways.size());
        if (!query.exec())
            return fail(query, &report->error);
        ++report->airports;
        for (const CDemoRecords::PlacedRunway& runway : runways) {
            // Runs after the airport's own row and uses the same ukey, which is the link between
            // the two.
            if (!records.addRunway(ukey, runway)) {
                report->error = records.error();
                return false;
            }
            ++report->runways;
        }
    }
    return true;
}

// Everything of GEN in one transaction: a failure leaves no half-filled table behind.
bool fillGen(QSqlDatabase& db, const QJsonArray* countries, const QJsonArray* airports,
             const CRunwayData* runwayData, bool navaids, CDemoInstall::Report* report)
{
    // The helpers work on the same connection, so their inserts belong to the transaction begun
    // here. An early return sends no ROLLBACK: withDatabase() closes the connection, and SQLite
    // then discards the open transaction. The counters in the report are not taken back and may
    // include discarded rows.
    QSqlQuery query(db);
    QString* error = &report->error;
    if (!run(query, QStringLiteral("BEGIN"), error) || !addCountries(query, countries, report))
        return false;
    int handRunways = 0;
    // Takes a connection name and not the handle; db.connectionName() leads it back to this
    // connection and so into the open transaction.
    if (!CDemoInstall::addHandAirports(db.connectionName(), runwayData, &handRunways, error))
        return false;
    report->runways += handRunways;
    // addHandAirports() counts runways only, so the airports are counted from the identifier list
    // once it has succeeded.
    report->airports += CDemoInstall::handAirportIdents().size();
    if (airports && !addDataAirports(db, *airports, runwayData, report))
        return false;
    if (navaids && !CDemoNavaids::addNavaids(db, &report->navaids, error))
        return false;
    return run(query, QStringLiteral("COMMIT"), error);
}

// The chain stops at the first failure, so COMMIT is reached only after the waypoints went in.
// Otherwise closing the connection drops the transaction, as in fillGen().
bool fillWpt(QSqlDatabase& db, CDemoInstall::Report* report)
{
    QSqlQuery query(db);
    QString* error = &report->error;
    return run(query, QStringLiteral("BEGIN"), error) &&
           CDemoNavaids::addWaypoints(db, &report->waypoints, error) &&
           run(query, QStringLiteral("COMMIT"), error);
}

// Must give the same path create() builds for the GEN kind, since countryRow() and
// writeFirstStartSettings() look there for a finished installation.
QString genPath(const QString& root)
{
    return root + QStringLiteral("/SQL/") + CDemoInstall::defaultFileName(QStringLiteral("GEN"));
}

// Expects an absolute root, because the stored paths are read later from an unknown current
// directory. It replaces earlier values of these two keys and touches no others.
void writeDirectories(QSettings& ini, const QString& root)
{
    ini.setValue(QStringLiteral("directory/dirProject"), root + QStringLiteral("/projects"));
    ini.setValue(QStringLiteral("directory/dirWork"), root + QStringLiteral("/work"));
}

// What a first start shows: the country list on France, the 3D map over Paris, the side panel open.
void writeFirstStartKeys(QSettings& ini, const QString& root)
{
    // Row 0 is a valid answer, and the usual one with the fallback countries, so the test is for
    // negative values. If France is not found the key is left out and not written with a wrong
    // row.
    const int france = CDemoInstall::countryRow(genPath(root), QStringLiteral("FR"));
    if (france >= 0)
        ini.setValue(QStringLiteral("origineMap/country"), france);
    ini.setValue(QStringLiteral("origineMap/centerLat"), CDemoInstall::kParisLatDeg);
    ini.setValue(QStringLiteral("origineMap/centerLon"), CDemoInstall::kParisLonDeg);
    ini.setValue(QStringLiteral("view/showProperties"), true);
}

// QSettings normally writes later and reports nothing to the caller. Forcing the write here makes
// an unwritable file show up as an error while it can still be returned. The error pointer must
// not be null.
bool syncSettings(QSettings& ini, QString* error)
{
    ini.sync();
    if (ini.status() == QSettings::NoError)
        return true;
    *error = QStringLiteral("cannot write %1").arg(ini.fileName());
    return false;
}

} // namespace

// Gives the zero-based position of a country in name order, which is not a key: adding a country
// earlier in the alphabet shifts it. The answer is -1 if the file does not exist, the query fails
// or the code is not in CTY.
int CDemoInstall::countryRow(const QString& path, const QString& cuid)
{
    int row = -1;
    if (!QFileInfo(path).isFile()) // opening it would create it
        return row;
    withDatabase(
        path,
        [&](QSqlDatabase& db) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // The ordering defines the meaning of the result; a different ORDER BY would make the
            // saved number select another country.
            if (!query.exec(QStringLiteral("SELECT cnam, cuid FROM CTY ORDER BY cnam")))
                return false;
            for (int i = 0; query.next(); ++i) {
                if (query.value(1).toString() == cuid) {
                    row = i;
                    // The query is still active here, but it is destroyed when the lambda returns,
                    // before withDatabase() closes the connection.
                    break;
                }
            }
            return true;
        },
        nullptr);
    return row;
}

// Adds first-start settings to an installation that has none. There are three outcomes: true with
// written false if scenery.ini already exists, true with written true if it was created now, and
// false with an error text. Both pointers must be non-null.
bool CDemoInstall::writeFirstStartSettings(const QString& dirPath, bool* written, QString* error)
{
    *written = false;
    const QString root = QDir(dirPath).absolutePath();
    const QString path = workDir(root) + QStringLiteral("/scenery.ini");
    // An existing file is left exactly as it is, whatever it contains, so calling this again has
    // no effect.
    if (QFileInfo::exists(path))
        return true;
    // Tested before any folder is made, so that a mistyped directory is reported and does not get
    // an addons tree. It also ensures there is a database for the country lookup.
    if (!QFileInfo(genPath(root)).isFile()) {
        *error = QStringLiteral("%1 holds no installation (no %2)").arg(root, genPath(root));
        return false;
    }
    if (!QDir().mkpath(workDir(root))) {
        *error = QStringLiteral("cannot create %1").arg(workDir(root));
        return false;
    }
    QSettings ini(path, QSettings::IniFormat);
    writeDirectories(ini, root);
    writeFirstStartKeys(ini, root);
    *written = syncSettings(ini, error);
    return *written;
}

// Convenience form with airport data only; the other members of Sources keep their defaults. An
// empty airportDataDir means no airport data.
bool CDemoInstall::create(const QString& dirPath, const QString& airportDataDir, Report* report)
{
    Sources sources;
    sources.airportDataDir = airportDataDir;
    return create(dirPath, sources, report);
}

// Creates or recreates the installation. The databases are rebuilt empty each time, while an
// existing scenery.ini keeps its other keys. It returns at the first failure without removing what
// was already made, so a false result can leave a partial directory behind.
bool CDemoInstall::create(const QString& dirPath, const Sources& sources, Report* report)
{
    Report local;
    // Lets the rest write counters and errors without testing for a null report. The reset drops
    // results of an earlier call when the caller reuses the object.
    Report& r = report ? *report : local;
    r = Report();
    const QString root = QDir(dirPath).absolutePath();
    const QString work = workDir(root);
    // mkpath() creates parents too, so SQL/osm also provides the SQL folder, and it succeeds on
    // folders that already exist.
    for (const QString& folder : {QStringLiteral("system"), QStringLiteral("SQL/osm"),
                                  QStringLiteral("projects"), QStringLiteral("work")}) {
        if (!QDir().mkpath(root + QLatin1Char('/') + folder)) {
            r.error = QStringLiteral("cannot create %1/%2").arg(root, folder);
            return false;
        }
    }
    if (!QDir().mkpath(work + QStringLiteral("/data"))) {
        r.error = QStringLiteral("cannot create %1").arg(work);
        return false;
    }
    // The executable is created with no bytes, so that a file of this name exists. The ini names a
    // folder for each database relative to the root, and these must agree with the SQL and SQL/osm
    // paths used below. Existing files of both names are overwritten.
    if (!writeText(root + QStringLiteral("/AeroVantor.exe"), QByteArray()) ||
        !writeText(
            root + QStringLiteral("/system/AeroVantor.ini"),
            "[SQL]\nGENDB=SQL\nM3DDB=SQL\nOBJDB=SQL\nTXYDB=SQL\nWPTDB=SQL\nRTEDB=SQL\nOSMDB=SQL/osm\n")) {
        r.error = QStringLiteral("cannot write the simulator's files in %1").arg(root);
        return false;
    }
    // The tables of every kind are made before any rows go in, so the databases exist with their
    // schema even when the sources ask for no content.
    for (const QString& kind : kKinds) {
        const QString path = root + QStringLiteral("/SQL/") + defaultFileName(kind);
        if (!createDatabase(path, kind, expectedVersion(kind), &r.error))
            return false;
    }
    if (!createDatabase(root + QStringLiteral("/SQL/osm/OSM.db"), QStringLiteral("OSM"), 0, &r.error))
        return false;

    QJsonArray countries, airports;
    // Both files have to load. If only the countries do, usedAirportData is false, null pointers
    // are passed on below and the loaded countries are ignored in favour of the fallback list.
    r.usedAirportData =
        !sources.airportDataDir.isEmpty() &&
        loadJsonArray(sources.airportDataDir + QStringLiteral("/data/countries.json"), &countries) &&
        loadJsonArray(sources.airportDataDir + QStringLiteral("/data/airports.json"), &airports);
    CRunwayData runwayData;
    // A runway file that cannot be loaded does not stop the creation. The reason goes to its own
    // field, and the airports go on without runway data.
    if (!sources.runwayFile.isEmpty())
        r.usedRunwayData = runwayData.load(sources.runwayFile, &r.runwayDataError);
    if (!withDatabase(
            genPath(root),
            [&](QSqlDatabase& db) {
                return fillGen(db, r.usedAirportData ? &countries : nullptr,
                               r.usedAirportData ? &airports : nullptr,
                               r.usedRunwayData ? &runwayData : nullptr, sources.navaids, &r);
            },
            &r.error))
        return false;
    // Navaids touch two databases: fillGen() has already put them into GEN, and this adds the
    // waypoints to WPT.
    if (sources.navaids && !withDatabase(
                               root + QStringLiteral("/SQL/") + defaultFileName(QStringLiteral("WPT")),
                               [&](QSqlDatabase& db) { return fillWpt(db, &r); }, &r.error))
        return false;

    // Models are written before the project that places them, each into its own database. If the
    // second step fails, the models already written stay in M3D.
    if (sources.models &&
        (!withDatabase(
             root + QStringLiteral("/SQL/") + defaultFileName(QStringLiteral("M3D")),
             [&](QSqlDatabase& db) { return addDemoModels(db.connectionName(), &r.models, &r.error); },
             &r.error) ||
         !withDatabase(
             root + QStringLiteral("/SQL/") + defaultFileName(QStringLiteral("OBJ")),
             [&](QSqlDatabase& db) {
                 return addDemoProject(db.connectionName(), &r.projectObjects, &r.error);
             },
             &r.error)))
        return false;

    // The folders are the installation's own; the rest of an existing file is the user's.
    const QString iniPath = work + QStringLiteral("/scenery.ini");
    // Has to be asked before anything is stored, because writing the directories creates the file
    // and a fresh one could no longer be told from the user's.
    const bool freshIni = !QFileInfo::exists(iniPath);
    QSettings ini(iniPath, QSettings::IniFormat);
    writeDirectories(ini, root);
    if (sources.firstStart && freshIni) {
        // Reads GEN again for the country row, which works only because the fill above has
        // committed and closed its connection.
        writeFirstStartKeys(ini, root);
        r.wroteFirstStart = true;
    }
    return syncSettings(ini, &r.error);
}

namespace {

// Little-endian bytes of a float or int32 array, the layout of the model blobs.
template <typename T>
QByteArray littleEndianBlob(const QVector<T>& values)
{
    // The bytes can stay uninitialized because the loop writes all of them: three floats make 12
    // bytes, written at offsets 0, 4 and 8. Converting element by element gives the same blob on a
    // big-endian machine.
    QByteArray blob(values.size() * int(sizeof(T)), Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian<T>(values[i], blob.data() + i * int(sizeof(T)));
    return blob;
}

// For statements with bound values. The message shows the SQL with its question marks and not the
// values.
bool execPrepared(QSqlQuery& query, QString* error)
{
    if (query.exec())
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(query.lastQuery(), query.lastError().text());
    return false;
}

} // namespace

// Writes one MOD row per part, all under the same name, so a model of two parts such as the hangar
// takes two rows. No transaction is opened, and a failure leaves the parts before it in the table.
bool CDemoInstall::writeModel(const QString& connection, const QString& name, const QVector<ModelPart>& parts,
                              QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    query.prepare(QStringLiteral("INSERT INTO MOD (name, Type, tsp, ntex, ftop, fbot, lod, nvtx, nind, vtab, ntab, "
                                 "ttab, xtab) VALUES (?, ?, 0, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?)"));
    for (const ModelPart& part : parts) {
        // Vertices are stored as x, y, z in sequence. A box without a bottom has 5 faces of 4
        // corners, which is 60 numbers and 20 vertices, with 30 indices. Arrays given by the
        // caller are not checked against this count.
        const int nvtx = part.vertices.size() / 3;
        QVector<float> normals = part.normals;
        // Missing normals are replaced by straight-up ones, so the normals blob still has three
        // numbers per vertex.
        if (normals.isEmpty()) {
            for (int i = 0; i < nvtx; ++i)
                normals << 0.0f << 0.0f << 1.0f;
        }
        QVector<float> texCoords = part.texCoords;
        // Two zeros per vertex, which makes each vertex use the same corner of the picture but
        // keeps the blob at its expected length.
        if (texCoords.isEmpty())
            texCoords.fill(0.0f, nvtx * 2);
        query.addBindValue(name);
        query.addBindValue(part.type);
        query.addBindValue(part.ntex);
        query.addBindValue(part.lod);
        query.addBindValue(nvtx);
        query.addBindValue(part.indices.size());
        query.addBindValue(littleEndianBlob(part.vertices));
        query.addBindValue(littleEndianBlob(normals));
        query.addBindValue(littleEndianBlob(texCoords));
        // The indices go last, into xtab, although their count nind is bound earlier; the order
        // follows the column list.
        query.addBindValue(littleEndianBlob(part.indices));
        if (!execPrepared(query, error))
            return false;
    }
    return true;
}

bool CDemoInstall::writeTexture(const QString& connection, const QString& xname, const QImage& image,
                                QString* error)
{
    // Gives one 32-bit value per pixel whatever the input format, which the cast of the scan lines
    // below relies on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QVector<quint32> pixels;
    pixels.reserve(argb.width() * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        // Rows are fetched one by one from the top, so the blob has no gaps between rows. Each
        // value is 0xAARRGGBB and is stored as the bytes blue, green, red, alpha; a picture of 64
        // by 64 gives 16384 bytes.
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            pixels << line[x];
    }
    QSqlQuery query(QSqlDatabase::database(connection));
    query.prepare(QStringLiteral("INSERT INTO TEXTURE (xname, wd, ht, tex) VALUES (?, ?, ?, ?)"));
    query.addBindValue(xname);
    query.addBindValue(argb.width());
    query.addBindValue(argb.height());
    query.addBindValue(littleEndianBlob(pixels));
    return execPrepared(query, error);
}

// Adds one category row. The SCN table does not enforce a unique key, so a repeated call adds a
// second row with the same key.
bool CDemoInstall::writeScnRow(const QString& connection, int key, const QString& type, const QString& subType,
                               QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    query.prepare(QStringLiteral("INSERT INTO SCN (key, Type, sType) VALUES (?, ?, ?)"));
    query.addBindValue(key);
    query.addBindValue(type);
    query.addBindValue(subType);
    return execPrepared(query, error);
}

// Registers a scene under one or more numbers and writes its objects. The objects are stored once,
// under the first number only; further numbers just get their FNM rows.
bool CDemoInstall::writeProject(const QString& connection, const QString& scene, const QList<quint32>& scnnos,
                                const QVector<PlacedObject>& objects, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    query.prepare(QStringLiteral("INSERT INTO FNM (file, scene, scnno) VALUES ('', ?, ?)"));
    for (quint32 scnno : scnnos) {
        query.addBindValue(scene);
        query.addBindValue(scnno);
        if (!execPrepared(query, error))
            return false;
    }
    // With an empty list no FNM row is written and the objects get scene number 0.
    const quint32 scn = scnnos.isEmpty() ? 0 : scnnos.first();
    // Preparing again on the same query object replaces the FNM statement, so this must come after
    // the loop above. Of the three orientation columns only yori is bound; xori and zori are fixed
    // at 0.
    query.prepare(QStringLiteral(
        "INSERT INTO OBJ (qgt, type, xk, yk, kind, flag, mday, nday, lon, lat, xori, yori, zori, fobj, nozb, "
        "nozu, pm1, pm2, name, \"desc\", scn) VALUES (?, 1, ?, ?, 1836016234, 0, ?, ?, ?, ?, 0, ?, 0, 0, 0, 0, "
        "0, 0, '', '', ?)"));
    for (const PlacedObject& object : objects) {
        query.addBindValue(object.qgt);
        query.addBindValue(object.xk);
        query.addBindValue(object.yk);
        query.addBindValue(object.mday);
        query.addBindValue(object.nday);
        query.addBindValue(object.lonS);
        query.addBindValue(object.latS);
        query.addBindValue(object.yori);
        query.addBindValue(scn);
        if (!execPrepared(query, error))
            return false;
    }
    return true;
}

namespace {

using Part = CDemoInstall::ModelPart;

// Appends one quad, corners counter-clockwise seen from outside, with its own normal and the
// whole picture stretched over it.
void addQuad(Part& part, const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d)
{
    // Computed from the first three corners, so the four have to lie in one plane. Corners given
    // clockwise would turn the normal inwards.
    const QVector3D normal = QVector3D::normal(a, b, c);
    // Index of the first new vertex, taken before the corners are appended. Corners are not shared
    // between faces, since each vertex carries a single normal and the edges are meant to stay
    // sharp.
    const qint32 first = part.vertices.size() / 3;
    for (const QVector3D& corner : {a, b, c, d}) {
        part.vertices << corner.x() << corner.y() << corner.z();
        part.normals << normal.x() << normal.y() << normal.z();
    }
    // Corners a and b get the lower edge of the picture (v = 1), c and d the upper edge (v = 0).
    // Passing the bottom corners first therefore keeps windows upright.
    part.texCoords << 0 << 1 << 1 << 1 << 1 << 0 << 0 << 0;
    // Two triangles that share the diagonal from a to c. For the second quad of a part first is 4,
    // which gives 4 5 6 and 4 6 7.
    part.indices << first << first + 1 << first + 2 << first << first + 2 << first + 3;
}

// Same corner order and flat normal as addQuad(). The third corner gets the middle of the
// picture's upper edge, so it should be the peak of a gable or the apex.
void addTriangle(Part& part, const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    const QVector3D normal = QVector3D::normal(a, b, c);
    const qint32 first = part.vertices.size() / 3;
    for (const QVector3D& corner : {a, b, c}) {
        part.vertices << corner.x() << corner.y() << corner.z();
        part.normals << normal.x() << normal.y() << normal.z();
    }
    part.texCoords << 0 << 1 << 1 << 1 << 0.5f << 0;
    part.indices << first << first + 1 << first + 2;
}

// A box standing on the ground, centred on the origin; z is up.
Part box(float sx, float sy, float height, float base = 0, bool withTop = true)
{
    Part part;
    // The height counts from base and not from the ground, so the top lies at base + height.
    const float x0 = -sx / 2, x1 = sx / 2, y0 = -sy / 2, y1 = sy / 2, z0 = base, z1 = base + height;
    addQuad(part, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
    addQuad(part, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});
    addQuad(part, {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1});
    addQuad(part, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1});
    // There is no floor in any case. The top is left out where a roof covers it, as for the
    // hangar.
    if (withTop)
        addQuad(part, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});
    return part;
}

// A gabled roof over a box of sx by sy whose walls end at base; the ridge runs along x.
Part gableRoof(float sx, float sy, float base, float rise)
{
    Part part;
    // The ridge lies at y = 0, at height base + rise. Over the hangar's walls of 10 a rise of 6
    // puts it at 16. To close the building, sx, sy and base have to match the size and top of the
    // box below.
    const float x0 = -sx / 2, x1 = sx / 2, y0 = -sy / 2, y1 = sy / 2, top = base + rise;
    addQuad(part, {x0, y0, base}, {x1, y0, base}, {x1, 0, top}, {x0, 0, top});
    addQuad(part, {x1, y1, base}, {x0, y1, base}, {x0, 0, top}, {x1, 0, top});
    addTriangle(part, {x1, y0, base}, {x1, y1, base}, {x1, 0, top});
    addTriangle(part, {x0, y1, base}, {x0, y0, base}, {x0, 0, top});
    return part;
}

// A four-sided cone from a square base of side at base up to a point.
Part pyramid(float side, float base, float height)
{
    Part part;
    // Open underneath. For the tree the crown starts at 2 and ends at 11, while the trunk reaches
    // 3, so the upper end of the trunk is hidden inside the crown.
    const float h = side / 2, top = base + height;
    const QVector3D apex(0, 0, top);
    addTriangle(part, {-h, -h, base}, {h, -h, base}, apex);
    addTriangle(part, {h, -h, base}, {h, h, base}, apex);
    addTriangle(part, {h, h, base}, {-h, h, base}, apex);
    addTriangle(part, {-h, h, base}, {-h, -h, base}, apex);
    return part;
}

// Small generated pictures; at night the walls darken and their windows light up.
QImage picture(const QColor& base, const QColor& detail, int pattern, bool night)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // darker(300) divides the brightness by three, so night pictures keep the hue of the day ones.
    image.fill(night ? base.darker(300) : base);
    QPainter painter(&image);
    // Without a pen the shapes have exactly the sizes given; an outline would enlarge them.
    painter.setPen(Qt::NoPen);
    const QColor mark = night && pattern != 2 ? QColor(255, 220, 90) : (night ? detail.darker(300) : detail);
    painter.setBrush(mark);
    // Each pattern is repeated four times across the 64 pixels. Windows start at x = 6, 21, 36 and
    // 51 and are 8 wide, so the last one ends at 59. Leaves in odd rows are shifted by 4, and the
    // rightmost still ends at 63.
    for (int i = 0; i < 4; ++i) {
        switch (pattern) {
        case 0: // windows
            for (int j = 0; j < 2; ++j)
                painter.drawRect(6 + 15 * i, 12 + 28 * j, 8, 10);
            break;
        case 1: // corrugated sheets
            painter.drawRect(16 * i, 0, 6, 64);
            break;
        default: // leaves
            for (int j = 0; j < 4; ++j)
                painter.drawEllipse(4 + 16 * i + 4 * (j % 2), 4 + 16 * j, 7, 7);
            break;
        }
    }
    return image;
}

// A day model with its parts. The key is the category number from addDemoModels(), which becomes
// the type of each part; a new key needs a row there too.
struct DemoModel
{
    const char* name;
    int key;
    QVector<Part> parts;
};

// Builds the models anew on each call, so callers may change their copy. The picture names include
// the suffix and must match an entry of demoTextures() with .PNG appended, because nothing checks
// that a named picture exists.
QList<DemoModel> demoModels()
{
    auto textured = [](Part part, const char* ntex) {
        part.ntex = QLatin1String(ntex);
        return part;
    };
    return {
        {"BOX.OBJ", 1, {textured(box(8, 8, 5), "DEMO_WALL.PNG")}},
        {"BLOCK.OBJ", 1, {textured(box(12, 10, 18), "DEMO_WALL.PNG")}},
        {"HANGAR.OBJ",
         2,
         {textured(box(40, 30, 10, 0, false), "DEMO_SHEET.PNG"),
          textured(gableRoof(40, 30, 10, 6), "DEMO_ROOF.PNG")}},
        {"TREE.OBJ",
         3,
         {textured(box(1, 1, 3), "DEMO_BARK.PNG"), textured(pyramid(6, 2, 9), "DEMO_LEAVES.PNG")}},
    };
}

struct DemoTexture
{
    // Without the suffix; addDemoModels() appends .PNG and derives the night name from the result.
    const char* xname;
    QColor base;
    QColor detail;
    int pattern;
};

const QList<DemoTexture>& demoTextures()
{
    static const QList<DemoTexture> textures = {
        {"DEMO_WALL", QColor(200, 180, 150), QColor(70, 90, 120), 0},
        {"DEMO_SHEET", QColor(170, 175, 180), QColor(120, 125, 130), 1},
        {"DEMO_ROOF", QColor(150, 60, 50), QColor(120, 45, 40), 1},
        {"DEMO_BARK", QColor(110, 75, 40), QColor(80, 50, 25), 1},
        {"DEMO_LEAVES", QColor(50, 130, 50), QColor(90, 170, 70), 2},
    };
    return textures;
}

// The night model of a day model uses the night pictures, named with an N before the suffix.
QString nightTexture(const QString& ntex)
{
    // Goes through the same function as the model names, so the picture names written to TEXTURE
    // and those stored in the night models' parts come out identical.
    return CIODataBase::nightModelName(ntex);
}

} // namespace

// Lists the day names only, although addDemoModels() also writes a night model for each.
QStringList CDemoInstall::demoDayModels()
{
    QStringList names;
    for (const DemoModel& model : demoModels())
        names << QLatin1String(model.name);
    return names;
}

QString CDemoInstall::demoProjectName()
{
    return QStringLiteral("LFPG_DEMO");
}

// Writes categories, then pictures, then models to an M3D database whose tables exist. Running it
// twice on the same database would add everything again. The models pointer may be null and is set
// only after complete success.
bool CDemoInstall::addDemoModels(const QString& m3dConnection, int* models, QString* error)
{
    const struct
    {
        int key;
        const char* type;
        const char* subType;
    } categories[] = {{1, "Bâtiments", "Blocs"}, {2, "Bâtiments", "Hangars"}, {3, "Végétation", "Arbres"}};
    for (const auto& category : categories) {
        // The category texts contain accented letters in UTF-8, so they need fromUtf8(); the
        // Latin-1 conversion used for the plain names would garble them.
        if (!writeScnRow(m3dConnection, category.key, QString::fromUtf8(category.type),
                         QString::fromUtf8(category.subType), error))
            return false;
    }
    for (const DemoTexture& texture : demoTextures()) {
        // Each entry gives two pictures, drawn from the same colours and pattern and differing
        // only in the night flag.
        const QString day = QLatin1String(texture.xname) + QStringLiteral(".PNG");
        if (!writeTexture(m3dConnection, day, picture(texture.base, texture.detail, texture.pattern, false),
                          error) ||
            !writeTexture(m3dConnection, nightTexture(day),
                          picture(texture.base, texture.detail, texture.pattern, true), error))
            return false;
    }
    int written = 0;
    // Copied on purpose, since the parts are changed below.
    for (DemoModel model : demoModels()) {
        for (Part& part : model.parts)
            part.type = model.key;
        if (!writeModel(m3dConnection, QLatin1String(model.name), model.parts, error))
            return false;
        // Done after the day model has been written, because the same parts are reused. The night
        // model has the same shape and category and differs in its name and pictures.
        for (Part& part : model.parts)
            part.ntex = nightTexture(part.ntex);
        if (!writeModel(m3dConnection, CIODataBase::nightModelName(QLatin1String(model.name)), model.parts,
                        error))
            return false;
        // Day and night count separately, so the four demo models give 8.
        written += 2;
    }
    if (models)
        *models = written;
    return true;
}

// Places the demo objects near the first hand-entered airport and saves them as one scene. The OBJ
// tables must exist. The objects pointer may be null and is set only on success.
bool CDemoInstall::addDemoProject(const QString& objConnection, int* objects, QString* error)
{
    // South of the airport's western runway pair, in degrees, with the heading.
    const struct
    {
        // Has to be one of the names in demoModels(), as the object row refers to its model by
        // name alone.
        const char* model;
        double latD;
        double lonD;
        double heading;
    } placed[] = {
        {"HANGAR.OBJ", 49.01420, 2.53300, 80}, {"HANGAR.OBJ", 49.01420, 2.53380, 80},
        {"BLOCK.OBJ", 49.01380, 2.53200, 80},  {"BOX.OBJ", 49.01370, 2.53250, 35},
        {"TREE.OBJ", 49.01350, 2.53150, 0},    {"TREE.OBJ", 49.01345, 2.53175, 0},
        {"TREE.OBJ", 49.01340, 2.53200, 0},
    };
    // The keys are the program's own, so that an object the program moves and saves again keeps
    // keys of the same kind as the others.
    const CGlobalVar& grid = CDemoRecords::grid();
    QVector<PlacedObject> rows;
    for (const auto& object : placed) {
        PlacedObject row;
        row.mday = QLatin1String(object.model);
        // The same function that named the night models in addDemoModels(), so the reference
        // matches a stored model.
        row.nday = CIODataBase::nightModelName(row.mday);
        // Degrees to arc seconds: the first hangar at 49.01420 and 2.53300 is stored as 176451.12
        // and 9118.8.
        row.latS = object.latD * 3600.0;
        row.lonS = object.lonD * 3600.0;
        row.yori = object.heading;
        // Needs latS and lonS, so it comes after them; it fills the two position keys and qgt
        // together from the same point and grid.
        CObject3D::positionKeys(grid, row.latS, row.lonS, &row.xk, &row.yk, &row.qgt);
        rows << row;
    }
    // A single scene number, so one FNM row is written and the seven objects carry 1000 as their
    // scn.
    if (!writeProject(objConnection, demoProjectName(), {1000}, rows, error))
        return false;
    if (objects)
        *objects = rows.size();
    return true;
}
