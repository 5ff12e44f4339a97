#include "XUStdTypes.h"

#include "ActnList.h"
#include "Controls.h"
#include "DBListCombo.h"
#include "DataCtrls.h"
#include "FxDBCtrls.h"
#include "FxLayouts.h"
#include "LcLib.h"
#include "Menus.h"
#include "SysDump.h"
#include "SysServ.h"
#include "XData.h"
#include "XUTech.h"
#include "fxActions.h"
#include "fxDataActns.h"
#include "fxEdits.h"
#include "fxExtCtrls.h"
#include "fxMenus.h"
#include "fxStdCtrls.h"

#include <QPlainTextEdit>
#include <cmath>

namespace {
QString attrText(IXItem* item, const QString& name)
{
    return VarToStr(item->get_Attr(name));
}

bool attrTrue(IXItem* item, const QString& name)
{
    return attrText(item, name).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString childText(IXItem* item, const QString& name, bool& found)
{
    IPtr<IXItem> c;
    found = item->FindItem(name, c) && c;
    if (!found)
        return {};
    return c->get_IsCDATA() ? c->get_CDATA() : VarToStr(c->get_Value());
}

bool has(IDump* values, const char* name)
{
    return values->IndexOf(QString::fromLatin1(name)) >= 0;
}

QObject* createClass(TXULayout* layout, IXItem* typeData, const char* fallback)
{
    const QString cls = attrText(typeData, QStringLiteral("class"));
    if (cls.isEmpty())
        return fallback ? CreateComponent(QString::fromLatin1(fallback), layout->get_Owner()) : nullptr;
    return CreateComponent(cls, layout->get_Owner());
}

TfxEditLabel* labelOf(QObject* instance)
{
    TPropInfo info;
    if (!FindPropInfo(instance, QStringLiteral("Lab"), info) || info.Kind != TPropKind::Class)
        return nullptr;
    return qobject_cast<TfxEditLabel*>(GetObjectProp(instance, info.Name));
}

void putLabel(QObject* instance, IDump* values)
{
    if (TfxEditLabel* lab = labelOf(instance); lab && lab->Visible())
        values->set_ByName(QStringLiteral("Label"), Variant(lab->Caption()));
}

void setSqlText(QObject* component, const QString& text)
{
    TPropInfo info;
    if (!FindPropInfo(component, QStringLiteral("sql"), info))
        return;
    if (info.Kind == TPropKind::StringList)
        SetPropValue(component, info, QVariant(text.split(u'\n')));
    else
        SetPropValue(component, info, QVariant(text));
}

TActionList* layoutActionList(TXULayout* layout)
{
    QObject* owner = layout->get_Owner();
    if (auto* list = qobject_cast<TActionList*>(FindComponent(owner, QStringLiteral("actionlist"))))
        return list;
    auto* list = new TActionList(owner);
    SetComponentName(list, QStringLiteral("actionlist"));
    list->SetImages(ActionImages()->GetImages());
    return list;
}

template <class T>
void registerType(const char* name)
{
    XUTypeLib()->RegisterType(QString::fromLatin1(name),
                              [](const QString&, IPtr<IXUType>& h) { h = make_intf<T, IXUType>(); });
}
}  // namespace

// ---- component and control --------------------------------------------------------------------------------------

QObject* TComponentXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem* typeData)
{
    return createClass(layout, typeData, nullptr);
}

void TComponentXUType::InitInstance(QObject* instance, TXULayout* layout, TXUWidget*, IXItem* typeInfo,
                                    IXItem* typeData)
{
    RCDATA::InitProps(layout->get_Owner(), instance, typeInfo, typeData);
}

void TControlXUType::InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                                  IXItem* typeData)
{
    TComponentXUType::InitInstance(instance, layout, widget, typeInfo, typeData);
    // the cell remembers the control's size as the description left it
    if (auto* control = qobject_cast<QWidget*>(instance))
        if (auto* grid = qobject_cast<TfxLayoutGrid*>(control->parentWidget())) {
            TfxLayoutPanel* cell = nullptr;
            if (grid->Layout()->FindControl(control, cell)) {
                cell->SetControl(nullptr);
                cell->SetControl(control);
            }
        }
    if (TfxEditLabel* lab = labelOf(instance); lab && !lab->Caption().isEmpty())
        lab->SetVisible(true);
    const QString popup = attrText(typeData, QStringLiteral("menupopup"));
    TPropInfo info;
    if (!popup.isEmpty() && FindPropInfo(instance, QStringLiteral("PopupMenu"), info))
        SetObjectProp(instance, info.Name, layout->GetInstance(popup, true));
}

