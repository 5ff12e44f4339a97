#include "ErrListFm.h"

#include "Exceptions.h"
#include "FormBuild_p.h"
#include "Forms.h"
#include "LcLib.h"
#include "SysServ.h"
#include "TreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPainter>
#include <QScreen>
#include <QThread>

namespace {

// Every live error list of the process (main thread only).
QList<TfxErrList*>& liveLists()
{
    static QList<TfxErrList*> lists;
    return lists;
}

constexpr int kErrors = 1 | 2;
constexpr int kWarnings = 4 | 8;

// State picture by kind: 1 heading, 2 error, 3 warning, 4 notice.
int stateIndexOf(int kind)
{
    if (kind & kErrors)
        return 2;
    if (kind & 4)
        return 3;
    if (kind & 8)
        return 4;
    return 1;
}

QImage statePicture(const QColor& color, QChar mark)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker(140));
    p.drawEllipse(1, 1, 13, 13);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(1, 1, 13, 13), Qt::AlignCenter, QString(mark));
    return image;
}

void provideErrList(QObject* owner, const QString& caption, IPtr<IfxErrList>& list)
{
    if (TfxErrList* found = TfxErrList::Find(owner)) {
        found->Clear();
        list = found;
        return;
    }
    list = make_intf<TfxErrList, IfxErrList>(owner, caption);
}

