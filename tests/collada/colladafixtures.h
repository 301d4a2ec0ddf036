/*
 * Puts Collada documents together from strings, from the inside out: number lists become sources,
 * sources and triangle blocks become a geometry, and Document sets the libraries into one text.
 * Elements refer to one another by plain id strings that the caller has to keep matching; nothing
 * here checks them, so a broken link can be written too. In several helpers a null string leaves
 * an attribute or element out, while an empty one still writes it. writeText and writePicture then
 * put the results on disk.
 */
#pragma once

// Small Collada documents for the import's tests, written as text into a test's folder, with
// their pictures made by QImage. The cube is the usual shape: one geometry of twelve triangles
// whose corners name 8 positions, 6 normals and 4 texture coordinates.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ColladaFixture {

// Indices into three separate lists, for position, normal and texture coordinate, which is how a
// Collada p list names a corner.
struct Corner
{
    int v;
    int n;
    int t;
};

// The bits of i pick the low or high end on x, y and z: position 5 is (2, 0, 5). The sides 2, 3
// and 5 differ, so swapped axes or a wrong scale show in the numbers.
inline QVector<float> cubePositions()
{
    QVector<float> xyz;
    for (int i = 0; i < 8; ++i)
        xyz << float(i & 1 ? 2 : 0) << float(i & 2 ? 3 : 0) << float(i & 4 ? 5 : 0);
    return xyz;
}

// The order is -x, +x, -y, +y, -z, +z; cubeCorners names these by index in the last number of each
// face.
inline QVector<float> cubeNormals()
{
    return {-1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1};
}

// One normal per position, for blocks that index both with one offset.
inline QVector<float> vertexNormals()
{
    QVector<float> xyz;
    for (int i = 0; i < 8; ++i)
        xyz << (i & 1 ? 0.5f : -0.5f) << (i & 2 ? 0.5f : -0.5f) << (i & 4 ? 0.5f : -0.5f);
    return xyz;
}

// Four u, v pairs, one per corner of a face. The values are exact in binary, so they come through
// the text unchanged.
inline QVector<float> cubeTexCoords()
{
    return {0, 0.125f, 1, 0.25f, 1, 0.75f, 0.5f, 1};
}

// A second texture-coordinate set, which no part may take.
inline QVector<float> otherTexCoords()
{
    return {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f};
}

inline QVector<Corner> cubeCorners()
{
    // Each face: its four positions and its normal; two triangles of corners 0 1 2 and 0 2 3.
    const int faces[6][5] = {{0, 2, 6, 4, 0}, {1, 5, 7, 3, 1}, {0, 4, 5, 1, 2},
                             {2, 3, 7, 6, 3}, {0, 1, 3, 2, 4}, {4, 6, 7, 5, 5}};
    // Six faces of six corners give 36 entries. The first face yields positions 0, 2, 6, 0, 6, 4
    // with normal 0 and texture coordinates 0, 1, 2, 0, 2, 3.
    QVector<Corner> corners;
    for (const auto& f : faces) {
        for (int c : {0, 1, 2, 0, 2, 3})
            corners.append({f[c], f[4], c});
    }
    return corners;
}

enum class Spacing { Single, Double, Wrapped, Tabs, Breaks };

// A number list written the ways exporters write them.
inline QString spaced(const QStringList& pieces, Spacing spacing)
{
    switch (spacing) {
    case Spacing::Single:
        return pieces.join(QLatin1Char(' '));
    case Spacing::Double:
        return pieces.join(QStringLiteral("  "));
    case Spacing::Tabs:
        return pieces.join(QLatin1Char('\t'));
    case Spacing::Breaks:
        return QStringLiteral("\n  ") + pieces.join(QLatin1Char(' ')) + QStringLiteral("\n");
    case Spacing::Wrapped: {
        QString text;
        // The break comes after every fifth piece, so seven pieces make a line of five and one of
        // two, and the text ends in white space.
        for (int i = 0; i < pieces.size(); ++i)
            text += pieces.at(i) + (i % 5 == 4 ? QStringLiteral("\n        ") : QStringLiteral(" "));
        return text;
    }
    }
    return QString();
}

// QString::number writes up to six significant digits, so 0.9f comes out as 0.9 and not as the
// longer value the float holds.
inline QStringList pieces(const QVector<float>& values)
{
    QStringList out;
    for (float v : values)
        out << QString::number(double(v));
    return out;
}

