#include "LogonDlg.h"

#include "AppServ.h"
#include "DB.h"
#include "DBClasses.h"
#include "DBIntf.h"
#include "DeploySettings.h"
#include "FormBuild_p.h"
#include "Forms.h"
#include "LcLib.h"
#include "LogonSecret.h"
#include "SysEnv.h"

#include <QApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <dlfcn.h>

ELogonError::~ELogonError() = default;

namespace {

// The list of databases: two lines (name, connect string) in the open list when paths are shown.
class TDataBaseItemDelegate : public QStyledItemDelegate {
public:
    TDataBaseItemDelegate(QObject* parent, const bool* showPath) : QStyledItemDelegate(parent), showPath_(showPath) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int h = option.fontMetrics.height();
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), *showPath_ ? 2 * h + 4 : h + 2);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!*showPath_) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QString full = index.data(Qt::UserRole).toString();
        const QRect r = option.rect.adjusted(2, 2, -2, -2);
        const QString text = full.section(u'\r', 0, 0) + u'\n' + full.section(u'\r', 1);
        QString shown;
        for (const QString& line : text.split(u'\n'))
            shown += (shown.isEmpty() ? QString() : QStringLiteral("\n")) +
                     option.fontMetrics.elidedText(line, Qt::ElideRight, r.width());
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop, shown);
    }

private:
    const bool* showPath_;
};

IPtr<IRegistry> openLogonKey(const QString& path, bool forWrite)
{
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    if (!reg->OpenKey(path, forWrite))
        return {};
    return reg;
}

// ---- keyboard state shared by every TfxKbdLayout

QList<TfxKbdLayout*>& layouts()
{
    static QList<TfxKbdLayout*> list;
    return list;
}

bool& trackedCaps()
{
    static bool on = false;
    return on;
}

// Caps Lock from XKB when the window system is X11; false when it cannot be asked.
bool xkbCapsLock(bool& on)
{
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return false;
    using TGetState = int (*)(void*, unsigned, unsigned*);
    static TGetState getState = [] {
        void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<TGetState>(dlsym(lib, "XkbGetIndicatorState")) : nullptr;
    }();
    unsigned state = 0;
    if (!getState || getState(x11->display(), 0x0100 /* the core keyboard */, &state) != 0)
        return false;
    on = state & 1;
    return true;
#else
    Q_UNUSED(on);
    return false;
#endif
}

// Watches the application's keys for Caps Lock and the window system's layout changes.
class TKbdWatcher : public QObject {
public:
    TKbdWatcher()
    {
        qApp->installEventFilter(this);
        if (QInputMethod* im = QGuiApplication::inputMethod())
            connect(im, &QInputMethod::localeChanged, this, [] {
                for (TfxKbdLayout* l : layouts())
                    l->LayoutChanged();
            });
    }
    ~TKbdWatcher() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_CapsLock && !k->isAutoRepeat()) {
                trackedCaps() = !trackedCaps();
                TfxKbdLayout::NotifyAll();
            }
        } else if (e->type() == QEvent::KeyboardLayoutChange && watched == qApp) {
            for (TfxKbdLayout* l : layouts())
                l->LayoutChanged();
        }
        return false;
    }
};

TKbdWatcher*& watcher()
{
    static TKbdWatcher* w = nullptr;
    return w;
}

// An indicator of the logon dialog: its caption in its own colour.
class TIndicatorPanel : public TPanel {
public:
    using TPanel::TPanel;
    TColor TextColor = clWindowText;

protected:
    void Paint() override
    {
        Canvas()->FontColor = TextColor;
        TPanel::Paint();
    }
};

