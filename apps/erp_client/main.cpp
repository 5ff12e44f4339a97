// erp_client: the main client program. The start-up table fills the hooks and registries first; then the program
// block: the guards, the splash, the main data module (logon and session), the desk and the window loop.
//
// -screenshot=FILE (any switch form of the environment: -screenshot FILE, /screenshot:FILE) runs the program without
// a person: once the desk has navigated it is saved as a PNG picture to FILE and the program ends; every message
// box on the way is written to standard error and answered with its default button, any other dialog is written and
// cancelled. -news_url=URL sets the address of the system news feed (a deployment setting) for the run.
#include "AppServ.h"
#include "ClientStartup.h"
#include "DeskForm.h"
#include "DMData.h"
#include "DeploySettings.h"
#include "Forms.h"
#include "LangDlg.h"
#include "MainWindow.h"
#include "ViewIntf.h"
#include "SessionDlgs.h"
#include "SysEnv.h"
#include "SysServ.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>

FX_VERSION_INFO("ProductKey=erp_client\nProductName=Тарвел Корпорация\nFileVersion=" FX_FILE_VERSION
                "\nProductVersion=" FX_FILE_VERSION "\n")

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's interception of __tls_get_addr records a bogus range for a thread-local block of the database
// client's libraries, and its leak scan crashed reading it; without it those blocks are still scanned.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace {

void tell(const QString& text)
{
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Answers the modal windows of a run without a person.
class TBatchAnswers : public QObject {
public:
    TBatchAnswers()
    {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == last_)
            return;
        last_ = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            tell(QStringLiteral("message: ") + box->text());
            QPointer<QMessageBox> target = box;
            QTimer::singleShot(0, box, [target] {
                if (!target)
                    return;
                if (QAbstractButton* b = target->defaultButton())
                    b->click();
                else
                    target->reject();
            });
            return;
        }
        tell(QStringLiteral("dialog: ") + modal->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            QPointer<QDialog> target = dialog;
            QTimer::singleShot(0, dialog, [target] {
                if (target)
                    target->reject();
            });
        }
    }

    QTimer timer_;
    QPointer<QWidget> last_;
};

QString screenshotFile()
{
    IPtr<IfxEnv> env = Env();
    return env ? env->GetStr(QStringLiteral("screenshot"), QString()).trimmed() : QString();
}

// Saves the desk once it has navigated and is drawn, then ends the run (the desk's own close would ask the user).
void scheduleScreenshot(TfmDesk* desk, const QString& file)
{
    QPointer<TfmDesk> target = desk;
    auto* poll = new QTimer(desk);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, desk, [target, poll, file] {
        if (!target || !MainWindowNavigated(target))
            return;
        poll->stop();
        QTimer::singleShot(300, target, [target, file] {
            if (!target)
                return;
            QDir().mkpath(QFileInfo(file).absolutePath());
            if (!target->grab().save(file, "PNG"))
                tell(QStringLiteral("screenshot not saved: ") + file);
            QCoreApplication::exit(0);
        });
    });
    poll->start();
}

int runProgram()
{
    if (!SelectLanguageAtStart() || !CheckComCtl32() || !AskRunSecondCopy())
        return 0;
    std::unique_ptr<TfmLogo> logo(new TfmLogo(nullptr));
    if (!DevEnvRunning()) {
        logo->show();
        logo->repaint();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<TdmData> data;
    std::unique_ptr<TfmDesk> window;
    try {
        data = std::make_unique<TdmData>(nullptr);
        window.reset(CreateMainWindow());
    } catch (const std::exception& e) {
        HandleException(e);
    }
    logo.reset();
    if (!window) {
        data.reset();
        return 1;
    }
    window->setAttribute(Qt::WA_QuitOnClose, true);
    window->show();
    const QString shot = screenshotFile();
    if (!shot.isEmpty())
        scheduleScreenshot(window.get(), shot);
    const int result = QApplication::exec();
    SetMainForm(nullptr);
    window.reset();
    data.reset();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Тарвел Корпорация"));
    app.setObjectName(QStringLiteral("erp_client"));
    ClientStartup_Run(FX_HINSTANCE);
    if (IPtr<IfxEnv> env = Env()) {
        const QString newsURL = env->GetStr(QStringLiteral("news_url"), QString()).trimmed();
        if (!newsURL.isEmpty()) {
            TDeploySettings settings = DeploySettings();
            settings.NewsURL = newsURL;
            SetDeploySettings(settings);
        }
    }
    std::unique_ptr<TBatchAnswers> batch;
    if (!screenshotFile().isEmpty())
        batch = std::make_unique<TBatchAnswers>();
    int result = 1;
    try {
        result = runProgram();
    } catch (const std::exception& e) {
        HandleException(e);
    }
    batch.reset();
    ClientStartup_Done();
    return result;
}
