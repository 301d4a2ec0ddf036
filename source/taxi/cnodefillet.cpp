#include "cnodefillet.h"

#include "angles.h"
#include "cedge.h"
#include "cnode.h"
#include "csceneryglobalvar.h"

#include <cmath>

namespace {

// The unit vector of an angle in degrees, counter-clockwise from east on the map (y south).
QPointF unitVector(double degrees)
{
    const double rad = degrees * kDegToRad;
    return QPointF(std::cos(rad), -std::sin(rad));
}

// Cross-sections per fillet: the step angle comes from the settings, where nothing stops a
// caller from storing 0, a negative value or NaN.
int sectionCount(double turn, double stepAngle)
{
    if (!(stepAngle > 0.0) || !std::isfinite(stepAngle))
        stepAngle = 10.0;
    const double count = turn / stepAngle;
    if (!(count >= 1.0))
        return 1;
    return count > 3600.0 ? 3600 : int(count);
}

} // namespace

CNodeFillet::CNodeFillet(CEdge* a, CEdge* b, CNode* atNode, bool trimCorners)
    : settings(CSceneryGlobalVar::instance()), edgeA(a), edgeB(b), node(atNode)
{
    angleA = node->outwardAngle(edgeA);
    angleB = node->outwardAngle(edgeB);
    opening = degreesZeroTo360(angleB - angleA);
    halfWidth = 0.5 * edgeA->width;
    if (opening < kMinOpening || opening > 360.0 - kMinOpening)
        return;

    const bool nearSide = opening < 180.0;
    const double radius = node->radius;
    const double t = 0.5 * opening * kDegToRad;
    double tangent;
    if (opening < 90.0)
        tangent = 0.5 * radius * std::tan(t);
    else if (opening <= 270.0)
        tangent = radius;
    else
        tangent = -0.5 * radius * std::tan(t);

    const double distance = std::abs((halfWidth + tangent) / std::sin(t));
    const double direction = angleA + 0.5 * opening + (nearSide ? 0.0 : 180.0);
    center = unitVector(direction) * distance;

    turn = std::abs(180.0 - opening);
    const int count = sectionCount(turn, settings->defStepAngle);
    const double step = turn / count;
    const double widthStep = std::abs((edgeB->width - edgeA->width) / 2.0 / count);
    const double widthSign = edgeB->width > edgeA->width ? 1.0 : -1.0;
    for (int i = 0; i <= count; ++i)
        buildStep(i * step, widthSign * i * widthStep, tangent);

    opening = angleB - angleA;
    if (!trimCorners || opening == 0.0)
        return;
    const int side = nearSide ? 2 : 10;
    const QPointF firstCorner = node->mapToScene(steps.first().at(side));
    const QPointF lastCorner = node->mapToScene(steps.last().at(side));
    if (edgeA->first == node)
        edgeA->startLeft = firstCorner;
    else
        edgeA->endRight = firstCorner;
    if (edgeB->first == node)
        edgeB->startRight = lastCorner;
    else
        edgeB->endLeft = lastCorner;
}

void CNodeFillet::buildStep(double stepAngle, double widthOffset, double tangent)
{
    // The opening is still the one brought into [0, 360) while the steps are built.
    const bool nearSide = opening < 180.0;
    const double theta = nearSide ? angleA - 90.0 - stepAngle : angleA + 90.0 + stepAngle;
    const QPointF u = unitVector(theta);
    const double m = tangent;
    const double w = widthOffset;
    const double h = halfWidth;
    const double lightOffset = settings->defSideLightOffset;
    const double inset = settings->defSideLineInset;
    const double sideLine = 0.5 * settings->defSideLineWidth;
    const double centerLine = 0.5 * settings->defCenterLineWidth;
    // Signed distances from the centre of points 1 to 11: a negative one lies beyond the centre.
    const double distances[11] = {
        m - w - lightOffset,              // 1 near side light
        m - w,                            // 2 near pavement edge
        m - w + inset - sideLine,         // 3 near side line
        m - w + inset + sideLine,         // 4
        m + h - centerLine,               // 5 centre line
        m + h,                            // 6 centre line, centre light
        m + h + centerLine,               // 7
        2 * h + m + w - inset - sideLine, // 8 far side line
        2 * h + m + w - inset + sideLine, // 9
        2 * h + m + w,                    // 10 far pavement edge
        2 * h + m + w + lightOffset,      // 11 far side light
    };
    QPolygonF section;
    section.reserve(12);
    section << center;
    for (double distance : distances)
        section << center + u * distance;
    steps << section;
}
