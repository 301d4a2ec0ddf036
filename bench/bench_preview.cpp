// The model preview at the size that hurts: one part of 100,000 triangles with a 2048 x 2048
// texture, read from the model database the way the chooser and the panel read it.
// - the first frame of a new preview, which uploads the texture with its mipmaps;
// - later frames, which find the texture in the context's cache;
// each against a bare QGLWidget that draws the same arrays with the same calls (the floor),
// measured in turns with it; the time shown is the preview's, the floor's is a counter;
// - the chooser's click on that model: reading its rows, decoding its texture and the first frame,
//   reported without a goal.
// Runs on a real X server (xvfb-run): the offscreen platform has no GL for QGLWidget.

#include "benchinstall.h"
#include "benchmain.h"
#include "bestseconds.h"
#include "cdemoinstall.h"
#include "cdialog3dobj.h"
#include "cglwidget.h"
#include "cmodel3d.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "ui_cdialog3dobj.h"
#include "yesprompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QString kModel = QStringLiteral("BIG.OBJ");
const QString kTexture = QStringLiteral("BIG");
constexpr int kColumns = 250; // quads across
constexpr int kRows = 200;    // quads down: 250 x 200 x 2 = 100,000 triangles
constexpr int kTextureSide = 2048;
const QSize kView(600, 400);

struct Setup
{
    QTemporaryDir dir;
    QString previousDir;
    CSceneryGlobalVar* settings = nullptr;
    int rowid = -1;
    bool ok = false;
    QString error;
};

Setup* setup = nullptr;
using BestSeconds::printRatio;
using BestSeconds::record;

// A gently waved grid from -2 to 2, which the preview's zoom of 0.1 brings into its view.
CDemoInstall::ModelPart bigPart()
{
    CDemoInstall::ModelPart part;
    part.ntex = kTexture;
    for (int j = 0; j <= kRows; ++j) {
        for (int i = 0; i <= kColumns; ++i) {
            const float x = -2.0f + 4.0f * i / kColumns;
            const float y = -2.0f + 4.0f * j / kRows;
            part.vertices << x << y << 0.1f * float((i + j) % 7) / 7.0f;
            part.texCoords << float(i) / kColumns << float(j) / kRows;
        }
    }
    const int stride = kColumns + 1;
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            const int a = j * stride + i;
            part.indices << a << a + 1 << a + stride + 1 << a << a + stride + 1 << a + stride;
        }
    }
    return part;
}

QImage bigTexture()
{
    QImage image(kTextureSide, kTextureSide, QImage::Format_RGB32);
    for (int y = 0; y < kTextureSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kTextureSide; ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return image;
}

bool prepare(Setup& s)
{
    s.settings = BenchInstall::open(s.dir, &s.previousDir, &s.error);
    if (!s.settings)
        return false;
    const QString m3d = s.settings->connM3D;
    if (!CDemoInstall::writeModel(m3d, kModel, {bigPart()}, &s.error) ||
        !CDemoInstall::writeTexture(m3d, kTexture, bigTexture(), &s.error))
        return false;
    QSqlQuery q(QSqlDatabase::database(m3d));
    q.prepare(QStringLiteral("SELECT rowid FROM MOD WHERE name = ? ORDER BY rowid"));
    q.addBindValue(kModel);
    if (!q.exec() || !q.next()) {
        s.error = QStringLiteral("the model's row is not there");
        return false;
    }
    s.rowid = q.value(0).toInt();
    return true;
}

// Shows a window and lets the event loop run until the X server has mapped it.
bool showExposed(QWidget* widget)
{
    widget->show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (widget->windowHandle() && widget->windowHandle()->isExposed())
            return true;
    }
    return false;
}

// The floor: the preview's own set-up and calls on the same arrays, without anything else.
class BareView : public QGLWidget
{
public:
    explicit BareView(const CModel3D* part) : m_part(part) {}
    void setPart(const CModel3D* part) { m_part = part; }

protected:
    void initializeGL() override
    {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glFrontFace(GL_CW);
    }
    void resizeGL(int w, int h) override
    {
        const int side = qMin(w, h);
        glViewport((w - side) / 2, (h - side) / 2, side, side);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.5, +0.5, +0.5, -0.5, 4.0, 15.0);
        glMatrixMode(GL_MODELVIEW);
    }
    void paintGL() override
    {
        qglClearColor(Qt::lightGray);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        if (!m_part) {
            // Before it has a part, a small square with the placeholder picture, as the preview
            // draws its cube: the software GL compiles its textured drawing then, not in the
            // part's first frame.
            static const float square[] = {-0.1f, -0.1f, -5, 0.1f, -0.1f, -5, 0.1f, 0.1f, -5, -0.1f, 0.1f, -5};
            static const float uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
            const QImage small(QStringLiteral(":/img/images/menatwork.jpg"));
            glVertexPointer(3, GL_FLOAT, 0, square);
            glTexCoordPointer(2, GL_FLOAT, 0, uv);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindTexture(GL_TEXTURE_2D, bindTexture(small, GL_TEXTURE_2D, GL_RGBA));
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            return;
        }
        glTranslatef(0.0f, 0.0f, -10.0f);
        glRotatef(70.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
        glRotatef(0.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(0.0f, 0.0f, 0.0f, 1.0f);
        glScalef(0.1f, 0.1f, 0.1f);
        glVertexPointer(3, GL_FLOAT, 0, m_part->vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, m_part->texCoords);
        glNormalPointer(GL_FLOAT, 0, m_part->normals);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, bindTexture(m_part->texture, GL_TEXTURE_2D, GL_RGBA));
        glDrawElements(GL_TRIANGLES, m_part->nind, GL_UNSIGNED_INT, m_part->indices);
    }

private:
    const CModel3D* m_part;
};

