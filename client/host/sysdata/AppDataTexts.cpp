#include "AppDataTexts.h"

#include "AppIntf.h"
#include "SQLParams.h"
#include "XData.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// One of the two texts of the only row, parsed; root "lib" when it is empty.
IPtr<IXItem> loadText(IDataBase* db, const QString& column)
{
    IPtr<IDump> row;
    RunSelectSQL(db, QStringLiteral("select %1 from SYS$APPDATA").arg(column), static_cast<IDump*>(nullptr), row,
                 true);
    const QString text = VarToStr(row->get_ByName(column)).trimmed();
    IPtr<IXItem> root;
    GetXItemIntf(root);
    if (text.isEmpty())
        root->set_Name(QStringLiteral("lib"));
    else
        root->set_XML(text);
    return root;
}

struct TPlannedStep {
    IPtr<IXItem> handler;
    QString dll, proc;
    bool first;
};

bool hasStep(IXItem* handler, const QString& proc)
{
    for (int i = 0; i < handler->get_Count(); ++i) {
        IPtr<IXItem> step = handler->get_Items(i);
        if (step->get_Name() == u"exec" && VarToStr(step->get_Attr(QStringLiteral("proc"))) == proc)
            return true;
    }
    return false;
}

}  // namespace

void LoadReminderData(IDataBase* db, IPtr<IXItem>& root)
{
    root = loadText(db, QStringLiteral("REMINDER_DATA"));
    GetXItem(root.get(), QStringLiteral("rmds"));
}

void RegisterReminderHooks(IDataBase* db)
{
    IPtr<IXItem> root;
    LoadReminderData(db, root);
    IPtr<IXItem> reminders = FindXItem(root.get(), QStringLiteral("rmds"), true);
    IPtr<IfxAppData> data = AppData();
    IPtr<IXItemIndex> objects;
    IPtr<IXItemIndex> handlers;
    data->GetObjects(objects);
    data->GetActions(handlers);

    // Every lookup is made before the catalogue changes, so a missing element leaves it as it was.
    std::vector<TPlannedStep> plan;
    for (int r = 0; r < reminders->get_Count(); ++r) {
        IPtr<IXItem> reminder = reminders->get_Items(r);
        const QString objCode = VarToStrDef(XValue(reminder.get(), QStringLiteral("object"), QStringLiteral("DOC")),
                                            QStringLiteral("DOC"));
        IPtr<IXItem> object;
        IPtr<IXItem> rmdData;
        IPtr<IXItem> objCondition;
        if (!objects->Find(objCode, object) || !FindXItem(object.get(), QStringLiteral("rmd.data"), rmdData) ||
            !FindXItem(rmdData.get(), QStringLiteral("condition"), QStringLiteral("CODE"), QStringLiteral("action"),
                       true, objCondition))
            break;
        IPtr<IXItem> allValues = FindXItem(objCondition.get(), QStringLiteral("values"), true);
        IPtr<IXItem> ownCondition = FindXRecurse(reminder.get(), QStringLiteral("condition"), QStringLiteral("CODE"),
                                                 QStringLiteral("action"), true);
        IPtr<IXItem> watched = FindXItem(ownCondition.get(), QStringLiteral("values"), false);
        if (!watched)
            watched = allValues;
        QSet<QString> handled;
        for (int v = 0; v < watched->get_Count(); ++v) {
            IPtr<IXItem> value = watched->get_Items(v);
            const QString id = VarToStr(value->get_Attr(QStringLiteral("ID")));
            if (handled.contains(id))
                continue;
            handled.insert(id);
            const QString code = VarToStr(value->get_Attr(QStringLiteral("CODE")));
            IPtr<IXItem> full = FindXItem(allValues.get(), QStringLiteral("value"), QStringLiteral("CODE"), code, true);
            IPtr<IXItem> exec = FindXItem(full.get(), QStringLiteral("exec"), true);
            IPtr<IXItem> handler = handlers->GetItem(QStringLiteral("DOC.") + code);
            const QString proc = VarToStr(exec->get_Attr(QStringLiteral("proc")));
            const bool planned = std::any_of(plan.begin(), plan.end(), [&](const TPlannedStep& s) {
                return s.handler.get() == handler.get() && s.proc == proc;
            });
            if (!planned && !hasStep(handler.get(), proc))
                plan.push_back({handler, VarToStr(exec->get_Attr(QStringLiteral("dll"))), proc,
                                code.compare(QStringLiteral("delete"), Qt::CaseInsensitive) == 0});
        }
    }
    for (const TPlannedStep& s : plan) {
        IPtr<IXItem> step = s.first ? s.handler->Insert(0, QStringLiteral("exec")) : s.handler->Add(QStringLiteral("exec"));
        step->set_Attr(QStringLiteral("dll"), s.dll);
        step->set_Attr(QStringLiteral("proc"), s.proc);
    }
}

void GetGlobalObjectsScript(IDataBase* db, IPtr<IXItem>& script)
{
    IPtr<IXItem> root = loadText(db, QStringLiteral("SCRIPT_DATA"));
    IPtr<IXItem> scripts = GetXItem(root.get(), QStringLiteral("scripts"));
    script = GetXItem(scripts.get(), QStringLiteral("script"), QStringLiteral("code"), QStringLiteral("globalobjects"));
}
