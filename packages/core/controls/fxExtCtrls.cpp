#include "fxExtCtrls.h"
#include "DatePeriodf.h"
#include "Exceptions.h"
#include "Format.h"
#include "FxForms.h"
#include "SysDates.h"

#include "AppServ.h"
#include "Forms.h"
#include "Menus.h"
#include "SysServ.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QProcess>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

// ---- message panel --------------------------------------------------------------------------------------------------
TfxMsgPanel::TfxMsgPanel(QObject* AOwner) : TGraphicControl(AOwner)
{
    SetColor(clInfoBk);
    SetParentColor(false);
    resize(120, height());
}

void TfxMsgPanel::SetBorderWidth(int v) { borderWidth_ = v; UpdatePanel(); }
void TfxMsgPanel::SetBoldText(bool v) { boldText_ = v; UpdatePanel(); }
void TfxMsgPanel::SetIndent(int v) { indent_ = v; UpdatePanel(); }
void TfxMsgPanel::SetImagePosition(TVerticalAlignment v) { imagePosition_ = v; UpdatePanel(); }

void TfxMsgPanel::SetMinLines(int v)
{
    minLines_ = v;
    autoSize_ = !(minLines_ <= 0 && maxLines_ < 0);
    UpdatePanel();
}

void TfxMsgPanel::SetMaxLines(int v)
{
    maxLines_ = v;
    autoSize_ = !(minLines_ <= 0 && maxLines_ < 0);
    UpdatePanel();
}

void TfxMsgPanel::SetImageID(TfxMsgImageID v)
{
    imageID_ = v;
    if (v == iidCustom) {
        picture_.Clear();
        UpdatePanel();
    } else {
        LoadImage();
    }
}

void TfxMsgPanel::SetImageSize(TfxMsgImageSize v)
{
    imageSize_ = v;
    LoadImage();
}

void TfxMsgPanel::SetTransparent(bool v)
{
    transparent_ = v;
    setAttribute(Qt::WA_OpaquePaintEvent, !v);
    update();
}

void TfxMsgPanel::LoadImage()
{
    if (IsLoading(this) || imageID_ == iidCustom)
        return;
    static const int sizes[] = {16, 32, 48};
    const int size = sizes[imageSize_];
    QIcon icon;
    switch (imageID_) {
    case iidAppIcon: icon = QApplication::windowIcon(); break;
    case iidInformation: icon = style()->standardIcon(QStyle::SP_MessageBoxInformation); break;
    case iidQuest: icon = style()->standardIcon(QStyle::SP_MessageBoxQuestion); break;
    case iidWarning: icon = style()->standardIcon(QStyle::SP_MessageBoxWarning); break;
    case iidError: icon = style()->standardIcon(QStyle::SP_MessageBoxCritical); break;
    case iidCustom: break;
    }
    picture_.Clear();
    if (!icon.isNull()) {
        // The icon drawn at exactly the size asked for, as the picture's own copy.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        icon.paint(&p, QRect(0, 0, size, size));
        p.end();
        picture_.Graphic = image;
        picture_.Format = "ICO";
    }
    UpdatePanel();
}

void TfxMsgPanel::CalcDrawParams(const TRect& rect, TRect& imageRect, TRect& textRect, int& lineHeight,
                                 int& textHeight) const
{
    TRect r = rect;
    r.Inflate(-borderWidth_, -borderWidth_);
    r.Left += indent_;
    imageRect = TRect(r.Left, r.Top, r.Left, r.Bottom);
    textRect = r;
    if (picture_.HasGraphic()) {
        imageRect.Right = r.Left + picture_.Graphic.width();
        textRect.Left = imageRect.Right + 8;
    }
    TfxScreenCanvas canvas;
    canvas.Font = font();
    if (boldText_) {
        canvas.Font.setBold(true);
        textHeight = fxDrawBoldText(&canvas, Caption(), textRect, true);
    } else {
        const QFontMetrics fm(canvas.Font);
        textHeight = Caption().isEmpty()
                         ? 0
                         : fm.boundingRect(QRect(0, 0, qMax(1, textRect.Width()), 1 << 20), Qt::TextWordWrap, Caption())
                               .height();
    }
    lineHeight = QFontMetrics(canvas.Font).height();
}

int TfxMsgPanel::CalcHeight(const TRect& rect) const
{
    TRect imageRect, textRect;
    int lineHeight = 0, textHeight = 0;
    CalcDrawParams(rect, imageRect, textRect, lineHeight, textHeight);
    int h = textHeight;
    if (maxLines_ != 0)
        h = maxLines_ * lineHeight;
    else if (h == 0)
        h = lineHeight;
    if (minLines_ > 0 && h < minLines_ * lineHeight)
        h = minLines_ * lineHeight;
    if (picture_.HasGraphic())
        h = qMax(picture_.Graphic.height(), h);
    return h + 2 * borderWidth_;
}

void TfxMsgPanel::adjustSize_()
{
    if (adjusting_)
        return;
    adjusting_ = true;
    const int h = CalcHeight(TRect(0, 0, width(), height()));
    if (h != height())
        resize(width(), h);
    adjusting_ = false;
}

void TfxMsgPanel::UpdatePanel()
{
    if (IsLoading(this))
        return;
    if (autoSize_)
        adjustSize_();
    update();
}

void TfxMsgPanel::Loaded()
{
    LoadImage();
    UpdatePanel();
}

void TfxMsgPanel::TextChanged()
{
    if (shortcutId_)
        releaseShortcut(shortcutId_);
    const QKeySequence mnemonic = QKeySequence::mnemonic(Caption());
    shortcutId_ = mnemonic.isEmpty() ? 0 : grabShortcut(mnemonic);
    UpdatePanel();
}

bool TfxMsgPanel::event(QEvent* e)
{
    if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->shortcutId() == shortcutId_) {
        if (isEnabled() && focusControl_ && focusControl_->isEnabled() && focusControl_->isVisible())
            focusControl_->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return TGraphicControl::event(e);
}

void TfxMsgPanel::changeEvent(QEvent* e)
{
    TGraphicControl::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        UpdatePanel();
}

void TfxMsgPanel::resizeEvent(QResizeEvent* e)
{
    TGraphicControl::resizeEvent(e);
    if (autoSize_ && !IsLoading(this))
        adjustSize_();
}

