#include "RWObjs.h"

#include "ClientQuery.h"
#include "CodePages.h"
#include "DBFilter.h"
#include "DBGrids.h"
#include "DBListCombo.h"
#include "Components.h"
#include "Controls.h"
#include "DataSetHelpers.h"
#include "FxClientQuery.h"
#include "FxLayouts.h"
#include "RWStream.h"
#include "fxDateUtils.h"
#include "fxEdits.h"
#include "fxExtCtrls.h"
#include "fxStdCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <memory>

namespace {

bool inherits(const QMetaObject* cls, const QMetaObject* ancestor)
{
    for (const QMetaObject* m = cls; m; m = m->superClass())
        if (m == ancestor)
            return true;
    return false;
}

std::unique_ptr<TRWObjs>& instance()
{
    static std::unique_ptr<TRWObjs> objs;
    return objs;
}

}  // namespace

TRWObjs& RWObjs()
{
    auto& objs = instance();
    if (!objs)
        objs = std::make_unique<TRWObjs>();
    return *objs;
}

void TRWObjs::Register(const QMetaObject* cls, TReadObjProc readProc, TWriteObjProc writeProc, bool inherit)
{
    recs_.push_back({cls, readProc, writeProc, inherit, -1});
    // Each link ends at the registered ancestor nearest the root.
    for (TRec& rec : recs_) {
        rec.Link = -1;
        for (const QMetaObject* m = rec.Class->superClass(); m; m = m->superClass())
            for (int i = 0; i < int(recs_.size()); ++i)
                if (recs_[i].Class == m)
                    rec.Link = i;
    }
}

int TRWObjs::findIndex(const QMetaObject* cls) const
{
    int best = -1;
    for (int i = 0; i < int(recs_.size()); ++i) {
        if (recs_[i].Class == cls)
            return i;
        if (inherits(cls, recs_[i].Class) && (best < 0 || inherits(recs_[i].Class, recs_[best].Class)))
            best = i;
    }
    return best;
}

const TRWObjs::TRec* TRWObjs::Find(const QMetaObject* cls) const
{
    const int i = findIndex(cls);
    return i < 0 ? nullptr : &recs_[i];
}

bool TRWObjs::runRead(int index, QObject* component, TReader* reader) const
{
    const TRec& rec = recs_[index];
    if (rec.Inherit && rec.Link >= 0)
        runRead(rec.Link, component, reader);
    if (rec.ReadProc)
        rec.ReadProc(component, reader);
    return true;
}

bool TRWObjs::runWrite(int index, QObject* component, TWriter* writer) const
{
    const TRec& rec = recs_[index];
    if (rec.Inherit && rec.Link >= 0 && !runWrite(rec.Link, component, writer))
        return false;
    return !rec.WriteProc || rec.WriteProc(component, writer);
}

bool TRWObjs::Read(QObject* component, TReader* reader) const
{
    const int i = findIndex(component->metaObject());
    return i >= 0 && runRead(i, component, reader);
}

bool TRWObjs::Write(QObject* component, TWriter* writer) const
{
    const int i = findIndex(component->metaObject());
    return i >= 0 && runWrite(i, component, writer);
}

// ---- the handlers

