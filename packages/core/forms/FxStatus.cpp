#include "FxStatus.h"

#include "AppServ.h"
#include "ComCtrls.h"
#include "FxIntf.h"
#include "FxLayouts.h"
#include "FxModules.h"
#include "SysClasses.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QMovie>
#include <QMutex>
#include <dlfcn.h>
#include <map>

namespace {
struct Animations {
    QMutex lock;
    std::map<HMODULE, QHash<QString, QByteArray>> byModule;
};

Animations& animations()
{
    static Animations a;
    return a;
}

void processMessages()
{
    QApplication::processEvents();
}

TLabel* makeLabel(QWidget* owner, const QString& name, const QString& text)
{
    auto* l = new TLabel(owner);
    SetComponentName(l, name);
    l->setText(text);
    l->resize(300, l->sizeHint().height());
    return l;
}
}  // namespace

void RegisterAnimationResource(HMODULE module, const QString& name, const QByteArray& data)
{
    QMutexLocker locker(&animations().lock);
    animations().byModule[module].insert(name.toUpper(), data);
}

QByteArray LoadAnimationResource(HMODULE module, const QString& name)
{
    QMutexLocker locker(&animations().lock);
    const auto it = animations().byModule.find(module);
    return it == animations().byModule.end() ? QByteArray() : it->second.value(name.toUpper());
}

// ---- status frame ---------------------------------------------------------------------------------------------------
TfrStatus::TfrStatus(QObject* AOwner) : TFrame(AOwner)
{
    setObjectName(QStringLiteral("frStatus"));
    resize(320, 110);
    layData = new TfxLayoutGrid(this);
    SetComponentName(layData, QStringLiteral("layData"));
    SetControlAlign(layData, alClient);
    layData->SetScrollBars(ssNone);
    Animate = new QLabel(this);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->setFixedSize(272, 60);
    Animate->setAlignment(Qt::AlignCenter);
    labLab = makeLabel(this, QStringLiteral("labLab"), QStringLiteral("Обработка данных..."));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    labLab->setFont(bold);
    ProgressBar = new TProgressBar(this);
    SetComponentName(ProgressBar, QStringLiteral("ProgressBar"));
    ProgressBar->SetRange(0, 100);
    ProgressBar->Step = 1;
    ProgressBar->resize(300, 16);
    labTxt = makeLabel(this, QStringLiteral("labTxt"), QStringLiteral("Running..."));
    layData->Layout()->SetGrouping(true);
    for (QWidget* c : {static_cast<QWidget*>(Animate), static_cast<QWidget*>(labLab),
                       static_cast<QWidget*>(ProgressBar), static_cast<QWidget*>(labTxt)})
        layData->Panels()->Add()->SetControl(c);
    Animate->setVisible(false);
    ProgressBar->setVisible(false);
    labLab->clear();
}

TfrStatus::~TfrStatus()
{
    releaseAnimation();
}

HRESULT TfrStatus::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IStatus::IID || iid == IUnknown::IID) {
        *obj = static_cast<IStatus*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

QString TfrStatus::Get_Lab()
{
    return labLab->text();
}

void TfrStatus::Set_Lab(const QString& text)
{
    labLab->setText(text);
    labTxt->clear();
}

QString TfrStatus::Get_Txt()
{
    return labTxt->text();
}

void TfrStatus::Set_Txt(const QString& text)
{
    labTxt->setText(text);
    processMessages();
}

bool TfrStatus::Get_Cancel()
{
    processMessages();
    return cancel_;
}

bool TfrStatus::loadAnimation()
{
    if (library_)
        return movie_ != nullptr;
    const int sep = AnimationName.indexOf(QLatin1Char(';'));
    if (sep < 0)
        return false;
    const QString path = TfxModuleLink::ModulePath(AnimationName.left(sep));
    library_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library_)
        return false;
    movieData_ = LoadAnimationResource(library_, AnimationName.mid(sep + 1));
    if (movieData_.isEmpty())
        return false;
    auto* buffer = new QBuffer(&movieData_);
    movie_ = new QMovie(buffer, QByteArray(), this);
    buffer->setParent(movie_);
    if (!movie_->isValid()) {
        delete movie_;
        movie_ = nullptr;
        return false;
    }
    Animate->setMovie(movie_);
    return true;
}

