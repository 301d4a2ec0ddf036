#pragma once

#include "xnode.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QVector>

class CModel3D;
class CSceneryGlobalVar;

// Reads a Collada (.dae) document and stores it as a model of the M3D database: every textured
// triangles block becomes one MOD row named after the object, every picture one TEXTURE row. One
// reader serves one import; the whole import is one transaction, so a failure stores nothing.
//
// What it does not read: polylist and polygons, node transforms, up_axis, embedded or URI-form
// pictures, any texture-coordinate set but the first.
class CCollada
{
    Q_DECLARE_TR_FUNCTIONS(CCollada)

public:
    explicit CCollada(QString objectName);
    ~CCollada();
    CCollada(const CCollada&) = delete;
    CCollada& operator=(const CCollada&) = delete;

    // The whole import, with its boxes: the question when the name is already a model, the
    // warning that says why nothing was stored, or the summary.
    void createModelFromCollada(QString fileName);

    // What the name dialog may accept, and the text of its refusal.
    static constexpr int kMaxNameLength = 256;
    static constexpr int kMaxTextureNameLength = 32;
    static bool isAcceptedName(const QString& name);
    static QString nameRefusal(const QString& name);
    // The name the import proposes for a file: its base name, cut so that the texture names made
    // from it ("NAME_n", up to three digits) stay within kMaxTextureNameLength.
    static QString proposedName(const QString& fileName);

    CSceneryGlobalVar* settings;
    QMultiHash<QString, Xnode*> nodes;
    QHash<QString, Ximag*> images;
    QHash<QString, Xeffc*> effects;
    QMultiHash<QString, Xmatr*> materials;
    QString objectName;
    int subObjectCount = 0;
    int imageCounter = 0;
    QList<CModel3D*> parts;
    QDir dir;
    double scale = kFeetPerMeter;

    int inputCount = 0;
    int triangleCount = 0;
    int vertexCount = 0;
    QVector<int> indices;
    bool hasPosition = false;
    bool hasNormal = false;
    bool hasTexCoord = false;
    bool verbose = false;
    int positionOffset = 0;
    int normalOffset = 0;
    int texCoordOffset = 0;
    Xsrce* positionSource = nullptr;
    Xsrce* normalSource = nullptr;
    Xsrce* texCoordSource = nullptr;
    Xsrce currentSource;
    QString geometryId;
    QString verticesId;
    int inputOffset = 0;
    QString inputSemantic;
    QString inputSource;
    QString triangleMaterial;
    QImage image;

    // Decoded pictures are kept by resolved path, so that every part and the TEXTURE rows share
    // one decoding. Off only to measure what the cache saves.
    bool pictureCache = true;

    static constexpr double kFeetPerMeter = 3.2808399;

    // The document walk.
    void parseAsset(const QDomElement& e);
    void parseCreated(const QDomElement& e);
    void parseUnit(const QDomElement& e);
    void parseExtra(const QDomElement& e);
    void parseLibrary_visual_scenes(const QDomElement& e);
    void parseVisual_scene(const QDomElement& e);
    void parseNode(const QDomElement& e);
    void parseInstance_geometry(const QDomElement& e);
    void parseInstance_controller(const QDomElement& e);
    void parseTechnique_common(const QDomElement& e);

    // Materials, effects, images and the TEXTURE rows.
    void parseLibrary_images(const QDomElement& e);
    void parseImage(const QDomElement& e);
    void parseInitFrom(const QDomElement& e, QString& out);
    void parseLibrary_effects(const QDomElement& e);
    void parseEffect(const QDomElement& e);
    void parseProfile_COMMON(const QDomElement& e);
    void parseTechnique(const QDomElement& e);
    void parseNewparam(const QDomElement& e);
    void parseSurface(const QDomElement& e);
    void parseLambert(const QDomElement& e);
    void parseDiffuse(const QDomElement& e);
    void parseLibrary_materials(const QDomElement& e);
    void parseMaterial(const QDomElement& e);
    void parseInstance_effect(const QDomElement& e);
    void parseBind_material(const QDomElement& e);
    void parseInstance_material(const QDomElement& e);
    QString textureFileForMaterial(const QString& key);
    // The picture file an init_from text names, by the reader's path policy; empty when it
    // names none that may be read.
    QString imagePath(const QString& file);
    bool loadImage(const QString& path);
    bool writeTexture(const QString& name);
    bool writeTextures();

    // Geometry and the parts.
    void parseLibrary_geometries(const QDomElement& e);
    void parseGeometry(const QDomElement& e);
    void parseMesh(const QDomElement& e);
    void parseSource(const QDomElement& e);
    void parseFloat_array(const QDomElement& e, const QString& sourceId);
    void parseVertices(const QDomElement& e);
    void parseVerticesInput(const QDomElement& e);
    void addRedirect();
    void classifySource();
    void parseTriangles(const QDomElement& e);
    void parseInput(const QDomElement& e);
    bool GetSource2(const QString& semantic, const QString& sourceId);
    Xsrce* findSource(QString id);
    void parseP(const QDomElement& e);
    void buildModel3D();

private:
    // Every child element of that tag, in document order.
    template <typename F> static void eachChild(const QDomElement& e, const QString& tag, F f)
    {
        for (QDomElement c = e.firstChildElement(tag); !c.isNull(); c = c.nextSiblingElement(tag))
            f(c);
    }

    bool modelExists(bool* exists);
    bool textureNamesFree();
    bool deleteOldModel();
    void readLibraries(const QDomElement& root, bool geometries);
    void dump();
    QString resolveImagePath(const QString& file) const;
    // The image records in document order, and those of one file text.
    const QList<Ximag*>& imagesInOrder();
    QList<Ximag*> imagesOfFile(const QString& file);
    QString chainFile(const QString& key, QSet<QString>& followed);
    // The first reason a block or a mesh gave no part, for the warning of an import that stores
    // none.
    void noPart(const QString& reason);

    QString m_folder;
    QHash<QString, QString> m_paths;
    QHash<QString, QImage> m_pictures;
    QList<Ximag*> m_orderedImages;
    QMultiHash<QString, Ximag*> m_imagesByFile;
    bool m_imagesOrdered = false;
    QString m_effectId;
    QString m_materialId;
    QString m_effectUrl;
    QString m_imageId;
    QString m_target;
    QString m_symbol;
    QString m_inputSet;
    int m_inputIndex = 0;
    int m_texCoordInput = -1;
    bool m_texCoordSet0 = false;
    qint64 m_stride = 0;
    bool m_readingSource = false;
    bool m_failed = false;
    int m_nodeDepth = 0;
    int m_triangleMeshes = 0;
    int m_polygonMeshes = 0;
    QString m_noPartReason;
};
