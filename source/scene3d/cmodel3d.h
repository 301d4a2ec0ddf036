#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

class CSceneryGlobalVar;
class QSqlQuery;
class QSqlRecord;

// One part of a 3D model in memory: one MOD row of the model database with its arrays and the
// picture of its texture. After a read, vertex x and texture v hold the negated stored values.
class CModel3D : public QObject
{
    Q_OBJECT

public:
    CModel3D();
    // Reads MOD row rowid and its texture on the settings' M3D connection.
    explicit CModel3D(int rowid);
    ~CModel3D() override;

    // Name, texture name, counts and arrays of a MOD row; the columns are taken by position.
    // A row whose counts do not fit its blobs, or whose indices leave the vertex table, is read
    // as an empty part.
    void readRecord(const QSqlRecord& rec);
    // The whole row the query stands on.
    void readQuery(QSqlQuery& q);
    // The picture of the TEXTURE row the query stands on; false (and a null picture) when its
    // size does not fit its pixels.
    bool readTexture(QSqlQuery& q);
    // A picture file, its format named by the file's suffix. Pictures larger than
    // kMaxImageSide on a side are refused before they are decoded.
    bool loadImage(const QString& path);
    // Appends the part as a new MOD row of lod 0.
    bool writeModel3D();

    // Gives the part arrays of its own (a builder's way of filling it): nvtx and nind follow
    // the vertex and index counts.
    void setArrays(const QVector<float>& vertexXyz, const QVector<float>& normalXyz,
                   const QVector<float>& texCoordUv, const QVector<qint32>& triangleIndices);

    // Whether the arrays hold what the counts claim and every index names a vertex: what a
    // drawer checks before it hands the arrays to OpenGL.
    bool isDrawable() const;

    static constexpr int kMaxImageSide = 8192;

    CSceneryGlobalVar* settings;
    QString name;
    int Type = 0;
    qint16 tsp = 0;
    QString ntex;
    float ftop = 0;
    float fbot = 0;
    int lod = 0;
    int nvtx = 0;
    int nind = 0;
    float* vertices = nullptr;
    float* normals = nullptr;
    float* texCoords = nullptr;
    qint32* indices = nullptr;
    QImage texture;
    QByteArray vtab;
    QByteArray ntab;
    QByteArray ttab;
    QByteArray xtab;

private:
    void clearArrays();
    void pointAtArrays();
    bool arraysHoldCounts() const;

    // The arrays the pointers above point into, so that they never alias the blobs.
    QVector<float> m_vertices;
    QVector<float> m_normals;
    QVector<float> m_texCoords;
    QVector<qint32> m_indices;
    // The row read, for the diagnostics of a damaged part; -1 when unknown.
    qint64 m_rowid = -1;
};
