#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class CGlobalVar;
class QDate;
class QDir;
class QFile;
class QSqlQuery;
class QSqlQueryModel;
class QSqlRecord;
class QTextStream;
class QVariant;

// The exchange files: semicolon lines that replace ("+") or delete ("-") rows of the simulator's
// tables, so rows can be carried from one installation to another. This class holds the fixed
// list of the tables the exchange knows, the line builders, the import and the table exports.
//
// Line: CODE;TABLE;+;v0;...;v(n-1)   or   CODE;TABLE;-;keycolumn;key;
// The file is UTF-8, every line ends with "\n". Table and column names in SQL come only from the
// list below, never from the file; every value is bound.
class CIODataBase : public QObject
{
    Q_OBJECT

public:
    // How the value part of a table's "+" lines is written.
    enum class Builder { Generic, Mod, Texture, TxyLight, Pave, Arcs };

    // One table of the exchange.
    struct Table
    {
        QString code;                    // "GEN", "WPT", "RTE", "M3D", "OBJ", "TXY"
        QString table;                   // as spelled in the files, e.g. "Light"
        QString CGlobalVar::*connection; // the settings member holding the connection name
        QString keyColumn;               // the key column of the exports' "-" lines ("" if none)
        Builder builder;
        QStringList columns;      // exchange columns, in order
        QVector<int> blobColumns; // positions in `columns` carried as hexadecimal
        QStringList placeholders; // ":" and the column, as replaceSql() names them

        int count() const { return columns.size(); }
        bool isBlob(int column) const { return blobColumns.contains(column); }
        // The list's own spelling of a column named in any letter case, or -1.
        int columnIndex(const QString& name) const;
        // The statements, built from the list alone.
        QString replaceSql() const;
        QString selectSql(const QString& keyColumn = QString()) const;
    };

    CIODataBase();

    // Set by the import; gives the connection names and the OSM folder.
    CGlobalVar* settings = nullptr;

    // The fixed list of the 19 tables, in the order of the database codes.
    static const QVector<Table>& tables();
    // Case-sensitive, as in the files; nullptr when the code has no such table.
    static const Table* findTable(const QString& code, const QString& table);
    static bool isKnownCode(const QString& code);

    // Value text of one stored value: text as is, integers in decimal, reals with 15 significant
    // digits, NULL empty, blobs in lower-case hexadecimal.
    static QString valueText(const QVariant& value);
    // A text written by these builders that the import would refuse or read differently: it holds
    // ";" or a line break.
    static bool isRepresentable(const QString& text);
    // An even number of hexadecimal digits, in either case (an empty text is an empty blob).
    static bool isHexText(const QString& text);

    // Generic builders: each value followed by ";".
    static QString lineFromQuery(const QSqlQuery& query);
    static QString lineFromQuery(const QSqlQuery& query, int columnCount);
    static QString lineFromRecord(const QSqlRecord& record, int n);
    static QString lineFromModel(const QSqlQueryModel* model, int row);
    // Builders of one table, reading the columns by position in exchange order; fields joined by
    // ";" with none after the last.
    static QString lineMOD(const QSqlQuery& query);
    static QString lineTEXTURE(const QSqlQuery& query);
    static QString lineLight(const QSqlQuery& query);
    static QString linePave(const QSqlQuery& query);
    static QString lineArcs(const QSqlQuery& query);
    // The value part of a "+" line of table t by the table's own builder; the record holds the
    // exchange columns in order (as selectSql() returns them).
    static QString rowText(const Table& t, const QSqlRecord& record);

    // "CODE;TABLE;+;"
    static QString replacePrefix(const Table& t);
    // "CODE;TABLE;-;keycolumn;key;" with the table's own key column, or the one given.
    static QString deleteLine(const Table& t, const QString& key);
    static QString deleteLine(const Table& t, const QString& keyColumn, const QString& key);

    // Writers the exports share (the airport and taxiway exports too). Each writes to out and
    // returns the number of "+" lines written, or -1 after it showed why it stopped (a failed
    // query, a value holding ";" or a line break, an empty key); the caller then drops the file.
    //
    // The "-" line of key, then one "+" line per record (fields in exchange order, as a model's
    // record holds them). The "-" line is written even without records.
    static int writeBlock(QTextStream& out, const Table& t, const QString& key,
                          const QList<QSqlRecord>& rows);
    // The "+" lines of an executed query that selects the exchange columns in order (selectSql()),
    // from its current row on, or from the first when it stands before it.
    static int writeRows(QTextStream& out, const Table& t, QSqlQuery& query);
    // Selects the rows of t whose key column (t.keyColumn) equals key, bound, and writes their
    // block: the "-" line then the "+" lines. With onlyWhenRows a table without such rows adds no
    // line (the taxiway, OBJ and TEXTURE blocks); without it the "-" line stands alone.
    static int writeKeyBlock(QTextStream& out, const QString& connection, const Table& t, const QString& key,
                             bool onlyWhenRows);

    // A stored name used as a folder or file name must be one plain path component: not empty,
    // not "." or "..", without "/", "\", ":" or control characters.
    static bool isSafePathComponent(const QString& name);
    // The same, with a warning box naming the refused name.
    static bool checkPathComponent(const QString& name);

    // File names of the table exports. Only the file-name part is upper-cased, so the file lands
    // in the existing folder on a file system that tells case apart.
    static QString dateText(const QDate& date); // "yyMMdd"
    static QString navFileName(const QDir& workDir, const QDate& date);
    static QString wptFileName(const QDir& workDir, const QDate& date);
    static QString objFileName(const QDir& projectDir, const QString& scene, const QDate& date);
    static QString m3dFileName(const QDir& workDir, const QString& dayName, const QDate& date);
    // The airport and taxiway exports: "<project>/<ident>/<ident>_<label>_<yyMMdd>.CSV" as built,
    // label "ALL", "APT", "RWY", "ILS", "COM" or "TXY". The ident must pass isSafePathComponent().
    static QString airportFileName(const QDir& projectDir, const QString& ident, const QString& label,
                                   const QDate& date);
    // The night variant of a model: every "." becomes "N.".
    static QString nightModelName(const QString& dayName);

    // Import: the open-files dialog, then each chosen file.
    void importFiles(CGlobalVar* gv);
    // One file by name; a file that cannot be opened gives a warning naming it.
    bool importFile(const QString& fileName, CGlobalVar* gv);
    // One open file. Every line is checked first and nothing is applied when one is refused; then
    // the file is applied in one transaction per database. True when the file was applied.
    bool importDB(QFile& file, CGlobalVar* gv);

    // Table exports; true when the file was written.
    bool exportAllNAV(const QString& connection, const QString& fileName);
    bool exportAllWPT(const QString& connection, const QString& fileName);
    bool exportOBJ(const QString& connection, const QDir& projectDir, const QString& scene,
                   const QString& fileName);
    bool exportM3D(const QString& connection, const QString& dayName, const QString& fileName);

private:
    bool exportWholeTable(const QString& connection, const QString& fileName, const Table& t,
                          const QString& openFailText, const QString& reportText);
};
