#pragma once
// The keyboard-wedge hook: a scanner that types into the keyboard sends a whole code within a few milliseconds and
// ends it with Enter, while a person types far slower. The hook holds back printable key presses for a moment; keys
// that come as such a burst and end with Enter are taken as one scanned code and never reach the focused control,
// anything else is handed on to its receiver unchanged, in order.
#include "platform_os_global.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QKeyEvent;

class OS_EXPORT TfxKeyboardWedge : public QObject {
    Q_OBJECT
public:
    explicit TfxKeyboardWedge(QObject* parent = nullptr);
    ~TfxKeyboardWedge() override;

    // Watches every key press of the application while installed.
    void Install();
    void Uninstall();

    // The longest pause between two keys of a burst (milliseconds) and the shortest code taken as a scan.
    int MaxInterval = 30;
    int MinLength = 4;
    // Receives each scanned code (for the barcode server's Scan).
    std::function<void(const QString& code)> OnScan;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct THeldKey {
        QPointer<QObject> Receiver;
        std::unique_ptr<QKeyEvent> Event;
    };
    void replay();

    QList<std::shared_ptr<THeldKey>> held_;
    QElapsedTimer sinceLast_;
    QTimer timer_;
    bool replaying_ = false;
    bool installed_ = false;
};
