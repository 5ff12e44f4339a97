#include "FxPopup.h"

#include "Exceptions.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QStyle>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QTimer>

namespace {
QList<TfxPopupForm*>& openPopups()
{
    static QList<TfxPopupForm*> list;
    return list;
}

bool isInside(const QWidget* w, const QWidget* container)
{
    for (; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}
}  // namespace

void TfxPopupStyle::Assign(const TfxPopupStyle* source)
{
    if (!source || source == this)
        return;
    Height = source->Height;
    Width = source->Width;
    SetMinHeight(source->MinHeight());
    SetMinWidth(source->MinWidth());
    Caption = source->Caption;
    BorderStyle = source->BorderStyle;
    Border3D = source->Border3D;
    Sizeable = source->Sizeable;
    Overlap = source->Overlap;
    AutoFitSize = source->AutoFitSize;
}

IfxPopupController::~IfxPopupController() = default;

// ---- the popup form -------------------------------------------------------------------------------------------------

TfxPopupForm::TfxPopupForm(QObject* AOwner) : TfxForm(AOwner), style_(new TfxPopupStyle(this))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    SetBorderStyle(bsNone);
    setMouseTracking(true);
    // The user resizes from the corner away from the owner only.
    sizeGrip_ = new QSizeGrip(this);
    sizeGrip_->hide();
}

TRect TfxPopupForm::PanelRect() const
{
    if (!panHeight_)
        return {};
    const bool panTop = gripCorner_ == xcoTopLeft || gripCorner_ == xcoTopRight;
    return TRect(0, panTop ? 0 : height() - panHeight_, width(), panTop ? panHeight_ : height());
}

TRect TfxPopupForm::CloseButtonRect() const
{
    const TRect pan = PanelRect();
    if (pan.IsEmpty())
        return {};
    const int side = panHeight_;
    const bool gripRight = gripCorner_ == xcoTopRight || gripCorner_ == xcoBottomRight;
    return gripRight ? TRect(pan.Left, pan.Top, pan.Left + side, pan.Bottom)
                     : TRect(pan.Right - side, pan.Top, pan.Right, pan.Bottom);
}

void TfxPopupForm::placeParts()
{
    const int g = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool left = gripCorner_ == xcoTopLeft || gripCorner_ == xcoBottomLeft;
    const bool top = gripCorner_ == xcoTopLeft || gripCorner_ == xcoTopRight;
    sizeGrip_->setGeometry(left ? 0 : width() - g, top ? 0 : height() - g, g, g);
    sizeGrip_->setVisible(GetActiveStyle()->Sizeable && isVisible());
    sizeGrip_->raise();
}

void TfxPopupForm::resizeEvent(QResizeEvent* e)
{
    TfxForm::resizeEvent(e);
    placeParts();
}

void TfxPopupForm::mousePressEvent(QMouseEvent* e)
{
    const TRect r = CloseButtonRect();
    if (e->button() == Qt::LeftButton && r.ToQRect().contains(e->position().toPoint())) {
        closeDown_ = closeHot_ = true;
        update(r.ToQRect());
        return;
    }
    TfxForm::mousePressEvent(e);
}

void TfxPopupForm::mouseReleaseEvent(QMouseEvent* e)
{
    if (closeDown_) {
        closeDown_ = false;
        const TRect r = CloseButtonRect();
        update(r.ToQRect());
        // A close request, handled after the release is done with.
        if (r.ToQRect().contains(e->position().toPoint()))
            QTimer::singleShot(0, this, [this] { ClosePopup(false); });
        return;
    }
    TfxForm::mouseReleaseEvent(e);
}

void TfxPopupForm::mouseMoveEvent(QMouseEvent* e)
{
    const bool hot = CloseButtonRect().ToQRect().contains(e->position().toPoint());
    if (hot != closeHot_) {
        closeHot_ = hot;
        update(CloseButtonRect().ToQRect());
    }
    TfxForm::mouseMoveEvent(e);
}

void TfxPopupForm::leaveEvent(QEvent* e)
{
    TfxForm::leaveEvent(e);
    if (closeHot_ || closeDown_) {
        closeHot_ = closeDown_ = false;
        update(CloseButtonRect().ToQRect());
    }
}

TfxPopupForm::~TfxPopupForm()
{
    openPopups().removeAll(this);
    if (loop_)
        loop_->quit();
}

QList<TfxPopupForm*> TfxPopupForm::OpenPopups()
{
    return openPopups();
}

IfxPopupController* TfxPopupForm::controller() const
{
    return dynamic_cast<IfxPopupController*>(Owner(this));
}

void TfxPopupForm::CheckOwnerControl() const
{
    if (!ownerControl_)
        throw Exception(QStringLiteral("TfxPopupForm: OwnerControl = nil"));
}

bool TfxPopupForm::HasAsParent(QWidget* form) const
{
    if (!ownerControl_)
        return false;
    QWidget* parentForm = ownerControl_->window();
    if (parentForm == form)
        return true;
    auto* popup = qobject_cast<TfxPopupForm*>(parentForm);
    return popup && popup != this && popup->HasAsParent(form);
}