void TfxMsgPanel::Paint()
{
    TCanvas* c = Canvas();
    const TRect client = ClientRect();
    if (!transparent_) {
        c->Brush.Color = Color();
        c->FillRect(client);
    }
    TRect imageRect, textRect;
    int lineHeight = 0, textHeight = 0;
    CalcDrawParams(client, imageRect, textRect, lineHeight, textHeight);
    if (picture_.HasGraphic()) {
        const int ih = picture_.Graphic.height();
        const int y = imagePosition_ == vaTop      ? imageRect.Top
                      : imagePosition_ == vaBottom ? imageRect.Bottom - ih
                                                   : imageRect.Top + (imageRect.Height() - ih) / 2;
        c->Draw(imageRect.Left, y, picture_.Graphic);
    }
    c->Font = font();
    c->FontColor = FromQColor(palette().color(QPalette::WindowText));
    c->Brush.Style = bsClear;
    if (boldText_) {
        c->Font.setBold(true);
        fxDrawBoldText(c, Caption(), textRect, false);
    } else if (lineHeight > 0 && textHeight / lineHeight < 2) {
        c->DrawText(textRect, Caption(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, true);
    } else {
        c->DrawText(CenterRect(textRect, textRect.Width(), textHeight), Caption(), Qt::AlignLeft | Qt::TextWordWrap);
    }
}

// ---- rebar ----------------------------------------------------------------------------------------------------------
void TfxRebarBand::SetBreak(bool v)
{
    break_ = v;
    if (TfxRebar* r = Rebar())
        r->realign();
}

TfxRebar* TfxRebarBand::Rebar() const
{
    return Collection() ? static_cast<TfxRebar*>(Collection()->GetOwner()) : nullptr;
}

void TfxRebarBand::SetControl(QWidget* value)
{
    if (control_ == value)
        return;
    TfxRebar* rebar = Rebar();
    if (value && rebar)
        if (TfxRebarBand* other = rebar->Bands()->FindBand(value); other && other != this)
            other->control_ = nullptr;
    QPointer<QWidget> previous = control_;
    control_ = value;
    if (value && rebar) {
        if (value->parentWidget() != rebar)
            value->setParent(rebar);
        value->installEventFilter(rebar);
        value->show();
    }
    if (rebar)
        rebar->realign();
    if (previous)
        previous->update();
}

void TfxRebarBand::Assign(const TfxRebarBand* source)
{
    break_ = source->break_;
    QWidget* control = nullptr;
    if (source->control_ && Rebar())
        control = qobject_cast<QWidget*>(FindComponent(Owner(Rebar()), source->control_->objectName()));
    SetControl(control);
}

QString TfxRebarBand::GetDisplayName() const
{
    if (!control_)
        return QStringLiteral("TfxRebarBand");
    return control_->objectName() + QStringLiteral(": ") + QString::fromLatin1(control_->metaObject()->className());
}

bool TfxRebarBand::GetActualVisible() const
{
    return control_ && ControlVisible(control_);
}

void TfxRebarBand::GetBandRect(TRect& rect) const
{
    const int w = control_ ? control_->width() : 0;
    const int h = control_ ? control_->height() : 0;
    rect = TRect(Left, Top, Left + w + 6, Top + h + 4);
}

TfxRebarBands::TfxRebarBands(TfxRebar* rebar)
    : TCollection(rebar, [](TCollection* c) -> TCollectionItem* { return new TfxRebarBand(c); })
{
}

TfxRebarBand* TfxRebarBands::FindBand(const QWidget* control) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Control() == control)
            return Items(i);
    return nullptr;
}

void TfxRebarBands::Update(TCollectionItem*)
{
    static_cast<TfxRebar*>(GetOwner())->realign();
}

TfxRebar::TfxRebar(QObject* AOwner) : TCustomControl(AOwner), bands_(new TfxRebarBands(this))
{
    resize(100, 50);
    SetControlAlign(this, alTop);
    aligning_ = false;
}

TfxRebar::~TfxRebar()
{
    for (int i = 0; i < bands_->Count(); ++i)
        if (QWidget* c = bands_->Items(i)->Control())
            c->removeEventFilter(this);
    aligning_ = true;
}

void TfxRebar::ArrangeBands()
{
    int x = 0, y = 0, row = 0, rowHeight = -1;
    bottom_ = 0;
    for (int i = 0; i < bands_->Count(); ++i) {
        TfxRebarBand* band = bands_->Items(i);
        if (!band->GetActualVisible()) {
            band->Left = band->Top = 0;
            band->Row = row;
            continue;
        }
        band->Left = x;
        band->Top = y;
        band->Row = row;
        const int h = band->Control()->height();
        if (rowHeight < 0 || rowHeight < h) {
            rowHeight = h;
            bottom_ = qMax(bottom_, y + rowHeight + 4);
        }
        if (band->Break()) {
            x = 0;
            y += rowHeight + 4;
            rowHeight = -1;
            ++row;
        } else {
            x += band->Control()->width() + 6;
        }
    }
}

void TfxRebar::realign()
{
    if (aligning_ || bands_->UpdateCount() > 0)
        return;
    aligning_ = true;
    ArrangeBands();
    for (int i = 0; i < bands_->Count(); ++i) {
        TfxRebarBand* band = bands_->Items(i);
        if (!band->GetActualVisible())
            continue;
        QWidget* c = band->Control();
        const QPoint p(band->Left + 3, band->Top + 2);
        if (c->pos() != p)
            c->move(p);
    }
    update();
    const TAlign align = ControlAlign(this);
    if (AutoSize && align != alLeft && align != alRight && height() != bottom_)
        resize(width(), bottom_);
    aligning_ = false;
}

void TfxRebar::dropLostBands()
{
    for (int i = bands_->Count() - 1; i >= 0; --i)
        if (QWidget* c = bands_->Items(i)->Control(); c && c->parentWidget() != this)
            bands_->Delete(i);
    realign();
}

void TfxRebar::Loaded()
{
    realign();
}

bool TfxRebar::IsPropStored(const QString& name) const
{
    return !IsAlignedBound(this, name) && TCustomControl::IsPropStored(name);
}

void TfxRebar::childEvent(QChildEvent* e)
{
    TCustomControl::childEvent(e);
    if (aligning_ || !e->child()->isWidgetType())
        return;
    auto* w = static_cast<QWidget*>(e->child());
    if (e->added() && !IsLoading(this) && !bands_->FindBand(w)) {
        bands_->Add()->SetControl(w);
    } else if (e->removed()) {
        // A control taken elsewhere frees its band; a destroyed one only leaves its band empty.
        QPointer<TfxRebar> self(this);
        QTimer::singleShot(0, this, [self] { if (self) self->dropLostBands(); });
    }
}

bool TfxRebar::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (bands_->FindBand(static_cast<QWidget*>(watched)))
            realign();
        break;
    default:
        break;
    }
    return false;
}

