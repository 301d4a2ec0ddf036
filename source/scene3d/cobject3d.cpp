#include "cobject3d.h"

#include "angles.h"
#include "cmodel3d.h"
#include "csceneryglobalvar.h"
#include "jstext.h"
#include "planprojection.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsPolygonItem>
#include <QMutex>
#include <QMutexLocker>
#include <QPainterPath>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Held while a model's outline row is looked for and, when there is none, inserted, so that a
// model gets one outline row however many readers meet it at once. The outline itself is
// computed outside it.
QMutex outlineMutex;
// Keeps the lines that readers append to the missing-models file whole.
QMutex missingFileMutex;

const QString kMissingFile = QStringLiteral("data/missingFiles.txt");
constexpr double kKeysPerArcsec = 828.5044938271604; // 2^30 / 1296000
constexpr double kGlobeColumnArcsec = 2531.25;       // 1296000 / 512
constexpr double kFeetPerNm = 6076.115462962963;

QVariant field(const QSqlRecord& rec, const char* name)
{
    const int i = rec.indexOf(QLatin1String(name));
    return i < 0 ? QVariant() : rec.value(i);
}

// A key is a truncated product; a value that is not finite or leaves the int range gives 0
// rather than undefined behaviour.
int truncatedKey(double value)
{
    const double t = std::trunc(value);
    if (!std::isfinite(t) || t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(t);
}

int globeColumnKey(double lonW)
{
    return (truncatedKey(lonW / kGlobeColumnArcsec) & 0x1ff) << 16;
}

// xk and yk, which need no globe table.
void planeKeys(double latS, double lonS, int* xk, int* yk)
{
    if (xk)
        *xk = truncatedKey(arcsecZeroToTurn(lonS) * kKeysPerArcsec);
    if (yk)
        *yk = truncatedKey(latS * kKeysPerArcsec);
}

// (-180, 180]: the longitude the page's markers take.
double degreesPlusMinus180(double degrees)
{
    double v = std::remainder(degrees, 360.0);
    if (v <= -180.0)
        v += 360.0;
    return v + 0.0;
}

bool isNightModelName(const QString& name)
{
    return QFileInfo(name).baseName().endsWith(QLatin1Char('N'));
}

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The corners of one whole triangle, or false when the part has no triangle k. A triangle with a
// corner that is not finite has no place in a footprint: path operations on it never end well.
bool triangle(const CModel3D* part, int k, QPolygonF* corners)
{
    if (!part || !part->indices || !part->vertices || k < 0 || qint64(k) + 2 >= part->nind)
        return false;
    corners->clear();
    for (int j = 0; j < 3; ++j) {
        const qint32 v = part->indices[k + j];
        if (v < 0 || v >= part->nvtx)
            return false;
        const QPointF corner(part->vertices[3 * v], part->vertices[3 * v + 1]);
        if (!isFinite(corner))
            return false;
        *corners << corner;
    }
    return true;
}

// The triangles are united pairwise, as paths, and only the last result becomes a polygon: uniting
// them one by one into the growing outline costs the square of their number.
void uniteTriangles(const CModel3D* part, QPolygonF* footprint)
{
    QVector<QPainterPath> paths;
    QPolygonF corners;
    for (int k = 0; part && qint64(k) + 2 < part->nind; k += 3) {
        if (triangle(part, k, &corners)) {
            QPainterPath path;
            path.addPolygon(corners);
            paths << path;
        }
    }
    if (paths.isEmpty())
        return;
    while (paths.size() > 1) {
        QVector<QPainterPath> next;
        next.reserve((paths.size() + 1) / 2);
        for (int i = 0; i + 1 < paths.size(); i += 2)
            next << paths.at(i).united(paths.at(i + 1));
        if (paths.size() % 2)
            next << paths.last();
        paths.swap(next);
    }
    const QPolygonF united = paths.first().toFillPolygon();
    *footprint = footprint->isEmpty() ? united : footprint->united(united);
}

void appendCorners(const CModel3D* part, QPolygonF* footprint)
{
    QPolygonF corners;
    for (int k = 0; part && qint64(k) + 2 < part->nind; k += 3) {
        if (triangle(part, k, &corners))
            *footprint << corners;
    }
}

// The points an outline row holds: x then y as little-endian doubles, 16 bytes a point. Only the
// points its blob holds whole are taken.
void appendOutlinePoints(int nvtx, const QByteArray& vtab, QPolygonF* footprint)
{
    const qint64 points = qMin<qint64>(qMax(nvtx, 0), vtab.size() / 16);
    const char* data = vtab.constData();
    for (qint64 i = 0; i < points; ++i) {
        quint64 bits[2];
        std::memcpy(bits, data + 16 * i, 16);
        double xy[2];
        for (int j = 0; j < 2; ++j) {
            const quint64 b = qFromLittleEndian(bits[j]);
            std::memcpy(&xy[j], &b, 8);
        }
        // A row stored before its model's coordinates were checked may hold points that are not
        // finite.
        const QPointF point(xy[0], xy[1]);
        if (isFinite(point))
            *footprint << point;
    }
}

// An outline row's vtab: each coordinate reduced to single precision, then stored as a double.
QByteArray outlineBlob(const QPolygonF& footprint)
{
    QByteArray blob(footprint.size() * 16, Qt::Uninitialized);
    char* data = blob.data();
    for (int i = 0; i < footprint.size(); ++i) {
        const double xy[2] = {double(float(footprint.at(i).x())), double(float(footprint.at(i).y()))};
        for (int j = 0; j < 2; ++j) {
            quint64 b;
            std::memcpy(&b, &xy[j], 8);
            b = qToLittleEndian(b);
            std::memcpy(data + 16 * i + 8 * j, &b, 8);
        }
    }
    return blob;
}

QPolygonF singlePrecision(const QPolygonF& footprint)
{
    QPolygonF out;
    out.reserve(footprint.size());
    for (const QPointF& p : footprint)
        out << QPointF(double(float(p.x())), double(float(p.y())));
    return out;
}

ModelFootprint databaseError(const QSqlError& error)
{
    ModelFootprint result;
    result.status = ModelFootprint::DatabaseError;
    result.errorText = error.text().trimmed();
    if (result.errorText.isEmpty())
        result.errorText = QStringLiteral("the database is not open");
    return result;
}

// Looks for the model's outline rows; found tells whether there is one, footprint gets their
// points (those of a night model are skipped, as its parts are).
bool readOutlineRows(const QSqlDatabase& db, const QString& model, bool* found, QPolygonF* footprint,
                     QSqlError* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(
            QStringLiteral("SELECT name, nvtx, vtab FROM MOD WHERE name = ? AND lod = ? ORDER BY rowid"))) {
        *error = q.lastError();
        return false;
    }
    q.addBindValue(model);
    q.addBindValue(255);
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    *found = false;
    while (q.next()) {
        *found = true;
        if (!isNightModelName(q.value(0).toString()))
            appendOutlinePoints(q.value(1).toInt(), q.value(2).toByteArray(), footprint);
    }
    if (q.lastError().isValid()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

} // namespace

CObject3D::CObject3D(QGraphicsItem* parent) : QGraphicsObject(parent), settings(CSceneryGlobalVar::instance())
{
    id = settings->object3DCounter++;
    setZValue(100);
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable);
    footprintItem = new QGraphicsPolygonItem(this);
    footprintItem->setFlag(QGraphicsItem::ItemStacksBehindParent);
}