// The text a check reads: the published "Text" property, else a control's window text.
bool componentText(QObject* component, QString& text)
{
    TPropInfo info;
    if (FindPropInfo(component, QStringLiteral("Text"), info)) {
        text = GetPropValue(component, info).toString();
        return true;
    }
    if (component->isWidgetType()) {
        text = static_cast<QWidget*>(component)->windowTitle();
        return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
TfxErrList::TfxErrList(QObject* owner, const QString& caption) : owner_(owner), caption_(caption)
{
    liveLists().append(this);
}

TfxErrList::~TfxErrList()
{
    liveLists().removeOne(this);
    if (monitor_) {
        monitor_->impl_ = nullptr;
        monitor_->deleteLater();
    }
}

TfxErrList* TfxErrList::Find(QObject* owner)
{
    for (TfxErrList* list : liveLists())
        if (list->owner_ == owner && owner)
            return list;
    return nullptr;
}

void TfxErrList::Show(int mode)
{
    if (!monitor_ && Count(kErrors | kWarnings) > 0) {
        monitor_ = new TfmErrList(nullptr);
        monitor_->SetErrList(this);
    }
    if (monitor_)
        monitor_->Check(mode != 0);
}

void TfxErrList::Hide()
{
    if (monitor_)
        monitor_->Close();
}

void TfxErrList::AddMsg(int kind, const QString& text, IfxErrLink* link)
{
    if (!items_.isEmpty()) {
        const TErrItem& last = items_.constLast();
        if (last.Kind == kind && last.Text == text && last.Link.get() == link)
            return;
    }
    items_.append(TErrItem{kind, text, IPtr<IfxErrLink>(link)});
}

void TfxErrList::AddMsgFmt(int kind, const QString& fmt, IfxErrLink* link, FormatArgs args)
{
    AddMsg(kind, Format(fmt, args), link);
}

bool TfxErrList::CheckText(QObject* control, int kind)
{
    if (!control)
        return true;
    QString text;
    if (!componentText(control, text)) {
        AddMsgFmt(1, _("Свойство \"Text\" для компонента \"%s\" не определено."), ELCtrl(control).get(),
                  {control->objectName()});
        return false;
    }
    if (!text.trimmed().isEmpty())
        return true;
    QString field = control->objectName();
    const QVariant lab = control->property("Lab");
    if (QObject* label = lab.value<QObject*>()) {
        const QString caption = label->property("Caption").toString().remove(u'&');
        if (!caption.isEmpty())
            field = caption;
    }
    AddMsgFmt(kind, _("Нет данных в поле \"%s\""), ELCtrl(control).get(), {field});
    return false;
}

int TfxErrList::Count(int kindMask)
{
    int n = 0;
    for (const TErrItem& item : items_)
        if (item.Kind & kindMask)
            ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------------------------------
TfmErrList::TfmErrList(QObject* AOwner) : TfxForm(AOwner)
{
    SetCaption(_("Монитор ошибок"));
    SetBorderStyle(bsSizeToolWin);
    resize(520, 260);
    trvData = NewCtrl<TCustomTreeView>(this, QStringLiteral("trvData"), QRect(4, 4, 512, 218));
    trvData->setRootIsDecorated(false);
    trvData->setItemsExpandable(false);
    trvData->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    trvData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* states = new TImageList(this);
    states->SetWidth(16);
    states->SetHeight(16);
    states->Add(QImage(16, 16, QImage::Format_ARGB32));  // 0: none
    states->Add(statePicture(QColor(0x30, 0x60, 0xA0), u'\x2261'));
    states->Add(statePicture(QColor(0xC0, 0x20, 0x20), u'!'));
    states->Add(statePicture(QColor(0xE0, 0x90, 0x00), u'!'));
    states->Add(statePicture(QColor(0x20, 0x80, 0x40), u'i'));
    trvData->SetStateImages(states);
    trvData->OnDblClick = [this](QObject*) { activateItem(trvData->currentItem()); };
    trvData->OnKeyPress = [this](QObject*, QChar& key) {
        if (key == u' ') {
            activateItem(trvData->currentItem());
            key = QChar();
        }
    };
    const int y = 228;
    btnClose = NewCtrl<TButton>(this, QStringLiteral("btnClose"), QRect(436, y, 80, 25));
    btnClose->setText(_("Закрыть"));
    btnClose->Cancel = true;
    btnClose->OnClick = [this](QObject* s) { btnCloseClick(s); };
    btnOk = NewCtrl<TButton>(this, QStringLiteral("btnOk"), QRect(264, y, 80, 25));
    btnOk->setText(QStringLiteral("OK"));
    btnOk->SetDefault(true);
    btnOk->OnClick = [this](QObject* s) { btnOkClick(s); };
    btnCancel = NewCtrl<TButton>(this, QStringLiteral("btnCancel"), QRect(350, y, 80, 25));
    btnCancel->setText(_("Отмена"));
    btnCancel->Cancel = true;
    btnCancel->OnClick = [this](QObject* s) { btnCloseClick(s); };
    btnCheck = NewCtrl<TButton>(this, QStringLiteral("btnCheck"), QRect(4, y, 90, 25));
    btnCheck->setText(_("Проверить"));
    btnCheck->OnClick = [this](QObject* s) { btnCheckClick(s); };
    OnResize = [this](QObject*) {
        const int w = width(), h = height();
        trvData->setGeometry(4, 4, w - 8, h - 42);
        btnClose->move(w - 84, h - 32);
        btnCancel->move(w - 170, h - 32);
        btnOk->move(w - 256, h - 32);
        btnCheck->move(4, h - 32);
    };
    OnClose = [this](QObject*, TCloseAction& action) { action = caFree; };
    InitForm();
}

TfmErrList::~TfmErrList()
{
    if (impl_ && impl_->monitor_ == this)
        impl_->monitor_ = nullptr;
}

void TfmErrList::SetErrList(TfxErrList* list)
{
    impl_ = list;
    list_ = list;
}

void TfmErrList::Check(bool confirm)
{
    if (impl_->Count(kErrors) == 0 && (impl_->Count(kWarnings) == 0 || confirmed_)) {
        // The checked operation goes on: the monitor has nothing left to show.
        list_.reset();
        Close();
        return;
    }
    fill();
    TForm* ownerForm = GetOwnerForm(impl_->GetOwner());
    const bool asking = confirm && ownerForm && ownerForm->Modal();
    btnOk->setVisible(asking);
    btnCancel->setVisible(asking);
    btnCheck->setVisible(asking);
    btnClose->setVisible(!asking);
    if (!isVisible()) {
        placeOnScreen();
        Show();
    }
    raise();
    const bool hadConfirmed = confirmed_;
    confirmed_ = false;
    if (hadConfirmed)
        AppMessageBox(_("Необходимо исправить ошибки."), MB_ICONERROR);
    throw EAbort();
}

void TfmErrList::fill()
{
    SetCaption(Format(_("Журнал ошибок - %s"), {impl_->Caption()}));
    trvData->clear();
    QString group;
    TTreeNode* root = nullptr;
    int row = 0;
    const QColor shade = palette().color(QPalette::Base).darker(115);
    for (int i = 0; i < impl_->Items().size(); ++i) {
        const TErrItem& item = impl_->Items()[i];
        if (item.Kind == 0) {
            group = item.Text;
            continue;
        }
        const QString rootText = group.isEmpty() ? QStringLiteral("\\") : group;
        if (!root || root->Text() != rootText) {
            root = trvData->Items().Add(nullptr, rootText);
            root->SetStateIndex(1);
            QFont bold = trvData->font();
            bold.setBold(true);
            root->setFont(0, bold);
        }
        TTreeNode* node = trvData->Items().AddChild(root, item.Text);
        node->SetStateIndex(stateIndexOf(item.Kind));
        node->setData(0, Qt::UserRole, i);
        if (row++ % 2 == 0)
            node->setBackground(0, shade);
    }
    trvData->FullExpand();
    trvData->setCurrentItem(nullptr);
    trvData->clearSelection();
}

void TfmErrList::placeOnScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int w = area.width() * 2 / 3;
    const int h = qMax(200, area.height() / 3);
    setGeometry(area.right() - w + 1, area.bottom() - 48 - h, w, h);
}

void TfmErrList::activateItem(QTreeWidgetItem* node)
{
    if (!node || !impl_)
        return;
    const QVariant index = node->data(0, Qt::UserRole);
    if (!index.isValid() || index.toInt() >= impl_->Items().size())
        return;
    if (IfxErrLink* link = impl_->Items()[index.toInt()].Link.get())
        link->Click();
}

void TfmErrList::btnOkClick(QObject* Sender)
{
    confirmed_ = true;
    btnCheckClick(Sender);
}

void TfmErrList::btnCheckClick(QObject*)
{
    TForm* ownerForm = impl_ ? GetOwnerForm(impl_->GetOwner()) : nullptr;
    if (!ownerForm)
        BUG(QStringLiteral("TfmErrList.Check: no owner form"));
    ownerForm->activateWindow();
    ownerForm->SetModalResult(mrOk);
}

void TfmErrList::btnCloseClick(QObject*)
{
    Close();
    throw EAbort();
}

// ---------------------------------------------------------------------------------------------------------------------
int AppMessageBox(const QString& text, int flags)
{
    if (flags & 0x70)
        QApplication::beep();
    QPointer<QWidget> active = QApplication::activeWindow();
    const int result = ApplicationMessageBox(text, QGuiApplication::applicationDisplayName(), flags & ~0x70);
    if (active)
        active->activateWindow();
    return result;
}

bool ProgressWait(int milliseconds, IStatus* status, const QString& text)
{
    if (status)
        status->Set_Txt(text);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        if (status && status->Get_Cancel())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return !(status && status->Get_Cancel());
}

void ErrListUnit_Startup()
{
    FGetErrListIntf = provideErrList;
}

void ErrListUnit_Shutdown()
{
    FGetErrListIntf = nullptr;
}