void TfrStatus::releaseAnimation()
{
    if (movie_) {
        Animate->setMovie(nullptr);
        delete movie_;
        movie_ = nullptr;
    }
    movieData_.clear();
    if (library_) {
        dlclose(library_);
        library_ = nullptr;
    }
}

void TfrStatus::startAnimation()
{
    if (!loadAnimation())
        return;
    Animate->setVisible(true);
    if (movie_->state() != QMovie::Running)
        movie_->start();
}

void TfrStatus::stopAnimation()
{
    if (movie_)
        movie_->stop();
}

bool TfrStatus::AnimationActive() const
{
    return movie_ && movie_->state() == QMovie::Running;
}

void TfrStatus::Show(const QString& lab, int max)
{
    cancel_ = false;
    startAnimation();
    ProgressBar->setVisible(max > 0);
    if (max > 0) {
        ProgressBar->SetRange(0, max);
        ProgressBar->Step = 1;
        ProgressBar->SetPosition(0);
    }
    if (!lab.isEmpty())
        Set_Lab(lab);
    setVisible(true);
    layData->EnsureLayout();
    if (ControlAlign(layData) == alClient)
        if (auto* form = qobject_cast<TfxForm*>(GetParentForm(this)); form && form->BorderStyle() == bsDialog)
            form->FitSize();
}

void TfrStatus::Show(const QString& lab, const QString& txt)
{
    Show(lab, 0);
    Set_Txt(txt);
}

void TfrStatus::Hide()
{
    stopAnimation();
    Animate->setVisible(false);
    ProgressBar->setVisible(false);
    labLab->clear();
    labTxt->clear();
    setVisible(false);
    releaseAnimation();
}

void TfrStatus::Pause()
{
    stopAnimation();
    processMessages();
}

void TfrStatus::StepIt(const QString& text)
{
    startAnimation();
    if (ProgressBar->isVisibleTo(this)) {
        if (ProgressBar->Position() >= ProgressBar->Max())
            ProgressBar->SetPosition(0);
        ProgressBar->StepBy(ProgressBar->Step);
    }
    if (!text.isEmpty())
        Set_Txt(text);
    else
        processMessages();
}

// ---- status window --------------------------------------------------------------------------------------------------
TfmStatusView::TfmStatusView(QObject* AOwner) : TfxForm(AOwner)
{
    setObjectName(QStringLiteral("fmStatusView"));
    SetBorderStyle(bsDialog);
    setWindowFlags((windowFlags() & ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                      Qt::WindowContextHelpButtonHint)) |
                   Qt::CustomizeWindowHint);
    InitForm({foSyncFontName, foSyncScale}, false);
    frStatus = new TfrStatus(this);
    frStatus->move(8, 8);
    btnCancel = new TButton(this);
    SetComponentName(btnCancel, QStringLiteral("btnCancel"));
    btnCancel->setText(QStringLiteral("Отмена"));
    btnCancel->OnClick = [this](QObject* s) { btnCancelClick(s); };
    resize(frStatus->width() + 16, frStatus->height() + btnCancel->height() + 24);
}

TfmStatusView::~TfmStatusView()
{
    Hide();
}

void* TfmStatusView::GetInterfaceEntry(const GUID& iid)
{
    if (iid == IStatus::IID)
        return static_cast<IStatus*>(this);
    return TfxForm::GetInterfaceEntry(iid);
}

void TfmStatusView::Init(const QString& caption, const QString& animation, bool canCancel)
{
    if (!caption.isEmpty())
        SetCaption(caption);
    btnCancel->setVisible(canCancel);
    frStatus->AnimationName = animation;
}