void TfxRebar::resizeEvent(QResizeEvent* e)
{
    TCustomControl::resizeEvent(e);
    realign();
}

void TfxRebar::Paint()
{
    TCanvas* c = Canvas();
    c->Brush.Color = Color();
    c->FillRect(ClientRect());
    for (int i = 0; i < bands_->Count(); ++i)
        if (bands_->Items(i)->GetActualVisible())
            PaintControlFrame(c, bands_->Items(i));
}

void TfxRebar::PaintControlFrame(TCanvas* canvas, TfxRebarBand* band)
{
    TRect r;
    band->GetBandRect(r);
    const TfxDrawThemeClass theme = DrawTheme();
    DrawGradient(canvas, r, GetHighLightColor(theme->TBGradientStartColor(), 19),
                 GetShadowColor(theme->TBGradientEndColor(), -50), false);
    r.Inflate(-canvas->Pen.Width, -canvas->Pen.Width);
    DrawGradient(canvas, r, theme->TBGradientStartColor(), theme->TBGradientEndColor(), false);
}

// ---- title bar ------------------------------------------------------------------------------------------------------
TfxTitleBarInfo::TfxTitleBarInfo(TfxTitleBar* bar) : QObject(bar), bar_(bar), font_(bar->font()) {}

void TfxTitleBarInfo::SetText(const QString& v)
{
    if (text_ == v)
        return;
    text_ = v;
    Update();
}

void TfxTitleBarInfo::SetFont(const QFont& v)
{
    font_ = v;
    Update();
}

void TfxTitleBarInfo::Assign(const TfxTitleBarInfo* source)
{
    font_ = source->font_;
    text_ = source->text_;
    Update();
}

void TfxTitleBarInfo::Update()
{
    bar_->AdjustBounds(true);
}

TfxTitleBar::TfxTitleBar(QObject* AOwner) : TCustomControl(AOwner)
{
    link_ = new TfxPopupLink(this);
    link_->SetControl(this);
    link_->OnPopupInit = [this](QObject*, TRect& r) { DoPopupInit(r); };
    link_->OnPopupClose = [this](QObject*, bool accept) { DoPopupClose(accept); };
    info_ = new TfxTitleBarInfo(this);
    resize(185, height());
    SetControlAlign(this, alTop);
    SetColor(DrawTheme()->FaceDkColor());
    SetParentColor(false);
    setMouseTracking(true);
    AdjustBounds(false);
}

TPopupMenu* TfxTitleBar::DropDownMenu() const
{
    return dropDownMenu_;
}

void TfxTitleBar::SetDropDownMenu(TPopupMenu* v)
{
    dropDownMenu_ = v;
}

bool TfxTitleBar::ButtonEnabled() const
{
    return isEnabled() && !Caption().isEmpty();
}

void TfxTitleBar::AdjustBounds(bool repaint)
{
    int h = Font_tmHeight(font());
    if (!info_->Text().isEmpty())
        h = qMax(h, Font_tmHeight(info_->Font()));
    if (height() != h + 8)
        resize(width(), h + 8);
    arrowSize_ = Font_tmHeight(font()) / 3;
    int right = QFontMetrics(font()).horizontalAdvance(QString(Caption()).remove(u'&')) + 12;
    if (ButtonEnabled())
        right += 2 * arrowSize_ + 5;
    buttonRect_ = TRect(0, 0, right, height());
    if (repaint)
        update();
}

void TfxTitleBar::Loaded()
{
    AdjustBounds(true);
}

bool TfxTitleBar::IsPropStored(const QString& name) const
{
    if (name == QLatin1String("Color"))
        return Color() != DrawTheme()->FaceDkColor();
    return !IsAlignedBound(this, name) && TCustomControl::IsPropStored(name);
}

void TfxTitleBar::TextChanged() { AdjustBounds(true); }

void TfxTitleBar::changeEvent(QEvent* e)
{
    TCustomControl::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::EnabledChange)
        AdjustBounds(true);
}

void TfxTitleBar::resizeEvent(QResizeEvent* e)
{
    TCustomControl::resizeEvent(e);
    AdjustBounds(false);
}

void TfxTitleBar::Paint()
{
    TCanvas* c = Canvas();
    c->Brush.Color = Color();
    c->FillRect(ClientRect());
    // The button: caption, arrow and a border that shows the state.
    TRect b = buttonRect_;
    b.Inflate(-6, 0);
    c->Font = font();
    c->FontColor = FromQColor(palette().color(QPalette::WindowText));
    c->Brush.Style = bsClear;
    c->DrawText(b, QString(Caption()).remove(u'&'), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    if (ButtonEnabled())
        DrawArrow(c, b.Right - 2 * arrowSize_ - 1, b.Bottom - b.Height() / 2, arrowSize_, c->FontColor, xdDown);
    TRect frame = buttonRect_;
    frame.Inflate(-1, -1);
    if (menuOpen_ || DroppedDown())
        DrawFrame3D(c, frame, clBtnText, clBtnHighlight, 1, xbeAll, false);
    else if (hot_)
        DrawFrame3D(c, frame, clBtnHighlight, clBtnText, 1, xbeAll, false);
    // The information text, right-aligned.
    if (!info_->Text().isEmpty()) {
        c->Font = info_->Font();
        c->Brush.Style = bsClear;
        c->DrawText(TRect(buttonRect_.Right + 4, 0, width() - 8, height()), info_->Text(),
                    Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, true);
    }
}

void TfxTitleBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    const bool hot = ButtonEnabled() && buttonRect_.ToQRect().contains(x, y);
    if (hot != hot_) {
        hot_ = hot;
        update();
    }
}

void TfxTitleBar::leaveEvent(QEvent* e)
{
    TCustomControl::leaveEvent(e);
    if (hot_) {
        hot_ = false;
        update();
    }
}

void TfxTitleBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && hot_)
        DropDown();
}

void TfxTitleBar::DropDown()
{
    if (DroppedDown() || !ButtonEnabled())
        return;
    if (dropDownMenu_) {
        QPointer<TfxTitleBar> self(this);
        QTimer::singleShot(0, this, [self] { if (self) self->showMenu(); });
    } else {
        link_->Execute();
    }
}

void TfxTitleBar::showMenu()
{
    if (!dropDownMenu_)
        return;
    menuOpen_ = true;
    update();
    const QPoint p = mapToGlobal(QPoint(buttonRect_.Left, buttonRect_.Bottom));
    dropDownMenu_->Popup(p.x(), p.y());
    QPointer<TfxTitleBar> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->menuOpen_ = false;
            self->update();
        }
    });
}

void TfxTitleBar::CloseUp(bool accept)
{
    link_->CloseUp(accept);
}

