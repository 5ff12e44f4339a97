#include "Messages.h"

#include <QCoreApplication>

TMessageEvent::TMessageEvent(int msg, qintptr wParam, qintptr lParam)
    : QEvent(QEvent::Type(msg)), WParam(wParam), LParam(lParam)
{
}

TMessageEvent::~TMessageEvent() = default;

qintptr SendMessage(QObject* receiver, int msg, qintptr wParam, qintptr lParam)
{
    if (!receiver)
        return 0;
    TMessageEvent e(msg, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &e);
    return e.Result;
}

void PostMessage(QObject* receiver, int msg, qintptr wParam, qintptr lParam)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new TMessageEvent(msg, wParam, lParam));
}