CObject3D::~CObject3D() = default;

void CObject3D::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

QRectF CObject3D::boundingRect() const
{
    return QRectF(-10, -10, 20, 20);
}

bool CObject3D::splitMarkerName(const QString& markerName, QString* modelName, int* id)
{
    const int space = markerName.lastIndexOf(QLatin1Char(' '));
    if (space < 0)
        return false;
    bool ok = false;
    const int number = markerName.mid(space + 1).toInt(&ok, 10);
    if (!ok)
        return false;
    if (modelName)
        *modelName = markerName.left(space);
    if (id)
        *id = number;
    return true;
}

QString CObject3D::markerModelName(const QString& markerName)
{
    const int space = markerName.lastIndexOf(QLatin1Char(' '));
    return space < 0 ? markerName : markerName.left(space);
}

CObject3D::CObject3D(const QSqlRecord& objRow, bool usePosition, QGraphicsItem* parent) : CObject3D(parent)
{
    this->usePosition = usePosition;
    qgt = field(objRow, "qgt").toInt();
    type = field(objRow, "type").toInt();
    xk = field(objRow, "xk").toInt();
    yk = field(objRow, "yk").toInt();
    kind = qint64(field(objRow, "kind").toInt());
    flag = field(objRow, "flag").toInt();
    mday = field(objRow, "mday").toString();
    nday = field(objRow, "nday").toString();
    lat = field(objRow, "lat").toDouble();
    lon = arcsecPlusMinusHalfTurn(field(objRow, "lon").toDouble());
    xori = field(objRow, "xori").toDouble();
    yori = field(objRow, "yori").toDouble();
    zori = field(objRow, "zori").toDouble();
    fobj = field(objRow, "fobj").toInt();
    nozb = field(objRow, "nozb").toInt();
    nozu = field(objRow, "nozu").toInt();
    name = field(objRow, "name").toString();
    desc = field(objRow, "desc").toString();
    scn = field(objRow, "scn").toUInt();
    markerName = QStringLiteral("%1 %2").arg(mday, QString::number(id));
    setPos(latLonToScene(lat, lon));
}

