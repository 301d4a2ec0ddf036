/*
 * Moves rows between the databases and text files with semicolon-separated fields. One static
 * table list gives each export its columns, key and formatting. An export selects rows, turns them
 * into "+" lines behind a "-" line that clears the old rows for the same key, and checks that
 * every line can be split back into its fields. A failure makes the callback given to CCsvWriter
 * return false, which leaves the target file unchanged. Imports read the whole file first and pass
 * its bytes to CCsvImport.
 */
#include "ciodatabase.h"

#include "ccsvimport.h"
#include "ccsvwriter.h"
#include "cglobalvar.h"
#include "cuserprompt.h"
#include "sqlmgr.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTextStream>

#include <charconv>

namespace {

using Builder = CIODataBase::Builder;

// The tables of the exchange. Columns in exchange order; "*" marks a blob carried as hexadecimal.
// The key column is the one the exports name in their "-" lines.
struct TableDef
{
    const char* code;
    const char* table;
    // A pointer to member, not a name: the list is constant, while the connection is looked up in
    // a CGlobalVar object at run time.
    QString CGlobalVar::*connection;
    const char* keyColumn;
    Builder builder;
    const char* columns;
};

// Column order here is the field order in the files and in the selects, so moving a column changes
// the format. Light exists under both OBJ and TXY, which is why a table is identified by code and
// name together.
const TableDef kTableDefs[] = {
    {"GEN", "APT", &CGlobalVar::connGEN, "ukey", Builder::Generic,
     "tile ukey afaa iden name ctry stat acty atyp alat alon aele aown ause argn antm afss amag aalt afsa "
     "antd aata aseg alnd amcj amln acus afue afrm aeng abto ablo alen acft aaco aaga aamo aatf aats aate "
     "altf alts alte atpe aicn anrw alrw avor aatc ails"},
    {"GEN", "COM", &CGlobalVar::connGEN, "capt", Builder::Generic,
     "tile ckey capt cnam ctyp frq1 frq2 frq3 frq4 frq5 clat clon"},
    {"GEN", "RWY", &CGlobalVar::connGEN, "rapt", Builder::Generic,
     "nseq rapt rlen rwid rsfc rcon rpav rpcn rsub rpsi rpat rcls rpcl rhid rhla rhlo rhht rhhd rhmh rhdt "
     "rhte rhel rhal rhcl rhtl rhth rhli rhsl rhmk rhvr rhvv rhgt rhgc rhgl rhl1 rhl2 rhl3 rhl4 rhl5 rhl6 "
     "rhl7 rhl8 rlid rlla rllo rlht rlhd rlmh rldt rlte rlel rlal rlcl rltl rlth rlli rlsl rlmk rlvr rlvv "
     "rlgt rlgc rlgl rll1 rll2 rll3 rll4 rll5 rll6 rll7 rll8"},
    {"GEN", "ILS", &CGlobalVar::connGEN, "iapt", Builder::Generic,
     "tile ikey iapt irwy iils name ntyp ilat ilon ialt freq gsan mdev rang"},
    {"GEN", "NAV", &CGlobalVar::connGEN, "ukey", Builder::Generic,
     "tile ukey iden name nfrq nmdv nsvr ctry stat ntyp ncls nuse nlat nlon nalt npow nrgn"},
    {"WPT", "WPT", &CGlobalVar::connWPT, "ukey", Builder::Generic,
     "tile iden ukey name ctry stat wloc wtyp wuse wlat wlon walt wmag wbrg wdis wnav"},
    // ATSROUTE.tile and SIDSTAR.swid are not carried; a replaced row loses them.
    {"RTE", "ATSROUTE", &CGlobalVar::connRTE, "", Builder::Generic,
     "aKey aaid seqn typs bidr fqcl levl stat nvk1 nvt1 nvi1 nvc1 nvk2 nvt2 nvi2 nvc2 dist inbd otbd mina "
     "maxa lat1 lon1 lat2 lon2"},
    {"RTE", "SIDSTAR", &CGlobalVar::connRTE, "", Builder::Generic,
     "tile skey sapt strm sqnm styp swpt salt slat slon"},
    {"RTE", "BDRY", &CGlobalVar::connRTE, "", Builder::Generic,
     "tile bkey bseg bnam btyp bica bshp bdrv blt1 bln1 blt2 bln2 blt0 bln0 brd1 brd2 bbg1 bbg2 bnvi bnvt "
     "bnvc"},
    {"M3D", "MOD", &CGlobalVar::connM3D, "name", Builder::Mod,
     "name Type tsp ntex ftop fbot lod nvtx nind vtab* ntab* ttab* xtab*"},
    {"M3D", "SCN", &CGlobalVar::connM3D, "", Builder::Generic, "key Type sType"},
    {"M3D", "TEXTURE", &CGlobalVar::connM3D, "xname", Builder::Texture, "xname wd ht tex*"},
    {"OBJ", "FNM", &CGlobalVar::connOBJ, "scene", Builder::Generic, "key file scene scnno"},
    {"OBJ", "OBJ", &CGlobalVar::connOBJ, "scn", Builder::Generic,
     "qgt type xk yk kind flag mday nday lon lat xori yori zori fobj nozb nozu pm1 pm2 name desc scn"},
    {"OBJ", "Light", &CGlobalVar::connOBJ, "", Builder::Generic,
     "xk yk mod mode color texture radius freq ontime dx dy dz"},
    {"TXY", "Arcs", &CGlobalVar::connTXY, "aKey", Builder::Arcs,
     "aKey dim1 tkoEdge* dim2 tkoPath* dim3 lndEdge* dim4 lndPath*"},
    {"TXY", "Light", &CGlobalVar::connTXY, "aKey", Builder::TxyLight,
     "aKey Type Txtr sCol sPm1 sPm2 Nbs vTab*"},
    {"TXY", "Node", &CGlobalVar::connTXY, "aKey", Builder::Generic,
     "aKey Ident Lat Lon Alt rwid type Sector rfu*"},
    {"TXY", "Pave", &CGlobalVar::connTXY, "aKey", Builder::Pave, "aKey Type aUse Nbvt vTab*"},
};

const char* const kCodes[] = {"GEN", "WPT", "RTE", "M3D", "OBJ", "TXY"};

// The fields of the table builders: T text as stored, I whole number, R real with 6 significant
// digits, H blob in hexadecimal. The generic builder writes every value by its stored type.
const char* fieldKinds(Builder builder)
{
    // buildRow picks the letter by column index, so each string must have exactly as many letters
    // as its table has columns, in the same order: TEXTURE has xname, wd, ht and tex, hence TIIH.
    // Adding a column means adding a letter.
    switch (builder) {
    case Builder::Mod:
        return "TITTRRIIIHHHH";
    case Builder::Texture:
        return "TIIH";
    case Builder::TxyLight:
        return "TIIIIIIH";
    case Builder::Pave:
        return "TIIIH";
    case Builder::Arcs:
        return "TIHIHIHIH";
    case Builder::Generic:
        break;
    }
    // No string tells buildRow to go by the stored type of each value.
    return nullptr;
}

// %.15g or %.6g, always with a point: the locale's decimal separator never reaches the files.
// std::to_chars is exact and much faster than the general formatter on a 200,000-row export.
QString realText(double value, int precision)
{
    // With 15 digits the longest result, with sign, point and exponent, has 22 characters, so the
    // buffer cannot overflow. Example: 1234567 with 6 digits gives 1.23457e+06.
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString quoted(const QString& identifier)
{
    // Needed because some columns, such as key and desc, are SQL keywords.
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString hexText(const QVariant& value)
{
    // A null blob and an empty blob give the same empty field.
    if (value.isNull())
        return QString();
    return QString::fromLatin1(value.toByteArray().toHex());
}

QString integerText(const QVariant& value)
{
    // A null becomes "0" here, while the text, real and blob fields leave it empty.
    return QString::number(value.toLongLong());
}

// One "+" line's value part; get(i) gives the value of exchange column i.
template <typename Get> QString buildRow(const CIODataBase::Table& t, Get get)
{
    QString text;
    text.reserve(t.count() * 12);
    const char* kinds = fieldKinds(t.builder);
    const int n = t.count();
    for (int i = 0; i < n; ++i) {
        const QVariant value = get(i);
        // The two line forms differ at the end: generic rows put a semicolon after each field
        // ("a;b;"), the table builders only between fields ("a;b"). semicolonsOfRow relies on this
        // difference.
        if (!kinds) {
            text += t.isBlob(i) ? hexText(value) : CIODataBase::valueText(value);
            text += QLatin1Char(';');
            continue;
        }
        if (i > 0)
            text += QLatin1Char(';');
        switch (kinds[i]) {
        case 'I':
            text += integerText(value);
            break;
        case 'R':
            text += value.isNull() ? QString() : realText(value.toDouble(), 6);
            break;
        case 'H':
            text += hexText(value);
            break;
        default:
            text += CIODataBase::valueText(value);
            break;
        }
    }
    return text;
}

// A "+" line reads back as written only when it has exactly its fields and no line break.
bool lineReadsBack(const QString& line, int semicolons)
{
    // Fields are not escaped, so a semicolon inside a value would shift all fields after it.
    // Counting finds this without looking at the single values.
    int count = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char(';'))
            ++count;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    }
    return count == semicolons;
}

int semicolonsOfRow(const CIODataBase::Table& t)
{
    // The prefix holds three; the generic builders end with one, the others do not.
    return 3 + t.count() - (t.builder == Builder::Generic ? 0 : 1);
}

void refuseValue(const CIODataBase::Table& t, const QString& line)
{
    qWarning() << "CIODataBase: value not representable in" << t.code << t.table << line;
    // Both arguments go into one arg call, so a percent sign in the row text is not taken for a
    // place marker. Plain text keeps the box from reading the row as markup.
    CUserPrompt::warning(
        nullptr, CIODataBase::tr("Erreur CSV"),
        CIODataBase::tr("Une valeur de la table %1 contient \";\" ou une fin de ligne et ne peut "
                        "pas être exportée :\n%2\nAucun fichier n'a été écrit.")
            .arg(t.code + QLatin1Char('/') + t.table, line),
        QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
}

// Guards the "-" line of a keyed block and must pass before anything is written. exportWholeTable
// does not come through here, because it writes an empty key on purpose.
bool checkKey(const CIODataBase::Table& t, const QString& key)
{
    // An empty key would delete the whole table on import, and blanks around it are dropped there.
    if (!key.isEmpty() && key == key.trimmed() && CIODataBase::isRepresentable(key))
        return true;
    qWarning() << "CIODataBase: refused key" << t.code << t.table << key;
    CUserPrompt::warning(
        nullptr, CIODataBase::tr("Erreur CSV"),
        CIODataBase::tr("La clé \"%1\" de la table %2 ne peut pas être exportée.\nAucun fichier "
                        "n'a été écrit.")
            .arg(key, t.code + QLatin1Char('/') + t.table),
        QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return false;
}

} // namespace

// Case is ignored, as SQLite does for column names. Gives -1 for an unknown name.
int CIODataBase::Table::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Names and placeholders run in the same order, each placeholder being the column name after a
// colon. For SCN: REPLACE INTO "SCN" ("key", "Type", "sType") VALUES (:key, :Type, :sType).
QString CIODataBase::Table::replaceSql() const
{
    QStringList names;
    for (const QString& column : columns)
        names << quoted(column);
    return QStringLiteral("REPLACE INTO %1 (%2) VALUES (%3)")
        .arg(quoted(table), names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
}

// An empty key name selects the whole table; a known one adds a condition with one ? that the
// caller must bind. An unknown name gives an empty string, not an unfiltered select, so a typing
// error cannot export all rows.
QString CIODataBase::Table::selectSql(const QString& keyColumnName) const
{
    QStringList names;
    for (const QString& column : columns)
        names << quoted(column);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), quoted(table));
    if (!keyColumnName.isEmpty()) {
        const int key = columnIndex(keyColumnName);
        if (key < 0)
            return QString();
        // Uses the spelling from the column list, not the caller's.
        sql += QStringLiteral(" WHERE %1 = ?").arg(quoted(columns.at(key)));
    }
    return sql;
}

CIODataBase::CIODataBase() : QObject(nullptr) {}

const QVector<CIODataBase::Table>& CIODataBase::tables()
{
    // Built on the first call and constant afterwards, so the pointers from findTable and the
    // references taken from them stay valid until the program ends.
    static const QVector<Table> list = [] {
        QVector<Table> result;
        for (const TableDef& def : kTableDefs) {
            Table t;
            t.code = QLatin1String(def.code);
            t.table = QLatin1String(def.table);
            t.connection = def.connection;
            t.keyColumn = QLatin1String(def.keyColumn);
            t.builder = def.builder;
            const QStringList columns = QString::fromLatin1(def.columns).split(QLatin1Char(' '));
            for (QString column : columns) {
                if (column.endsWith(QLatin1Char('*'))) {
                    column.chop(1);
                    // The size before the append is the index this column is about to get: "tex*"
                    // becomes column tex with blob index 3 and placeholder :tex.
                    t.blobColumns << t.columns.size();
                }
                t.columns << column;
                t.placeholders << QLatin1Char(':') + column;
            }
            result << t;
        }
        return result;
    }();
    return list;
}

// Both names must match exactly, case included. Callers that pass literals use the result without
// a null test, so renaming an entry in kTableDefs means changing those calls too.
const CIODataBase::Table* CIODataBase::findTable(const QString& code, const QString& table)
{
    for (const Table& t : tables()) {
        if (t.code == code && t.table == table)
            return &t;
    }
    return nullptr;
}

bool CIODataBase::isKnownCode(const QString& code)
{
    for (const char* known : kCodes) {
        if (code == QLatin1String(known))
            return true;
    }
    return false;
}

QString CIODataBase::valueText(const QVariant& value)
{
    // Tested before the type, since a null number would otherwise be written as 0 and be
    // indistinguishable from a real zero.
    if (value.isNull())
        return QString();
    switch (value.userType()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::Double:
    case QMetaType::Float:
        // 15 digits, against 6 for the real fields of the table builders.
        return realText(value.toDouble(), 15);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

bool CIODataBase::isRepresentable(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    }
    return true;
}

bool CIODataBase::isHexText(const QString& text)
{
    // A byte takes two digits, so an odd length cannot be a blob. Empty text passes and stands for
    // an empty blob.
    if (text.size() % 2 != 0)
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Compared with the ASCII ranges because QChar::isDigit also accepts digits of other
        // scripts.
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

QString CIODataBase::lineFromQuery(const QSqlQuery& query)
{
    return lineFromQuery(query, query.record().count());
}

// The query must stand on a row. A columnCount below the number of selected columns leaves out the
// last ones. The last field gets its semicolon too, as in the generic form of buildRow.
QString CIODataBase::lineFromQuery(const QSqlQuery& query, int columnCount)
{
    QString text;
    text.reserve(columnCount * 12);
    for (int i = 0; i < columnCount; ++i) {
        text += valueText(query.value(i));
        text += QLatin1Char(';');
    }
    return text;
}

QString CIODataBase::lineFromRecord(const QSqlRecord& record, int n)
{
    QString text;
    for (int i = 0; i < n; ++i) {
        text += valueText(record.value(i));
        text += QLatin1Char(';');
    }
    return text;
}

QString CIODataBase::lineFromModel(const QSqlQueryModel* model, int row)
{
    return lineFromRecord(model->record(row), model->columnCount());
}

// The query must select the columns in exchange order, since value i is formatted by letter i of
// the table's field kinds. The result is the value part alone, without the prefix from
// replacePrefix. The same holds for the four builders below.
QString CIODataBase::lineMOD(const QSqlQuery& query)
{
    return buildRow(*findTable(QStringLiteral("M3D"), QStringLiteral("MOD")),
                    [&](int i) { return query.value(i); });
}

QString CIODataBase::lineTEXTURE(const QSqlQuery& query)
{
    return buildRow(*findTable(QStringLiteral("M3D"), QStringLiteral("TEXTURE")),
                    [&](int i) { return query.value(i); });
}

QString CIODataBase::lineLight(const QSqlQuery& query)
{
    return buildRow(*findTable(QStringLiteral("TXY"), QStringLiteral("Light")),
                    [&](int i) { return query.value(i); });
}

QString CIODataBase::linePave(const QSqlQuery& query)
{
    return buildRow(*findTable(QStringLiteral("TXY"), QStringLiteral("Pave")),
                    [&](int i) { return query.value(i); });
}

QString CIODataBase::lineArcs(const QSqlQuery& query)
{
    return buildRow(*findTable(QStringLiteral("TXY"), QStringLiteral("Arcs")),
                    [&](int i) { return query.value(i); });
}

QString CIODataBase::rowText(const Table& t, const QSqlRecord& record)
{
    return buildRow(t, [&](int i) { return record.value(i); });
}

QString CIODataBase::replacePrefix(const Table& t)
{
    return QStringLiteral("%1;%2;+;").arg(t.code, t.table);
}

QString CIODataBase::deleteLine(const Table& t, const QString& key)
{
    return deleteLine(t, t.keyColumn, key);
}

QString CIODataBase::deleteLine(const Table& t, const QString& keyColumn, const QString& key)
{
    // Example: code OBJ, table FNM, column scene and key ABC give OBJ;FNM;-;scene;ABC; and an
    // empty key leaves nothing between the last two semicolons.
    return QStringLiteral("%1;%2;-;%3;%4;").arg(t.code, t.table, keyColumn, key);
}

// Builds and checks all lines before the first one goes out, so a refused row leaves the stream
// untouched. Returns the number of "+" lines, or -1 after showing the reason. With no rows it
// writes the "-" line alone, which makes the import just delete.
int CIODataBase::writeBlock(QTextStream& out, const Table& t, const QString& key,
                            const QList<QSqlRecord>& rows)
{
    if (!checkKey(t, key))
        return -1;
    const QString prefix = replacePrefix(t);
    const int semicolons = semicolonsOfRow(t);
    QStringList lines;
    for (const QSqlRecord& record : rows) {
        const QString line = prefix + rowText(t, record);
        if (!lineReadsBack(line, semicolons)) {
            refuseValue(t, line);
            return -1;
        }
        lines << line;
    }
    // The deletion comes first; after the "+" lines it would remove the rows they had just
    // brought.
    out << deleteLine(t, key) << '\n';
    for (const QString& line : lines)
        out << line << '\n';
    return lines.size();
}

// Writes rows as they are read, so a large table is not held in memory. A refused value can
// therefore come after lines already written: on -1 the caller must drop the file. Returns the
// number of rows, 0 for none.
int CIODataBase::writeRows(QTextStream& out, const Table& t, QSqlQuery& query)
{
    // Takes a query that already stands on its first row as well as one just executed. Callers
    // step first to learn whether there are rows, and a forward-only query cannot go back, so the
    // loop must start with the current row.
    if (!query.isValid() && !query.next())
        return 0;
    const QString prefix = replacePrefix(t);
    const int semicolons = semicolonsOfRow(t);
    int written = 0;
    do {
        const QString line = prefix + buildRow(t, [&](int i) { return query.value(i); });
        if (!lineReadsBack(line, semicolons)) {
            refuseValue(t, line);
            return -1;
        }
        out << line << '\n';
        ++written;
    } while (query.next());
    return written;
}

// Writes the "-" line for one key and the rows found under it. Returns the row count, 0 for none,
// or -1 on an error already shown. The table needs a key column: with an empty one selectSql adds
// no condition and no ? for the key. With onlyWhenRows false the "-" line is written even without
// rows.
int CIODataBase::writeKeyBlock(QTextStream& out, const QString& connection, const Table& t,
                               const QString& key, bool onlyWhenRows)
{
    if (!checkKey(t, key))
        return -1;
    QSqlQuery query(QSqlDatabase::database(connection));
    query.setForwardOnly(true);
    if (!query.prepare(t.selectSql(t.keyColumn))) {
        SqlMgr::showQueryError(query);
        return -1;
    }
    query.addBindValue(key);
    if (!query.exec()) {
        SqlMgr::showQueryError(query);
        return -1;
    }
    // This moves to the first row, which writeRows then takes as its start.
    const bool hasRows = query.next();
    if (!hasRows && onlyWhenRows)
        return 0;
    out << deleteLine(t, key) << '\n';
    return hasRows ? writeRows(out, t, query) : 0;
}

// Accepts a single folder or file name. Both slashes and the colon are refused on every platform,
// so a name such as ../x or C:x cannot lead out of the folder it is joined to.
bool CIODataBase::isSafePathComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool CIODataBase::checkPathComponent(const QString& name)
{
    if (isSafePathComponent(name))
        return true;
    qWarning() << "CIODataBase: refused name in a path" << name;
    CUserPrompt::warning(
        nullptr, tr("Erreur CSV"),
        tr("Le nom \"%1\" ne peut pas servir de nom de dossier ou de fichier.\nAucun fichier n'a "
           "été écrit.")
            .arg(name),
        QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return false;
}

QString CIODataBase::dateText(const QDate& date)
{
    // Two digits each for year, month and day, so names that differ only in the date sort by it
    // within a century.
    return date.toString(QStringLiteral("yyMMdd"));
}

QString CIODataBase::navFileName(const QDir& workDir, const QDate& date)
{
    return QStringLiteral("%1/NAV_GEN_%2.CSV").arg(workDir.path(), dateText(date));
}

QString CIODataBase::wptFileName(const QDir& workDir, const QDate& date)
{
    return QStringLiteral("%1/WPT_WPT_%2.CSV").arg(workDir.path(), dateText(date));
}

QString CIODataBase::objFileName(const QDir& projectDir, const QString& scene, const QDate& date)
{
    // Only the file name is put in capitals. The folder keeps the spelling of scene, because
    // exportOBJ creates it under that spelling and a case-sensitive file system would not find
    // another.
    const QString file = QStringLiteral("OBJ_%1_%2.CSV").arg(scene, dateText(date)).toUpper();
    return QStringLiteral("%1/%2/%3").arg(projectDir.path(), scene, file);
}

QString CIODataBase::m3dFileName(const QDir& workDir, const QString& dayName, const QDate& date)
{
    const QString file = QStringLiteral("M3D_%1_%2.CSV").arg(dayName, dateText(date)).toUpper();
    return QStringLiteral("%1/%2").arg(workDir.path(), file);
}

QString CIODataBase::airportFileName(const QDir& projectDir, const QString& ident, const QString& label,
                                     const QDate& date)
{
    // ident is used twice, as the folder and as the start of the file name: ident ABCD and label X
    // give ABCD/ABCD_X_ followed by the date.
    return QStringLiteral("%1/%2/%2_%3_%4.CSV").arg(projectDir.path(), ident, label, dateText(date));
}

QString CIODataBase::nightModelName(const QString& dayName)
{
    QString night = dayName;
    // Puts an N before every dot: tower.mdl becomes towerN.mdl. A name without a dot comes back
    // unchanged.
    return night.replace(QLatin1Char('.'), QStringLiteral("N."));
}

void CIODataBase::importFiles(CGlobalVar* gv)
{
    settings = gv;
    const QStringList files =
        CUserPrompt::openFileNames(nullptr, tr("Ouvrir un fichier d'import"), QDir::currentPath(),
                                   tr("Fichier Vantor Export (*.CSV);;Tous (*.*)"));
    // Each file stands alone: one refused file does not keep the next from being imported.
    for (const QString& fileName : files)
        importFile(fileName, gv);
}

bool CIODataBase::importFile(const QString& fileName, CGlobalVar* gv)
{
    QFile file(fileName);
    // No QIODevice::Text: line ends are handled by the reader, the same on every platform.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "CIODataBase::importFile" << fileName << file.errorString();
        CUserPrompt::warning(nullptr, tr("Erreur CSV"), tr("Impossible d'ouvrir le fichier %1").arg(fileName),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        return false;
    }
    // The file is handed over open; importDB reads it and the destructor closes it on return.
    return importDB(file, gv);
}

bool CIODataBase::importDB(QFile& file, CGlobalVar* gv)
{
    settings = gv;
    const QByteArray text = file.readAll();
    // readAll has no failure result of its own and may return part of the data, so the error state
    // is checked before the importer is created. A read that breaks off thus changes no database.
    if (file.error() != QFileDevice::NoError) {
        CUserPrompt::warning(nullptr, tr("Erreur CSV"),
                             tr("Impossible de lire le fichier %1").arg(file.fileName()), QMessageBox::Ok,
                             QMessageBox::NoButton, Qt::PlainText);
        return false;
    }
    CCsvImport import(gv, file.fileName());
    // No box is shown here when the import fails; the caller just gets false.
    if (!import.run(text))
        return false;
    qDebug() << "CIODataBase::importDB" << file.fileName() << import.replaceCount() << "rows replaced,"
             << import.deleteCount() << "deletions";
    CUserPrompt::information(nullptr, tr("Importation"), tr("Importation terminée\n %1").arg(file.fileName()),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return true;
}

bool CIODataBase::exportAllNAV(const QString& connection, const QString& fileName)
{
    // In the texts %1 is the file name and %2 the number of rows written; exportWholeTable relies
    // on that numbering.
    return exportWholeTable(connection, fileName, *findTable(QStringLiteral("GEN"), QStringLiteral("NAV")),
                            tr("exportNAV: Impossible d'ouvrir le fichier %1"),
                            tr("%2 NAVAID ont été exportés dans %1"));
}

bool CIODataBase::exportAllWPT(const QString& connection, const QString& fileName)
{
    return exportWholeTable(connection, fileName, *findTable(QStringLiteral("WPT"), QStringLiteral("WPT")),
                            tr("exportWPT: Impossible d'ouvrir le fichier %1"),
                            tr("%2 WAYPOINT ont été exportés dans %1"));
}

bool CIODataBase::exportWholeTable(const QString& connection, const QString& fileName, const Table& t,
                                   const QString& openFailText, const QString& reportText)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    query.setForwardOnly(true);
    // An empty table, or one that cannot be read, gives no file and no box.
    if (!query.exec(t.selectSql()) || !query.next())
        return false;
    int written = 0;
    const bool ok = CCsvWriter::writeFile(fileName, openFailText, [&](CCsvWriter& writer) {
        // The "-" line with an empty key empties the table on import before the rows come back.
        writer.writeLine(deleteLine(t, QStringLiteral("ukey"), QString()));
        // Captured by reference, so the count is still there for the report after the commit. A -1
        // makes the callback fail and the file is dropped.
        written = writeRows(writer.stream(), t, query);
        return written >= 0;
    });
    if (!ok)
        return false;
    // The lines written, not COUNT(uKey): rows without a key are exported too.
    CUserPrompt::information(nullptr, tr("Exportation"), reportText.arg(fileName, QString::number(written)),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return true;
}

// Writes the project's FNM rows and then, for each of them, the OBJ rows with its scene number.
// The rows are read before a file is touched, so an unknown project produces neither folder nor
// file.
bool CIODataBase::exportOBJ(const QString& connection, const QDir& projectDir, const QString& scene,
                            const QString& fileName)
{
    if (!checkPathComponent(scene))
        return false;
    const Table& fnm = *findTable(QStringLiteral("OBJ"), QStringLiteral("FNM"));
    const Table& obj = *findTable(QStringLiteral("OBJ"), QStringLiteral("OBJ"));
    QSqlQuery query(QSqlDatabase::database(connection));
    query.setForwardOnly(true);
    query.prepare(fnm.selectSql(QStringLiteral("scene")));
    query.addBindValue(scene);
    if (!query.exec()) {
        SqlMgr::showQueryError(query);
        return false;
    }
    // Kept in a list because they are needed twice: for the FNM block and to look up the objects.
    QList<QSqlRecord> files;
    while (query.next())
        files << query.record();
    if (files.isEmpty()) {
        qWarning(
            "%s",
            qPrintable(
                QStringLiteral("CIODataBase::exportOBJ Project %1 %2 not found").arg(scene, connection)));
        CUserPrompt::warning(
            nullptr, tr("Erreur SQL"),
            tr("Impossible de trouver le projet %1 dans la base de donnée %2").arg(scene, connection),
            QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        return false;
    }
    // The temporary file is created beside the target, so the folder from objFileName must exist
    // before writeFile opens it.
    if (!QFileInfo::exists(projectDir.filePath(scene)))
        projectDir.mkdir(scene);
    const bool ok = CCsvWriter::writeFile(
        fileName, tr("exportOBJ: Impossible d'ouvrir le fichier %1"), [&](CCsvWriter& writer) {
            QTextStream& out = writer.stream();
            if (writeBlock(out, fnm, scene, files) < 0)
                return false;
            for (const QSqlRecord& file : files) {
                // Going through int gives plain digits whatever type the column was stored with: a
                // real 12.0 gives the key 12.
                const QString number =
                    QString::number(file.value(fnm.columnIndex(QStringLiteral("scnno"))).toInt());
                // A scene number without objects returns 0 and adds nothing, which is not a
                // failure; only a negative result stops the export.
                if (writeKeyBlock(out, connection, obj, number, true) < 0)
                    return false;
            }
            return true;
        });
    if (!ok)
        return false;
    CUserPrompt::information(nullptr, QString(),
                             tr("Le projet 3D %1 a été enregistré dans %2").arg(scene, fileName),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return true;
}

// Exports a model and its night variant, if there is one, each followed by its texture. Both are
// read before the file is opened.
bool CIODataBase::exportM3D(const QString& connection, const QString& dayName, const QString& fileName)
{
    if (!checkPathComponent(dayName))
        return false;
    const Table& mod = *findTable(QStringLiteral("M3D"), QStringLiteral("MOD"));
    const Table& texture = *findTable(QStringLiteral("M3D"), QStringLiteral("TEXTURE"));
    const QString nightName = nightModelName(dayName);
    QList<QSqlRecord> day;
    QList<QSqlRecord> night;
    for (QList<QSqlRecord>* rows : {&day, &night}) {
        QSqlQuery query(QSqlDatabase::database(connection));
        query.setForwardOnly(true);
        query.prepare(mod.selectSql(QStringLiteral("name")));
        query.addBindValue(rows == &day ? dayName : nightName);
        if (!query.exec()) {
            SqlMgr::showQueryError(query);
            return false;
        }
        while (query.next())
            *rows << query.record();
        // Can be true only in the first pass, so a missing day model ends the export before the
        // night query runs. A missing night model just leaves its list empty.
        if (day.isEmpty()) {
            qWarning("%s", qPrintable(QStringLiteral(
                                          "MainWindow::on_btn3DObjectExport_clicked Object %1 %2 not found")
                                          .arg(dayName, connection)));
            CUserPrompt::warning(
                nullptr, tr("Erreur SQL"),
                tr("Impossible de trouver l'objet %1 dans la base de donnée %2").arg(dayName, connection),
                QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
            return false;
        }
    }
    const int ntex = mod.columnIndex(QStringLiteral("ntex"));
    const bool ok = CCsvWriter::writeFile(
        fileName, tr("exportM3D: Impossible d'ouvrir le fichier %1"), [&](CCsvWriter& writer) {
            QTextStream& out = writer.stream();
            const auto writeModel = [&](const QString& name, const QList<QSqlRecord>& rows) {
                if (writeBlock(out, mod, name, rows) < 0)
                    return false;
                // The texture is the one the model's first row names; a model without one has no
                // block.
                const QString textureName = rows.first().value(ntex).toString();
                return textureName.isEmpty() ||
                       writeKeyBlock(out, connection, texture, textureName, true) >= 0;
            };
            // Stops at the first failure. A texture name with no TEXTURE row counts as success,
            // because writeKeyBlock then returns 0.
            return writeModel(dayName, day) && (night.isEmpty() || writeModel(nightName, night));
        });
    if (!ok)
        return false;
    CUserPrompt::information(nullptr, QString(),
                             tr("L'objet 3D %1 a été enregistré dans %2").arg(dayName, fileName),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return true;
}