QObject* TLayoutXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem*)
{
    auto* grid = new TfxLayoutGrid(layout->get_Owner());
    SetControlAlign(grid, alClient);
    return grid;
}

void TLayoutXUType::InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                                 IXItem* typeData)
{
    TControlXUType::InitInstance(instance, layout, widget, typeInfo, typeData);
    if (auto* grid = qobject_cast<TfxLayoutGrid*>(instance))
        grid->Layout()->SetGrouping(attrTrue(typeData, QStringLiteral("border")));
}

// ---- edit -------------------------------------------------------------------------------------------------------

QObject* TEditXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem* typeData)
{
    return createClass(layout, typeData, "TfxEdit");
}

void TEditXUType::InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                               IXItem* typeData)
{
    typeData->set_Attr(QStringLiteral("autoheight"), Variant(false));
    TControlXUType::InitInstance(instance, layout, widget, typeInfo, typeData);
}

void TEditXUType::GetData(QObject* instance, TXUWidget*, IDump* values)
{
    if (auto* edit = qobject_cast<TfxCustomEdit*>(instance)) {
        values->set_ByName(QStringLiteral("Text"), Variant(edit->GetText()));
        const bool empty = edit->GetText().isEmpty();
        if (auto* plain = qobject_cast<TfxEdit*>(instance)) {
            if (plain->EditType() != etText) {
                Variant value(Null);
                if (!empty)
                    value = plain->EditType() == etInteger ? Variant(plain->GetAsInteger()) : Variant(plain->GetAsFloat());
                values->set_ByName(QStringLiteral("Value"), value);
            }
        } else if (auto* date = qobject_cast<TfxCustomDateEdit*>(instance)) {
            values->set_ByName(QStringLiteral("Value"), date->IsEmpty() ? Variant(Null) : Variant(date->GetDate()));
        } else if (auto* db = qobject_cast<TfxCustomDBEdit*>(instance)) {
            values->set_ByName(QStringLiteral("Value"), db->GetKeyValue());
        }
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(instance)) {
        values->set_ByName(QStringLiteral("Text"), Variant(memo->toPlainText()));
    } else if (auto* combo = qobject_cast<QComboBox*>(instance)) {
        values->set_ByName(QStringLiteral("Text"), Variant(combo->currentText()));
        values->set_ByName(QStringLiteral("Index"), Variant(combo->currentIndex()));
        if (auto* list = qobject_cast<TDBListCombo*>(instance))
            values->set_ByName(QStringLiteral("Value"), list->KeyValue());
        else if (QString::fromLatin1(instance->metaObject()->className()).compare("TCrcComboBox", Qt::CaseInsensitive) == 0)
            values->set_ByName(QStringLiteral("Value"),
                               Variant(combo->currentIndex() < 0 ? -1 : combo->currentData().toInt()));
    } else {
        TPropInfo info;
        if (FindPropInfo(instance, QStringLiteral("Text"), info) && info.Kind == TPropKind::String)
            values->set_ByName(QStringLiteral("Text"), Variant(GetPropValue(instance, info).toString()));
    }
    putLabel(instance, values);
}

