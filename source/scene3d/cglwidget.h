#pragma once

#include <QColor>
#include <QGLWidget>
#include <QList>
#include <QPoint>
#include <QVector2D>
#include <QVector3D>
#include <QVector>

class CModel3D;

// The small OpenGL view of a model: its parts drawn as textured triangle meshes, or a cube with
// the placeholder picture while there is none. Dragging turns it, the wheel zooms.
// The parts belong to the owner, who fills the list, deletes what it put there before it puts in
// other parts, and asks for a repaint with updateGL.
class CGLWidget : public QGLWidget
{
    Q_OBJECT

public:
    explicit CGLWidget(QWidget* parent = nullptr, QGLWidget* shareWidget = nullptr);
    ~CGLWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The first view of the parts the owner has just put in: their bounding box in the middle,
    // whole at any turn. With no part to draw, the placeholder's own view. The turn is kept.
    void fitToParts();

    static constexpr double kStartZoom = 0.1;

    QList<CModel3D*> parts;
    QColor clearColor;
    QPoint lastPos;
    int yRot = 0;
    int zRot = 0;
    double zoom = kStartZoom;
    QVector3D centre; // the point of the parts drawn in the middle of the view, and turned about
    GLuint textures[6] = {0, 0, 0, 0, 0, 0};
    QVector<QVector3D> cubeVertices;
    QVector<QVector2D> cubeTexCoords;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void makeObject();
};