namespace {

TAnchors anchorsOf(const QWidget* w)
{
    if (auto* c = qobject_cast<const TCustomControl*>(w))
        return c->Anchors;
    return TAnchors{akLeft, akTop};
}

void readControl(QObject* obj, TReader* reader)
{
    if (!reader)
        return;
    auto* w = static_cast<QWidget*>(obj);
    const int width = reader->ReadInteger();
    const int height = reader->ReadInteger();
    if (auto* grid = qobject_cast<TfxLayoutGrid*>(w->parentWidget())) {
        TfxLayoutPanel* panel = nullptr;
        if (!grid->Layout() || !grid->Layout()->FindControl(w, panel) || !panel)
            return;
        const TfxLayoutResizeMode mode = panel->ResizeMode();
        if (!panel->AutoWidth() && (mode == xrmHorizontal || mode == xrmBoth))
            w->resize(width, w->height());
        if (!panel->AutoHeight() && (mode == xrmVertical || mode == xrmBoth))
            w->resize(w->width(), height);
        return;
    }
    const TAlign align = ControlAlign(w);
    const TAnchors anchors = anchorsOf(w);
    if ((align == alTop || align == alBottom) && !(anchors.Contains(akTop) && anchors.Contains(akBottom)))
        w->resize(w->width(), height);
    else if ((align == alLeft || align == alRight) && !(anchors.Contains(akLeft) && anchors.Contains(akRight)))
        w->resize(width, w->height());
}

bool writeControl(QObject* obj, TWriter* writer)
{
    auto* w = static_cast<QWidget*>(obj);
    writer->WriteInteger(w->width());
    writer->WriteInteger(w->height());
    return true;
}

void readCheckBox(QObject* obj, TReader* reader)
{
    if (reader)
        static_cast<QCheckBox*>(obj)->setChecked(reader->ReadBoolean());
}

bool writeCheckBox(QObject* obj, TWriter* writer)
{
    writer->WriteBoolean(static_cast<QCheckBox*>(obj)->isChecked());
    return true;
}

void readComboBox(QObject* obj, TReader* reader)
{
    if (!reader)
        return;
    auto* combo = static_cast<QComboBox*>(obj);
    const int index = reader->ReadInteger();
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

bool writeComboBox(QObject* obj, TWriter* writer)
{
    writer->WriteInteger(static_cast<QComboBox*>(obj)->currentIndex());
    return true;
}

constexpr qint32 FormMarker = 617;
enum { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

void readForm(QObject* obj, TReader* reader)
{
    auto* form = static_cast<TForm*>(obj);
    if (!reader || !form->isWindow())
        return;
    if (reader->ReadRawInt32() != FormMarker)
        return;
    const int left = reader->ReadRawInt32();
    int top = reader->ReadRawInt32();
    const int right = reader->ReadRawInt32();
    const int bottom = reader->ReadRawInt32();
    const int state = reader->ReadInteger();
    form->SetPosition(poDesigned);
    const int height = bottom - top;
    if (top < 0)
        top = 0;
    if (form->BorderStyle() == bsDialog) {
        form->move(left, top);
        return;
    }
    form->setGeometry(left, top, right - left, height);
    if (state == wsMaximized)
        form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    else if (state == wsMinimized)
        form->setWindowState((form->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
}

bool writeForm(QObject* obj, TWriter* writer)
{
    auto* form = static_cast<TForm*>(obj);
    if (!form->isWindow())
        return true;
    const Qt::WindowStates ws = form->windowState();
    const bool restored = !(ws & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    QRect r = restored || !form->normalGeometry().isValid() ? form->geometry() : form->normalGeometry();
    writer->WriteRawInt32(FormMarker);
    writer->WriteRawInt32(r.left());
    writer->WriteRawInt32(r.top());
    writer->WriteRawInt32(r.left() + r.width());
    writer->WriteRawInt32(r.top() + r.height());
    writer->WriteInteger(ws & Qt::WindowMaximized ? wsMaximized : ws & Qt::WindowMinimized ? wsMinimized : wsNormal);
    return true;
}

void readQuery(QObject* obj, TReader* reader)
{
    if (reader)
        Data_SetOrderBy(static_cast<TDataSet*>(obj), reader->ReadStr());
}

bool writeQuery(QObject* obj, TWriter* writer)
{
    writer->WriteStr(Data_GetOrderBy(static_cast<TDataSet*>(obj)));
    return true;
}

// Only the edit class itself keeps its text: descendants show values of their own.
void readEdit(QObject* obj, TReader* reader)
{
    if (reader && obj->metaObject() == &TfxEdit::staticMetaObject)
        static_cast<TfxEdit*>(obj)->SetText(reader->ReadStr());
}

bool writeEdit(QObject* obj, TWriter* writer)
{
    if (obj->metaObject() == &TfxEdit::staticMetaObject)
        writer->WriteStr(static_cast<TfxEdit*>(obj)->GetText());
    return true;
}

void readDateEdit(QObject* obj, TReader* reader)
{
    if (reader)
        static_cast<TfxDateEdit*>(obj)->SetDate(TDateTime(double(reader->ReadFloat())));
}

bool writeDateEdit(QObject* obj, TWriter* writer)
{
    writer->WriteFloat(static_cast<TfxDateEdit*>(obj)->DateDef(TDateTime(NullDate)).Value);
    return true;
}

void readPeriodEdit(QObject* obj, TReader* reader)
{
    if (!reader)
        return;
    auto* edit = static_cast<TfxDatePeriodEdit*>(obj);
    const auto kind = TfxDateIntervalType(reader->ReadInteger());
    edit->SetInterval(kind);
    const bool keepDates = edit->PersistValues() && edit->PersistValues()->Period;
    if (!keepDates && kind >= dtiDay && kind <= dtiYear)
        return;
    try {
        const TDateTime lo = reader->ReadDate();
        const TDateTime hi = reader->ReadDate();
        edit->SetPeriod(kind, lo, hi);
    } catch (const Exception&) {
        // the kind is restored; the dates stay as the kind gives them
    }
}

bool writePeriodEdit(QObject* obj, TWriter* writer)
{
    auto* edit = static_cast<TfxDatePeriodEdit*>(obj);
    writer->WriteInteger(edit->Interval());
    writer->WriteDate(edit->GetDateLo());
    writer->WriteDate(edit->GetDateHi());
    return true;
}

void readFxCheckBox(QObject* obj, TReader* reader)
{
    if (reader)
        static_cast<TfxCheckBox*>(obj)->SetChecked(reader->ReadBoolean());
}

bool writeFxCheckBox(QObject* obj, TWriter* writer)
{
    writer->WriteBoolean(static_cast<TfxCheckBox*>(obj)->Checked());
    return true;
}

// The filter action keeps its conditions and whether it is on.
void readFilterAction(QObject* obj, TReader* reader)
{
    auto* action = static_cast<TDSFilterAction*>(obj);
    if (!reader) {
        action->SetActive(false);
        return;
    }
    const QString text = reader->ReadStr();
    const bool active = reader->ReadBoolean();
    action->SetMappings(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    action->SetActive(active);
}

bool writeFilterAction(QObject* obj, TWriter* writer)
{
    auto* action = static_cast<TDSFilterAction*>(obj);
    // The text is a short string of at most 255 bytes: whole lines only, so that no condition comes back cut short.
    QString text;
    for (const QString& line : action->Mappings()) {
        const QString next = text + line + QStringLiteral("\r\n");
        if (CodePage1251().Encode(next).size() > 255)
            break;
        text = next;
    }
    writer->WriteStr(text);
    writer->WriteBoolean(action->Active());
    return true;
}

// The grid's columns as a collection: one list of named values per column, what the column has of its own.
void writeColumns(TDBGridColumns* cols, TWriter* writer)
{
    writer->WriteValue(vaCollection);
    for (int i = 0; i < cols->Count(); ++i) {
        TColumn* c = cols->Items(i);
        const TColumnValues assigned = c->AssignedValues();
        writer->WriteListBegin();
        writer->WriteStr(QStringLiteral("FieldName"));
        writer->WriteString(c->FieldName());
        if (!c->Visible()) {
            writer->WriteStr(QStringLiteral("Visible"));
            writer->WriteBoolean(false);
        }
        if (assigned.Contains(cvWidth)) {
            writer->WriteStr(QStringLiteral("Width"));
            writer->WriteInteger(c->Width());
        }
        if (assigned.Contains(cvAlignment)) {
            writer->WriteStr(QStringLiteral("Alignment"));
            writer->WriteInteger(int(c->Alignment()));
        }
        if (assigned.Contains(cvReadOnly)) {
            writer->WriteStr(QStringLiteral("ReadOnly"));
            writer->WriteBoolean(c->ReadOnly());
        }
        if (assigned.Contains(cvColor)) {
            writer->WriteStr(QStringLiteral("Color"));
            writer->WriteInteger(qint64(c->Color()));
        }
        if (assigned.Contains(cvTitleCaption)) {
            writer->WriteStr(QStringLiteral("Title.Caption"));
            writer->WriteString(c->Title()->Caption());
        }
        if (assigned.Contains(cvTitleAlignment)) {
            writer->WriteStr(QStringLiteral("Title.Alignment"));
            writer->WriteInteger(int(c->Title()->Alignment()));
        }
        writer->WriteListEnd();
    }
    writer->WriteListEnd();
}

void readColumns(TDBGridColumns* cols, TReader* reader)
{
    cols->BeginUpdate();
    try {
        cols->SetState(csCustomized);
        cols->Clear();
        while (!reader->EndOfList()) {
            reader->ReadListBegin();
            TColumn* c = cols->Add();
            while (!reader->EndOfList()) {
                const QString name = reader->ReadStr();
                if (name == QLatin1String("FieldName"))
                    c->SetFieldName(reader->ReadString());
                else if (name == QLatin1String("Visible"))
                    c->SetVisible(reader->ReadBoolean());
                else if (name == QLatin1String("Width"))
                    c->SetWidth(reader->ReadInteger());
                else if (name == QLatin1String("Alignment"))
                    c->SetAlignment(TAlignment(reader->ReadInteger()));
                else if (name == QLatin1String("ReadOnly"))
                    c->SetReadOnly(reader->ReadBoolean());
                else if (name == QLatin1String("Color"))
                    c->SetColor(TColor(reader->ReadInteger()));
                else if (name == QLatin1String("Title.Caption"))
                    c->Title()->SetCaption(reader->ReadString());
                else if (name == QLatin1String("Title.Alignment"))
                    c->Title()->SetAlignment(TAlignment(reader->ReadInteger()));
                else
                    reader->SkipValue();
            }
        }
    } catch (...) {
        cols->EndUpdate();
        throw;
    }
    cols->EndUpdate();
}

void readDBGrid(QObject* obj, TReader* reader)
{
    auto* grid = static_cast<TCustomDBGrid*>(obj);
    if (!reader) {
        grid->Columns()->SetState(csDefault);
        return;
    }
    reader->CheckValue(vaCollection);
    readColumns(grid->Columns(), reader);
}

bool writeDBGrid(QObject* obj, TWriter* writer)
{
    auto* grid = static_cast<TCustomDBGrid*>(obj);
    TDataSource* source = grid->DataSource();
    TDataSet* dataSet = source ? source->DataSet() : nullptr;
    if (!dataSet)
        return false;
    TDBGridColumns* cols = grid->Columns();
    // A closed data set's default grid has one placeholder column, which is no layout of the user's.
    const int least = dataSet->Active() || cols->State() == csCustomized ? 1 : 2;
    if (cols->Count() < least)
        return false;
    writeColumns(cols, writer);
    return true;
}

// A list combo box keeps its key and selects it again when the list still holds it.
void readListCombo(QObject* obj, TReader* reader)
{
    if (!reader)
        return;
    auto* combo = static_cast<TDBListCombo*>(obj);
    const Variant key = reader->ReadVariant();
    if (combo->IndexOfKey(key) >= 0)
        combo->SetKeyValue(key);
}

bool writeListCombo(QObject* obj, TWriter* writer)
{
    writer->WriteVariant(static_cast<TDBListCombo*>(obj)->KeyValue());
    return true;
}

void registerRWObj(const QMetaObject* cls, TReadObjProc readProc, TWriteObjProc writeProc, bool inherit)
{
    RWObjs().Register(cls, readProc, writeProc, inherit);
}

}  // namespace

void RWObjs_Startup()
{
    FRegisterRWObjProc = registerRWObj;
    instance().reset();
    TRWObjs& objs = RWObjs();
    objs.Register(&QWidget::staticMetaObject, readControl, writeControl, false);
    objs.Register(&QCheckBox::staticMetaObject, readCheckBox, writeCheckBox, false);
    objs.Register(&QComboBox::staticMetaObject, readComboBox, writeComboBox, false);
    objs.Register(&TForm::staticMetaObject, readForm, writeForm, false);
    objs.Register(&TClientQuery::staticMetaObject, readQuery, writeQuery, false);
    objs.Register(&TfxClientQuery::staticMetaObject, readQuery, writeQuery, false);
    objs.Register(&TDSFilterAction::staticMetaObject, readFilterAction, writeFilterAction, false);
    objs.Register(&TCustomDBGrid::staticMetaObject, readDBGrid, writeDBGrid, true);
    objs.Register(&TfxEdit::staticMetaObject, readEdit, writeEdit, true);
    objs.Register(&TfxDateEdit::staticMetaObject, readDateEdit, writeDateEdit, true);
    objs.Register(&TfxDatePeriodEdit::staticMetaObject, readPeriodEdit, writePeriodEdit, true);
    objs.Register(&TfxCheckBox::staticMetaObject, readFxCheckBox, writeFxCheckBox, false);
    objs.Register(&TDBListCombo::staticMetaObject, readListCombo, writeListCombo, false);
}

void RWObjs_Shutdown()
{
    instance().reset();
    if (FRegisterRWObjProc == registerRWObj)
        FRegisterRWObjProc = nullptr;
}