void CObject3D::process()
{
    readFromM3D();
    emit finished();
}

void CObject3D::updateQgt()
{
    // Only an exact zero counts as unset: a position half an arc-second east of 0 is a position.
    if (qFuzzyCompare(lon + 1, 1.0))
        lon = arcsecZeroToTurnInclusive(settings->refLon + pos().x() / FEET_PER_ARCSEC / settings->cosRefLat);
    if (qFuzzyCompare(lat + 1, 1.0))
        lat = settings->refLatS - pos().y() / FEET_PER_ARCSEC;
    const double lonW = arcsecZeroToTurnInclusive(lon);
    qgt = settings->GetVerticalQgtNumber(lat) + globeColumnKey(lonW);
}

QStringList CObject3D::mapScript(bool withMarker) const
{
    const double latDeg = lat / kArcsecPerDegree;
    const double lonDeg = degreesPlusMinus180(lon / kArcsecPerDegree);
    const auto number = [](double v) { return QString::number(v, 'f', 8); };
    // The page reads "nan" or "inf" as a name it does not know and stops the script there: a
    // position that is not finite gives no marker and no point.
    QStringList lines;
    if (withMarker && std::isfinite(latDeg) && std::isfinite(lonDeg))
        lines << QStringLiteral("addOBJMarker(new google.maps.LatLng(%1,%2),%3,%4);\n")
                     .arg(number(latDeg), number(lonDeg), jsString(markerName), QString::number(1));
    lines << QStringLiteral("path = [");

    // The footprint turns with the heading, and its east-west offsets widen with the latitude.
    const double a = 180.0 - yori;
    double sinA;
    double cosA;
    if (a == 90.0 || a == -270.0) {
        sinA = 1;
        cosA = 0;
    } else if (a == 270.0 || a == -90.0) {
        sinA = -1;
        cosA = 0;
    } else if (a == 180.0) {
        sinA = 0;
        cosA = -1;
    } else {
        sinA = std::sin(a * kDegToRad);
        cosA = std::cos(a * kDegToRad);
    }
    const double s = 1.0 / std::cos(latDeg * kDegToRad);
    const QPolygonF footprint = footprintItem ? footprintItem->polygon() : QPolygonF();
    for (const QPointF& p : footprint) {
        const double x = s * (p.x() * cosA - p.y() * sinA);
        const double y = p.x() * sinA + p.y() * cosA;
        const double pointLat = -y / kFeetPerNm / 60 + latDeg;
        const double pointLon = x / kFeetPerNm / 60 + lonDeg;
        if (!std::isfinite(pointLat) || !std::isfinite(pointLon))
            continue;
        lines << QStringLiteral("new google.maps.LatLng(%1,%2),\n").arg(number(pointLat), number(pointLon));
    }
    lines << QStringLiteral("];");
    return lines;
}

bool CObject3D::readFromM3D()
{
    const ModelFootprint result = readModel(QSqlDatabase::database(settings->connM3D), mday);
    applyFootprint(result);
    switch (result.status) {
    case ModelFootprint::Missing: {
        const QString text = missingModelText(mday);
        emit error(text);
        appendMissingFile(text);
        return false;
    }
    case ModelFootprint::DatabaseError:
        emit error(databaseErrorText(mday, result.errorText));
        return false;
    case ModelFootprint::Found:
        break;
    }
    if (result.computed)
        emit avance(tr("CObject3D::readFromM3D : objet lod=0 %1 début traitement (%2 vertices) ")
                        .arg(mday, QString::number(result.vertexCount)));
    if (result.nightModel)
        qDebug().noquote() << tr("CObject3D::readFromM3D : l'objet %1 est un modèle de nuit (nom terminé par "
                                 "N) : pas d'emprise")
                                  .arg(mday);
    return true;
}

void CObject3D::footprintFromUnion(CModel3D* part)
{
    QPolygonF footprint = footprintItem->polygon();
    uniteTriangles(part, &footprint);
    footprintItem->setPolygon(footprint);
}

void CObject3D::footprintFromTriangles(CModel3D* part)
{
    QPolygonF footprint = footprintItem->polygon();
    appendCorners(part, &footprint);
    footprintItem->setPolygon(footprint);
}

void CObject3D::applyFootprint(const ModelFootprint& result)
{
    modelType = result.status == ModelFootprint::Found ? result.modelType : 0;
    footprintItem->setPolygon(result.status == ModelFootprint::Found ? result.footprint : QPolygonF());
}