void TfmStatusView::showWindow()
{
    frStatus->layData->LayoutChanged();
    frStatus->layData->EnsureLayout();
    const int frameW = qMax(frStatus->width(), frStatus->layData->NaturalWidth());
    const int frameH = frStatus->layData->NaturalHeight();
    frStatus->resize(frameW, frameH);
    const int buttonH = btnCancel->isVisibleTo(this) ? btnCancel->height() + 8 : 0;
    setFixedSize(frStatus->width() + 16, frameH + 16 + buttonH);
    btnCancel->move(width() - 8 - btnCancel->width(), frameH + 16);
    if (shown_)
        return;
    prevActive_ = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || !w->isEnabled())
            continue;
        w->setEnabled(false);
        disabled_ << w;
    }
    try {
        TForm::Show();
        shown_ = true;
    } catch (...) {
        for (const QPointer<QWidget>& w : std::as_const(disabled_))
            if (w)
                w->setEnabled(true);
        disabled_.clear();
        throw;
    }
}

void TfmStatusView::Show(const QString& lab, int max)
{
    frStatus->Show(lab, max);
    showWindow();
    QApplication::processEvents();
}

void TfmStatusView::Show(const QString& lab, const QString& txt)
{
    frStatus->Show(lab, txt);
    showWindow();
    QApplication::processEvents();
}

void TfmStatusView::Hide()
{
    if (shown_) {
        setVisible(false);
        shown_ = false;
        for (const QPointer<QWidget>& w : std::as_const(disabled_))
            if (w)
                w->setEnabled(true);
        disabled_.clear();
        QWidget* active = QApplication::activeWindow();
        if ((!active || !active->isEnabled()) && prevActive_) {
            prevActive_->activateWindow();
            QApplication::setActiveWindow(prevActive_);
        }
    }
    if (frStatus)
        frStatus->Hide();
}

void TfmStatusView::btnCancelClick(QObject*)
{
    frStatus->Set_Cancel(true);
}

// ---- script object --------------------------------------------------------------------------------------------------
void* TfxStatus::GetInterfaceEntry(const GUID& iid)
{
    if (iid == IObjectRTTI::IID)
        return static_cast<IObjectRTTI*>(this);
    return TfmStatusView::GetInterfaceEntry(iid);
}

namespace {
const Variant& arg(const Variant& params, int k)
{
    return params.At(params.ArrayLowBound() + k);
}
}  // namespace

Variant TfxStatus::GetProp(TObject*, const QString&, const QString& name)
{
    if (name == QLatin1String("LAB"))
        return Get_Lab();
    if (name == QLatin1String("TXT"))
        return Get_Txt();
    if (name == QLatin1String("CANCEL"))
        return Get_Cancel();
    return Variant();
}

void TfxStatus::SetProp(TObject*, const QString&, const QString& name, const Variant& value)
{
    if (name == QLatin1String("LAB"))
        Set_Lab(value.ToString());
    else if (name == QLatin1String("TXT"))
        Set_Txt(value.ToString());
    else if (name == QLatin1String("CANCEL"))
        Set_Cancel(value.ToBool());
}

Variant TfxStatus::CallMethod(TObject*, const QString&, const QString& name, Variant& params)
{
    if (name == QLatin1String("CREATE")) {
        IPtr<IStatus> status;
        CreateStatusIntf(arg(params, 0).ToString(), arg(params, 1).ToString(), arg(params, 2).ToBool(), status);
        return Variant(status);
    }
    if (name == QLatin1String("SHOW"))
        Show(arg(params, 0).ToString(), arg(params, 1).ToInt());
    else if (name == QLatin1String("HIDE"))
        Hide();
    else if (name == QLatin1String("PAUSE"))
        Pause();
    else if (name == QLatin1String("STEPIT"))
        StepIt(arg(params, 0).ToString());
    return Variant();
}

void CreateStatusIntf(const QString& caption, const QString& animation, bool canCancel, IPtr<IStatus>& status)
{
    TfxStatus* form = CreateForm<TfxStatus>(nullptr);
    status = IPtr<IStatus>(static_cast<IStatus*>(form));
    form->Init(caption, animation, canCancel);
}

namespace {
const bool installed = [] {
    FGetStatusIntf = &CreateStatusIntf;
    RegisterRTTI(QStringLiteral("TfxStatus"), [] {
        TfxStatus* form = CreateForm<TfxStatus>(nullptr);
        return IPtr<IObjectRTTI>(static_cast<IObjectRTTI*>(form));
    });
    return true;
}();
}  // namespace