void TEditXUType::SetData(QObject* instance, TXUWidget*, IDump* values)
{
    const Variant value = has(values, "Value") ? values->get_ByName(QStringLiteral("Value")) : Variant();
    if (auto* plain = qobject_cast<TfxEdit*>(instance)) {
        if (has(values, "Value")) {
            if (value.IsEmptyOrNull())
                plain->SetText(QString());
            else if (plain->EditType() == etText)
                plain->SetText(VarToStr(value));
            else if (plain->EditType() == etInteger)
                plain->SetAsInteger(value.ToInt());
            else
                plain->SetAsFloat(value.ToDouble());
        } else if (has(values, "Text")) {
            plain->SetText(VarToStr(values->get_ByName(QStringLiteral("Text"))));
        }
    } else if (auto* date = qobject_cast<TfxCustomDateEdit*>(instance)) {
        if (has(values, "Value"))
            date->SetDate(value.IsEmptyOrNull() ? TDateTime(NullDate) : value.ToDateTime());
    } else if (auto* db = qobject_cast<TfxCustomDBEdit*>(instance)) {
        if (has(values, "Value"))
            db->SetKeyValue(value);
    } else if (qobject_cast<TfxCustomEdit*>(instance)) {
        // other edits of the library take nothing
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(instance)) {
        if (has(values, "Text"))
            memo->setPlainText(VarToStr(values->get_ByName(QStringLiteral("Text"))));
    } else if (auto* combo = qobject_cast<QComboBox*>(instance)) {
        if (auto* list = qobject_cast<TDBListCombo*>(instance)) {
            if (has(values, "Value"))
                list->SetKeyValue(value);
        } else if (QString::fromLatin1(instance->metaObject()->className()).compare("TCrcComboBox", Qt::CaseInsensitive) == 0) {
            if (has(values, "Value")) {
                const int index = combo->findData(value.ToInt());
                if (index >= 0 && index != combo->currentIndex())
                    combo->setCurrentIndex(index);
            }
        } else {
            auto* fx = qobject_cast<TfxCustomComboBox*>(instance);
            const int style = fx ? int(fx->Style()) : (combo->isEditable() ? 0 : 2);
            if (has(values, "Text") && (style == 0 || style == 1 || style == 4))
                combo->setEditText(VarToStr(values->get_ByName(QStringLiteral("Text"))));
            if (has(values, "Index"))
                combo->setCurrentIndex(values->get_ByName(QStringLiteral("Index")).ToInt());
        }
    } else if (has(values, "Text")) {
        TPropInfo info;
        if (FindPropInfo(instance, QStringLiteral("Text"), info) && info.Kind == TPropKind::String)
            SetPropValue(instance, info, QVariant(VarToStr(values->get_ByName(QStringLiteral("Text")))));
    }
}

// ---- date period, button, check box -----------------------------------------------------------------------------

QObject* TDatePeriodXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem*)
{
    return new TfxDatePeriodEdit(layout->get_Owner());
}

void TDatePeriodXUType::GetData(QObject* instance, TXUWidget*, IDump* values)
{
    auto* edit = qobject_cast<TfxDatePeriodEdit*>(instance);
    if (!edit)
        return;
    values->set_ByName(QStringLiteral("DTLo"), Variant(edit->GetDateLo()));
    values->set_ByName(QStringLiteral("DTHi"), Variant(edit->GetDateTimeHi()));
    values->set_ByName(QStringLiteral("interval"), Variant(edit->IntervalOrd()));
    values->set_ByName(QStringLiteral("Text"), Variant(edit->GetText()));
    putLabel(instance, values);
}

void TDatePeriodXUType::SetData(QObject* instance, TXUWidget*, IDump* values)
{
    auto* edit = qobject_cast<TfxDatePeriodEdit*>(instance);
    if (!edit)
        return;
    const TfxDateIntervalType interval =
        has(values, "interval") ? TfxDateIntervalType(values->get_ByName(QStringLiteral("interval")).ToInt())
                                : edit->Interval();
    const TDateTime lo = has(values, "DTLo") ? values->get_ByName(QStringLiteral("DTLo")).ToDateTime() : edit->GetDateLo();
    const TDateTime hi = has(values, "DTHi") ? values->get_ByName(QStringLiteral("DTHi")).ToDateTime() : edit->GetDateHi();
    edit->SetPeriod(interval, lo, TDateTime(std::floor(hi.Value)));
}

QObject* TButtonXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem* typeData)
{
    return createClass(layout, typeData, "TfxButton");
}

QObject* TCheckBoxXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem* typeData)
{
    return createClass(layout, typeData, "TfxCheckBox");
}

void TCheckBoxXUType::GetData(QObject* instance, TXUWidget*, IDump* values)
{
    bool checked = false;
    QString caption;
    if (auto* fx = qobject_cast<TfxCustomCheckBox*>(instance)) {
        checked = fx->Checked();
        caption = GetPropValue(fx, QStringLiteral("Caption")).toString();
    } else if (auto* box = qobject_cast<QCheckBox*>(instance)) {
        checked = box->isChecked();
        caption = box->text();
    } else {
        return;
    }
    values->set_ByName(QStringLiteral("Checked"), Variant(checked));
    if (checked)
        values->set_ByName(QStringLiteral("Label"), Variant(caption));
}

