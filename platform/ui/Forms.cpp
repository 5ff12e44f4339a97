#include "Forms.h"

#include "Exceptions.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

THandleExceptionProc FHandleExceptionProc;

void HandleException(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (FHandleExceptionProc) {
        FHandleExceptionProc(e);
        return;
    }
    const auto* ex = dynamic_cast<const Exception*>(&e);
    const QString text = ex ? ex->Message() : QString::fromUtf8(e.what());
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("offscreen"))
        QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(), text);
    else
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication::~TApplication() = default;

bool TApplication::SafeDeliver(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(Exception(QStringLiteral("Unknown error")));
    }
    return false;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    return SafeDeliver([&] { return QApplication::notify(receiver, event); });
}

void SafeHandle(const std::function<void()>& handler)
{
    TApplication::SafeDeliver([&] {
        handler();
        return true;
    });
}