void TfxPopupForm::InitPopup(TRect rect, TfxPopupStyle* style)
{
    if (IfxPopupController* c = controller()) {
        c->DoPopupInit(rect);
        popupControl_ = c->GetPopupControl();
    }
    tempStyle_ = style;
    TfxPopupStyle* s = GetActiveStyle();
    SetCaption(s->Caption);
    const bool frameless = s->BorderStyle == pbsSimple || s->BorderStyle == pbsSysPanel;
    setWindowFlags(frameless ? (Qt::Tool | Qt::FramelessWindowHint) : (Qt::Tool | Qt::Dialog));
    panHeight_ = s->BorderStyle == pbsSysPanel ? GetDropDownPanHeight() : 0;
    if (popupControl_ && !borrowed_) {
        savedParent_ = popupControl_->parentWidget();
        savedAlign_ = ControlAlign(popupControl_);
        savedBounds_ = popupControl_->geometry();
        savedVisible_ = ControlVisible(popupControl_);
        borrowed_ = true;
        popupControl_->hide();
        popupControl_->move(0, 0);
        const int w = s->Width > 0 ? s->Width : popupControl_->width();
        const int h = s->Height > 0 ? s->Height : popupControl_->height() + panHeight_;
        resize(w, h);
        popupControl_->setParent(this);
        popupControl_->setGeometry(0, 0, w, h - panHeight_);
        SetControlAlign(popupControl_, alClient);
        popupControl_->show();
    }
    setMinimumSize(s->MinWidth(), s->MinHeight());
    if (IfxPopupController* c = controller())
        c->DoPopupShow();
    CalcSize(rect);
}

void TfxPopupForm::CalcSize(TRect rect)
{
    CheckOwnerControl();
    const QPoint origin = ownerControl_->mapToGlobal(QPoint(0, 0));
    rect.Offset(origin.x(), origin.y());
    const bool overlap = GetActiveStyle()->Overlap;
    int left = rect.Left;
    int top = overlap ? rect.Top : rect.Bottom;
    const int w = width(), h = height();
    const QRect work = GetScreenWorkArea(QPoint(rect.Left, rect.Top));
    bool rightAligned = false, upwards = false;
    if (w > rect.Width() && left + w > work.x() + work.width() &&
        work.x() + work.width() - rect.Left < rect.Right - work.x()) {
        left = rect.Right - w;
        rightAligned = true;
    }
    if (top + h > work.y() + work.height() && work.y() + work.height() - rect.Bottom < rect.Top - work.y()) {
        top = (overlap ? rect.Bottom : rect.Top) - h;
        upwards = true;
    }
    gripCorner_ = upwards ? (rightAligned ? xcoTopLeft : xcoTopRight) : (rightAligned ? xcoBottomLeft : xcoBottomRight);
    popupPos_ = QPoint(left, top);
    move(popupPos_);
    if (popupControl_ && popupControl_->parentWidget() == this) {
        const bool panTop = gripCorner_ == xcoTopLeft || gripCorner_ == xcoTopRight;
        popupControl_->setGeometry(0, panTop ? panHeight_ : 0, width(), height() - panHeight_);
    }
}

bool TfxPopupForm::ownsWidget(QWidget* w) const
{
    for (TfxPopupForm* p : openPopups())
        if (isInside(w, p))
            return true;
    return false;
}

void TfxPopupForm::ShowPopup()
{
    CheckOwnerControl();
    if (!openPopups().contains(this))
        openPopups().append(this);
    SetModalResult(mrNone);
    show();
    move(popupPos_);  // the form's own placement on showing does not apply to a popup
    placeParts();
    raise();
    activateWindow();
    if (popupControl_)
        popupControl_->setFocus();
    ownerControl_->update();
    qApp->installEventFilter(this);
    QEventLoop loop;
    loop_ = &loop;
    QPointer<TfxPopupForm> self(this);
    QApplication::processEvents();
    if (self && isVisible())
        loop.exec();
    if (self) {
        loop_ = nullptr;
        qApp->removeEventFilter(this);
    }
}

bool TfxPopupForm::eventFilter(QObject* watched, QEvent* e)
{
    // Only the topmost popup watches, so that nested popups close from the inside out.
    if (openPopups().isEmpty() || openPopups().last() != this || closing_)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWidgetType() || ownsWidget(w))
            return false;
        bool onOwner = false;
        for (TfxPopupForm* p : openPopups())
            if (p->ownerControl_ && isInside(w, p->ownerControl_))
                onOwner = true;
        // Every open popup above the window clicked closes; a press on an owner control only closes.
        QList<TfxPopupForm*> list = openPopups();
        for (int i = list.size() - 1; i >= 0; --i)
            if (!isInside(w, list[i]))
                list[i]->ClosePopup(false);
        return onOwner;
    }
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            ClosePopup(false);
        return false;
    default:
        return false;
    }
}

void TfxPopupForm::hideEvent(QHideEvent* e)
{
    TfxForm::hideEvent(e);
    // Hidden by other means than ClosePopup (the form closed with a modal result): the popup closes the same way.
    if (!closing_ && openPopups().contains(this))
        ClosePopup(ModalResult() == mrOk);
}

void TfxPopupForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        ClosePopup(false);
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::ControlModifier) {
        ClosePopup(true);
        return;
    }
    TfxForm::keyPressEvent(e);
}

void TfxPopupForm::ClosePopup(bool accept)
{
    if (closing_)
        return;
    if (accept && !CloseQuery()) {
        SetModalResult(mrNone);
        return;
    }
    closing_ = true;
    const QList<TfxPopupForm*> list = openPopups();
    const int index = list.indexOf(this);
    for (int i = list.size() - 1; index >= 0 && i > index; --i)
        if (list[i]->isEnabled())
            list[i]->ClosePopup(false);
    struct Finish {
        TfxPopupForm* f;
        ~Finish()
        {
            f->hide();
            if (f->ownerControl_) {
                // Activation goes back to the window the popup dropped from.
                f->ownerControl_->window()->activateWindow();
                if (f->ownerControl_->focusPolicy() != Qt::NoFocus)
                    f->ownerControl_->setFocus(Qt::PopupFocusReason);
                f->ownerControl_->update();
            }
            openPopups().removeAll(f);
            f->DonePopup();
            if (f->loop_)
                f->loop_->quit();
            f->closing_ = false;
        }
    } finish{this};
    if (IfxPopupController* c = controller())
        c->DoPopupClose(accept);
}

void TfxPopupForm::DonePopup()
{
    if (borrowed_ && popupControl_) {
        popupControl_->hide();
        popupControl_->setParent(savedParent_);
        SetControlAlign(popupControl_, savedAlign_);
        popupControl_->setGeometry(savedBounds_);
        SetControlVisible(popupControl_, savedVisible_);
    }
    borrowed_ = false;
    TfxPopupStyle* s = GetActiveStyle();
    if (s->Sizeable) {
        s->Width = width();
        s->Height = height();
    }
    tempStyle_ = nullptr;
}

void TfxPopupForm::Paint()
{
    TfxForm::Paint();
    if (!panHeight_)
        return;
    const TRect pan = PanelRect();
    TCanvas* c = Canvas();
    c->Brush.Color = DrawTheme()->FaceColor();
    c->FillRect(pan);
    if (GetActiveStyle()->Sizeable) {
        TRect grip = pan;
        DrawSizeGrip(c, grip, gripCorner_);
    }
    TRect close = pan;
    DrawCloseButton(c, close, closeHot_, closeDown_, gripCorner_);
}

TfxPopupForm* CreatePopupForm(QWidget* ownerControl, QWidget* popupControl)
{
    auto* form = new TfxPopupForm(ownerControl);
    form->SetOwnerControl(ownerControl);
    form->SetPopupControl(popupControl);
    return form;
}

bool IsPopupFormActive(QWidget* form)
{
    if (!form)
        return false;
    if (form->isActiveWindow())
        return true;
    const QList<TfxPopupForm*>& list = openPopups();
    return !list.isEmpty() && list.last()->HasAsParent(form);
}

// ---- the link -------------------------------------------------------------------------------------------------------

TfxPopupLink::TfxPopupLink(QObject* AOwner) : style_(new TfxPopupStyle(this))
{
    InitComponent(this, AOwner);
}

TfxPopupLink::TfxPopupLink(QWidget* AOwner, bool bind) : TfxPopupLink(static_cast<QObject*>(AOwner))
{
    if (bind) {
        control_ = AOwner;
        bound_ = true;
    }
}

TfxPopupLink::~TfxPopupLink()
{
    delete form_.data();
}

QObject* TfxPopupLink::controllerObject() const
{
    return bound_ && control_ ? static_cast<QObject*>(control_.data()) : const_cast<TfxPopupLink*>(this);
}

TfxPopupForm* TfxPopupLink::GetPopupForm()
{
    if (!form_) {
        form_ = new TfxPopupForm(nullptr);
        // The controller owns the form in the component sense (it is asked through it); the link frees it.
        SetOwner(form_, controllerObject());
        form_->setParent(control_ ? control_->window() : nullptr, form_->windowFlags());
    }
    return form_;
}

void TfxPopupLink::Execute()
{
    TfxPopupForm* form = GetPopupForm();
    form->SetOwnerControl(control_);
    TRect r = control_ ? TRect(0, 0, control_->width(), control_->height()) : TRect();
    form->InitPopup(r, style_);
    form->ShowPopup();
}

void TfxPopupLink::CloseUp(bool accept)
{
    if (form_)
        form_->ClosePopup(accept);
}

bool TfxPopupLink::GetPopupVisible() const
{
    return form_ && form_->isVisible();
}

void TfxPopupLink::DoPopupInit(TRect& rect)
{
    if (OnPopupInit.Assigned())
        OnPopupInit(controllerObject(), rect);
    if (form_)
        form_->SetOwnerControl(control_);
}

void TfxPopupLink::DoPopupClose(bool accept)
{
    if (OnPopupClose.Assigned())
        OnPopupClose(controllerObject(), accept);
}
