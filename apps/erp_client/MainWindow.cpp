#include "MainWindow.h"

#include "AppServ.h"
#include "SysEnv.h"
#include "ViewIntf.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>

QString MainWindowCaption()
{
    return QStringLiteral("%1 [%2: %3]")
        .arg(QGuiApplication::applicationDisplayName(), GetEnv(QStringLiteral("APP$UID")),
             GetEnv(QStringLiteral("APP$DBN")));
}

QWidget* CreateMainWindow()
{
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("fmMain"));
    window->setWindowTitle(MainWindowCaption());
    auto* label = new QLabel(MainWindowCaption(), window);
    label->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(label);
    window->setWindowState(Qt::WindowMaximized);
    SetMainForm(window);
    return window;
}