bool TfxTitleBar::DroppedDown() const
{
    return dropDownMenu_ ? menuOpen_ : link_->GetPopupVisible();
}

void TfxTitleBar::SetDroppedDown(bool v)
{
    if (v)
        DropDown();
    else
        CloseUp(false);
}

void TfxTitleBar::DoPopupInit(TRect& rect)
{
    rect = buttonRect_;
    OnPopupInit(this, rect);
}

void TfxTitleBar::DoPopupClose(bool accept)
{
    OnPopupClose(this, accept);
}

// ---- hyperlink ------------------------------------------------------------------------------------------------------
TfxHyperLink::TfxHyperLink(QObject* AOwner) : TfxCustomControl(AOwner)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TfxHyperLink::AdjustBounds()
{
    if (IsLoading(this) || !AutoSize())
        return;
    const QSize s = QFontMetrics(font()).size(Qt::TextSingleLine, Caption());
    resize(s.width() + 4, s.height() + 4);
}

void TfxHyperLink::Paint()
{
    TCanvas* c = Canvas();
    c->Brush.Color = Color();
    c->FillRect(ClientRect());
    c->Font = font();
    if (isEnabled()) {
        c->FontColor = IsVisited() ? clMaroon : LinkColor;
        c->Font.setUnderline(LinkUnderLine || !HotTrack || MouseOver());
    } else {
        c->FontColor = clBtnShadow;
    }
    const QSize s = QFontMetrics(c->Font).size(Qt::TextSingleLine, Caption());
    c->Brush.Style = bsClear;
    c->DrawText(CenterRect(ClientRect(), s.width(), s.height()), Caption(), Qt::AlignLeft | Qt::TextSingleLine, true);
    if (hasFocus() && !Caption().isEmpty()) {
        c->Painter()->setPen(QPen(Qt::black, 1, Qt::DotLine));
        c->Painter()->drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TfxHyperLink::Click()
{
    OnClick(this);
    DoNavigate();
}

void TfxHyperLink::DoNavigate()
{
    QString url = URL;
    bool cancel = false;
    OnNavigate(this, url, cancel);
    if (cancel)
        return;
    if (url.isEmpty())
        url = Caption();
    // The opener would read a leading "-" as an option of its own.
    if (url.isEmpty() || url.startsWith(u'-'))
        return;
    QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

void TfxHyperLink::mouseReleaseEvent(QMouseEvent* e)
{
    // The click goes through Click, so that it navigates after OnClick.
    const TNotifyEvent onClick = OnClick;
    OnClick = {};
    TfxCustomControl::mouseReleaseEvent(e);
    OnClick = onClick;
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        SafeHandle([this] { Click(); });
}

void TfxHyperLink::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        SafeHandle([this] { Click(); });
        return;
    }
    TfxCustomControl::keyPressEvent(e);
}

void TfxHyperLink::enterEvent(QEnterEvent* e)
{
    TfxCustomControl::enterEvent(e);
    if (cursor().shape() != Qt::PointingHandCursor) {
        savedCursor_ = cursor();
        setCursor(Qt::PointingHandCursor);
    }
    update();
}

void TfxHyperLink::leaveEvent(QEvent* e)
{
    TfxCustomControl::leaveEvent(e);
    setCursor(savedCursor_);
    update();
}

// ---- font box -------------------------------------------------------------------------------------------------------
namespace {
HMODULE selfModule()
{
    return GetHModule(ModuleFileNameOf(FX_HINSTANCE));
}

// Image 0 a raster font's "A", image 1 a scalable font's "TT"; magenta is the mask colour.
QImage makeFontTypes()
{
    QImage strip(32, 12, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter p(&strip);
    QFont f;
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
    p.setPen(QColor(128, 128, 128));
    p.drawText(QRect(17, 1, 15, 11), Qt::AlignCenter, QStringLiteral("T"));
    p.setPen(QColor(0, 0, 0));
    p.drawText(QRect(15, -1, 15, 11), Qt::AlignCenter, QStringLiteral("T"));
    return strip;
}

class TfxFontItemDelegate : public QStyledItemDelegate {
public:
    explicit TfxFontItemDelegate(TfxFontComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 22, combo_->GetComboItemHeight());
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TCanvas c(painter);
        const bool selected = option.state & QStyle::State_Selected;
        c.Brush.Color = selected ? clHighlight : clWindow;
        c.FontColor = selected ? clHighlightText : clWindowText;
        const TRect r(option.rect);
        c.FillRect(r);
        const int type = combo_->FontType(index.row());
        TCustomImageList* images = combo_->TypeImages();
        if (type & 4)
            images->Draw(&c, r.Left + 2, r.Top + (r.Height() - images->Height()) / 2, 1);
        const QString name = index.data().toString();
        c.Font = combo_->font();
        if (combo_->Preview && !(type & 0x10))
            c.Font.setFamily(name);
        c.Brush.Style = bsClear;
        c.DrawText(TRect(r.Left + images->Width() + 6, r.Top, r.Right, r.Bottom), name,
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    }

private:
    TfxFontComboBox* combo_;
};
}  // namespace

TfxFontComboBox::TfxFontComboBox(QObject* AOwner) : TfxCustomComboBox(AOwner), images_(new TCustomImageList)
{
    images_->SetWidth(16);
    images_->SetHeight(12);
    const QImage strip = LoadBitmapResource(QStringLiteral("FONT_TYPES"), selfModule());
    if (!strip.isNull())
        images_->AddMasked(strip, TColor(0xFF00FF));
    SetStyle(csOwnerDrawFixed);
    SetSorted(true);
    view()->setItemDelegate(new TfxFontItemDelegate(this));
    LoadFontNames();
}

TfxFontComboBox::~TfxFontComboBox()
{
    delete images_;
}

int TfxFontComboBox::GetComboItemHeight() const
{
    return qMax(TfxCustomComboBox::GetComboItemHeight(), 12);
}

int TfxFontComboBox::FontType(int index) const
{
    return itemData(index).toInt();
}

void TfxFontComboBox::LoadFontNames()
{
    const QSignalBlocker block(this);
    clear();
    QStringList names;
    for (const QString& family : QFontDatabase::families()) {
        if (names.contains(family))
            continue;
        names << family;
        int type = QFontDatabase::isSmoothlyScalable(family) ? 4 : 0;
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            type |= 0x10;
        addItem(family, type);
    }
    model()->sort(0);
}

void TfxFontComboBox::Reset()
{
    const QString name = FontName();
    LoadFontNames();
    SetFontName(name);
}

void TfxFontComboBox::SetFontName(const QString& name)
{
    if (Text() == name)
        return;
    SetItemIndex(findText(name, Qt::MatchFixedString));
}

// ---- text data ------------------------------------------------------------------------------------------------------
TfxTextData::TfxTextData(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
}

QString TfxTextData::GetSection(const QString& name) const
{
    return Strings_GetSection(TStringList(lines_), name, u'[', u']');
}

void TfxTextData::ReadSectionValues(const QString& name, TStrings* strings) const
{
    Strings_ReadSectionValues(TStringList(lines_), name, strings);
}

// ---- timers ---------------------------------------------------------------------------------------------------------
TTimer* Timer_Create(QObject* owner, int interval, const TNotifyEvent& onTimer, bool enabled)
{
    auto* timer = new TTimer(owner);
    timer->SetEnabled(enabled);
    timer->SetInterval(interval);
    timer->SetOnTimer(onTimer);
    return timer;
}

void Timer_Reset(TTimer* timer)
{
    timer->SetEnabled(false);
    timer->SetEnabled(true);
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxMsgPanel, TfxRebar, TfxTitleBar, TfxHyperLink, TfxFontComboBox, TfxTextData>();
    RegisterClasses<TfxDateEdit, TfxDatePeriodEdit, TfxCalendarGrid>();
    return true;
}();

void startExtCtrlsUnit()
{
    RegisterBitmapResource(selfModule(), QStringLiteral("FONT_TYPES"), std::function<QImage()>(makeFontTypes));
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(startExtCtrlsUnit)

// ---- date edit ------------------------------------------------------------------------------------------------------

namespace {
// A date with a time of day; before 30.12.1899 the fraction still counts forward from midnight.
TDateTime withTime(TDateTime date, double time)
{
    return TDateTime(date.Value >= 0 ? date.Value + time : date.Value - time);
}

// Every field of the format filled with exactly its number of digits.
bool completeDate(const QString& format, const QString& text)
{
    const QStringList fields = format.split(u'/');
    const QStringList parts = text.split(FormatSettings.DateSeparator);
    if (fields.size() != parts.size())
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        if (parts[i].size() != fields[i].size())
            return false;
        for (QChar c : parts[i])
            if (!c.isDigit())
                return false;
        // A four-digit year is taken as written: years below 100 lie outside the dates the system keeps.
        if (fields[i].size() == 4 && parts[i].toInt() < 100)
            return false;
    }
    return true;
}
}  // namespace

TfxCustomDateEdit::TfxCustomDateEdit(QObject* AOwner) : TfxCustomEdit(AOwner)
{
    Button()->SetKind(xbkEllipsis);
    Button()->SetVisible(true);
    PopupStyle()->BorderStyle = pbsSysPanel;
    SetEditMode(xemPopup);
    resize(85, height());
    InplaceEdit()->installEventFilter(this);
    UpdateDateFormat();
}

void TfxCustomDateEdit::UpdateDateFormat()
{
    const TDateTime current = DateDef(TDateTime(0));
    const QString locale = FormatSettings.ShortDateFormat;
    enum { dmy, mdy, ymd } order = dmy;
    for (QChar c : locale) {
        const QChar l = c.toUpper();
        if (l == u'D')
            break;
        if (l == u'M') {
            order = mdy;
            break;
        }
        if (l == u'Y' || l == u'E') {
            order = ymd;
            break;
        }
    }
    const bool four = fourDigitYear_ || FourDigitYearFormat();
    const QString year = four ? QStringLiteral("yyyy") : QStringLiteral("yy");
    const QString yearMask = four ? QStringLiteral("9999") : QStringLiteral("99");
    switch (order) {
    case dmy: format_ = "dd/MM/" + year; break;
    case mdy: format_ = "MM/dd/" + year; break;
    case ymd: format_ = year + "/MM/dd"; break;
    }
    SetEditMask((order == ymd ? "!" + yearMask + "/99/99" : "!99/99/" + yearMask) + ";1; ");
    if (current.Value != 0)
        SetDate(current);
}

void TfxCustomDateEdit::SetFourDigitYear(bool value)
{
    if (value == fourDigitYear_)
        return;
    fourDigitYear_ = value;
    UpdateDateFormat();
}

bool TfxCustomDateEdit::IsEmpty() const
{
    // Only the mask's literals and blanks: the mask admits nothing but digits.
    for (QChar c : GetEditText())
        if (c.isDigit())
            return false;
    return true;
}

TDateTime TfxCustomDateEdit::GetDate() const
{
    const bool empty = IsEmpty();
    try {
        const QString text = GetEditText();
        if (empty || !completeDate(format_, text))
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
        return withTime(StrToDateFmt(format_, text), TimeOf(TDateTime(time_)).Value);
    } catch (Exception& e) {
        e.SetMessage(empty ? SDateUndefined : SDateInvalid);
        throw;
    }
}

void TfxCustomDateEdit::SetDate(TDateTime value)
{
    if (value.Value == NullDate) {
        SetText(QString());
        time_ = 0;
        return;
    }
    SetText(FormatDateTime(format_, value));
    const double time = TimeOf(value).Value;
    if (time > 0)
        time_ = time;
}

TDateTime TfxCustomDateEdit::DateDef(TDateTime def) const
{
    try {
        return GetDate();
    } catch (...) {
        return def;
    }
}

void TfxCustomDateEdit::ApplyDate(TDateTime value)
{
    SetDate(value);
    SelectAll(false);
}

void TfxCustomDateEdit::Loaded()
{
    TfxCustomEdit::Loaded();
    if (defaultToday_) {
        const bool saved = std::exchange(SuppressChange, true);
        SetDate(::Date());
        SuppressChange = saved;
    }
}

void TfxCustomDateEdit::DoDisplayText(QString& text, bool& accept)
{
    TfxCustomEdit::DoDisplayText(text, accept);
    if (accept)
        return;
    text = IsEmpty() ? QString() : FormatDateTime(format_, GetDate());
    accept = true;
}

bool TfxCustomDateEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == InplaceEdit() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A pasted text takes part only when it holds nothing but digits and date separators: the mask would drop
        // the rest and leave a different date.
        if (k->matches(QKeySequence::Paste)) {
            const QString pasted = QApplication::clipboard()->text();
            for (QChar c : pasted)
                if (!c.isDigit() && c != FormatSettings.DateSeparator && !QStringLiteral("./- ").contains(c)) {
                    QApplication::beep();
                    return true;
                }
            return false;
        }
        // The keypad's plus and minus step the date by a day (from today when the text holds none).
        const auto mods = k->modifiers();
        if ((k->key() == Qt::Key_Plus || k->key() == Qt::Key_Minus) && (mods & Qt::KeypadModifier) &&
            !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) && CanModify()) {
            SafeHandle([&] { ApplyDate(DateDef(::Date()) + (k->key() == Qt::Key_Plus ? 1 : -1)); });
            return true;
        }
    }
    return TfxCustomEdit::eventFilter(watched, e);
}

