#include "fxExtCtrls.h"

#include "AppServ.h"
#include "Forms.h"
#include "Menus.h"
#include "SysServ.h"

#include <QAbstractItemView>
#include <QApplication>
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
    return true;
}();

void startExtCtrlsUnit()
{
    RegisterBitmapResource(selfModule(), QStringLiteral("FONT_TYPES"), makeFontTypes());
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(startExtCtrlsUnit)