// countText replaces the true number of values in the count attribute, so a wrong or unreadable
// count can be written. With accessorStride 0 the accessor is left out altogether.
inline QString source(const QString& id, const QVector<float>& values, int accessorStride = 0,
                      Spacing spacing = Spacing::Single, const QString& countText = QString())
{
    QString xml =
        QStringLiteral("<source id=\"%1\"><float_array id=\"%1-array\" count=\"%2\">%3</float_array>")
            .arg(id, countText.isNull() ? QString::number(values.size()) : countText,
                 spaced(pieces(values), spacing));
    if (accessorStride > 0) {
        // The accessor counts groups, not numbers: 24 values of stride 3 give 8. Only the first
        // four components get a param name.
        xml += QStringLiteral("<technique_common><accessor source=\"#%1-array\" count=\"%2\" stride=\"%3\">")
                   .arg(id)
                   .arg(values.size() / accessorStride)
                   .arg(accessorStride);
        const char* names[] = {"X", "Y", "Z", "W"};
        for (int i = 0; i < accessorStride && i < 4; ++i)
            xml += QStringLiteral("<param name=\"%1\" type=\"float\"/>").arg(QLatin1String(names[i]));
        xml += QStringLiteral("</accessor></technique_common>");
    }
    return xml + QStringLiteral("</source>");
}

struct Input
{
    QString semantic;
    QString source;
    int offset;
    QString set = QString();
};

// Which index of a corner an input at that offset carries.
enum class Carries { Position, Normal, TexCoord, Zero };

inline QString triangles(const QString& material, const QString& countText, const QList<Input>& inputs,
                         const QString& p)
{
    QString xml = QStringLiteral("<triangles");
    if (!material.isNull())
        xml += QStringLiteral(" material=\"%1\"").arg(material);
    if (!countText.isNull())
        xml += QStringLiteral(" count=\"%1\"").arg(countText);
    xml += QLatin1Char('>');
    for (const Input& in : inputs) {
        xml += QStringLiteral("<input semantic=\"%1\" source=\"#%2\" offset=\"%3\"")
                   .arg(in.semantic, in.source)
                   .arg(in.offset);
        if (!in.set.isNull())
            xml += QStringLiteral(" set=\"%1\"").arg(in.set);
        xml += QStringLiteral("/>");
    }
    if (!p.isNull())
        xml += QStringLiteral("<p>%1</p>").arg(p);
    return xml + QStringLiteral("</triangles>");
}

// The p numbers of the cube's corners, each offset carrying what carries[offset] says.
inline QStringList cubeP(const QVector<Carries>& carries)
{
    // Three entries in carries give 36 x 3 = 108 numbers, starting 0 0 0 2 0 1 6 0 2. Two inputs
    // that share an offset need one entry between them, and an offset that no input uses still
    // needs its own, such as Zero.
    QStringList out;
    for (const Corner& c : cubeCorners()) {
        for (Carries what : carries) {
            switch (what) {
            case Carries::Position:
                out << QString::number(c.v);
                break;
            case Carries::Normal:
                out << QString::number(c.n);
                break;
            case Carries::TexCoord:
                out << QString::number(c.t);
                break;
            case Carries::Zero:
                out << QStringLiteral("0");
                break;
            }
        }
    }
    return out;
}

inline QString vertices(const QString& id, const QString& positionSource,
                        const QString& normalSource = QString())
{
    QString xml = QStringLiteral("<vertices id=\"%1\"><input semantic=\"POSITION\" source=\"#%2\"/>")
                      .arg(id, positionSource);
    if (!normalSource.isNull())
        xml += QStringLiteral("<input semantic=\"NORMAL\" source=\"#%1\"/>").arg(normalSource);
    return xml + QStringLiteral("</vertices>");
}

inline QString geometry(const QString& id, const QString& meshBody, const QString& asset = QString())
{
    return QStringLiteral("<geometry id=\"%1\" name=\"%1\">%2<mesh>%3</mesh></geometry>")
        .arg(id, asset, meshBody);
}

// A cube geometry with its sources <id>-pos, <id>-nrm (one per face), <id>-nrm8 (one per
// position), <id>-uv, <id>-uv2 (a second set), vertices <id>-vtx and one block of these inputs,
// whose p carries what carries says at each offset.
inline QString cubeGeometryWith(const QString& id, const QString& material, const QList<Input>& inputs,
                                const QVector<Carries>& carries, Spacing spacing = Spacing::Single,
                                const QString& asset = QString(),
                                const QString& countText = QStringLiteral("12"))
{
    // All the sources are written whether or not inputs uses them. A block that shares offset 0
    // between VERTEX and NORMAL needs the -nrm8 source, as -nrm has six normals and the position
    // index runs to 7.
    const QString body =
        source(id + "-pos", cubePositions(), 0, spacing) + source(id + "-nrm", cubeNormals(), 0, spacing) +
        source(id + "-nrm8", vertexNormals(), 0, spacing) + source(id + "-uv", cubeTexCoords(), 0, spacing) +
        source(id + "-uv2", otherTexCoords(), 0, spacing) + vertices(id + "-vtx", id + "-pos") +
        triangles(material, countText, inputs, spaced(cubeP(carries), spacing));
    return geometry(id, body, asset);
}