void TfxCustomDateEdit::KeyPress(QChar& key)
{
    if (CanModify()) {
        if (key == u'T' || key == u't') {
            ApplyDate(::Date());
            key = QChar();
        } else if (key == u'+' || key == u'-') {
            key = QChar();
        }
    }
    TfxCustomEdit::KeyPress(key);
}

void TfxCustomDateEdit::DoPopupInit(TRect& rect)
{
    if (!popup_) {
        popup_ = GetPopupDateEditor(this);
        if (AppStyle)
            AppStyle->ApplyStyle(popup_);
        if (auto* editor = dynamic_cast<IfxPopupEditor*>(popup_.data()))
            editor->InitEditor([this](QObject* sender) { DoPopupDateChanged(sender); });
    }
    if (!IsEmpty())
        try {
            if (auto* editor = dynamic_cast<IfxPopupEditor*>(popup_.data()))
                editor->set_EditValue(Variant(GetDate()));
        } catch (...) {
        }
    SetPopupControl(popup_);
    TfxCustomEdit::DoPopupInit(rect);
}

void TfxCustomDateEdit::DoPopupDateChanged(QObject* sender)
{
    if (!SyncPopupValue)
        return;
    if (auto* editor = dynamic_cast<IfxPopupEditor*>(sender))
        ApplyDate(TDateTime(editor->get_EditValue().ToDouble()));
}