void TCheckBoxXUType::SetData(QObject* instance, TXUWidget*, IDump* values)
{
    if (!has(values, "Checked"))
        return;
    const bool checked = values->get_ByName(QStringLiteral("Checked")).ToBool();
    if (auto* fx = qobject_cast<TfxCustomCheckBox*>(instance))
        fx->SetChecked(checked);
    else if (auto* box = qobject_cast<QCheckBox*>(instance))
        box->setChecked(checked);
}

// ---- grid -------------------------------------------------------------------------------------------------------

namespace {
TfxDataQuery* gridQuery(QObject* instance, TfxDataGrid*& grid)
{
    grid = qobject_cast<TfxDataGrid*>(instance);
    if (!grid || !grid->DataSource())
        return nullptr;
    auto* query = qobject_cast<TfxDataQuery*>(grid->DataSource()->DataSet());
    if (!query || !query->Active() || query->IsEmpty() || query->KeyFields.isEmpty())
        return nullptr;
    return query;
}
}  // namespace

QObject* TGridXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem*)
{
    return new TfxDataGrid(layout->get_Owner());
}

void TGridXUType::InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                               IXItem* typeData)
{
    TControlXUType::InitInstance(instance, layout, widget, typeInfo, typeData);
    const QString source = attrText(typeData, QStringLiteral("datasource"));
    if (source.isEmpty())
        return;
    TXUWidget* w = layout->FindWidget(QStringLiteral("datasource"), source, true);
    if (auto* dataSet = qobject_cast<TDataSet*>(w->get_Instance()))
        if (auto* grid = qobject_cast<TfxDataGrid*>(instance))
            grid->SetDataSource(GetDataSourceByDataSet(dataSet));
}

void TGridXUType::GetData(QObject* instance, TXUWidget*, IDump* values)
{
    TfxDataGrid* grid = nullptr;
    TfxDataQuery* query = gridQuery(instance, grid);
    if (!query)
        return;
    values->set_ByName(QStringLiteral("Value"), query->FieldValues(query->KeyFields));
    TBookmarkList* marks = grid->SelectedRows();
    if (marks->Count() == 0)
        return;
    Variant keys = Variant::Array(0, marks->Count() - 1);
    for (int i = 0; i < marks->Count(); ++i) {
        query->GotoBookmark(marks->Items(i));
        keys[i] = query->FieldValues(query->KeyFields);
    }
    values->set_ByName(QStringLiteral("Values"), keys);
}

void TGridXUType::SetData(QObject* instance, TXUWidget*, IDump* values)
{
    TfxDataGrid* grid = nullptr;
    TfxDataQuery* query = gridQuery(instance, grid);
    if (!query)
        return;
    if (has(values, "Values")) {
        grid->SelectedRows()->Clear();
        const Variant keys = values->get_ByName(QStringLiteral("Values"));
        auto mark = [&](const Variant& key) {
            if (query->Locate(query->KeyFields, key))
                grid->SelectedRows()->SetCurrentRowSelected(true);
        };
        if (keys.IsArray())
            for (int i = keys.ArrayLowBound(); i <= keys.ArrayHighBound(); ++i)
                mark(keys.At(i));
        else if (!keys.IsEmptyOrNull())
            mark(keys);
    }
    if (has(values, "Value"))
        query->Locate(query->KeyFields, values->get_ByName(QStringLiteral("Value")));
}

// ---- action -----------------------------------------------------------------------------------------------------

QObject* TActionXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem*)
{
    return new TfxDataAction(layout->get_Owner());
}

