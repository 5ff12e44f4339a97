#include "FxKeyboardWedge.h"

#include <QCoreApplication>
#include <QKeyEvent>

TfxKeyboardWedge::TfxKeyboardWedge(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TfxKeyboardWedge::replay);
}

TfxKeyboardWedge::~TfxKeyboardWedge()
{
    Uninstall();
}

void TfxKeyboardWedge::Install()
{
    if (installed_ || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
}

void TfxKeyboardWedge::Uninstall()
{
    if (!installed_)
        return;
    replay();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    installed_ = false;
}

// The held keys were typed by a person: they go on to their receivers as they came.
void TfxKeyboardWedge::replay()
{
    timer_.stop();
    const auto held = std::exchange(held_, {});
    replaying_ = true;
    for (const auto& key : held)
        if (key->Receiver)
            QCoreApplication::sendEvent(key->Receiver, key->Event.get());
    replaying_ = false;
}

bool TfxKeyboardWedge::eventFilter(QObject* watched, QEvent* event)
{
    if (replaying_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool inBurst = !held_.isEmpty() && sinceLast_.isValid() && sinceLast_.elapsed() <= MaxInterval;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && inBurst && held_.size() >= MinLength) {
        QString code;
        for (const auto& k : std::as_const(held_))
            code += k->Event->text();
        held_.clear();
        timer_.stop();
        if (OnScan)
            OnScan(code);
        return true;
    }
    const QString text = key->text();
    const bool printable = text.size() == 1 && text[0].isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable || (!held_.isEmpty() && !inBurst)) {
        replay();
        if (!printable)
            return false;
    }
    auto copy = std::make_shared<THeldKey>();
    copy->Receiver = watched;
    copy->Event = std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                                              key->count());
    held_.append(copy);
    sinceLast_.start();
    timer_.start(MaxInterval + 1);
    return true;
}
