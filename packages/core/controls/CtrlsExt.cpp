#include "CtrlsExt.h"
#include "Exceptions.h"
#include "Forms.h"

#include <QAbstractItemView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace {
constexpr int IndentWidth = 8;

TImageComboItem* itemAt(const QComboBox* combo, int index)
{
    if (index < 0 || index >= combo->count())
        return nullptr;
    return reinterpret_cast<TImageComboItem*>(combo->itemData(index).value<quintptr>());
}

// Makes value the box's image list: every change of the list, and its being freed (which leaves the box without
// one), calls changed; so does the switch itself.
void followImages(QWidget* box, TCustomImageList*& images, TCustomImageList* value, const std::function<void()>& changed)
{
    if (images == value)
        return;
    if (images)
        QObject::disconnect(images, nullptr, box, nullptr);
    images = value;
    if (images) {
        QObject::connect(images, &TCustomImageList::Changed, box, changed);
        QObject::connect(images, &QObject::destroyed, box, [&images, changed] {
            images = nullptr;
            changed();
        });
    }
    changed();
}

// Hands the list's rows to the box's DrawItem.
class TImageComboDelegate : public QStyledItemDelegate {
public:
    explicit TImageComboDelegate(TImageComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), combo_->MeasureItem(index.row()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TOwnerDrawState state;
        if (option.state & QStyle::State_Selected)
            state.Include(odSelected);
        if (option.state & QStyle::State_HasFocus)
            state.Include(odFocused);
        if (!(option.state & QStyle::State_Enabled))
            state.Include(odDisabled);
        TCanvas canvas(painter);
        canvas.Font = combo_->font();
        canvas.Brush.Color = FromQColor(option.palette.color(QPalette::Base));
        canvas.FontColor = FromQColor(option.palette.color(QPalette::Text));
        SafeHandle([&] { combo_->DrawItem(&canvas, index.row(), TRect(option.rect), state); });
    }

private:
    TImageComboBox* combo_;
};
}  // namespace

// ---- items ----------------------------------------------------------------------------------------------------------

TImageComboItem::TImageComboItem(TImageComboItems* owner) : owner_(owner)
{
    owner_->list_.append(this);
}

TImageComboItem::~TImageComboItem()
{
    owner_->list_.removeOne(this);
    // The string goes with its item, so the box never holds a freed object.
    const int index = Index();
    if (index >= 0)
        owner_->combo_->removeItem(index);
}

TImageComboBox* TImageComboItem::Combo() const
{
    return owner_->Combo();
}

int TImageComboItem::Index() const
{
    return owner_->IndexOf(this);
}

QString TImageComboItem::Caption() const
{
    const int index = Index();
    return index >= 0 ? Combo()->itemText(index) : QString();
}

void TImageComboItem::SetCaption(const QString& value)
{
    const int index = Index();
    if (index >= 0) {
        Combo()->setItemText(index, value);
        Combo()->update();
    }
}

TImageComboItems::TImageComboItems(TImageComboBox* combo) : combo_(combo) {}

TImageComboItems::~TImageComboItems()
{
    Clear();
}

int TImageComboItems::Count() const
{
    return combo_->count();
}

TImageComboItem* TImageComboItems::Items(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return itemAt(combo_, index);
}

