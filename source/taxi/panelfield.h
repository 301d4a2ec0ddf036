#pragma once

#include "angles.h"
#include "ctaxiprojectfile.h"
#include "planprojection.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPointF>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QWidget>

#include <cmath>
#include <initializer_list>

// How the property panels of the 2D plan put an item's values into their boxes.
//
// A panel refreshes its boxes without holding their signals, so that a value a box rounds (a
// position to whole feet) goes back into the item through the box's own slot, and the item then
// holds what the panel shows. That is only sound while the box can show the value: a value beyond
// the box's range would come back as the bound, and a type the list does not hold as no type at all.
// For those the box shows what it can and its signal is held, and the item keeps its own value. The
// caller holds the signal too where the item must not be rounded at all (runways, whose ends are
// written back into the airport's runway records).
namespace PanelField {

// Whether the box can show the value; a value that is not a number never can.
template <class Box> bool fits(const Box* box, double value)
{
    return value >= box->minimum() && value <= box->maximum();
}

// The nearest value the box can take, without converting an out-of-range double to int.
template <class Box> double bounded(const Box* box, double value)
{
    if (fits(box, value))
        return value;
    return value > box->maximum() ? box->maximum() : box->minimum();
}

// Gives the position boxes the plan's own bounds, those of the project file, so that every position
// an item can hold is shown and typed as it is.
inline void rangeOverPlan(std::initializer_list<QDoubleSpinBox*> boxes)
{
    for (QDoubleSpinBox* box : boxes)
        box->setRange(-CTaxiProjectFile::kPlanHalfSize, CTaxiProjectFile::kPlanHalfSize);
}

inline void show(QDoubleSpinBox* box, double value, bool feedBack)
{
    QSignalBlocker blocker(box);
    if (feedBack && fits(box, value))
        blocker.unblock();
    box->setValue(bounded(box, value));
}

// A whole-number box shows the value cut toward zero.
inline void showWhole(QSpinBox* box, double value, bool feedBack)
{
    QSignalBlocker blocker(box);
    if (feedBack && fits(box, value))
        blocker.unblock();
    box->setValue(int(std::trunc(bounded(box, value))));
}

inline void showIndex(QComboBox* combo, int index, bool feedBack)
{
    const bool listed = index >= 0 && index < combo->count();
    QSignalBlocker blocker(combo);
    if (feedBack && listed)
        blocker.unblock();
    combo->setCurrentIndex(listed ? index : -1);
}

// The latitude and the longitude, in arc-seconds, of a plan position, the longitude in the stored
// range [0, 1296000].
struct LatLon
{
    double lat;
    double lon;
};

inline LatLon latLonOf(const QPointF& planPos)
{
    const QPointF lonLat = sceneToLatLon(planPos);
    return {lonLat.y(), arcsecZeroToTurnInclusive(lonLat.x())};
}

// Holds the signals of every widget of a panel while the panel empties its fields, so that no slot
// sees the values the fields go back to.
class HeldSignals
{
public:
    explicit HeldSignals(QWidget* panel) : m_widgets(panel->findChildren<QWidget*>())
    {
        for (QWidget* widget : qAsConst(m_widgets))
            m_wasBlocked << widget->blockSignals(true);
    }
    ~HeldSignals()
    {
        for (int i = 0; i < m_widgets.size(); ++i)
            m_widgets.at(i)->blockSignals(m_wasBlocked.at(i));
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    QList<QWidget*> m_widgets;
    QList<bool> m_wasBlocked;
};

} // namespace PanelField
