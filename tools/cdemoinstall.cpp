#include "cdemoinstall.h"

#include "angles.h"
#include "cglobalvar.h"
#include "fielddesc.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cmath>

namespace {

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
    const QString name = QStringLiteral("demo-install-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = fn(db);
            if (!ok && error && error->isEmpty())
                *error = QStringLiteral("could not fill %1").arg(path);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool run(QSqlQuery& query, const QString& sql, QString* error)
{
    if (query.exec(sql))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(sql, query.lastError().text());
    return false;
}

// Degrees to the database's arc-seconds, longitude in [0, 1296000).
double latArcsec(double latDeg)
{
    return latDeg * kArcsecPerDegree;
}

double lonArcsec(double lonDeg)
{
    return arcsecZeroToTurn(lonDeg * kArcsecPerDegree);
}

const CGlobalVar& tileGrid()
{
    static CGlobalVar* grid = [] {
        auto* g = new CGlobalVar;
        g->buildQgtTable();
        g->buildGlobeTable(0);
        return g;
    }();
    return *grid;
}

struct HandRunway
{
    const char* lowId;
    const char* highId;
    double lowLat, lowLon, highLat, highLon; // degrees
    int lengthFt, widthFt, elevationFt;
};

struct HandCom
{
    const char* name;
    int type;
    double frequency;
};

struct HandIls
{
    const char* runwayEnd;
    const char* ident;
    const char* name;
    double lat, lon; // degrees
    double frequency;
};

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
// 2D plan to have something to show.
const QList<HandAirport>& handAirports()
{
    static const QList<HandAirport> airports = {
        {"LFPG", "LFPG", "Paris Charles de Gaulle", "FR", 49.009722, 2.547778, 392,
         {{"08L", "26R", 49.024569, 2.512569, 49.026250, 2.569722, 13829, 148, 392},
          {"09R", "27L", 48.994722, 2.552500, 48.995833, 2.600833, 8858, 197, 354}},
         {{"DE GAULLE TOUR", 1, 119.250}, {"DE GAULLE SOL", 4, 121.800}, {"DE GAULLE ATIS", 128, 127.125}},
         {{"26R", "GAU", "ILS 26R", 49.026400, 2.575200, 110.10}, {"27L", "CGN", "ILS 27L", 48.995900, 2.606000, 110.70}}},
        {"LFLL", "LFLL", "Lyon Saint-Exupery", "FR", 45.726389, 5.090833, 821,
         {{"17R", "35L", 45.745833, 5.078889, 45.710278, 5.089444, 13123, 148, 821},
          {"17L", "35R", 45.739028, 5.092500, 45.715278, 5.099583, 8760, 148, 810}},
         {{"SAINT EXUPERY TOUR", 1, 120.450}, {"SAINT EXUPERY ATIS", 128, 126.425}},
         {{"35L", "LSE", "ILS 35L", 45.706000, 5.090700, 110.75}, {"17R", "LYS", "ILS 17R", 45.751000, 5.077300, 109.70}}},
        {"LFMN", "LFMN", "Nice Cote d'Azur", "FR", 43.665278, 7.215000, 12,
         {{"04L", "22R", 43.652778, 7.200000, 43.673472, 7.226250, 9711, 148, 12},
          {"04R", "22L", 43.649028, 7.207306, 43.667000, 7.230000, 8432, 148, 10}},
         {{"NICE TOUR", 1, 118.700}, {"NICE SOL", 4, 121.700}},
         {{"04L", "NI", "ILS 04L", 43.648800, 7.195000, 110.70}}},
        {"LSGG", "LSGG", "Geneve", "CH", 46.238056, 6.109167, 1411,
         {{"04", "22", 46.224722, 6.091389, 46.251389, 6.126944, 12795, 164, 1411}},
         {{"GENEVA TOWER", 1, 118.700}},
         {{"22", "IGG", "ILS 22", 46.256000, 6.133000, 110.90}}},
    };
    return airports;
}

const QStringList kKinds = {QStringLiteral("GEN"), QStringLiteral("M3D"), QStringLiteral("OBJ"),
                            QStringLiteral("TXY"), QStringLiteral("WPT"), QStringLiteral("ROUTE")};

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

bool CDemoInstall::createDatabase(const QString& path, const QString& kind, int userVersion, QString* error)
{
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

QString CDemoInstall::workDir(const QString& dir)
{
    return QDir(dir).absoluteFilePath(QStringLiteral("addons/scenery"));
}

QStringList CDemoInstall::handAirportIdents()
{
    QStringList idents;
    for (const HandAirport& airport : handAirports())
        idents << QLatin1String(airport.iden);
    return idents;
}

bool CDemoInstall::addHandAirports(const QString& connection, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection);
    QSqlQuery apt(db), rwy(db), com(db), ils(db);
    apt.prepare(QStringLiteral("INSERT INTO APT(tile, ukey, iden, name, ctry, atyp, alat, alon, aele, anrw) "
                               "VALUES(?, ?, ?, ?, ?, 2, ?, ?, ?, ?)"));
    rwy.prepare(QStringLiteral(
        "INSERT INTO RWY(nseq, rapt, rlen, rwid, rsfc, rhid, rhla, rhlo, rhht, rhhd, rlid, rlla, rllo, rlht, rlhd) "
        "VALUES(?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    com.prepare(QStringLiteral("INSERT INTO COM(tile, ckey, capt, cnam, ctyp, frq1, clat, clon) "
                               "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    ils.prepare(QStringLiteral(
        "INSERT INTO ILS(tile, ikey, iapt, irwy, iils, name, ntyp, ilat, ilon, ialt, freq, gsan, mdev, rang) "
        "VALUES(?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 3.0, 0, 18)"));
    int sequence = 1;
    int key = 1;
    auto fail = [&](QSqlQuery& query) {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    for (const HandAirport& airport : handAirports()) {
        const double lat = latArcsec(airport.lat);
        const double lon = lonArcsec(airport.lon);
        const int tile = tileGrid().getQgtKey(lat, lon);
        apt.addBindValue(tile);
        apt.addBindValue(QLatin1String(airport.ukey));
        apt.addBindValue(QLatin1String(airport.iden));
        apt.addBindValue(QString::fromUtf8(airport.name));
        apt.addBindValue(QLatin1String(airport.country));
        apt.addBindValue(lat);
        apt.addBindValue(lon);
        apt.addBindValue(airport.elevationFt);
        apt.addBindValue(airport.runways.size());
        if (!apt.exec())
            return fail(apt);
        for (const HandRunway& runway : airport.runways) {
            const double dLat = runway.highLat - runway.lowLat;
            const double dLon = (runway.highLon - runway.lowLon) * std::cos(airport.lat * M_PI / 180.0);
            double lowHeading = std::atan2(dLon, dLat) * 180.0 / M_PI;
            if (lowHeading < 0)
                lowHeading += 360.0;
            const double highHeading = degreesZeroTo360(lowHeading + 180.0);
            rwy.addBindValue(sequence++);
            rwy.addBindValue(QLatin1String(airport.ukey));
            rwy.addBindValue(runway.lengthFt);
            rwy.addBindValue(runway.widthFt);
            rwy.addBindValue(QLatin1String(runway.highId));
            rwy.addBindValue(latArcsec(runway.highLat));
            rwy.addBindValue(lonArcsec(runway.highLon));
            rwy.addBindValue(runway.elevationFt);
            rwy.addBindValue(highHeading);
            rwy.addBindValue(QLatin1String(runway.lowId));
            rwy.addBindValue(latArcsec(runway.lowLat));
            rwy.addBindValue(lonArcsec(runway.lowLon));
            rwy.addBindValue(runway.elevationFt);
            rwy.addBindValue(lowHeading);
            if (!rwy.exec())
                return fail(rwy);
        }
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
            ils.addBindValue(tile);
            ils.addBindValue(QStringLiteral("I%1").arg(key++, 6, 10, QLatin1Char('0')));
            ils.addBindValue(QLatin1String(airport.ukey));
            ils.addBindValue(QLatin1String(i.runwayEnd));
            ils.addBindValue(QLatin1String(i.ident));
            ils.addBindValue(QLatin1String(i.name));
            ils.addBindValue(latArcsec(i.lat));
            ils.addBindValue(lonArcsec(i.lon));
            ils.addBindValue(airport.elevationFt);
            ils.addBindValue(i.frequency);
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
    QList<QPair<QString, QString>> countries = {{QStringLiteral("CH"), QStringLiteral("Switzerland")},
                                                {QStringLiteral("FR"), QStringLiteral("France")}};
    for (int i = 0; countries.size() < 100; ++i)
        countries.append({QStringLiteral("Z%1").arg(QChar('A' + i / 26)) + QChar('A' + i % 26),
                          QStringLiteral("Territoire %1").arg(i + 1, 3, 10, QLatin1Char('0'))});
    return countries;
}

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

bool fillGen(QSqlDatabase& db, const QString& airportDataDir, CDemoInstall::Report* report)
{
    QSqlQuery query(db);
    QString* error = &report->error;
    if (!run(query, QStringLiteral("BEGIN"), error))
        return false;
    QJsonArray countries, airports;
    const bool haveData = !airportDataDir.isEmpty() &&
                          loadJsonArray(airportDataDir + QStringLiteral("/data/countries.json"), &countries) &&
                          loadJsonArray(airportDataDir + QStringLiteral("/data/airports.json"), &airports);
    report->usedAirportData = haveData;
    query.prepare(QStringLiteral("INSERT INTO CTY(cuid, cnam) VALUES(?, ?)"));
    if (haveData) {
        for (const QJsonValue& value : countries) {
            const QJsonObject country = value.toObject();
            query.addBindValue(country.value(QStringLiteral("code")).toString().left(4));
            query.addBindValue(country.value(QStringLiteral("name")).toString().left(40));
            if (!query.exec())
                return false;
            ++report->countries;
        }
    } else {
        for (const auto& country : fallbackCountries()) {
            query.addBindValue(country.first);
            query.addBindValue(country.second);
            if (!query.exec())
                return false;
            ++report->countries;
        }
    }
    if (!CDemoInstall::addHandAirports(db.connectionName(), error))
        return false;
    report->airports = CDemoInstall::handAirportIdents().size();
    if (haveData) {
        const QStringList hand = CDemoInstall::handAirportIdents();
        query.prepare(QStringLiteral("INSERT INTO APT(tile, ukey, afaa, iden, name, ctry, acty, atyp, alat, alon, "
                                     "aele) VALUES(?, ?, ?, ?, ?, ?, ?, 2, ?, ?, ?)"));
        for (const QJsonValue& value : airports) {
            const QJsonObject airport = value.toObject();
            const QString type = airport.value(QStringLiteral("type")).toString();
            if (type != QLatin1String("medium_airport") && type != QLatin1String("large_airport"))
                continue;
            QString icao = airport.value(QStringLiteral("gps_code")).toString();
            if (icao.size() != 4)
                icao = airport.value(QStringLiteral("ident")).toString();
            icao = icao.left(6);
            if (hand.contains(icao))
                continue;
            const double latDeg = airport.value(QStringLiteral("latitude_deg")).toString().toDouble();
            const double lonDeg = airport.value(QStringLiteral("longitude_deg")).toString().toDouble();
            const double lat = latArcsec(latDeg);
            const double lon = lonArcsec(lonDeg);
            query.addBindValue(tileGrid().getQgtKey(lat, lon));
            query.addBindValue(QStringLiteral("A%1").arg(airport.value(QStringLiteral("id")).toString()).left(10));
            query.addBindValue(airport.value(QStringLiteral("iata_code")).toString().left(4));
            query.addBindValue(icao);
            query.addBindValue(airport.value(QStringLiteral("name")).toString().left(40));
            query.addBindValue(airport.value(QStringLiteral("iso_country")).toString().left(4));
            query.addBindValue(airport.value(QStringLiteral("municipality")).toString().left(20));
            query.addBindValue(lat);
            query.addBindValue(lon);
            query.addBindValue(airport.value(QStringLiteral("elevation_ft")).toString().toInt());
            if (!query.exec()) {
                *error = query.lastError().text();
                return false;
            }
            ++report->airports;
        }
    }
    return run(query, QStringLiteral("COMMIT"), error);
}

} // namespace

bool CDemoInstall::create(const QString& dirPath, const QString& airportDataDir, Report* report)
{
    Report local;
    Report& r = report ? *report : local;
    QDir dir(dirPath);
    const QString root = dir.absolutePath();
    const QString work = workDir(root);
    for (const QString& folder : {QStringLiteral("system"), QStringLiteral("SQL/osm"), QStringLiteral("projects"),
                                  QStringLiteral("work")}) {
        if (!QDir().mkpath(root + QLatin1Char('/') + folder)) {
            r.error = QStringLiteral("cannot create %1/%2").arg(root, folder);
            return false;
        }
    }
    if (!QDir().mkpath(work + QStringLiteral("/data"))) {
        r.error = QStringLiteral("cannot create %1").arg(work);
        return false;
    }
    if (!writeText(root + QStringLiteral("/AeroVantor.exe"), QByteArray()) ||
        !writeText(root + QStringLiteral("/system/AeroVantor.ini"),
                   "[SQL]\nGENDB=SQL\nM3DDB=SQL\nOBJDB=SQL\nTXYDB=SQL\nWPTDB=SQL\nRTEDB=SQL\nOSMDB=SQL/osm\n")) {
        r.error = QStringLiteral("cannot write the simulator's files in %1").arg(root);
        return false;
    }
    for (const QString& kind : kKinds) {
        const QString path = root + QStringLiteral("/SQL/") + defaultFileName(kind);
        if (!createDatabase(path, kind, expectedVersion(kind), &r.error))
            return false;
    }
    if (!createDatabase(root + QStringLiteral("/SQL/osm/OSM.db"), QStringLiteral("OSM"), 0, &r.error))
        return false;
    if (!withDatabase(root + QStringLiteral("/SQL/GEN.db"),
                      [&](QSqlDatabase& db) { return fillGen(db, airportDataDir, &r); }, &r.error))
        return false;
    QSettings ini(work + QStringLiteral("/scenery.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("directory/dirProject"), root + QStringLiteral("/projects"));
    ini.setValue(QStringLiteral("directory/dirWork"), root + QStringLiteral("/work"));
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        r.error = QStringLiteral("cannot write %1").arg(ini.fileName());
        return false;
    }
    return true;
}
