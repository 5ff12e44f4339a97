#include "DBCtrls.h"
#include "DBGrids.h"
#include "Forms.h"
#include "Messages.h"

#include <QBuffer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

void WriteOnExit(QWidget* control, const std::function<void()>& write, const std::function<void()>& onFailure)
{
    try {
        write();
    } catch (...) {
        if (onFailure)
            onFailure();
        QPointer<QWidget> target(control);
        QMetaObject::invokeMethod(
            control,
            [target] {
                if (target && target->isVisible() && target->isEnabled())
                    target->setFocus();
            },
            Qt::QueuedConnection);
        throw;
    }
}

TDBControlLink::TDBControlLink(QObject* control) : control_(control), link_(std::make_unique<TFieldDataLink>()) {}

TDBControlLink::~TDBControlLink()
{
    QObject::disconnect(destroyed_);
    link_->SetDataSource(nullptr);
}

void TDBControlLink::SetDataSource(TDataSource* value)
{
    QObject::disconnect(destroyed_);
    link_->SetDataSource(value);
    if (value)
        destroyed_ = QObject::connect(value, &QObject::destroyed, control_, [this] { link_->SetDataSource(nullptr); });
}

bool TDBControlLink::Answer(QEvent* e)
{
    if (e->type() != QEvent::Type(CM_GETDATALINK))
        return false;
    static_cast<TMessageEvent*>(e)->Result = qintptr(static_cast<TDataLink*>(link_.get()));
    return true;
}

// ---- memo -----------------------------------------------------------------------------------------------------------
TDBMemo::TDBMemo(QObject* AOwner) : QPlainTextEdit(qobject_cast<QWidget*>(AOwner)), TDBControlLink(this)
{
    InitComponent(this, AOwner);
    DataLink()->OnDataChange = [this] { DataChange(); };
    DataLink()->OnUpdateData = [this] { UpdateData(); };
    DataLink()->OnEditingChange = [this] { setReadOnly(!DataLink()->CanModify()); };
    DataLink()->OnActiveChange = [this] { setReadOnly(!DataLink()->CanModify()); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            DataLink()->Modified();
    });
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::SetReadOnly(bool value)
{
    DataLink()->ReadOnly = value;
    setReadOnly(!DataLink()->CanModify());
}

void TDBMemo::DataChange()
{
    const QString text = Field() ? Field()->AsString() : QString();
    if (text == toPlainText())
        return;
    showing_ = true;
    setPlainText(text);
    showing_ = false;
}

void TDBMemo::UpdateData()
{
    if (Field())
        Field()->SetAsString(toPlainText());
}

void TDBMemo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && DataLink()->Active()) {
        DataLink()->Reset();
        selectAll();
        return;
    }
    // A key that changes the text first asks the data set for edit mode; refused, the text stays.
    const bool changes = !e->text().isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete ||
                         e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
    if (changes && Field() && !DataLink()->Edit())
        return;
    QPlainTextEdit::keyPressEvent(e);
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (!Field())
        return;
    SafeHandle([this] { WriteOnExit(this, [this] { DataLink()->UpdateRecord(); }); });
}

bool TDBMemo::event(QEvent* e)
{
    return Answer(e) || QPlainTextEdit::event(e);
}

// ---- combo box ------------------------------------------------------------------------------------------------------
TDBComboBox::TDBComboBox(QObject* AOwner) : QComboBox(qobject_cast<QWidget*>(AOwner)), TDBControlLink(this)
{
    InitComponent(this, AOwner);
    setEditable(true);
    DataLink()->OnDataChange = [this] { DataChange(); };
    DataLink()->OnUpdateData = [this] { UpdateData(); };
    auto modified = [this] {
        if (!showing_ && Field() && DataLink()->Edit())
            DataLink()->Modified();
    };
    connect(this, &QComboBox::activated, this, modified);
    connect(this, &QComboBox::editTextChanged, this, [this, modified] {
        if (lineEdit() && lineEdit()->hasFocus())
            modified();
    });
}

TDBComboBox::~TDBComboBox() = default;

QStringList TDBComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TDBComboBox::SetItems(const QStringList& items)
{
    showing_ = true;
    clear();
    addItems(items);
    setCurrentIndex(-1);
    showing_ = false;
    DataChange();
}

QString TDBComboBox::ComboText() const
{
    if (ListOnly())
        return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
    return currentText();
}

void TDBComboBox::SetComboText(const QString& text)
{
    if (text == ComboText())
        return;
    showing_ = true;
    const int index = text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    if (index < 0 && isEditable())
        setEditText(text);
    showing_ = false;
}

void TDBComboBox::DataChange()
{
    SetComboText(Field() ? Field()->Text() : QString());
}

void TDBComboBox::UpdateData()
{
    if (Field())
        Field()->SetText(ComboText());
}

void TDBComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (!Field() || (lineEdit() && QApplication::focusWidget() == lineEdit()))
        return;
    SafeHandle([this] { WriteOnExit(this, [this] { DataLink()->UpdateRecord(); }); });
}

bool TDBComboBox::event(QEvent* e)
{
    return Answer(e) || QComboBox::event(e);
}

// ---- image ----------------------------------------------------------------------------------------------------------
TDBImage::TDBImage(QObject* AOwner) : TCustomControl(AOwner), TDBControlLink(this)
{
    setFocusPolicy(Qt::StrongFocus);
    DataLink()->OnDataChange = [this] { DataChange(); };
    DataLink()->OnUpdateData = [this] { UpdateData(); };
}

TDBImage::~TDBImage() = default;

void TDBImage::SetStretch(bool value)
{
    stretch_ = value;
    update();
}

void TDBImage::SetCenter(bool value)
{
    center_ = value;
    update();
}

void TDBImage::LoadPicture()
{
    if (loaded_)
        return;
    picture_.Clear();
    if (Field() && Field()->IsBlob())
        DoLoadPicture();
    loaded_ = true;
    update();
}

void TDBImage::DoLoadPicture()
{
    const QByteArray data = Field()->AsString().toLatin1();
    QImage image;
    if (!data.isEmpty() && image.loadFromData(data))
        picture_.Graphic = image;
}

void TDBImage::DataChange()
{
    picture_.Clear();
    loaded_ = false;
    if (AutoDisplay)
        LoadPicture();
    update();
}

void TDBImage::UpdateData()
{
    if (!Field())
        return;
    if (!picture_.HasGraphic()) {
        Field()->Clear();
        return;
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture_.Graphic.save(&buffer, picture_.Format.isEmpty() ? "BMP" : picture_.Format.constData());
    Field()->SetAsString(QString::fromLatin1(data));
}

bool TDBImage::event(QEvent* e)
{
    return Answer(e) || TCustomControl::event(e);
}
