// Actions without handlers find their target: the focused control, its parents, the window, the application.
#include "ActnList.h"
#include "Controls.h"
#include "Menus.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Handles only the one target it is told, and records what it was offered and what it did.
class TTargetAction : public TAction {
    Q_OBJECT
public:
    explicit TTargetAction(QObject* owner) : TAction(owner) {}
    QObject* Accepts = nullptr;
    QList<QObject*> Offered;
    QObject* Executed = nullptr;
    QObject* Updated = nullptr;
    bool HandlesTarget(QObject* target) override
    {
        Offered << target;
        return target == Accepts;
    }
    void ExecuteTarget(QObject* target) override { Executed = target; }
    void UpdateTarget(QObject* target) override { Updated = target; }
};

}  // namespace

TEST(ActnList, ActionsWithoutHandlersAreOfferedToTheFocusChainThenTheWindowThenTheApplication)
{
    TForm form;
    auto* panel = new TPanel(&form);
    auto* edit = new TEdit(panel);
    auto* action = new TTargetAction(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    const QList<QObject*> chain{edit, panel, &form, qApp};

    struct Case {
        const char* name;
        QObject* accepts;
        int offered;  // how much of the chain was asked before the search ended
    };
    const Case cases[] = {
        {"the focused control", edit, 1},
        {"its parent", panel, 2},
        {"the window", &form, 3},
        {"the application", qApp, 4},
        {"nobody", nullptr, 4},
    };
    for (const Case& c : cases) {
        action->Accepts = c.accepts;
        action->Offered.clear();
        action->Executed = action->Updated = nullptr;
        EXPECT_EQ(action->Execute(), c.accepts != nullptr) << c.name;
        EXPECT_EQ(action->Executed, c.accepts) << c.name;
        EXPECT_EQ(action->Offered, chain.mid(0, c.offered)) << c.name;
        action->Update();
        EXPECT_EQ(action->Updated, c.accepts) << c.name;
        EXPECT_EQ(action->isEnabled(), c.accepts != nullptr) << "with no target and no handler it is disabled";
    }

    // A handler of its own wins: no target is looked for.
    int ran = 0;
    action->OnExecute = [&](QObject*) { ++ran; };
    action->Accepts = edit;
    action->Offered.clear();
    action->Executed = nullptr;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(action->Offered.isEmpty());

    // The idle hook updates the actions of visible windows when the loop runs out of events.
    action->OnExecute = {};
    action->Accepts = nullptr;
    action->setEnabled(true);
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(action->isEnabled());
}

#include "ActnListTest.moc"
