#include "Forms.h"

#include "Exceptions.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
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

int ApplicationMessageBox(const QString& text, const QString& caption, int flags)
{
    using SB = QMessageBox::StandardButton;
    struct Row {
        QList<SB> buttons;
        SB escape;
    };
    static const Row rows[] = {
        {{SB::Ok}, SB::Ok},
        {{SB::Ok, SB::Cancel}, SB::Cancel},
        {{SB::Abort, SB::Retry, SB::Ignore}, SB::Abort},
        {{SB::Yes, SB::No, SB::Cancel}, SB::Cancel},
        {{SB::Yes, SB::No}, SB::No},
        {{SB::Retry, SB::Cancel}, SB::Cancel},
    };
    const int kind = flags & 0xF;
    const Row& row = rows[kind < 6 ? kind : 0];
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
    }
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    for (SB b : row.buttons)
        box.addButton(b);
    const int def = (flags & 0xF00) >> 8;
    box.setDefaultButton(row.buttons.value(def < row.buttons.size() ? def : 0));
    box.setEscapeButton(box.button(row.escape));
    box.exec();
    static const QMap<SB, int> codes = {{SB::Ok, IDOK},       {SB::Cancel, IDCANCEL}, {SB::Abort, IDABORT},
                                        {SB::Retry, IDRETRY}, {SB::Ignore, IDIGNORE}, {SB::Yes, IDYES},
                                        {SB::No, IDNO}};
    QAbstractButton* clicked = box.clickedButton();
    const SB pressed = clicked ? box.standardButton(clicked) : row.escape;
    return codes.value(pressed, codes.value(row.escape));
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(prompt, &box);
    auto* edit = new QLineEdit(value, &box);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->selectAll();
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    box.setMinimumWidth(320);
    edit->setFocus();
    if (box.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}