void TActionXUType::InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                                 IXItem* typeData)
{
    TComponentXUType::InitInstance(instance, layout, widget, typeInfo, typeData);
    auto* action = qobject_cast<TCustomAction*>(instance);
    if (!action)
        return;
    action->DisableIfNoHandler = false;
    if (!action->ActionList())
        action->SetActionList(layoutActionList(layout));
    bool found = false;
    const QString caption = childText(typeData, QStringLiteral("caption"), found);
    if (found)
        action->setText(_(caption));
    const QString category = childText(typeData, QStringLiteral("category"), found);
    action->SetCategory(found ? _(category) : QStringLiteral("Custom"));
    const QString shortcut = childText(typeData, QStringLiteral("shortcut"), found);
    if (found)
        action->SetShortCut(TextToShortCut(shortcut));
    const QString image = childText(typeData, QStringLiteral("image"), found);
    if (!image.isEmpty())
        action->SetImageIndex(ActionImages()->GetImageIndex(image, nullptr));
    auto* data = qobject_cast<TfxDataAction*>(instance);
    IPtr<IXItem> handler, target;
    if (typeData->FindItem(QStringLiteral("handler"), handler) && handler) {
        if (!data)
            DIE(QStringLiteral("XU: action %s.%s is not %s"),
                {QString::fromLatin1(instance->metaObject()->className()), instance->objectName(),
                 QStringLiteral("TfxDataAction")});
        data->HandlerCode = attrText(handler.get(), QStringLiteral("code"));
    }
    if (data && typeData->FindItem(QStringLiteral("target"), target) && target) {
        const Variant required = target->get_Attr(QStringLiteral("datarequired"));
        if (!required.IsEmptyOrNull())
            data->DataRequired = attrTrue(target.get(), QStringLiteral("datarequired"));
        const QString obj = attrText(target.get(), QStringLiteral("obj"));
        const QString name = attrText(target.get(), QStringLiteral("name"));
        const QString cls = attrText(target.get(), QStringLiteral("class"));
        if (!obj.isEmpty())
            data->SetTarget(layout->GetInstance(obj, true));
        else if (!name.isEmpty())
            data->TargetName = name;
        else if (!cls.isEmpty())
            data->TargetClass = cls;
    }
    if (data)
        data->XTag()->SetText(typeData->get_XML());
}

// ---- menus ------------------------------------------------------------------------------------------------------

QObject* TMenuXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem* typeData)
{
    QObject* owner = layout->get_Owner();
    TMenu* menu = nullptr;
    if (typeData->get_Name() == QLatin1String("menubar")) {
        auto* bar = new TMainMenu(owner);
        if (auto* form = qobject_cast<TForm*>(owner))
            form->SetMenu(bar);
        menu = bar;
    } else if (typeData->get_Name() == QLatin1String("menupopup")) {
        menu = new TPopupMenu(owner);
    } else {
        BUG(QStringLiteral("TMenuXUType: тип \"%s\""), {typeData->get_Name()});
    }
    menu->SetImages(ActionImages()->GetImages());
    return menu;
}

void TMenuXUType::InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                               IXItem* typeData)
{
    TComponentXUType::InitInstance(instance, layout, widget, typeInfo, typeData);
    if (auto* menu = qobject_cast<TMenu*>(instance))
        NewMenu(layout, menu->Items(), typeData);
}

namespace {
TContainedAction* actionInst(TXULayout* layout, const QString& name)
{
    IPtr<IXItem> item;
    GetXItemIntf(item);
    item->set_Name(QStringLiteral("action"));
    item->set_Attr(QStringLiteral("style"), Variant(name));
    item->set_Attr(QStringLiteral("name"), Variant(name));
    return qobject_cast<TContainedAction*>(layout->GetWidget(item.get())->get_Instance());
}

TMenuItem* newLine(TMenuItem* parent)
{
    auto* line = new TMenuItem(parent);
    line->SetCaption(QStringLiteral("-"));
    return line;
}
}  // namespace

TMenuItem* TMenuXUType::NewItem(TXULayout* layout, TMenuItem* parent, IXItem* item)
{
    const QString actionName = attrText(item, QStringLiteral("action"));
    if (actionName == QLatin1String("-"))
        return newLine(parent);
    TContainedAction* action = actionName.isEmpty() ? nullptr : actionInst(layout, actionName);
    const QString name = attrText(item, QStringLiteral("name"));
    const QString captionAttr = attrText(item, QStringLiteral("caption"));
    const QString caption = captionAttr.isEmpty() ? QString() : _(captionAttr);
    TMenuItem* found = nullptr;
    for (int i = 0; i < parent->Count() && !found; ++i) {
        TMenuItem* c = parent->Items(i);
        if (!name.isEmpty() ? c->objectName().compare(name, Qt::CaseInsensitive) == 0
            : action        ? c->Action() == action
                            : !caption.isEmpty() && c->Caption().compare(caption, Qt::CaseInsensitive) == 0)
            found = c;
    }
    TMenuItem* m = found;
    if (!m) {
        auto* data = new TfxDataMenuItem(layout->get_Owner());
        data->SetCaption(QStringLiteral("menuitem"));
        m = data;
    }
    if (!name.isEmpty() && m->objectName().compare(name, Qt::CaseInsensitive) != 0)
        SetComponentName(m, name);
    if (action)
        m->SetAction(action);
    if (!caption.isEmpty())
        m->SetCaption(caption);
    bool ok = false;
    const int def = attrText(item, QStringLiteral("default")).toInt(&ok);
    if (ok)
        if (auto* data = qobject_cast<TfxDataMenuItem*>(m))
            data->DefaultIndex = def;
    return m;
}