ModelFootprint CObject3D::readModel(const QSqlDatabase& db, const QString& model)
{
    if (!db.isValid() || !db.isOpen())
        return databaseError(db.lastError());

    ModelFootprint result;
    QVariant firstTsp;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(
                QStringLiteral("SELECT Type, tsp FROM MOD WHERE name = ? AND lod=0 ORDER BY rowid LIMIT 1")))
            return databaseError(q.lastError());
        q.addBindValue(model);
        if (!q.exec())
            return databaseError(q.lastError());
        if (!q.next()) {
            if (q.lastError().isValid())
                return databaseError(q.lastError());
            return result; // Missing
        }
        result.modelType = q.value(0).toInt();
        firstTsp = q.value(1);
    }
    result.status = ModelFootprint::Found;
    result.nightModel = isNightModelName(model);

    // Reading a stored outline needs no lock: only storing one must not race another reader's
    // store, and that is checked again below, under the lock.
    bool found = false;
    QSqlError sqlError;
    if (!readOutlineRows(db, model, &found, &result.footprint, &sqlError))
        return databaseError(sqlError);
    if (found)
        return result;

    // No outline yet: every lod 0 part goes into it, the corner mode for the categories whose
    // footprint is its triangles' corners, the union of the triangles for the others.
    const bool cornerMode = result.modelType > 44 && result.modelType <= 48;
    QPolygonF footprint;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT *, rowid FROM MOD WHERE name = ? AND lod = 0 ORDER BY rowid")))
            return databaseError(q.lastError());
        q.addBindValue(model);
        if (!q.exec())
            return databaseError(q.lastError());
        CModel3D part;
        while (q.next()) {
            const QSqlRecord row = q.record();
            result.vertexCount += qMax(0, row.value(7).toInt());
            if (row.value(3).toString() == QLatin1String("TMSEDAN.RAW") ||
                isNightModelName(row.value(0).toString()))
                continue;
            part.readRecord(row);
            if (cornerMode)
                appendCorners(&part, &footprint);
            else
                uniteTriangles(&part, &footprint);
        }
        if (q.lastError().isValid())
            return databaseError(q.lastError());
    }
    // Objects that read the stored row later get single-precision points; this one gets the same.
    footprint = singlePrecision(footprint);

    QMutexLocker lock(&outlineMutex);
    QPolygonF stored;
    if (!readOutlineRows(db, model, &found, &stored, &sqlError))
        return databaseError(sqlError);
    if (found) {
        // Another reader of the same model stored its outline meanwhile: that row is the outline.
        result.footprint = stored;
        return result;
    }
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO MOD (name, Type, tsp, ntex, ftop, fbot, lod, nvtx, nind, vtab, ntab, "
                       "ttab, xtab) VALUES (?, ?, ?, '', 0, 0, 255, ?, 0, ?, NULL, NULL, NULL)"));
    insert.addBindValue(model);
    insert.addBindValue(result.modelType);
    insert.addBindValue(firstTsp);
    insert.addBindValue(footprint.size());
    insert.addBindValue(outlineBlob(footprint));
    // The footprint holds either way; a later load computes it again.
    if (!insert.exec())
        qWarning().noquote() << QStringLiteral("CObject3D::readModel : outline of %1 not stored: %2")
                                    .arg(model, insert.lastError().text());
    result.footprint = footprint;
    result.computed = true;
    return result;
}

QString CObject3D::missingModelText(const QString& model)
{
    return tr("CObject3D::readFromM3D : l'objet lod=0 %1 n'existe pas dans M3D' ").arg(model);
}

QString CObject3D::databaseErrorText(const QString& model, const QString& error)
{
    return tr("CObject3D::readFromM3D : erreur de la base M3D pour l'objet %1 : %2").arg(model, error);
}

void CObject3D::appendMissingFile(const QString& text)
{
    QMutexLocker lock(&missingFileMutex);
    QFile file(kMissingFile);
    // Without a data folder the list is simply not kept.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((text + QLatin1Char('\n')).toUtf8());
}

void CObject3D::positionKeys(double latS, double lonS, int* xk, int* yk, int* qgt)
{
    // The settings object is only asked for when its globe table is needed.
    if (qgt)
        positionKeys(*CSceneryGlobalVar::instance(), latS, lonS, xk, yk, qgt);
    else
        planeKeys(latS, lonS, xk, yk);
}

void CObject3D::positionKeys(const CGlobalVar& grid, double latS, double lonS, int* xk, int* yk, int* qgt)
{
    planeKeys(latS, lonS, xk, yk);
    if (qgt)
        *qgt = grid.GetVerticalQgtNumber(latS) + globeColumnKey(arcsecZeroToTurn(lonS));
}
