#include "ComCtrls.h"

TProgressBar::TProgressBar(QObject* AOwner) : QProgressBar(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void TProgressBar::SetPosition(int value)
{
    setValue(qBound(minimum(), value, maximum()));
}

void TProgressBar::SetOrientation(TProgressBarOrientation value)
{
    setOrientation(value == pbVertical ? Qt::Vertical : Qt::Horizontal);
}

void TProgressBar::StepIt()
{
    int next = value() + Step;
    const int span = maximum() - minimum();
    if (next > maximum() && span > 0)
        next = minimum() + (next - maximum()) % span;
    SetPosition(next);
}

void TProgressBar::StepBy(int delta)
{
    SetPosition(value() + delta);
}