void TMenuXUType::NewMenu(TXULayout* layout, TMenuItem* parent, IXItem* item)
{
    bool pendingSeparator = false;
    TMenuItem* previous = nullptr;
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = item->get_Items(i);
        if (attrText(c.get(), QStringLiteral("action")) == QLatin1String("-")) {
            pendingSeparator = true;
            continue;
        }
        TMenuItem* m = NewItem(layout, parent, c.get());
        if (!m->Parent()) {
            int p = -1;
            const QString before = attrText(c.get(), QStringLiteral("before"));
            const QString after = attrText(c.get(), QStringLiteral("after"));
            const QString anchor = !before.isEmpty() ? before : after;
            if (!anchor.isEmpty())
                for (int k = parent->Count() - 1; k >= 0 && p < 0; --k) {
                    TContainedAction* a = parent->Items(k)->Action();
                    if (a && a->objectName().compare(anchor, Qt::CaseInsensitive) == 0)
                        p = k + (before.isEmpty() ? 1 : 0);
                }
            if (p < 0 && m->Action() && !m->Action()->Category().isEmpty()) {
                if (TMenuItem* last = TfxMenuPr::FindItemByCat(parent, m->Action()->Category(), true)) {
                    p = parent->IndexOf(last) + 1;
                } else if (TMenuItem* service = TfxMenuPr::FindItemByCat(parent, QStringLiteral("Сервис"), false)) {
                    p = parent->IndexOf(service);
                    parent->Insert(p, newLine(parent));
                }
            }
            if (p < 0)
                p = previous && previous->Parent() == parent ? parent->IndexOf(previous) + 1 : parent->Count();
            if (pendingSeparator || attrTrue(c.get(), QStringLiteral("separator"))) {
                parent->Insert(p, newLine(parent));
                ++p;
            }
            parent->Insert(p, m);
        }
        NewMenu(layout, m, c.get());
        previous = m;
        pendingSeparator = false;
    }
}

// ---- data source and query --------------------------------------------------------------------------------------

QObject* TDataSourceXUType::CreateInstance(TXULayout* layout, IXItem*, IXItem*)
{
    return new TfxDataQuery(layout->get_Owner());
}

void TDataSourceXUType::InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                                     IXItem* typeData)
{
    TComponentXUType::InitInstance(instance, layout, widget, typeInfo, typeData);
    bool found = false;
    const QString sql = childText(typeData, QStringLiteral("sql"), found);
    if (found)
        if (auto* query = qobject_cast<TfxDataQuery*>(instance))
            query->SetSQL(sql.split(u'\n'));
}

QObject* TQueryXUType::CreateInstance(TXULayout*, IXItem*, IXItem*)
{
    DIE(QStringLiteral("TQueryXUType.CreateInstance: not implemented"));
}

void TQueryXUType::InitInstance(QObject* instance, TXULayout* layout, TXUWidget* widget, IXItem* typeInfo,
                                IXItem* typeData)
{
    TComponentXUType::InitInstance(instance, layout, widget, typeInfo, typeData);
    bool found = false;
    const QString sql = childText(typeData, QStringLiteral("sql"), found);
    if (found)
        setSqlText(instance, sql);
}

// ---- registration -----------------------------------------------------------------------------------------------

void XU_RegisterStdTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerType<TLayoutXUType>("layout");
    registerType<TControlXUType>("control");
    registerType<TEditXUType>("edit");
    registerType<TDatePeriodXUType>("dateperiod");
    registerType<TButtonXUType>("button");
    registerType<TCheckBoxXUType>("checkbox");
    registerType<TGridXUType>("grid");
    registerType<TActionXUType>("action");
    registerType<TMenuXUType>("menubar");
    registerType<TMenuXUType>("menupopup");
    registerType<TDataSourceXUType>("datasource");
    registerType<TQueryXUType>("query");
}

namespace {
const bool registered = [] {
    XU_RegisterStdTypes();
    return true;
}();
}  // namespace