void TfxCustomDateEdit::DoPopupClose(bool accept)
{
    if (popup_ && (IsEmpty() || !SyncPopupValue))
        if (auto* editor = dynamic_cast<IfxPopupEditor*>(popup_.data()))
            ApplyDate(TDateTime(editor->get_EditValue().ToDouble()));
    TfxCustomEdit::DoPopupClose(accept);
}

// ---- period edit ----------------------------------------------------------------------------------------------------

TfxDatePeriodEdit::TfxDatePeriodEdit(QObject* AOwner)
    : TfxCustomEdit(AOwner), persist_(new TfxDatePeriodEditPersistValues(this))
{
    UpDown()->SetVisible(true);
    Button()->SetKind(xbkEllipsis);
    Button()->SetVisible(true);
    SetEditing(false);
    SetEditMode(xemPopup);
    resize(164, height());
    PopupStyle()->AutoFitSize = true;
    PopupStyle()->BorderStyle = pbsSimple;
    PopupStyle()->Overlap = true;
    SetPeriod(::Date(), ::Date());
    pending_ = false;
}

TfxDatePeriodEdit::~TfxDatePeriodEdit()
{
    delete timer_;
    timer_ = nullptr;
}

void TfxDatePeriodEdit::SetPersistValues(TfxDatePeriodEditPersistValues* value)
{
    if (value)
        persist_->Period = value->Period;
}

TDateTime TfxDatePeriodEdit::GetDateLo()
{
    if (today_)
        dateLo_ = dateHi_ = ::Date();
    return dateLo_;
}

TDateTime TfxDatePeriodEdit::GetDateHi()
{
    if (today_)
        dateLo_ = dateHi_ = ::Date();
    return dateHi_;
}

TDateTime TfxDatePeriodEdit::GetDateTimeHi()
{
    return TDateTime(DateOf(GetDateHi()).Value + (MSecsPerDay - 1) / MSecsPerDay);
}

TDateTime TfxDatePeriodEdit::GetNextDateHi()
{
    return NextDay(GetDateHi());
}

void TfxDatePeriodEdit::SetPeriod(TfxDateIntervalType interval, TDateTime lo, TDateTime hi)
{
    TfxDateIntervalPr::CheckPeriod(interval, interval_, lo, hi);
    interval_ = interval;
    if (DateOf(lo) != DateOf(GetDateLo()) || DateOf(hi) != DateOf(GetDateHi())) {
        dateLo_ = lo;
        dateHi_ = hi;
        if (changeCount_ > 0)
            pending_ = true;
    }
    today_ = interval_ == dtiDay && ::Date() == dateLo_;
    SetText(DatePeriodInfoStr(interval_, dateLo_, dateHi_, true));
    UpDown()->SetEnabled(interval_ != dtiAll);
}

void TfxDatePeriodEdit::SetInterval(TfxDateIntervalType value)
{
    if (value != interval_)
        SetPeriod(value, GetDateLo(), GetDateHi());
}

void TfxDatePeriodEdit::SetDateLo(TDateTime value)
{
    if (value == dateLo_)
        return;
    if (interval_ < dtiCustom)
        SetPeriod(value, value);
    else
        SetPeriod(value, GetDateHi());
}

void TfxDatePeriodEdit::SetDateHi(TDateTime value)
{
    if (value == dateHi_)
        return;
    if (interval_ < dtiCustom)
        SetPeriod(value, value);
    else
        SetPeriod(GetDateLo(), value);
}

void TfxDatePeriodEdit::GotoDate(TDateTime value)
{
    if (interval_ < dtiCustom)
        SetPeriod(value, value);
    else
        SetPeriod(std::min(GetDateLo(), value), std::max(GetDateHi(), value));
}

void TfxDatePeriodEdit::EndChange()
{
    if (--changeCount_ != 0 || !pending_)
        return;
    pending_ = false;
    if (OnChange.Assigned())
        SafeHandle([this] { OnChange(this); });
}

void TfxDatePeriodEdit::DoUpDown(double&, bool& allowChange, bool up)
{
    BeginChange();
    TDateTime lo, hi;
    TfxDateIntervalPr::IncPeriod(interval_, up ? 1 : -1, GetDateLo(), GetDateHi(), lo, hi);
    SetPeriod(lo, hi);
    if (pending_) {
        if (!timer_)
            timer_ = Timer_Create(this, 400, [this](QObject*) { timerFired(); }, false);
        Timer_Reset(timer_);
        pending_ = false;
    }
    EndChange();
    allowChange = false;
}

void TfxDatePeriodEdit::timerFired()
{
    timer_->SetEnabled(false);
    BeginChange();
    pending_ = true;
    EndChange();
}

void TfxDatePeriodEdit::DoPopupInit(TRect& rect)
{
    TfxCustomEdit::DoPopupInit(rect);
    if (!PopupControl())
        SetPopupControl(new TfrDatePeriod(this, 0));
    if (auto* frame = qobject_cast<TfrDatePeriod*>(PopupControl()))
        frame->Init(interval_, GetDateLo(), GetDateHi());
}

