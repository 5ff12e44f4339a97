#pragma once
// A progress bar: a position between Min and Max that advances by Step; StepIt wraps to Min past Max.
#include "Controls.h"
#include "Menus.h"

#include <QProgressBar>

FX_ENUM(TProgressBarOrientation, pbHorizontal, pbVertical)

class UI_EXPORT TProgressBar : public QProgressBar, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int Step MEMBER Step)
    Q_PROPERTY(bool Smooth MEMBER Smooth)
    Q_PROPERTY(TProgressBarOrientation Orientation READ Orientation WRITE SetOrientation)
public:
    explicit TProgressBar(QObject* AOwner = nullptr);
    int Min() const { return minimum(); }
    void SetMin(int value) { setMinimum(value); }
    int Max() const { return maximum(); }
    void SetMax(int value) { setMaximum(value); }
    int Position() const { return value(); }
    // Clamped into Min..Max.
    void SetPosition(int value);
    void SetRange(int min, int max) { setRange(min, max); }
    TProgressBarOrientation Orientation() const { return orientation() == Qt::Vertical ? pbVertical : pbHorizontal; }
    void SetOrientation(TProgressBarOrientation value);
    // Advances by Step; a position past Max starts again from Min plus the overshoot.
    void StepIt();
    // Advances by delta, clamped into Min..Max.
    void StepBy(int delta);

    int Step = 10;
    bool Smooth = false;
};
