#pragma once
// Helpers of the dialog tests: the modal window of the moment, its named children, screenshots.
#include "ModalAnswer.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

template <class T>
T* child(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(std::string("no child ") + name);
    return w;
}

inline void screenshot(QWidget* w, const QString& name)
{
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// Runs the answer on the next modal window after the events that show it have been handled.
inline void whenShown(std::function<void(QWidget*)> answer)
{
    answerNext([answer](QWidget* modal) {
        QTimer::singleShot(20, modal, [answer, modal] {
            QApplication::processEvents();
            answer(modal);
        });
    });
}