int currentLayout()
{
    QInputMethod* im = QGuiApplication::inputMethod();
    return im ? int(im->locale().language()) : int(QLocale::AnyLanguage);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
TfrLogon::TfrLogon(QObject* AOwner) : TFrame(AOwner)
{
    resize(330, 150);
    imgLogon = NewCtrl<TLabel>(this, QStringLiteral("imgLogon"), QRect(8, 8, 48, 48));
    imgLogon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(40, 40));
    auto* labDB = NewCtrl<TLabel>(this, QStringLiteral("labDataBase"), QRect(64, 8, 100, 16));
    labDB->setText(_("База данных:"));
    cmbDataBaseNames = NewCtrl<TfxComboBox>(this, QStringLiteral("cmbDataBaseNames"), QRect(64, 26, 258, 22));
    cmbDataBaseNames->SetStyle(csDropDownList);
    cmbDataBaseNames->setItemDelegate(new TDataBaseItemDelegate(cmbDataBaseNames, &showPath_));
    labConnectInfo = NewCtrl<TLabel>(this, QStringLiteral("labConnectInfo"), QRect(64, 50, 258, 16));
    labConnectInfo->setTextFormat(Qt::PlainText);
    auto* labUID = NewCtrl<TLabel>(this, QStringLiteral("labUID"), QRect(8, 74, 90, 16));
    labUID->setText(_("Пользователь:"));
    edtUID = NewCtrl<TEdit>(this, QStringLiteral("edtUID"), QRect(104, 72, 218, 22));
    labUID->SetFocusControl(edtUID);
    auto* labPWD = NewCtrl<TLabel>(this, QStringLiteral("labPWD"), QRect(8, 100, 90, 16));
    labPWD->setText(_("Пароль:"));
    edtPWD = NewCtrl<TEdit>(this, QStringLiteral("edtPWD"), QRect(104, 98, 218, 22));
    edtPWD->setEchoMode(QLineEdit::Password);
    labPWD->SetFocusControl(edtPWD);
    chkSavePWD = NewCtrl<TCheckBox>(this, QStringLiteral("chkSavePWD"), QRect(104, 124, 218, 20));
    chkSavePWD->setText(_("сохранить пароль"));

    connect(edtUID, &QLineEdit::textEdited, this, [this] {
        if (edtUID->hasFocus()) {
            edtPWD->clear();
            chkSavePWD->setChecked(false);
        }
    });
    connect(edtPWD, &QLineEdit::textEdited, this, [this] { chkSavePWD->setChecked(false); });
    connect(cmbDataBaseNames, &QComboBox::currentIndexChanged, this, [this] { refreshInfo(); });
}

void TfrLogon::Init(IDBConfig* config, const QString& regPath)
{
    config_ = config ? IPtr<IDBConfig>(config) : DBSession()->GetConfig();
    regPath_ = regPath.isEmpty() ? TfxAppInfoPr::GetRegistryPath() + QStringLiteral("\\Logon") : regPath;
    savePwd_ = Env()->GetInt(QStringLiteral("logon_save_pwd"), 1) > 0;
    showPath_ = Env()->GetInt(QStringLiteral("logon_show_db_path"), 1) > 0;

    const QStringList names =
        config_ ? config_->GetAliases().split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)
                : QStringList();
    QStringList items;
    for (QString name : names) {
        name = name.trimmed();
        if (!name.isEmpty())
            items << name;
    }
    if (items.isEmpty())
        throw Exception(_("Нет информации о доступных базах данных.\r\rНеобходима настройка системы."));
    cmbDataBaseNames->clear();
    for (const QString& name : items) {
        cmbDataBaseNames->addItem(name);
        cmbDataBaseNames->setItemData(cmbDataBaseNames->count() - 1,
                                      name + QStringLiteral("\r  ") + IBConnectStr(config_.get(), name), Qt::UserRole);
    }
    cmbDataBaseNames->setCurrentIndex(0);

    QString dbName, uid, pwd;
    if (IPtr<IRegistry> reg = openLogonKey(regPath_, false)) {
        dbName = reg->ReadString(QStringLiteral("DataBase"), QString());
        uid = reg->ReadString(QStringLiteral("UID"), QString());
        pwd = reg->ReadString(QStringLiteral("PWD"), QString());
    }
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(dbName, Qt::CaseInsensitive) == 0)
            cmbDataBaseNames->setCurrentIndex(i);
    edtUID->setText(uid);
    if (!uid.trimmed().isEmpty() && savePwd_)
        edtPWD->setText(DecryptLogonSecret(pwd));
    if (edtUID->text().trimmed().isEmpty()) {
        edtUID->setText(QStringLiteral("sysdba"));
        edtPWD->setText(DefaultAdminPassword());
    }
    chkSavePWD->setChecked(!edtPWD->text().isEmpty());
    chkSavePWD->setEnabled(savePwd_);
    refreshInfo();
}

