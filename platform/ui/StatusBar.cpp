#include "StatusBar.h"

void TStatusPanel::SetText(const QString& value)
{
    if (text_ == value)
        return;
    text_ = value;
    changed();
}

void TStatusPanel::SetWidth(int value)
{
    if (width_ == value)
        return;
    width_ = value;
    changed();
}

void TStatusPanel::changed()
{
    if (auto* owner = qobject_cast<QWidget*>(Collection()->GetOwner()))
        owner->update();
}

TStatusPanels::TStatusPanels(QObject* owner)
    : TCollection(owner, [](TCollection* c) -> TCollectionItem* { return new TStatusPanel(c); })
{
}

void TStatusPanels::Update(TCollectionItem*)
{
    if (auto* owner = qobject_cast<QWidget*>(GetOwner()))
        owner->update();
}

TStatusBar::TStatusBar(QObject* AOwner) : TCustomControl(AOwner), panels_(new TStatusPanels(this))
{
    resize(width(), QFontMetrics(font()).height() + 6);
    SetControlAlign(this, alBottom);
}

void TStatusBar::SetSimplePanel(bool value)
{
    simplePanel_ = value;
    update();
}

void TStatusBar::SetSimpleText(const QString& value)
{
    simpleText_ = value;
    update();
}

TRect TStatusBar::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels_->Items(i)->Width() + 2;
    const bool last = index == panels_->Count() - 1;
    const int right = last ? width() : left + panels_->Items(index)->Width();
    return TRect(left, 2, qMax(left, right), height());
}

void TStatusBar::Paint()
{
    TCanvas* c = Canvas();
    c->Brush.Color = Color();
    c->FillRect(ClientRect());
    c->Font = font();
    c->Brush.Style = bsClear;
    if (simplePanel_) {
        c->DrawText(TRect(2, 2, width() - 2, height()), simpleText_, Qt::AlignLeft | Qt::AlignVCenter, true);
        return;
    }
    static const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    for (int i = 0; i < panels_->Count(); ++i) {
        TStatusPanel* p = panels_->Items(i);
        const TRect r = PanelRect(i);
        c->Pen.Color = clBtnShadow;
        c->MoveTo(r.Left, r.Top);
        c->LineTo(r.Right - 1, r.Top);
        if (p->Style == psOwnerDraw) {
            OnDrawPanel(this, p, r);
            continue;
        }
        c->DrawText(TRect(r.Left + 2, r.Top, r.Right - 2, r.Bottom), p->Text(), align[p->Alignment] | Qt::AlignVCenter,
                    true);
    }
}

bool TStatusBar::IsPropStored(const QString& name) const
{
    return !IsAlignedBound(this, name) && TCustomControl::IsPropStored(name);
}
