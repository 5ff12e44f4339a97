#include "ToolButton.h"

#include "Forms.h"
#include "Menus.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>

// ---- the bar's row of buttons ---------------------------------------------------------------------------------------
TToolBar::TToolBar(QObject* AOwner) : QToolBar(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    setMovable(false);
    setFloatable(false);
    setContentsMargins(0, 0, 0, 0);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"));
    // The buttons sit in one row of the bar's own, so that their order is the bar's list.
    row_ = new QWidget(this);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);
    rowLayout_->addStretch(1);
    addWidget(row_);
}

TToolBar::~TToolBar()
{
    for (TToolButton* b : std::as_const(buttons_))
        b->toolBar_ = nullptr;
}

void TToolBar::SetImages(TCustomImageList* v)
{
    images_ = v;
    updateButtons();
}

void TToolBar::InsertButton(TToolButton* button, int index)
{
    buttons_.removeOne(button);
    rowLayout_->removeWidget(button);
    if (index < 0 || index > buttons_.size())
        index = int(buttons_.size());
    buttons_.insert(index, button);
    button->toolBar_ = this;
    rowLayout_->insertWidget(index, button);
    button->UpdateSize();
    button->show();
}

void TToolBar::RemoveButton(TToolButton* button)
{
    if (!buttons_.removeOne(button))
        return;
    rowLayout_->removeWidget(button);
    button->toolBar_ = nullptr;
}

QList<QWidget*> TToolBar::Controls() const
{
    QList<QWidget*> list;
    for (int i = 0; i < rowLayout_->count(); ++i)
        if (QWidget* w = rowLayout_->itemAt(i)->widget())
            list.append(w);
    return list;
}

void TToolBar::SetButtonWidth(int value)
{
    buttonWidth_ = value;
    updateButtons();
}

void TToolBar::SetButtonHeight(int value)
{
    buttonHeight_ = value;
    updateButtons();
}

void TToolBar::SetShowCaptions(bool value)
{
    showCaptions_ = value;
    updateButtons();
}

void TToolBar::SetDrawingStyle(TTBDrawingStyle value)
{
    drawingStyle_ = value;
    update();
}

void TToolBar::SetGradientStartColor(TColor value)
{
    gradientStart_ = value;
    update();
}

void TToolBar::SetGradientEndColor(TColor value)
{
    gradientEnd_ = value;
    update();
}

void TToolBar::updateButtons()
{
    for (TToolButton* b : std::as_const(buttons_))
        b->UpdateSize();
}

void TToolBar::paintEvent(QPaintEvent* e)
{
    if (drawingStyle_ != dsGradient) {
        QToolBar::paintEvent(e);
        return;
    }
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, ToQColor(gradientStart_));
    g.setColorAt(1, ToQColor(gradientEnd_));
    p.fillRect(rect(), g);
}

// ---- the button -----------------------------------------------------------------------------------------------------
TToolButton::TToolButton(QObject* AOwner) : QToolButton(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] { SafeHandle([this] { clicked_(); }); });
}

TToolButton::~TToolButton()
{
    if (toolBar_)
        toolBar_->RemoveButton(this);
}

void TToolButton::SetToolBar(TToolBar* bar, int index)
{
    if (toolBar_ && toolBar_ != bar)
        toolBar_->RemoveButton(this);
    if (bar)
        bar->InsertButton(this, index);
}

int TToolButton::Index() const
{
    return toolBar_ ? int(toolBar_->buttons_.indexOf(const_cast<TToolButton*>(this))) : -1;
}

void TToolButton::SetCaption(const QString& value)
{
    caption_ = value;
    syncFromSources();
}

void TToolButton::SetStyle(TToolButtonStyle value)
{
    style_ = value;
    setCheckable(value == tbsCheck);
    if (value == tbsSeparator || value == tbsDivider) {
        setEnabled(false);
        setFixedWidth(8);
    }
    UpdateSize();
}

void TToolButton::SetAutoSize(bool value)
{
    autoSize_ = value;
    UpdateSize();
}

void TToolButton::SetDown(bool value)
{
    if (!isCheckable())
        setCheckable(true);
    setChecked(value);
}

void TToolButton::SetImageIndex(int value)
{
    imageIndex_ = value;
    syncFromSources();
}

void TToolButton::SetAction(TContainedAction* value)
{
    if (action_ == value)
        return;
    disconnect(actionConn_);
    action_ = value;
    if (value)
        actionConn_ = connect(value, &QAction::changed, this, [this] { syncFromSources(); });
    syncFromSources();
}

void TToolButton::SetMenuItem(TMenuItem* value)
{
    menuItem_ = value;
    if (value)
        caption_ = value->Caption();
    syncFromSources();
}

void TToolButton::syncFromSources()
{
    QString text = caption_;
    int image = imageIndex_;
    if (auto* a = qobject_cast<TCustomAction*>(action_.data())) {
        text = caption_ = a->text();
        image = imageIndex_ = a->ImageIndex();
        setEnabled(a->isEnabled());
        setVisible(a->isVisible() && (toolBar_ || isVisible()));
        setToolTip(a->Hint());
    }
    if (menuItem_)
        setEnabled(menuItem_->Enabled());
    const bool captions = !toolBar_ || toolBar_->ShowCaptions();
    setText(captions ? text : QString());
    TCustomImageList* images = toolBar_ ? toolBar_->Images() : nullptr;
    if (images && image >= 0 && image < images->Count())
        setIcon(QIcon(QPixmap::fromImage(images->GetImage(image))));
    else
        setIcon(QIcon());
    setToolButtonStyle(icon().isNull() ? Qt::ToolButtonTextOnly
                       : text.isEmpty() || !captions ? Qt::ToolButtonIconOnly
                                                    : Qt::ToolButtonTextBesideIcon);
    UpdateSize();
}

void TToolButton::UpdateSize()
{
    if (!toolBar_)
        return;
    setFixedHeight(toolBar_->ButtonHeight());
    if (style_ == tbsSeparator || style_ == tbsDivider)
        return;
    const bool captions = toolBar_->ShowCaptions() && !text().isEmpty();
    if (autoSize_ || captions) {
        setMinimumWidth(toolBar_->ButtonWidth());
        setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        setFixedWidth(toolBar_->ButtonWidth());
    }
}

void TToolButton::Click()
{
    click();
}

void TToolButton::clicked_()
{
    if (style_ == tbsSeparator || style_ == tbsDivider)
        return;
    if (menuItem_) {
        if (menuItem_->Count() > 0) {
            if (QMenu* menu = menuItem_->QtAction()->menu()) {
                setDown(true);
                menu->exec(mapToGlobal(QPoint(0, height())));
                setDown(false);
            }
        } else {
            menuItem_->Click();
        }
    } else if (action_ && !isCheckable()) {
        action_->trigger();
    }
    OnClick(this);
}

QObject* TToolButton::GetParentComponent() const
{
    return toolBar_;
}

bool TToolButton::SetParentComponent(QObject* parent)
{
    auto* bar = qobject_cast<TToolBar*>(parent);
    if (!bar)
        return false;
    SetToolBar(bar);
    return true;
}