QString TfrLogon::DataBaseName() const
{
    const int i = cmbDataBaseNames->currentIndex();
    return i < 0 ? QString() : cmbDataBaseNames->itemData(i, Qt::UserRole).toString().section(u'\r', 0, 0);
}

void TfrLogon::refreshInfo()
{
    const int i = cmbDataBaseNames->currentIndex();
    if (!showPath_ || i < 0) {
        labConnectInfo->clear();
        return;
    }
    labConnectInfo->setText(cmbDataBaseNames->itemData(i, Qt::UserRole).toString().section(u'\r', 1).trimmed());
}

IPtr<IDump> TfrLogon::ConnectParams()
{
    IPtr<IDump> params;
    if (!config_ || !config_->GetAlias(DataBaseName(), params) || !params)
        params = GetDumpIntf();
    params->set_ByName(QStringLiteral("CONNECTSTR"), Variant(IBConnectStr(config_.get(), DataBaseName())));
    params->set_ByName(QStringLiteral("UID"), Variant(UserName()));
    params->set_ByName(QStringLiteral("PWD"), Variant(Password()));
    return params;
}

void TfrLogon::SaveChoice()
{
    IPtr<IRegistry> reg = openLogonKey(regPath_, true);
    if (!reg)
        return;
    reg->WriteString(QStringLiteral("DataBase"), DataBaseName());
    reg->WriteString(QStringLiteral("UID"), UserName());
    const bool keep = savePwd_ && chkSavePWD->isChecked();
    reg->WriteString(QStringLiteral("PWD"), keep ? EncryptLogonSecret(Password()) : QString());
}

void TfrLogon::CheckEdits()
{
    if (UserName().isEmpty())
        ShowError(edtUID, Format(_("Нет данных в поле \"%s\""), {_("Пользователь")}));
}

// ---------------------------------------------------------------------------------------------------------------------
TfmLogonDlg::TfmLogonDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Title()->SetCaption(_("Вход в систему"));
    Title()->SetVisible(true);
    Title()->Measure();
    const int top = qMax(Title()->Height(), 0);
    Logon = NewCtrl<TfrLogon>(this, QStringLiteral("Logon"), QRect(4, top + 4, 330, 150));
    auto* lang = NewCtrl<TIndicatorPanel>(this, QStringLiteral("panLang"), QRect(8, top + 162, 28, 20));
    lang->TextColor = clWhite;
    panLang = lang;
    panLang->BevelOuter = bvLowered;
    panLang->SetColor(clNavy);
    panCaps = NewCtrl<TPanel>(this, QStringLiteral("panCaps"), QRect(40, top + 162, 40, 20));
    panCaps->BevelOuter = bvLowered;
    panCaps->SetCaption(QStringLiteral("Caps"));
    panCaps->setToolTip(_("Состояние клавиши <CapsLock>"));
    NewOkCancel(this, QPoint(168, top + 160), _("Отмена"), btnOk, btnCancel);
    KbdLayout = new TfxKbdLayout(this);
    SetComponentName(KbdLayout, QStringLiteral("KbdLayout"));
    KbdLayout->OnChange = [this](QObject*) { RefreshIndicators(); };
    SetClientWidth(338);
    SetClientHeight(top + 192);
    InitForm();
}

void TfmLogonDlg::RefreshIndicators()
{
    panLang->SetCaption(KbdLayout->LangISO().toUpper());
    panLang->setToolTip(KbdLayout->LangName());
    if (KbdLayout->CapsLock())
        panCaps->SetColor(clLime);
    else
        panCaps->SetParentColor(true);
    panCaps->update();
}