// The usual inputs: VERTEX 0, NORMAL 1, TEXCOORD 2.
inline QList<Input> usualInputs(const QString& id)
{
    return {{"VERTEX", id + "-vtx", 0}, {"NORMAL", id + "-nrm", 1}, {"TEXCOORD", id + "-uv", 2}};
}

// Has to follow the order of the offsets that usualInputs gives.
inline QVector<Carries> usualCarries()
{
    return {Carries::Position, Carries::Normal, Carries::TexCoord};
}

// The usual cube, one block of material symbol material.
inline QString cubeGeometry(const QString& id = QStringLiteral("cube"),
                            const QString& material = QStringLiteral("sym"), const QString& asset = QString())
{
    return cubeGeometryWith(id, material, usualInputs(id), usualCarries(), Spacing::Single, asset);
}

// The usual cube with one number of one of its sources (cube-pos, cube-nrm or cube-uv) written as
// the given text: "inf", "nan", a number no float holds.
inline QString cubeGeometryWithNumber(const QString& sourceId, int index, const QString& number)
{
    // The numbers stay text from here on, because a value that no float holds could not pass
    // through source. index counts single numbers: 4 in cube-pos is the y of position 1. It must
    // lie within the list, and an unknown sourceId gives the plain cube.
    QString body;
    const QList<QPair<QString, QVector<float>>> sources = {
        {"cube-pos", cubePositions()}, {"cube-nrm", cubeNormals()}, {"cube-uv", cubeTexCoords()}};
    for (const auto& s : sources) {
        QStringList numbers = pieces(s.second);
        if (s.first == sourceId)
            numbers[index] = number;
        body += QStringLiteral("<source id=\"%1\"><float_array id=\"%1-array\" count=\"%2\">%3</float_array>"
                               "</source>")
                    .arg(s.first, QString::number(numbers.size()), numbers.join(QLatin1Char(' ')));
    }
    body += vertices("cube-vtx", "cube-pos") +
            triangles("sym", "12", usualInputs("cube"), cubeP(usualCarries()).join(QLatin1Char(' ')));
    return geometry("cube", body);
}

// The file name is escaped, so an ampersand in it does not break the document; the id is written
// as it is.
inline QString image(const QString& id, const QString& file)
{
    if (file.isNull())
        return QStringLiteral("<image id=\"%1\"/>").arg(id);
    return QStringLiteral("<image id=\"%1\"><init_from>%2</init_from></image>").arg(id, file.toHtmlEscaped());
}

// Each picture is named through a surface parameter, in the order given; the diffuse element holds
// a plain colour and refers to none of them.
inline QString effect(const QString& id, const QStringList& imageIds)
{
    QString xml = QStringLiteral("<effect id=\"%1\" name=\"%1\"><profile_COMMON>").arg(id);
    for (const QString& img : imageIds)
        xml += QStringLiteral(
                   "<newparam sid=\"%1-surface\"><surface type=\"2D\"><init_from>%1</init_from></surface>"
                   "</newparam>")
                   .arg(img);
    xml += QStringLiteral("<technique sid=\"common\"><lambert><diffuse><color>0.5 0.5 0.5 1</color></diffuse>"
                          "</lambert></technique></profile_COMMON></effect>");
    return xml;
}

inline QString material(const QString& id, const QString& effectId)
{
    if (effectId.isNull())
        return QStringLiteral("<material id=\"%1\" name=\"%1\"/>").arg(id);
    return QStringLiteral("<material id=\"%1\" name=\"%1\"><instance_effect url=\"#%2\"/></material>")
        .arg(id, effectId);
}

// symbol matches the material attribute of a triangles block, and target is the id of a material
// element.
struct Binding
{
    QString symbol;
    QString target;
};

inline QString instanceGeometry(const QString& geometryId, const QList<Binding>& bindings)
{
    QString xml = QStringLiteral("<instance_geometry url=\"#%1\">").arg(geometryId);
    if (!bindings.isEmpty()) {
        xml += QStringLiteral("<bind_material><technique_common>");
        for (const Binding& b : bindings)
            xml +=
                QStringLiteral("<instance_material symbol=\"%1\" target=\"#%2\"/>").arg(b.symbol, b.target);
        xml += QStringLiteral("</technique_common></bind_material>");
    }
    return xml + QStringLiteral("</instance_geometry>");
}

