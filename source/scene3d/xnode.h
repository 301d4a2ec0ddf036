#pragma once

#include <QString>
#include <QVector>

// The scratch records of the Collada reader (CCollada). They live in the reader's tables for one
// import; the reader owns them and asks type() to tell them apart where one table holds several
// kinds.

enum XnodeType {
    XN_IMAG = 1,
    XN_EFFC = 2,
    XN_SRCE = 3,
    XN_RDIR = 4,
    XN_MATR = 8,
};

class Xnode
{
public:
    explicit Xnode(int type) : m_type(type) {}
    virtual ~Xnode() = default;
    Xnode(const Xnode&) = delete;
    Xnode& operator=(const Xnode&) = delete;

    virtual int type() const { return m_type; }

private:
    int m_type;
};

// What a geometry source holds, once an input or a vertices element has said it.
enum XsrceSemantic {
    XS_UNKNOWN = -1,
    XS_VERTEX = 0,
    XS_NORMAL = 1,
    XS_TEXCOORD = 2,
    XS_POSITION = 3,
};

// One source element of a mesh.
class Xsrce : public Xnode
{
public:
    Xsrce() : Xnode(XN_SRCE) {}

    // The count attribute of the float_array; values holds at most that many numbers.
    int count = 0;
    QVector<float> values;
    int semantic = XS_UNKNOWN;
    // The accessor's stride, 0 when the source has no accessor: exporters that write texture
    // coordinates as S, T, P give 3 here, and the reader must skip the third value.
    int stride = 0;
};

// One input of a vertices element: the vertices id stands for the source it names.
class Xrdir : public Xnode
{
public:
    Xrdir() : Xnode(XN_RDIR) {}

    QString target;
};

// One image element.
class Ximag : public Xnode
{
public:
    Ximag() : Xnode(XN_IMAG) {}

    int kind = 1;
    // The init_from text as read.
    QString file;
    // The TEXTURE row's name: the object name and the image's number, upper-cased.
    QString textureName;
    // The image's id and its number in document order.
    QString id;
    int number = 0;
};

// One effect of library_effects that names a picture through a surface.
class Xeffc : public Xnode
{
public:
    Xeffc() : Xnode(XN_EFFC) {}

    void reset()
    {
        kind = 2;
        imageId.clear();
    }

    int kind = 2;
    QString imageId;
};

// A material (kind 8, url: its effect) or a binding of a material symbol (kind 2, url: the
// material it is bound to).
class Xmatr : public Xnode
{
public:
    Xmatr() : Xnode(XN_MATR) {}

    int kind = 8;
    QString url;
};