void TfxDatePeriodEdit::DoPopupClose(bool accept)
{
    if (PopupControl() && accept)
        if (auto* editor = dynamic_cast<IfxDatePeriodEditor*>(PopupControl())) {
            BeginChange();
            SetPeriod(TfxDateIntervalType(editor->get_Interval()), editor->get_DateLo(), editor->get_DateHi());
            EndChange();
        }
    TfxCustomEdit::DoPopupClose(accept);
}

// ---- calendar grid --------------------------------------------------------------------------------------------------

TfxCalendarGrid::TfxCalendarGrid(QObject* AOwner) : TCustomControl(AOwner), date_(::Date())
{
    setFocusPolicy(Qt::StrongFocus);
    SetColor(clWindow);
    resize(260, 180);
    InitLayout();
}

void TfxCalendarGrid::Loaded()
{
    TCustomControl::Loaded();
    InitLayout();
}

void TfxCalendarGrid::SetShowWeekNumbers(bool value)
{
    if (value == showWeekNumbers_)
        return;
    showWeekNumbers_ = value;
    InitLayout();
}

void TfxCalendarGrid::SetWeekRowCount(int value)
{
    if (value < 1 || value == weekRows_)
        return;
    weekRows_ = value;
    InitLayout();
}

void TfxCalendarGrid::InitLayout()
{
    fixedCols_ = showWeekNumbers_ ? 1 : 0;
    colCount_ = fixedCols_ + 7;
    rowCount_ = 1 + weekRows_;
    ResizeCells();
    UpdateCalendar(true);
}

void TfxCalendarGrid::ResizeCells()
{
    const int line = GridLineWidth();
    rowHeights_.fill(0, rowCount_);
    colWidths_.fill(0, colCount_);
    rowHeights_[0] = Font_tmHeight(font()) + 6;
    int rest = height() - (rowCount_ - 1) * line - rowHeights_[0];
    for (int r = rowCount_ - 1, left = rowCount_ - 1; r >= 1; --r, --left) {
        const int h = std::max(0, rest / left);
        rowHeights_[r] = h;
        rest -= h;
    }
    const int weekCol = showWeekNumbers_ ? QFontMetrics(font()).horizontalAdvance(QStringLiteral("00")) + 8 : 0;
    if (showWeekNumbers_)
        colWidths_[0] = weekCol;
    rest = width() - (colCount_ - 1) * line - weekCol;
    for (int c = colCount_ - 1, left = 7; c >= fixedCols_; --c, --left) {
        const int w = std::max(0, rest / left);
        colWidths_[c] = w;
        rest -= w;
    }
}

void TfxCalendarGrid::UpdateCalendar(bool invalidate)
{
    int y, m, d;
    DecodeDate(date_, y, m, d);
    const int lead = (DayOfWeek(EncodeDate(y, m, 1)) - 1 - 1 + 7) % 7;
    offset_ = lead == 0 ? -6 : 1 - lead;
    if (weekRows_ > 6)
        offset_ -= ((weekRows_ - 6) / 2) * 7;
    col_ = (d - offset_) % 7 + fixedCols_;
    row_ = (d - offset_) / 7 + 1;
    if (invalidate)
        update();
}

TDateTime TfxCalendarGrid::GetCellDate(int col, int row) const
{
    int y, m, d;
    DecodeDate(date_, y, m, d);
    int n = DayX(col) + offset_ + 7 * row - 7;
    while (n > DaysInAMonth(y, m)) {
        n -= DaysInAMonth(y, m);
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    while (n < 1) {
        if (--m < 1) {
            m = 12;
            --y;
        }
        n += DaysInAMonth(y, m);
    }
    TDateTime result;
    // Cells beyond the first and the last representable month stay without a date.
    return TryEncodeDate(y, m, n, result) ? result : TDateTime(NullDate);
}

bool TfxCalendarGrid::IsHoliday(TDateTime d)
{
    int y, m, day;
    DecodeDate(d, y, m, day);
    static const int table[] = {101, 102, 223, 308, 501, 509, 612, 810, 1104, 1212};
    return std::find(std::begin(table), std::end(table), m * 100 + day) != std::end(table);
}

bool TfxCalendarGrid::IsWeekend(int col) const
{
    const int x = DayX(col);
    return x == 5 || x == 6;
}

void TfxCalendarGrid::SetDate(TDateTime value)
{
    if (value == date_)
        return;
    int y0, m0, d0, y1, m1, d1;
    DecodeDate(date_, y0, m0, d0);
    DecodeDate(value, y1, m1, d1);
    date_ = value;
    UpdateCalendar(y0 != y1 || m0 != m1);
    update();
    Change();
}

void TfxCalendarGrid::Change()
{
    if (OnChange.Assigned())
        OnChange(this);
}

void TfxCalendarGrid::NextMonth() { SetDate(IncDate(date_, 0, 1, 0)); }
void TfxCalendarGrid::PrevMonth() { SetDate(IncDate(date_, 0, -1, 0)); }

void TfxCalendarGrid::NextYear()
{
    if (GetDateElement(2) == 2 && GetDateElement(3) == 29)
        SetDateElement(3, 28);
    SetDateElement(1, GetDateElement(1) + 1);
}

void TfxCalendarGrid::PrevYear()
{
    if (GetDateElement(2) == 2 && GetDateElement(3) == 29)
        SetDateElement(3, 28);
    SetDateElement(1, GetDateElement(1) - 1);
}

int TfxCalendarGrid::GetDateElement(int kind) const
{
    int y, m, d;
    DecodeDate(date_, y, m, d);
    switch (kind) {
    case 1: return y;
    case 2: return m;
    case 3: return d;
    default: return -1;
    }
}

void TfxCalendarGrid::SetDateElement(int kind, int value)
{
    if (value < 1)
        return;
    int y, m, d;
    DecodeDate(date_, y, m, d);
    switch (kind) {
    case 1: y = std::min(value, 9999); break;
    case 2: m = std::min(value, 12); break;
    case 3: d = value; break;
    default: return;
    }
    d = std::min(d, DaysInAMonth(y, m));
    SetDate(withTime(EncodeDate(y, m, d), TimeOf(date_).Value));
}

TRect TfxCalendarGrid::CellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        return TRect();
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c)
        x += colWidths_[c] + GridLineWidth();
    for (int r = 0; r < row; ++r)
        y += rowHeights_[r] + GridLineWidth();
    return TRect(x, y, x + colWidths_[col], y + rowHeights_[row]);
}