TImageComboItem* TImageComboItems::InsertObject(int index, const QString& caption, void* data)
{
    if (index < 0 || index > Count())
        ListIndexError(index);
    auto* item = new TImageComboItem(this);
    item->Data = data;
    combo_->insertItem(index, caption, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    return item;
}

void TImageComboItems::Delete(int index)
{
    if (TImageComboItem* item = Items(index))
        delete item;
    else
        combo_->removeItem(index);
}

int TImageComboItems::IndexOf(const TImageComboItem* item) const
{
    return item ? combo_->findData(QVariant::fromValue(reinterpret_cast<quintptr>(item))) : -1;
}

void TImageComboItems::Clear()
{
    while (!list_.isEmpty())
        delete list_.first();
}

// ---- image combo box ------------------------------------------------------------------------------------------------

TImageComboBox::TImageComboBox(QObject* AOwner) : TfxCustomComboBox(AOwner), items_(new TImageComboItems(this))
{
    SetStyle(csOwnerDrawFixed);
    view()->setItemDelegate(new TImageComboDelegate(this));
}

TImageComboBox::~TImageComboBox()
{
    SetImages(nullptr);
    delete items_;
}

void TImageComboBox::SetImages(TCustomImageList* value)
{
    followImages(this, images_, value, [this] {
        update();
        view()->viewport()->update();
    });
}

TImageComboItem* TImageComboBox::Selected() const
{
    return itemAt(this, ItemIndex());
}

QString TImageComboBox::ItemPath(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    auto indentOf = [this](int i) {
        const TImageComboItem* item = itemAt(this, i);
        return item ? item->Indent : 0;
    };
    QString path = itemText(index);
    int last = indentOf(index);
    for (int i = index - 1; i >= 0 && last > 0; --i)
        if (indentOf(i) < last) {
            path = itemText(i) + QLatin1Char('\\') + path;
            last = indentOf(i);
        }
    return path;
}

void TImageComboBox::DrawItem(TCanvas* canvas, int index, TRect rect, TOwnerDrawState state)
{
    canvas->FillRect(rect);
    if (index < 0 || index >= count())
        return;
    const TImageComboItem* item = itemAt(this, index);
    const bool inEdit = state.Contains(odComboBoxEdit);
    if (!inEdit && item)
        rect.Left += IndentWidth * item->Indent;
    if (images_) {
        rect.Left += 2;
        if (item && item->ImageIndex >= 0 && item->ImageIndex < images_->Count()) {
            const int top = images_->Height() >= rect.Height() ? rect.Top : rect.Bottom - images_->Height();
            images_->Draw(canvas, rect.Left, top, item->ImageIndex, isEnabled());
        }
        rect.Left += images_->Width() + 4;
    }
    // The caption in the list, the path in the edit part; both on one line, shortened to fit.
    const QFontMetrics fm(canvas->Font);
    const int room = qMax(0, rect.Width() - 4);
    const QString text = inEdit ? fm.elidedText(ItemPath(index), Qt::ElideMiddle, room)
                                : fm.elidedText(itemText(index), Qt::ElideRight, room);
    // The highlight covers the text only.
    rect.Right = qMin(rect.Right, rect.Left + fm.horizontalAdvance(text) + 4);
    if (state.Contains(odSelected)) {
        canvas->Brush.Color = clHighlight;
        canvas->FontColor = clHighlightText;
        canvas->FillRect(rect);
    }
    canvas->Brush.Style = bsClear;
    canvas->DrawText(rect, text, Qt::AlignCenter | Qt::TextSingleLine);
    canvas->Brush.Style = bsSolid;
    if (state.Contains(odFocused)) {
        QPainter* p = canvas->Painter();
        p->save();
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(ToQColor(canvas->FontColor), 1, Qt::DotLine));
        p->drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
        p->restore();
    }
}

void TImageComboBox::initStyleOption(QStyleOptionComboBox* option) const
{
    TfxCustomComboBox::initStyleOption(option);
    // The edit part is painted by DrawItem.
    option->currentText.clear();
    option->currentIcon = QIcon();
}

void TImageComboBox::paintEvent(QPaintEvent* e)
{
    TfxCustomComboBox::paintEvent(e);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    TCanvas canvas(static_cast<QPaintDevice*>(this));
    canvas.Font = font();
    canvas.Brush.Color = FromQColor(palette().color(isEnabled() ? QPalette::Base : QPalette::Window));
    canvas.FontColor = FromQColor(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    TOwnerDrawState state;
    state.Include(odComboBoxEdit);
    if (hasFocus() && !DroppedDown()) {
        state.Include(odSelected);
        state.Include(odFocused);
    }
    DrawItem(&canvas, ItemIndex(), TRect(field), state);
}

// ---- combo box with images ------------------------------------------------------------------------------------------

TxComboBoxEx::TxComboBoxEx(QObject* AOwner) : QComboBox(qobject_cast<QWidget*>(AOwner))
{
    InitComponent(this, AOwner);
    setEditable(true);
}

void TxComboBoxEx::SetStyle(TComboBoxExStyle value)
{
    if (style_ == value)
        return;
    style_ = value;
    RecreateWnd();
}

void TxComboBoxEx::SetImages(TCustomImageList* value)
{
    followImages(this, images_, value, [this] { updateIcons(); });
}

int TxComboBoxEx::AddItem(const QString& caption, int imageIndex)
{
    addItem(caption, imageIndex);
    updateIcons();
    return count() - 1;
}

int TxComboBoxEx::ItemImageIndex(int index) const
{
    const QVariant v = itemData(index);
    return v.isValid() ? v.toInt() : -1;
}

void TxComboBoxEx::updateIcons()
{
    for (int i = 0; i < count(); ++i) {
        const int image = ItemImageIndex(i);
        const bool shown = images_ && image >= 0 && image < images_->Count();
        setItemIcon(i, shown ? QIcon(QPixmap::fromImage(images_->GetImage(image))) : QIcon());
    }
    if (images_)
        setIconSize(QSize(images_->Width(), images_->Height()));
}

void TxComboBoxEx::RecreateWnd()
{
    DestroyWnd();
    CreateWnd();
}

void TxComboBoxEx::DestroyWnd()
{
    savedIndex_ = count() > 0 ? currentIndex() : -1;
    // The selection lives with the window.
    setCurrentIndex(-1);
}

void TxComboBoxEx::CreateWnd()
{
    setEditable(style_ != csExDropDownList);
    if (savedIndex_ != -1 && count() > 0)
        setCurrentIndex(qMin(savedIndex_, count() - 1));
    savedIndex_ = -1;
}

namespace {
const bool registered = [] {
    RegisterClasses<TImageComboBox, TxComboBoxEx>();
    return true;
}();
}  // namespace
