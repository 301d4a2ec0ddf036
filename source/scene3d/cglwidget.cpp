#include "cglwidget.h"

#include "cmodel3d.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The placeholder cube, four corners per face in drawing order, before its scale of 0.2.
const int kCubeCorners[6][4][3] = {
    {{+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}},
    {{+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1}},
    {{+1, -1, +1}, {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}},
    {{-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1}, {-1, +1, -1}},
    {{+1, -1, +1}, {-1, -1, +1}, {-1, -1, -1}, {+1, -1, -1}},
    {{-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1}},
};
// Entry j goes with corner j of each face, so every face shows the whole picture.
const float kCornerTexCoords[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};

// The radius, in view units, of the sphere round the fitted parts: the view is 1 wide, so a
// little margin is left on each side.
constexpr double kFitRadius = 0.45;

} // namespace

CGLWidget::CGLWidget(QWidget* parent, QGLWidget* shareWidget)
    : QGLWidget(parent, shareWidget), clearColor(Qt::lightGray)
{
}

CGLWidget::~CGLWidget() = default;

QSize CGLWidget::sizeHint() const
{
    return QSize(200, 200);
}

QSize CGLWidget::minimumSizeHint() const
{
    return QSize(50, 50);
}

void CGLWidget::fitToParts()
{
    bool any = false;
    QVector3D low;
    QVector3D high;
    for (const CModel3D* part : qAsConst(parts)) {
        if (!part || part->nind == 0 || !part->isDrawable())
            continue;
        for (int v = 0; v < part->nvtx; ++v) {
            const QVector3D p(part->vertices[3 * v], part->vertices[3 * v + 1], part->vertices[3 * v + 2]);
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
                continue;
            if (!any) {
                low = high = p;
                any = true;
                continue;
            }
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], p[axis]);
                high[axis] = std::max(high[axis], p[axis]);
            }
        }
    }
    if (!any) {
        zoom = kStartZoom;
        centre = QVector3D();
        return;
    }
    centre = (low + high) / 2;
    // The sphere round the box stays inside the view whatever the turn, so the drags that follow
    // never push a corner out of it.
    const double radius = (high - low).length() / 2;
    zoom = radius > 1e-6 ? kFitRadius / radius : kStartZoom;
}

// Needs a current GL context, because bindTexture creates textures; initializeGL is called with
// one.
void CGLWidget::makeObject()
{
    for (GLuint& texture : textures)
        texture = bindTexture(QPixmap(QStringLiteral(":/img/images/menatwork.jpg")), GL_TEXTURE_2D, GL_RGBA);
    // Emptied first, so that a repeated initialisation leaves 24 corners again and not 48.
    cubeVertices.clear();
    cubeTexCoords.clear();
    for (const auto& face : kCubeCorners) {
        for (int j = 0; j < 4; ++j) {
            cubeTexCoords.append(QVector2D(kCornerTexCoords[j][0], kCornerTexCoords[j][1]));
            cubeVertices.append(QVector3D(0.2f * face[j][0], 0.2f * face[j][1], 0.2f * face[j][2]));
        }
    }
}

void CGLWidget::initializeGL()
{
    makeObject();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glFrontFace(GL_CW);
}

void CGLWidget::resizeGL(int width, int height)
{
    const int side = qMin(width, height);
    // The square is centred to keep the proportions: a 300 x 200 widget gets a 200 x 200 viewport
    // starting at x = 50.
    glViewport((width - side) / 2, (height - side) / 2, side, side);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top swapped: the projected y axis points down the screen.
    glOrtho(-0.5, +0.5, +0.5, -0.5, 4.0, 15.0);
    // paintGL starts with glLoadIdentity, which must act on this matrix and not on the projection.
    glMatrixMode(GL_MODELVIEW);
}

void CGLWidget::paintGL()
{
    qglClearColor(clearColor);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.0f);
    glRotatef(70.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(yRot / 16.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(zRot / 16.0f, 0.0f, 0.0f, 1.0f);
    const auto scale = static_cast<GLfloat>(zoom);
    glScalef(scale, scale, scale);

    if (!parts.isEmpty()) {
        glTranslatef(-centre.x(), -centre.y(), -centre.z());
        for (const CModel3D* part : qAsConst(parts)) {
            // A part whose arrays do not hold its counts is skipped: nothing is read past them.
            if (!part || part->nind == 0 || !part->isDrawable())
                continue;
            glVertexPointer(3, GL_FLOAT, 0, part->vertices);
            glTexCoordPointer(2, GL_FLOAT, 0, part->texCoords);
            glNormalPointer(GL_FLOAT, 0, part->normals);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            // The context's cache keeps one texture per picture: only the first frame uploads.
            const GLuint name = part->texture.isNull() ? 0 : bindTexture(part->texture, GL_TEXTURE_2D, GL_RGBA);
            glBindTexture(GL_TEXTURE_2D, name);
            glDrawElements(GL_TRIANGLES, part->nind, GL_UNSIGNED_INT, part->indices);
        }
        return;
    }

    glDisableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, cubeVertices.constData());
    glTexCoordPointer(2, GL_FLOAT, 0, cubeTexCoords.constData());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (int i = 0; i < 6; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glDrawArrays(GL_TRIANGLE_FAN, i * 4, 4);
    }
}

void CGLWidget::mousePressEvent(QMouseEvent* event)
{
    lastPos = event->localPos().toPoint();
}

void CGLWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    const int dx = pos.x() - lastPos.x();
    const int dy = pos.y() - lastPos.y();
    bool turned = true;
    if (event->buttons() & Qt::RightButton) {
        yRot += 8 * dx;
    } else if (event->buttons() & Qt::LeftButton) {
        zRot += 8 * dx;
    } else if (event->buttons() & Qt::MiddleButton) {
        yRot += 8 * dy;
        zRot += 8 * dx;
    } else {
        turned = false;
    }
    if (turned)
        updateGL();
    // Moved on even when nothing turned, so each step measures from the previous event and the
    // view does not jump.
    lastPos = pos;
}

void CGLWidget::mouseReleaseEvent(QMouseEvent*)
{
    // Emitted on each release, including the one that ends a drag.
    emit clicked();
}

void CGLWidget::wheelEvent(QWheelEvent* event)
{
    // A tilted wheel reports on x only; its one delta counts as the wheel's.
    const QPoint angle = event->angleDelta();
    // Only the sign of the delta counts. Steps multiply, so one in and one out cancel: 0.1 goes to
    // 0.11 and back.
    if ((angle.y() != 0 ? angle.y() : angle.x()) < 0)
        zoom /= 1.1;
    else
        zoom *= 1.1;
    updateGL();
}
