#include "ccsvimport.h"

#include "cglobalvar.h"
#include "cuserprompt.h"
#include "sqlmgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

#include <cstring>

namespace {

// The class is no QObject and has no tr() of its own, so the texts are looked up under a fixed
// context; the French source text comes back when no translation is found.
QString tr(const char* text)
{
    return QCoreApplication::translate("CCsvImport", text);
}

// The white space the reader strips from both ends of a line.
bool isStripped(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequence.
// Anything else would be stored with U+FFFD in place of the user's letters.
bool isUtf8(const char* text, int size)
{
    // Plain char may be signed, and then a byte such as 0xC3 would compare as a negative number in
    // the range tests below.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + size;
    while (p < end) {
        // Most lines are ASCII: eight bytes at a time.
        if (end - p >= 8) {
            // Copied rather than read through a cast, because p need not be aligned. The mask
            // tests the top bit of all eight bytes; if one is set, the code below steps over a
            // single character and the loop tries eight bytes again.
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        // Bounds for the second byte only; later bytes are always 0x80 to 0xBF. The lead bytes E0
        // and F0 raise the low bound against overlong forms, ED lowers the high bound against
        // surrogates, and F4 lowers it to stop at U+10FFFF. ED A0 80, for example, would be U+D800
        // and fails because A0 is above 9F.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length is tested first, so that p[1] and the bytes after it are not read past the
        // end of the line.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

// QByteArray::fromHex() skips characters that are not hex digits instead of failing, so the digits
// must have been checked before, as both line readers do. The result is an array of its own and
// does not point into the text passed in.
QByteArray blobFromHex(const QByteArray& text)
{
    const QByteArray bytes = QByteArray::fromHex(text);
    // A null array would be bound as NULL; an empty field is an empty blob.
    return bytes.isNull() ? QByteArray("", 0) : bytes;
}

// Calls value(column, bytes, size) for each of the n values of a checked line, which follow its
// code, table and key fields.
template <typename Value> void forEachValue(const char* field, const char* end, int n, Value value)
{
    for (int skip = 0; skip < 3; ++skip)
        field = static_cast<const char*>(std::memchr(field, ';', end - field)) + 1;
    for (int i = 0; i < n; ++i) {
        const char* semicolon = static_cast<const char*>(std::memchr(field, ';', end - field));
        const int size = int((semicolon ? semicolon : end) - field);
        value(i, field, size);
        field += size + 1;
    }
}

QString tableName(const CIODataBase::Table& t)
{
    return t.code + QLatin1Char('/') + t.table;
}

} // namespace

// The file name serves messages and logging; the contents are handed to read(). The settings are
// not owned and must stay valid until apply() has returned.
CCsvImport::CCsvImport(CGlobalVar* settings, const QString& fileName)
    : m_settings(settings), m_fileName(fileName)
{
}

// Each return of apply() already leaves m_inTransaction false, so this only matters when apply()
// is left in another way, such as by an exception.
CCsvImport::~CCsvImport()
{
    if (m_inTransaction)
        rollback();
}

// The first step that returns false ends the import. The order is fixed: prepare() needs the
// operations that read() queued, and apply() needs the statements and connections from prepare().
bool CCsvImport::run(const QByteArray& text)
{
    return read(text) && prepare() && confirmDeletions() && apply();
}

// Plain text is forced because the messages quote lines from the file, which a message box could
// otherwise take for rich text.
void CCsvImport::refuse(const QString& title, const QString& text) const
{
    CUserPrompt::warning(nullptr, title, text, QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
}

bool CCsvImport::read(const QByteArray& text)
{
    // Kept as a member because the "+" operations hold byte offsets into it, which bindReplace()
    // uses much later.
    m_text = text;
    const char* data = text.constData();
    const int size = text.size();
    int pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    int lineNumber = 0;
    // The writers end the last line with "\n" too; that gives no empty line after it.
    while (pos < size) {
        // A last line without a line feed runs to the end of the text. For "a\r\n" the line feed
        // is at 2, the stripping moves stop from 2 to 1, and the next line would begin at 3, which
        // ends the loop.
        const char* newline = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
        const int end = newline ? int(newline - data) : size;
        int begin = pos;
        int stop = end;
        while (begin < stop && isStripped(data[begin]))
            ++begin;
        while (stop > begin && isStripped(data[stop - 1]))
            --stop;
        // A NUL byte ends the text of the line.
        if (const void* nul = std::memchr(data + begin, '\0', stop - begin))
            stop = int(static_cast<const char*>(nul) - data);
        pos = end + 1;
        // Blank lines are counted too, so the number in a message is the one a text editor shows.
        ++lineNumber;
        if (!isUtf8(data + begin, stop - begin)) {
            badLine(lineNumber, tr("le texte n'est pas de l'UTF-8 valide"),
                    QString::fromUtf8(data + begin, stop - begin));
            // In an OSM list it may be the database's name: the list is then not unnamed.
            if (m_osmList)
                m_osmNamed = true;
            continue;
        }
        // Once an OSM header was read, all later lines belong to its list, and one that looks like
        // a "+" line is still an ident. A false result here is no fault; it only sends the line to
        // readLine().
        if (!m_osmList && readReplaceLine(begin, stop, lineNumber))
            continue;
        readLine(QString::fromUtf8(data + begin, stop - begin), begin, stop, lineNumber);
    }
    // The list header was the last line with any meaning, so the fault is reported at the header's
    // own line number.
    if (m_osmList && !m_osmNamed) {
        refuseLine(m_osmLine, tr("Erreur CSV"),
                   tr("La liste OSM de la ligne %1 ne nomme aucune base de données.\nRien n'a été "
                      "importé du fichier %2.")
                       .arg(QString::number(m_osmLine), m_fileName));
    }
    if (m_badLines.isEmpty())
        return true;
    // The whole file was read, so the user learns of the first fault in it, not of the last
    // kind found.
    const BadLine& first = *std::min_element(
        m_badLines.cbegin(), m_badLines.cend(),
        [](const BadLine& a, const BadLine& b) { return a.lineNumber < b.lineNumber; });
    // Only refuseLine() sets a message, so an empty one marks an entry made by badLine(), which is
    // shown together with the count of all refused lines.
    if (!first.message.isEmpty()) {
        refuse(first.title, first.message);
        return false;
    }
    const QString count =
        m_badLines.size() == 1 ? tr("une ligne invalide") : tr("%1 lignes invalides").arg(m_badLines.size());
    // The arguments go in through one arg() call, which replaces all the markers in a single pass.
    // With chained calls, a "%1" inside the quoted line would itself be replaced by a later
    // argument.
    refuse(tr("Erreur CSV"),
           tr("Le fichier %1 contient %2 : rien n'a été importé.\nLigne %3 : %4\n%5")
               .arg(m_fileName, count, QString::number(first.lineNumber), first.reason, first.text));
    return false;
}

void CCsvImport::badLine(int lineNumber, const QString& reason, const QString& line)
{
    qWarning() << "CIODataBase::importDB line" << lineNumber << reason << line;
    m_badLines.append({lineNumber, reason, line, {}, {}});
}

void CCsvImport::refuseLine(int lineNumber, const QString& title, const QString& message)
{
    m_badLines.append({lineNumber, {}, {}, title, message});
}

// Returns true only when the line was queued; false means undecided, not wrong. The checks here
// must not be looser than those of readLine(), since bindReplace() relies on them without testing
// again.
bool CCsvImport::readReplaceLine(int begin, int end, int lineNumber)
{
    // The common case, a well-formed "+" line, is checked on the bytes without decoding them.
    // Anything else goes through readLine(), which gives the messages.
    const char* line = m_text.constData() + begin;
    const int size = end - begin;
    QVarLengthArray<int, 128> semicolons;
    for (const char* p = line; (p = static_cast<const char*>(std::memchr(p, ';', line + size - p))); ++p)
        semicolons.append(int(p - line));
    // The third field must be exactly "+". In "OBJ;Light;+;..." the semicolons lie at 3, 9 and 11,
    // so 11 equals 9 + 2 and the byte at 10 is the plus sign.
    if (semicolons.size() < 3 || semicolons[2] != semicolons[1] + 2 || line[semicolons[1] + 1] != '+')
        return false;
    const QLatin1String code(line, semicolons[0]);
    const QLatin1String name(line + semicolons[0] + 1, semicolons[1] - semicolons[0] - 1);
    const QVector<CIODataBase::Table>& tables = CIODataBase::tables();
    int table = -1;
    for (int i = 0; i < tables.size() && table < 0; ++i) {
        if (tables.at(i).code == code && tables.at(i).table == name)
            table = i;
    }
    if (table < 0)
        return false;
    const CIODataBase::Table& t = tables.at(table);
    // A line has one field more than it has semicolons, and needs the three leading fields plus
    // one per column. A table of 5 columns thus needs 8 fields, or 7 semicolons; fields beyond
    // that are ignored.
    if (semicolons.size() + 1 < t.count() + 3)
        return false;
    for (int column : t.blobColumns) {
        // Column 0 starts after the third semicolon, which has index 2, hence the offset. The last
        // field of a line has no semicolon behind it and ends with the line. An empty field passes
        // and becomes an empty blob.
        const int from = semicolons[column + 2] + 1;
        const int to = column + 3 < semicolons.size() ? semicolons[column + 3] : size;
        if ((to - from) % 2 != 0)
            return false;
        for (int i = from; i < to; ++i) {
            if (!isHexDigit(line[i]))
                return false;
        }
    }
    m_ops.append({Kind::Replace, table, -1, -1, lineNumber, begin, end, {}});
    return true;
}

void CCsvImport::readLine(const QString& line, int begin, int end, int lineNumber)
{
    if (m_osmList) {
        if (!m_osmNamed) {
            readOsmName(line, lineNumber);
            return;
        }
        // An empty line is an ident too: it deletes the objects whose Ident is empty.
        m_ops.append(
            {Kind::OsmDelete, -1, -1, -1, lineNumber, 0, 0, line.isNull() ? QStringLiteral("") : line});
        return;
    }
    // The program's writers never leave blank lines; one between a "-" line and its "+" lines
    // must not cut the file in two.
    if (line.isEmpty())
        return;
    const QStringList fields = line.split(QLatin1Char(';'));
    const QString& code = fields.at(0);
    if (code == QLatin1String("OSM")) {
        m_osmList = true;
        m_osmLine = lineNumber;
        return;
    }
    if (!CIODataBase::isKnownCode(code)) {
        const QString text = tr("La base de données %1 est inconnue.\n%2").arg(code, line);
        qWarning() << "CIODataBase::importGEN" << text;
        refuseLine(lineNumber, tr("Erreur SQL"), text);
        return;
    }
    // Missing fields are read as empty strings, so a short line ends in one of the refusals below
    // instead of an index out of range. The table name is trimmed for "-" lines only, as are their
    // key column and key; a "+" line must match exactly.
    const QString action = fields.size() > 2 ? fields.at(2) : QString();
    const QString field1 = fields.size() > 1 ? fields.at(1) : QString();
    const CIODataBase::Table* t =
        CIODataBase::findTable(code, action == QLatin1String("-") ? field1.trimmed() : field1);
    if (!t) {
        const QString text =
            tr("La table %1 est inconnue dans la base de données %2.\n%3").arg(field1, code, line);
        qWarning() << QStringLiteral("CIODataBase::importDB %1").arg(code) << text;
        refuseLine(lineNumber, tr("Erreur SQL"), text);
        return;
    }
    // Pointer arithmetic on the table list: findTable() has to return a pointer into the same
    // vector that tables() returns.
    const int table = int(t - CIODataBase::tables().constData());
    if (action == QLatin1String("+")) {
        const int needed = t->count() + 3;
        if (fields.size() < needed) {
            badLine(lineNumber, tr("%1 champs au lieu de %2").arg(fields.size()).arg(needed), line);
            return;
        }
        for (int column : t->blobColumns) {
            if (!CIODataBase::isHexText(fields.at(column + 3))) {
                badLine(lineNumber,
                        tr("le champ %1 (%2) n'est pas un hexadécimal valide")
                            .arg(QString::number(column + 3), t->columns.at(column)),
                        line);
                return;
            }
        }
        m_ops.append({Kind::Replace, table, -1, -1, lineNumber, begin, end, {}});
    } else if (action == QLatin1String("-")) {
        // The fields are code, table, "-", key column and key. An empty key means the whole table,
        // and the key column is then not looked at; confirmDeletions() asks the user before such a
        // line is run.
        if (fields.size() < 5) {
            badLine(lineNumber, tr("%1 champs au lieu de 5").arg(fields.size()), line);
            return;
        }
        const QString key = fields.at(4).trimmed();
        if (key.isEmpty()) {
            m_ops.append({Kind::DeleteAll, table, -1, -1, lineNumber, 0, 0, {}});
            return;
        }
        const QString keyColumn = fields.at(3).trimmed();
        // The Op keeps the index and not the name from the file, so the SQL text is later built
        // from the program's own column names and only the key comes from the file, as a bound
        // value.
        const int column = t->columnIndex(keyColumn);
        if (column < 0) {
            badLine(lineNumber,
                    tr("la colonne %1 n'existe pas dans la table %2").arg(keyColumn, tableName(*t)), line);
            return;
        }
        m_ops.append({Kind::Delete, table, column, -1, lineNumber, 0, 0, key});
    }
    // Any other action, or no action at all, leaves the line out, as the format says.
}

void CCsvImport::readOsmName(const QString& name, int lineNumber)
{
    // Set before the checks, so that after a refused name the following lines still count as
    // idents and read() does not also report the list as unnamed.
    m_osmNamed = true;
    const QDir folder = m_settings->OSMDB;
    qDebug() << "CIODataBase::importDB OSM" << name << QFileInfo(m_fileName).absolutePath();
    // The name comes from the file: it may only name a database that already lies in the OSM
    // folder, never reach outside it or make a new file.
    if (!CIODataBase::isSafePathComponent(name) || QFileInfo(name).fileName() != name ||
        QDir::isAbsolutePath(name)) {
        refuseLine(lineNumber, tr("Erreur CSV"),
                   tr("Le nom de base de données OSM \"%1\" de la ligne %2 n'est pas un simple nom "
                      "de fichier.\nRien n'a été importé du fichier %3.")
                       .arg(name, QString::number(lineNumber), m_fileName));
        return;
    }
    const QFileInfo file(folder.filePath(name));
    if (!file.isFile()) {
        refuseLine(lineNumber, tr("Erreur CSV"),
                   tr("La base de données OSM %1 est introuvable dans le dossier %2.\nRien n'a été "
                      "importé du fichier %3.")
                       .arg(name, QDir::toNativeSeparators(folder.path()), m_fileName));
        return;
    }
    m_osmFile = file.absoluteFilePath();
    // A name of its own, so that the list cannot be run on another open database of that name.
    m_osmConnection = QStringLiteral("OSM:") + name;
}

// Makes sure a connection that the program has already registered is open, and notes it in
// m_connections. A known connection returns at once, so the line number in the message is that of
// the first line needing the database.
bool CCsvImport::openDatabase(const QString& connection, const QString& code, int lineNumber)
{
    if (m_connections.contains(connection))
        return true;
    if (connection.isEmpty() || !QSqlDatabase::contains(connection) ||
        !QSqlDatabase::database(connection, true).isOpen()) {
        refuse(tr("Erreur SQL"),
               tr("La base de données %1 n'est pas ouverte (ligne %2).\nRien n'a été importé du "
                  "fichier %3.")
                   .arg(code, QString::number(lineNumber), m_fileName));
        return false;
    }
    m_connections << connection;
    return true;
}

// Returns the index of a prepared statement, or -1 after the error was shown. The SQL comes as a
// function so that its text is built only when the statement is not cached yet. Callers keep the
// index, because a reference could dangle when m_statements grows.
int CCsvImport::statement(const QString& connection, Kind kind, int table, int column,
                          const std::function<QString()>& sql)
{
    // The connection follows from the table; the OSM list has a table of its own.
    const int cacheKey = (int(kind) << 16) | ((table + 1) << 8) | (column + 1);
    const auto found = m_statementIndex.constFind(cacheKey);
    if (found != m_statementIndex.constEnd())
        return found.value();
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (!query.prepare(sql())) {
        SqlMgr::showQueryError(query);
        return -1;
    }
    m_statements.push_back(query);
    m_statementIndex.insert(cacheKey, int(m_statements.size()) - 1);
    return int(m_statements.size()) - 1;
}

bool CCsvImport::openOsmDatabase()
{
    // Full encoding keeps a space, "?" or "#" in the path from being read as part of the URI
    // syntax, so that "?mode=rw" is the only query part.
    const QString uri =
        QUrl::fromLocalFile(m_osmFile).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw");
    QSqlDatabase db;
    // An earlier import may have left this connection registered. It is reused only if it points
    // to the same file; a database of the same name in another folder is refused.
    if (QSqlDatabase::contains(m_osmConnection)) {
        db = QSqlDatabase::database(m_osmConnection, false);
        if (db.databaseName() != uri) {
            refuse(tr("Erreur SQL"),
                   tr("La connexion %1 est déjà ouverte sur un autre fichier.\nRien n'a été "
                      "importé du fichier %2.")
                       .arg(m_osmConnection, m_fileName));
            return false;
        }
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_osmConnection);
        // mode=rw: SQLite must not create the file, even if it vanished since it was checked.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(uri);
    }
    if (!db.isOpen()) {
        if (!db.open()) {
            refuse(tr("Erreur SQL"), tr("Impossible d'ouvrir la base de données OSM %1 :\n%2\nRien n'a été "
                                        "importé du fichier %3.")
                                         .arg(m_osmFile, db.lastError().text(), m_fileName));
            return false;
        }
        SqlMgr::useSafeJournal(db);
    }
    // Added after all the table databases, so its transaction is begun and committed last.
    m_connections << m_osmConnection;
    return true;
}

bool CCsvImport::prepare()
{
    const QVector<CIODataBase::Table>& tables = CIODataBase::tables();
    for (Op& op : m_ops) {
        if (op.kind == Kind::OsmDelete)
            continue;
        const CIODataBase::Table& t = tables.at(op.table);
        // The table description holds a pointer to the settings member that carries the connection
        // name, so the connection is looked up at import time.
        const QString connection = m_settings->*t.connection;
        if (!openDatabase(connection, t.code, op.lineNumber))
            return false;
        // One prepared statement per table and kind, reused by every line.
        switch (op.kind) {
        case Kind::Replace:
            op.statement = statement(connection, op.kind, op.table, -1, [&] { return t.replaceSql(); });
            break;
        case Kind::Delete: {
            const QString& column = t.columns.at(op.column);
            op.statement = statement(connection, op.kind, op.table, op.column, [&] {
                return QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(t.table, column);
            });
            break;
        }
        case Kind::DeleteAll:
            op.statement = statement(connection, op.kind, op.table, -1,
                                     [&] { return QStringLiteral("DELETE FROM \"%1\"").arg(t.table); });
            break;
        case Kind::OsmDelete:
            break;
        }
        if (op.statement < 0)
            return false;
    }
    // Must follow the loop above, which has checked and opened the connections that the batch
    // statements are prepared on.
    if (!prepareBatches())
        return false;
    if (m_osmConnection.isEmpty())
        return true;
    // Prepared even for a list without idents: a file that is no OSM database is refused here.
    if (!openOsmDatabase())
        return false;
    const int osm = statement(m_osmConnection, Kind::OsmDelete, -1, -1,
                              [] { return QStringLiteral("DELETE FROM \"OSM_OBJ\" WHERE \"Ident\" = ?"); });
    if (osm < 0)
        return false;
    for (Op& op : m_ops) {
        if (op.kind == Kind::OsmDelete)
            op.statement = osm;
    }
    return true;
}

// Runs after prepare(), so the user is not asked about a file that would be refused anyway, and
// before apply(), so no transaction is open while a box waits. There is one question per deleting
// line, and any answer but Ok drops the whole import.
bool CCsvImport::confirmDeletions()
{
    const QVector<CIODataBase::Table>& tables = CIODataBase::tables();
    for (const Op& op : m_ops) {
        if (op.kind != Kind::DeleteAll)
            continue;
        // "Light" is a table of OBJ and of TXY: the question names both the code and the table.
        const QMessageBox::StandardButton answer = CUserPrompt::warning(
            nullptr, tr("Attention"),
            tr("Vous allez effacer la totalité des données de la table %1.\nVoulez vous continuer ?")
                .arg(tableName(tables.at(op.table))),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            CUserPrompt::information(nullptr, tr("Import"), tr("L'import a été annulé."));
            return false;
        }
    }
    return true;
}

void CCsvImport::bindReplace(QSqlQuery& query, const Op& op, const QStringList& placeholders, int first)
{
    const CIODataBase::Table& t = CIODataBase::tables().at(op.table);
    forEachValue(m_text.constData() + op.begin, m_text.constData() + op.end, t.count(),
                 [&](int i, const char* field, int size) {
                     if (t.isBlob(i)) {
                         query.bindValue(placeholders.at(first + i),
                                         blobFromHex(QByteArray::fromRawData(field, size)));
                     } else {
                         // Bound as text, never as a null string: an empty field is stored as ''.
                         const QString text = QString::fromUtf8(field, size);
                         query.bindValue(placeholders.at(first + i),
                                         text.isNull() ? QStringLiteral("") : text);
                     }
                 });
}

void CCsvImport::bindReplace(CSqliteStatement& statement, const Op& op, int first)
{
    // The same values as the line-by-line statement binds, straight from the file's bytes, which
    // stay in m_text until the statement has run.
    const CIODataBase::Table& t = CIODataBase::tables().at(op.table);
    forEachValue(m_text.constData() + op.begin, m_text.constData() + op.end, t.count(),
                 [&](int i, const char* field, int size) {
                     // SQLite counts parameters from 1.
                     if (t.isBlob(i))
                         statement.bindBlob(first + i + 1,
                                            QByteArray::fromHex(QByteArray::fromRawData(field, size)));
                     else
                         statement.bindText(first + i + 1, field, size);
                 });
}

// Runs one operation on its own prepared statement and leaves showing the error and rolling back
// to apply(). The counters count lines of the file, not rows touched: clearing a whole table adds
// one.
bool CCsvImport::execute(Op& op)
{
    QSqlQuery& query = m_statements[op.statement];
    switch (op.kind) {
    case Kind::Replace:
        bindReplace(query, op, CIODataBase::tables().at(op.table).placeholders, 0);
        ++m_replaceCount;
        break;
    case Kind::Delete:
    case Kind::OsmDelete:
        query.bindValue(0, op.key);
        ++m_deleteCount;
        break;
    case Kind::DeleteAll:
        ++m_deleteCount;
        break;
    }
    if (query.exec())
        return true;
    if (op.kind == Kind::OsmDelete)
        qWarning() << "CIODataBase::importDB Error" << query.lastQuery() << op.key;
    return false;
}

// Ten columns would allow 99 rows and are capped at 64; twenty columns give 49 rows, or 980
// parameters. A table with more than 499 columns gets 1, and prepareBatches() then makes no batch
// for it.
int CCsvImport::batchRows(const CIODataBase::Table& t)
{
    // Within the 999 parameters that every SQLite build accepts.
    return std::max(1, std::min(64, 999 / t.count()));
}

// The number of "+" lines of one table from index on, counted up to limit.
int CCsvImport::runLength(int index, int limit) const
{
    // Gives 0 when the line at index is no "+" line. apply() passes the batch size as limit, so it
    // does not scan a long run again for each batch.
    const int table = m_ops.at(index).table;
    int length = 0;
    while (length < limit && index + length < m_ops.size() &&
           m_ops.at(index + length).kind == Kind::Replace && m_ops.at(index + length).table == table)
        ++length;
    return length;
}

bool CCsvImport::prepareBatches()
{
    // A long run of "+" lines of one table goes in statements of several rows each: the rows
    // are replaced in the same order, with a fraction of the statement overhead.
    const QVector<CIODataBase::Table>& tables = CIODataBase::tables();
    for (int i = 0; i < m_ops.size();) {
        const Op& op = m_ops.at(i);
        if (op.kind != Kind::Replace) {
            ++i;
            continue;
        }
        const int length = runLength(i, std::numeric_limits<int>::max());
        const CIODataBase::Table& t = tables.at(op.table);
        const int rows = batchRows(t);
        // Without SQLite beneath the connection the lines simply go one by one.
        sqlite3* handle = CSqliteStatement::handle(QSqlDatabase::database(m_settings->*t.connection, false));
        if (length >= rows && rows > 1 && handle && !m_batches.contains(op.table)) {
            Batch batch;
            batch.rows = rows;
            QStringList values;
            for (int row = 0; row < rows; ++row) {
                QStringList marks;
                for (int column = 0; column < t.count(); ++column)
                    marks << QStringLiteral(":r%1c%2").arg(row).arg(column);
                values << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            }
            QString sql = t.replaceSql();
            sql.truncate(sql.indexOf(QLatin1String(" VALUES ")));
            sql += QStringLiteral(" VALUES ") + values.join(QLatin1Char(','));
            CSqliteStatement statement;
            if (!statement.prepare(handle, sql)) {
                SqlMgr::showQueryError(statement.sql(), statement.lastError());
                return false;
            }
            batch.statement = int(m_bulkStatements.size());
            m_bulkStatements.push_back(std::move(statement));
            m_batches.insert(op.table, batch);
        }
        i += length;
    }
    return true;
}

void CCsvImport::finishStatements()
{
    for (QSqlQuery& query : m_statements)
        query.finish();
    for (CSqliteStatement& statement : m_bulkStatements)
        statement.finalize();
}

void CCsvImport::rollback()
{
    finishStatements();
    for (const QString& connection : m_connections) {
        QSqlQuery query(QSqlDatabase::database(connection, false));
        if (!query.exec(QStringLiteral("ROLLBACK")))
            qWarning() << "CIODataBase::importDB rollback" << connection << query.lastError().text();
    }
    m_inTransaction = false;
}

bool CCsvImport::apply()
{
    QStringList begun;
    for (const QString& connection : m_connections) {
        QSqlQuery begin(QSqlDatabase::database(connection, false));
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            m_connections = begun;
            rollback();
            SqlMgr::showQueryError(begin);
            return false;
        }
        begun << connection;
        m_inTransaction = true;
    }
    for (int i = 0; i < m_ops.size();) {
        Op& op = m_ops[i];
        const auto batch = op.kind == Kind::Replace ? m_batches.constFind(op.table) : m_batches.constEnd();
        if (batch != m_batches.constEnd() && runLength(i, batch->rows) == batch->rows) {
            CSqliteStatement& statement = m_bulkStatements[batch->statement];
            const int n = CIODataBase::tables().at(op.table).count();
            for (int row = 0; row < batch->rows; ++row)
                bindReplace(statement, m_ops.at(i + row), row * n);
            if (!statement.exec()) {
                // Shown before the rollback, which ends the statement.
                SqlMgr::showQueryError(statement.sql(), statement.lastError());
                rollback();
                return false;
            }
            m_replaceCount += batch->rows;
            i += batch->rows;
            continue;
        }
        if (!execute(op)) {
            SqlMgr::showQueryError(m_statements[op.statement]);
            rollback();
            return false;
        }
        ++i;
    }
    finishStatements();
    // One database after the other: SQLite has no transaction across files, so a COMMIT that
    // fails after another one succeeded cannot be undone; it only happens on a disk error.
    while (!m_connections.isEmpty()) {
        QSqlQuery commit(QSqlDatabase::database(m_connections.first(), false));
        if (!commit.exec(QStringLiteral("COMMIT"))) {
            SqlMgr::showQueryError(commit);
            rollback();
            return false;
        }
        m_connections.removeFirst();
    }
    m_inTransaction = false;
    if (!m_osmConnection.isEmpty())
        m_settings->connOSM = m_osmConnection;
    return true;
}