bool TfmLogonDlg::CloseQuery()
{
    if (!TfxForm::CloseQuery())
        return false;
    if (ModalResult() != mrOk)
        return true;
    Logon->CheckEdits();
    try {
        Logon->SaveChoice();
        if (!ConnectProc)
            throw Exception(_("Процедура подключения к базе данных не установлена."));
        setEnabled(false);
        QCoreApplication::processEvents();
        ConnectProc(Logon->DataBaseName(), Logon->ConnectParams().get(), UserData);
        setEnabled(true);
        return true;
    } catch (const EAbort&) {
        setEnabled(true);
        throw;
    } catch (const std::exception& e) {
        setEnabled(true);
        HandleException(e);
        if (dynamic_cast<const EDatabaseError*>(&e) || dynamic_cast<const ELogonError*>(&e)) {
            Logon->edtPWD->setFocus();
            return false;
        }
        SetModalResult(mrCancel);
        return true;
    }
}

bool ShowLogonDlg(const QString& title, const TLogonConnectProc& connectProc, void* userData, IDBConfig* config,
                  const QString& regPath)
{
    std::unique_ptr<TfmLogonDlg> dlg(new TfmLogonDlg(nullptr));
    if (!title.isEmpty())
        dlg->Title()->SetCaption(title);
    dlg->ConnectProc = connectProc;
    dlg->UserData = userData;
    dlg->Logon->Init(config, regPath);
    if (dlg->Logon->UserName().isEmpty())
        dlg->SetActiveControl(dlg->Logon->edtUID);
    else
        dlg->SetActiveControl(dlg->Logon->edtPWD);
    InitAppTitle();
    dlg->SetCaption(QGuiApplication::applicationDisplayName() + u' ' + TfxAppInfoPr::GetFileVerStr(false));
    dlg->RefreshIndicators();
    const bool ok = dlg->ShowModal() == mrOk;
    QCoreApplication::processEvents();
    return ok;
}

// ---------------------------------------------------------------------------------------------------------------------
TfxKbdLayout::TfxKbdLayout(QObject* AOwner) : QObject(nullptr)
{
    InitComponent(this, AOwner);
    if (layouts().isEmpty()) {
        watcher() = new TKbdWatcher;
        bool on = false;
        if (xkbCapsLock(on))
            trackedCaps() = on;
    }
    layouts().append(this);
    layout_ = currentLayout();
}

TfxKbdLayout::~TfxKbdLayout()
{
    layouts().removeOne(this);
    if (layouts().isEmpty()) {
        delete watcher();
        watcher() = nullptr;
    }
}

bool TfxKbdLayout::CapsLock() const
{
    bool on = false;
    return xkbCapsLock(on) ? on : trackedCaps();
}

QString TfxKbdLayout::LangName() const
{
    const QLocale::Language lang = QLocale::Language(layout_);
    if (lang == QLocale::AnyLanguage || lang == QLocale::C)
        return QStringLiteral("?");
    const QString name = QLocale(lang).nativeLanguageName();
    return name.isEmpty() ? QLocale::languageToString(lang) : name;
}

QString TfxKbdLayout::LangISO() const
{
    const QLocale::Language lang = QLocale::Language(layout_);
    if (lang == QLocale::AnyLanguage || lang == QLocale::C)
        return QStringLiteral("?");
    const QString code = QLocale::languageToCode(lang, QLocale::ISO639Part1);
    return code.isEmpty() ? QStringLiteral("?") : code;
}

void TfxKbdLayout::LayoutChanged()
{
    const int now = currentLayout();
    if (now == layout_)
        return;
    layout_ = now;
    OnChange(this);
}

void TfxKbdLayout::NotifyAll()
{
    for (TfxKbdLayout* l : layouts())
        l->OnChange(l);
}

QString DefaultAdminPassword()
{
    return DeploySettings().DefaultAdminPassword;
}