bool TfxCalendarGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    for (int c = 0; c < colCount_; ++c)
        for (int r = 0; r < rowCount_; ++r) {
            const TRect rc = CellRect(c, r);
            if (x >= rc.Left && x < rc.Right + GridLineWidth() && y >= rc.Top && y < rc.Bottom + GridLineWidth()) {
                col = c;
                row = r;
                return true;
            }
        }
    return false;
}

void TfxCalendarGrid::Paint()
{
    QPainter* p = Canvas()->Painter();
    p->fillRect(rect(), ToQColor(clBtnShadow));
    for (int c = 0; c < colCount_; ++c)
        for (int r = 0; r < rowCount_; ++r) {
            const TRect rc = CellRect(c, r);
            const bool fixed = c < fixedCols_ || r == 0;
            int state = fixed ? dsFixed : 0;
            if (!fixed && c == col_ && r == row_) {
                state |= dsSelected;
                if (hasFocus())
                    state |= dsFocused;
            }
            p->fillRect(rc.ToQRect(), ToQColor(fixed ? DrawTheme()->FixedColor()
                                                     : (state & dsSelected) ? clHighlight : clWindow));
            DrawCell(c, r, rc, state);
        }
}

void TfxCalendarGrid::DrawCell(int col, int row, TRect rect, int state)
{
    QPainter* p = Canvas()->Painter();
    const bool selected = state & dsSelected;
    if (showWeekNumbers_ && col == 0) {
        if (row == 0)
            return;
        const TDateTime d = GetCellDate(1, row);
        if (d.Value == NullDate)
            return;
        QFont f = font();
        if (f.pointSizeF() > 0)
            f.setPointSizeF(std::max(1.0, f.pointSizeF() - 2));
        else
            f.setPixelSize(std::max(1, f.pixelSize() - 2));
        p->setFont(f);
        p->setPen(ToQColor(clGrayText));
        p->drawText(rect.ToQRect().adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                    QString::number(d.ToQDate().weekNumber()));
        return;
    }
    QColor text = ToQColor(selected ? clHighlightText : clWindowText);
    QColor background;
    if (!selected && IsWeekend(col))
        text = ToQColor(clRed);
    QFont f = font();
    QString caption;
    bool today = false;
    if (row == 0) {
        // Monday first; the locale's names start on Sunday.
        caption = FormatSettings.ShortDayNames.value((DayX(col) + 1) % 7);
        f.setBold(true);
    } else {
        const TDateTime d = GetCellDate(col, row);
        if (d.Value == NullDate)
            return;
        int y, m, day, y0, m0, d0;
        DecodeDate(d, y, m, day);
        DecodeDate(date_, y0, m0, d0);
        caption = QString::number(day);
        if (!selected) {
            if (m != m0 || y != y0) {
                text = ToQColor(DrawTheme()->EditorDisabledTextColor());
                background = ToQColor(DrawTheme()->EditorColor(true));
            }
            if (IsHoliday(d)) {
                f.setBold(true);
                text = ToQColor(clRed);
            }
        }
        if (d == ::Date()) {
            today = true;
            f.setBold(true);
            f.setUnderline(true);
        }
    }
    if (background.isValid())
        p->fillRect(rect.ToQRect(), background);
    p->setFont(f);
    p->setPen(text);
    p->drawText(rect.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, caption);
    if (today && !selected)
        DrawFrameRect(Canvas(), rect, TColor(0x7051EC), 2);
}

void TfxCalendarGrid::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int dow = (DayOfWeek(date_) + 5) % 7;  // 0 Monday .. 6 Sunday
    int y, m, d;
    DecodeDate(date_, y, m, d);
    TDateTime next = date_;
    switch (key) {
    case Qt::Key_PageUp: next = IncDate(date_, 0, -1, 0); break;
    case Qt::Key_PageDown: next = IncDate(date_, 0, 1, 0); break;
    case Qt::Key_Home:
        next = !ctrl ? date_ - dow : !shift ? date_ - (d - 1) : withTime(EncodeDate(y, 1, 1), TimeOf(date_).Value);
        break;
    case Qt::Key_End:
        next = !ctrl ? date_ + (6 - dow)
               : !shift ? date_ + (DaysInAMonth(y, m) - d)
                        : withTime(EncodeDate(y, 12, 31), TimeOf(date_).Value);
        break;
    case Qt::Key_Left: next = ctrl ? date_ - dow : date_ - 1; break;
    case Qt::Key_Right: next = ctrl ? date_ + (6 - dow) : date_ + 1; break;
    case Qt::Key_Up: next = date_ - 7; break;
    case Qt::Key_Down: next = date_ + 7; break;
    default: return;
    }
    // The calendar ends with the dates the system represents.
    int ny, nm, nd;
    DecodeDate(next, ny, nm, nd);
    if (ny >= 1 && ny <= 9999)
        SetDate(next);
}

void TfxCalendarGrid::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    if (OnKeyDown.Assigned())
        OnKeyDown(this, key, ShiftStateOf(e->modifiers()));
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        SafeHandle([&] { KeyDown(key, e->modifiers()); });
        e->accept();
        return;
    default:
        // Enter, Escape and the rest go on to the frame and the form.
        e->ignore();
    }
}

void TfxCalendarGrid::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    pressed_ = false;
    int c, r;
    if (e->button() == Qt::LeftButton && MouseToCell(e->position().toPoint().x(), e->position().toPoint().y(), c, r) &&
        c >= fixedCols_ && r >= 1) {
        col_ = c;
        row_ = r;
        pressed_ = true;
        update();
    }
    TCustomControl::mousePressEvent(e);
}

void TfxCalendarGrid::mouseReleaseEvent(QMouseEvent* e)
{
    // The click is the grid's own: it picks the cell's date before OnClick.
    QWidget::mouseReleaseEvent(e);
    if (std::exchange(pressed_, false))
        SafeHandle([this] { Click(); });
}

void TfxCalendarGrid::Click()
{
    const TDateTime d = GetCellDate(col_, row_);
    if (d.Value == NullDate)
        return;
    monthChanged_ = ExtractMonth(d) != ExtractMonth(date_) || ExtractYear(d) != ExtractYear(date_);
    SetDate(withTime(d, TimeOf(date_).Value));
    if (OnClick.Assigned())
        OnClick(this);
}

void TfxCalendarGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The first click already picked the cell (a day of another month only moved there): the second press picks none.
    e->accept();
    SafeHandle([this] { DblClick(); });
}

void TfxCalendarGrid::DblClick()
{
    if (!monthChanged_ && OnDblClick.Assigned())
        OnDblClick(this);
}

void TfxCalendarGrid::resizeEvent(QResizeEvent* e)
{
    TCustomControl::resizeEvent(e);
    InitLayout();
}