inline QString node(const QString& id, const QString& body)
{
    return QStringLiteral("<node id=\"%1\" name=\"%1\">%2</node>").arg(id, body);
}

// meter is text, so a value that is no number can be written as well. The result fits a whole
// document or a single geometry, as both take an asset.
inline QString unitAsset(const QString& meter, const QString& upAxis = QString())
{
    QString xml = QStringLiteral("<asset><created>2026-01-01T00:00:00</created>");
    if (!meter.isNull())
        xml += QStringLiteral("<unit name=\"unit\" meter=\"%1\"/>").arg(meter);
    if (!upAxis.isNull())
        xml += QStringLiteral("<up_axis>%1</up_axis>").arg(upAxis);
    return xml + QStringLiteral("</asset>");
}

// A document: each list holds the children of one library; the libraries are written in order.
struct Document
{
    QString rootTag = QStringLiteral("COLLADA");
    QString asset;
    QStringList images;
    QStringList effects;
    QStringList materials;
    QStringList scenes;
    QStringList geometries;
    // By default the geometries come last, after the scenes that refer to them.
    bool geometriesFirst = false;

    QString xml() const
    {
        // An empty list writes no library element at all, rather than an empty one.
        const auto library = [](const char* tag, const QStringList& children) {
            return children.isEmpty()
                       ? QString()
                       : QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), children.join(QString()));
        };
        const QString geoms = library("library_geometries", geometries);
        QString body = asset;
        if (geometriesFirst)
            body += geoms;
        body += library("library_images", images) + library("library_effects", effects) +
                library("library_materials", materials);
        if (!scenes.isEmpty())
            body += QStringLiteral("<library_visual_scenes><visual_scene id=\"scene\">%1</visual_scene>"
                                   "</library_visual_scenes>")
                        .arg(scenes.join(QString()));
        if (!geometriesFirst)
            body += geoms;
        // The two-argument arg replaces its marks in one pass, so a %1 inside body stays
        // untouched.
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<%1 "
                   "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">%2</%1>\n")
            .arg(rootTag, body);
    }
};

// The cube with its whole chain: symbol sym bound to material mat, effect eff, image img from
// tex.png.
inline Document texturedCube(const QString& picture = QStringLiteral("tex.png"))
{
    // The links run sym, mat, eff, img, picture, and the ids must agree at both ends of each link.
    // The picture is only named here; a test that needs the file has to write it.
    Document d;
    d.images = QStringList{image(QStringLiteral("img"), picture)};
    d.effects = QStringList{effect(QStringLiteral("eff"), {QStringLiteral("img")})};
    d.materials = QStringList{material(QStringLiteral("mat"), QStringLiteral("eff"))};
    d.scenes =
        QStringList{node(QStringLiteral("n1"), instanceGeometry(QStringLiteral("cube"), {{"sym", "mat"}}))};
    d.geometries = QStringList{cubeGeometry()};
    return d;
}

// The text goes out as UTF-8, as the declaration in Document::xml says. A file that cannot be
// opened or a short write gives false.
inline bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

// Qt reads TGA pictures but does not write them: an uncompressed 32-bit one, rows from the top.
inline bool writeTga(const QString& path, const QSize& size, const QColor& colour)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2;
    // Width and height go in low byte first: 300 becomes 44 and 1. Two bytes hold sizes up to
    // 65535.
    bytes[12] = char(size.width() & 0xff);
    bytes[13] = char(size.width() >> 8);
    bytes[14] = char(size.height() & 0xff);
    bytes[15] = char(size.height() >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    // Pixels are stored as blue, green, red, alpha. The first byte is wrapped in a QByteArray so
    // that + appends; between plain chars it would add their values.
    for (int i = 0; i < size.width() * size.height(); ++i)
        bytes += QByteArray(1, char(colour.blue())) + char(colour.green()) + char(colour.red()) +
                 char(colour.alpha());
    // The version 2 footer, without which Qt does not take the file for a TGA picture.
    bytes += QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 17) + '\0';
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline bool writePicture(const QString& path, const QSize& size, const QColor& colour,
                         const char* format = "PNG")
{
    // The comparison is exact, so only capital TGA goes to writeTga; other formats rely on Qt's
    // own writers. The folder must exist already, since neither way creates one.
    if (qstrcmp(format, "TGA") == 0)
        return writeTga(path, size, colour);
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture.save(path, format);
}

} // namespace ColladaFixture