// A shown view, which has drawn its first frames (the placeholder, or nothing for the floor)
// before it is given the part.
std::unique_ptr<QGLWidget> makeView(bool floor, CModel3D* part)
{
    std::unique_ptr<QGLWidget> view;
    if (floor)
        view = std::make_unique<BareView>(nullptr);
    else
        view = std::make_unique<CGLWidget>();
    view->resize(kView);
    if (!showExposed(view.get()))
        return nullptr;
    if (floor)
        static_cast<BareView*>(view.get())->setPart(part);
    else
        static_cast<CGLWidget*>(view.get())->parts = {part};
    return view;
}

// One frame, drawn and finished by the GL.
double frame(QGLWidget* view)
{
    QElapsedTimer timer;
    timer.start();
    view->updateGL();
    view->makeCurrent();
    glFinish();
    return timer.nsecsElapsed() / 1e9;
}

// Ours and the floor in turns, the order swapped at every iteration, so that neither gains from
// what the other left warm in the software GL.
void firstFrames(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    CModel3D part(setup->rowid);
    int turn = 0;
    for (auto _ : state) {
        double seconds[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const bool floor = (k + turn) % 2 == 1;
            // A new view has a context of its own, so the texture is uploaded again at the
            // part's first frame, which is what is measured.
            std::unique_ptr<QGLWidget> view = makeView(floor, &part);
            if (!view) {
                state.SkipWithError("the view was not shown");
                return;
            }
            seconds[floor ? 1 : 0] = frame(view.get());
        }
        ++turn;
        state.SetIterationTime(seconds[0]);
        record("first frame", seconds[0]);
        record("first frame floor", seconds[1]);
        state.counters["floor ms"] = seconds[1] * 1000;
    }
    state.counters["triangles"] = part.nind / 3;
}

void laterFrames(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    CModel3D part(setup->rowid);
    std::unique_ptr<QGLWidget> ours = makeView(false, &part);
    std::unique_ptr<QGLWidget> floor = makeView(true, &part);
    if (!ours || !floor) {
        state.SkipWithError("the views were not shown");
        return;
    }
    frame(ours.get());
    frame(floor.get());
    int turn = 0;
    for (auto _ : state) {
        double oursSeconds = 0;
        double floorSeconds = 0;
        if (turn++ % 2 == 0) {
            oursSeconds = frame(ours.get());
            floorSeconds = frame(floor.get());
        } else {
            floorSeconds = frame(floor.get());
            oursSeconds = frame(ours.get());
        }
        state.SetIterationTime(oursSeconds);
        record("later frame", oursSeconds);
        record("later frame floor", floorSeconds);
        state.counters["floor ms"] = floorSeconds * 1000;
    }
}

void BM_FirstFrame(benchmark::State& state)
{
    firstFrames(state);
}

void BM_LaterFrame(benchmark::State& state)
{
    laterFrames(state);
}

// The chooser's click on the model: its rows read, its texture decoded, the preview's first
// frame with the upload.
void BM_ChooserClick(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<CDialog3DObj>();
        if (!showExposed(dialog.get())) {
            state.SkipWithError("the chooser was not shown");
            return;
        }
        QModelIndex index;
        for (int row = 0; row < dialog->nameModel->rowCount(); ++row) {
            if (dialog->nameModel->index(row, 0).data().toString() == kModel)
                index = dialog->nameModel->index(row, 0);
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        dialog->on_list3DObj_clicked(index);
        dialog->ui->widget->makeCurrent();
        glFinish();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record("chooser click", seconds);
        state.counters["parts"] = dialog->ui->widget->parts.size();
    }
}

BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_LaterFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ChooserClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BenchMain::quietDiagnostics();
    YesPrompt yes;
    CUserPrompt::setHandler(&yes);
    auto s = std::make_unique<Setup>();
    setup = s.get();
    s->ok = prepare(*s);
    if (!s->ok)
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(s->error));

    if (!BenchMain::runSelected(&argc, argv))
        return 1;

    std::printf("\nBest of each, one part of %d triangles with a %d x %d texture:\n", 2 * kColumns * kRows,
                kTextureSide, kTextureSide);
    printRatio("later frame", "later frame", "later frame floor", "for a bare QGLWidget", 1.2);
    BestSeconds::printRatioWithoutGoal("first frame", "first frame", "first frame floor",
                                       "for a bare QGLWidget");
    const auto& best = BestSeconds::table();
    if (best.count("chooser click"))
        std::printf("chooser click: %.1f ms (no goal)\n", best.at("chooser click") * 1000);

    setup = nullptr;
    BenchInstall::close(s->previousDir);
    CUserPrompt::setHandler(nullptr);
    return 0;
}
