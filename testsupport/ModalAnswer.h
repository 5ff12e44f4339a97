#pragma once
// Answers the next modal window of a test: waits for it to come up, keeps the text of a message box, then runs the
// answer (keys typed into it).
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

inline void answerNext(std::function<void(QWidget*)> answer, QString* seen = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [answer, seen, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && seen)
            *seen = box->text();
        answer(modal);
    });
    timer->start();
}
