#include "FieldAnnotations.h"

#include "AppIntf.h"
#include "Components.h"
#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "FieldExtraProps.h"
#include "FxClientQuery.h"
#include "LcLib.h"
#include "RDBLib.h"
#include "SQLParser.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "XData.h"

#include <QMetaMethod>
#include <QPointer>
#include <QRegularExpression>
#include <memory>
#include <optional>



namespace {

constexpr int tagColumn = 1, tagSorted = 2, tagFiltered = 4, tagExpected = 16, tagRequired = 32;
constexpr QChar CR = u'\r';

// ---- the data set as a component: its SQL, connection name, attached XML item and owner

// The XML item attached to the data set (IXTag), nullptr when it carries none.
IPtr<IXItem> dataSetTag(TDataSet* dataSet)
{
    auto* tag = dynamic_cast<IXTag*>(dataSet);
    return tag ? tag->GetData() : nullptr;
}

QObject* dataSetOwner(TDataSet* dataSet)
{
    auto* component = dynamic_cast<QObject*>(dataSet);
    return component ? Owner(component) : nullptr;
}

// ---- small XML and text helpers

QString attrStr(IXItem* item, const QString& name)
{
    return VarToStr(item->get_Attr(name));
}

IPtr<IXItem> childOf(IXItem* item, const QString& name, bool create)
{
    IPtr<IXItem> child;
    if (!item->FindItem(name, child) && create)
        child = item->Add(name);
    return child;
}

void setChildValue(IXItem* item, const QString& name, const QString& value)
{
    childOf(item, name, true)->set_Value(value);
}

QString childValue(IXItem* item, const QString& name)
{
    IPtr<IXItem> child = childOf(item, name, false);
    return child ? VarToStr(child->get_Value()) : QString();
}

IPtr<IXItem> copyOf(IXItem* source)
{
    IPtr<IXItem> copy;
    GetXItemIntf(copy, source);
    return copy;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool isItemSeparator(QChar c)
{
    return c.unicode() <= 32 || c == u',' || c == u'/' || c == u';';
}

bool isBool(const QString& value)
{
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

// Items of annotation text; quotes keep separators inside an item. An unclosed quote names the item it opens.
QStringList splitItems(const QString& text)
{
    QStringList items;
    QString item;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            item += c;
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
            item += c;
        } else if (isItemSeparator(c)) {
            if (!item.isEmpty())
                items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    if (!quote.isNull())  // such a quote runs on through the rest of the statement: name its first line
        DIE(SBadAnnotationQuote, {item.section(QRegularExpression(u"[\r\n]"_qs), 0, 0)});
    if (!item.isEmpty())
        items << item;
    return items;
}

bool isPlainWord(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() <= 32 || isQuote(c) || c == u'+' || c == u'-' || c == u',' || c == u'/' || c == u';' ||
            c == u'=')
            return false;
    return true;
}

// Takes the type out of annotation text: the first "@name" item, else the whole text when it is one plain word.
QStringList takeTypeItem(const QString& text, QString& typeName)
{
    typeName.clear();
    const QString trimmed = text.trimmed();
    if (isPlainWord(trimmed) && !trimmed.startsWith(u'@')) {
        typeName = trimmed;
        return {};
    }
    QStringList items = splitItems(text);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].size() > 1 && items[i].startsWith(u'@')) {
            typeName = items[i].mid(1);
            items.removeAt(i);
            break;
        }
    return items;
}

// Keys become attribute names of the field description: a letter or "_", then letters, digits, "_", "." or "$".
bool isKeyName(const QString& key)
{
    if (key.isEmpty() || !(key[0].isLetter() || key[0] == u'_'))
        return false;
    for (QChar c : key)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$'))
            return false;
    return true;
}

QString expandKey(const QString& key)
{
    static const struct { char16_t letter; const char16_t* name; } legend[] = {
        {u'Y', u"type"},    {u'K', u"kind"},   {u'Z', u"size"},     {u'L', u"label"},    {u'W', u"width"},
        {u'V', u"visible"}, {u'A', u"align"},  {u'C', u"column"},   {u'S', u"sorted"},   {u'F', u"filtered"},
        {u'R', u"required"}, {u'E', u"expected"}, {u'T', u"gettext"}, {u'D', u"drawmode"}};
    if (key.size() == 1)
        for (const auto& entry : legend)
            if (key[0].toUpper() == QChar(entry.letter))
                return QString::fromUtf16(entry.name);
    return key;
}

void splitItem(const QString& item, QString& key, QString& value)
{
    QChar quote;
    qsizetype eq = -1;
    for (qsizetype i = 0; i < item.size() && eq < 0; ++i) {
        const QChar c = item[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u'=') {
            eq = i;
        }
    }
    if (eq >= 0) {
        key = item.left(eq);
        value = item.mid(eq + 1);
        if (value.size() >= 2 && isQuote(value[0]) && value.back() == value[0])
            value = value.mid(1, value.size() - 2);
    } else {
        key = item.left(1);
        const QString rest = item.mid(1).trimmed();
        value = rest.isEmpty() || rest == u"+" ? u"1"_qs : rest == u"-" ? u"0"_qs : rest;
    }
    if (!isKeyName(key))
        DIE(SBadAnnotationKey, {item});
}

void putItems(const QStringList& items, bool laterWins, IDump* params)
{
    for (const QString& item : items) {
        QString key, value;
        splitItem(item, key, value);
        key = expandKey(key);
        if (laterWins || params->IndexOf(key) < 0)
            params->set_ByName(key, value);
    }
}

int intValue(IDump* attrs, const QString& key)
{
    const QString text = VarToStr(attrs->get_Value(attrs->IndexOf(key))).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        DIE(SBadAnnotationValue, {key, text});
    return value;
}

// ---- the model's elements

struct FieldInfo {
    QString Name, Origin, TableAlias, Source, Extra;
};

FieldInfo fieldInfo(IXItem* item)
{
    return {attrStr(item, u"name"_qs), attrStr(item, u"origin"_qs), attrStr(item, u"tableAlias"_qs),
            attrStr(item, u"source"_qs), attrStr(item, u"extra"_qs)};
}

bool isDataKind(const QString& kind)
{
    return kind.isEmpty() || kind.compare(u"data", Qt::CaseInsensitive) == 0;
}

// ---- event holders

std::vector<QPointer<QObject>>& eventHolders()
{
    static std::vector<QPointer<QObject>> holders;
    return holders;
}

// A published method (slot or Q_INVOKABLE) of the shape (TField* Sender, QString& Text, bool DisplayText).
class GetTextMethod {
public:
    bool Bind(QObject* target, const QString& methodName)
    {
        static const QList<QByteArray> params = {QByteArrayLiteral("TField*"), QByteArrayLiteral("QString&"),
                                                 QByteArrayLiteral("bool")};
        if (!target)
            return false;
        const QMetaObject* mo = target->metaObject();
        for (int i = mo->methodCount() - 1; i >= 0; --i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() == QMetaMethod::Signal || m.methodType() == QMetaMethod::Constructor ||
                QString::fromLatin1(m.name()).compare(methodName, Qt::CaseInsensitive) != 0 ||
                m.parameterTypes() != params)
                continue;
            target_ = target;
            index_ = i;
            return true;
        }
        return false;
    }
    // A handler whose object has gone leaves the text as it is.
    void operator()(TField* sender, QString& text, bool displayText) const
    {
        if (!target_)
            return;
        void* argv[] = {nullptr, &sender, &text, &displayText};
        QMetaObject::metacall(target_.data(), QMetaObject::InvokeMetaMethod, index_, argv);
    }

private:
    QPointer<QObject> target_;
    int index_ = -1;
};

bool findGetText(TDataSet* dataSet, const QString& methodName, const QList<QObject*>& objects,
                 GetTextMethod& method)
{
    for (QObject* owner = dataSetOwner(dataSet); owner; owner = Owner(owner))
        if (method.Bind(owner, methodName))
            return true;
    for (QObject* object : objects)
        if (method.Bind(object, methodName))
            return true;
    for (const QPointer<QObject>& holder : eventHolders())
        if (method.Bind(holder.data(), methodName))
            return true;
    return false;
}

// ---- field construction

std::optional<TFieldKind> fieldKindByName(const QString& name)
{
    static const std::pair<const char16_t*, TFieldKind> kinds[] = {{u"data", fkData},
                                                                   {u"calculated", fkCalculated},
                                                                   {u"lookup", fkLookup},
                                                                   {u"internalcalc", fkInternalCalc},
                                                                   {u"aggregate", fkAggregate}};
    for (const auto& [text, kind] : kinds)
        if (name.compare(QString::fromUtf16(text), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

// What one field element asks for, read and checked before anything on the data set changes.
struct FieldPlan {
    QString Source;
    IPtr<IDump> Attrs;
    TField* Field = nullptr;      // the existing field, or the one created for this element
    bool Create = false;
    TFieldType Type = ftUnknown;
    TFieldKind Kind = fkData;
    QString Origin;
    std::optional<int> Size, Width;
    bool HasGetText = false;
    GetTextMethod GetText;
};

bool hasAttr(IDump* attrs, const QString& key)
{
    return attrs->IndexOf(key) >= 0;
}

QString strAttr(IDump* attrs, const QString& key)
{
    const int i = attrs->IndexOf(key);
    return i < 0 ? QString() : VarToStr(attrs->get_Value(i));
}

bool canCreateFieldOfType(TFieldType type)
{
    if (type == ftUnknown)
        return false;
    try {
        std::unique_ptr<TField> probe(TFieldDef(QString(), type).CreateField(nullptr));
        return probe != nullptr;
    } catch (const EDatabaseError&) {
        return false;
    }
}

FieldPlan planField(TDataSet* dataSet, IXItem* item, int flags, const QList<QObject*>& objects)
{
    FieldPlan plan;
    plan.Source = attrStr(item, u"source"_qs);
    item->GetAttrList(plan.Attrs);
    if (!plan.Attrs)
        plan.Attrs = GetDumpIntf();
    IDump* attrs = plan.Attrs.get();
    const QString name = strAttr(attrs, u"name"_qs);
    plan.Field = dataSet->FindField(name);
    if (!plan.Field) {
        const QString typeName = strAttr(attrs, u"type"_qs);
        if (typeName.isEmpty())
            DIE(SNoFieldType, {plan.Source});
        plan.Type = FieldTypeByName(typeName);
        if (!canCreateFieldOfType(plan.Type))
            DIE(SUnknownFieldType, {typeName, plan.Source});
        if (hasAttr(attrs, u"kind"_qs)) {
            const QString kindName = strAttr(attrs, u"kind"_qs);
            std::optional<TFieldKind> kind = fieldKindByName(kindName);
            if (!kind)
                DIE(SUnknownFieldKind, {kindName, plan.Source});
            plan.Kind = *kind;
        } else {
            plan.Kind = plan.Source.startsWith(u'.') ? fkCalculated : fkData;
        }
        const QString alias = strAttr(attrs, u"tablealias"_qs);
        const QString origin = strAttr(attrs, u"origin"_qs);
        plan.Origin = alias.isEmpty() ? origin : alias + u'.' + origin;
        plan.Create = true;
    }
    if (hasAttr(attrs, u"size"_qs))
        plan.Size = intValue(attrs, u"size"_qs);
    if (hasAttr(attrs, u"width"_qs))
        plan.Width = intValue(attrs, u"width"_qs);
    if ((flags & 1) && hasAttr(attrs, u"gettext"_qs)) {
        const QString handler = strAttr(attrs, u"gettext"_qs);
        if (!findGetText(dataSet, handler, objects, plan.GetText))
            DIE(SUnknownGetTextHandler, {handler, plan.Source});
        plan.HasGetText = true;
    }
    return plan;
}

void applyPlan(FieldPlan& plan)
{
    TField* f = plan.Field;
    IDump* attrs = plan.Attrs.get();
    if (plan.Size)
        f->SetSize(*plan.Size);
    if (hasAttr(attrs, u"label"_qs)) {
        // Labels are texts of the interface language (no domain).
        QString label;
        LcLib()->TranslateW(strAttr(attrs, u"label"_qs), QString(), label);
        f->SetDisplayLabel(label);
    }
    if (plan.Width)
        f->SetDisplayWidth(*plan.Width);
    f->Visible = hasAttr(attrs, u"visible"_qs) && isBool(strAttr(attrs, u"visible"_qs));
    if (hasAttr(attrs, u"align"_qs)) {
        const QString align = strAttr(attrs, u"align"_qs).trimmed();
        const QChar letter = align.isEmpty() ? QChar() : align[0].toUpper();
        if (letter == u'C')
            f->Alignment = taCenter;
        else if (letter == u'L')
            f->Alignment = taLeftJustify;
        else if (letter == u'R')
            f->Alignment = taRightJustify;
    }
    static const std::pair<const char16_t*, int> tagBits[] = {{u"column", tagColumn},
                                                              {u"sorted", tagSorted},
                                                              {u"filtered", tagFiltered},
                                                              {u"required", tagRequired},
                                                              {u"expected", tagExpected}};
    for (const auto& [key, bit] : tagBits) {
        const QString k = QString::fromUtf16(key);
        if (hasAttr(attrs, k))
            f->Tag = isBool(strAttr(attrs, k)) ? (f->Tag | bit) : (f->Tag & ~bit);
    }
    if (hasAttr(attrs, u"keyfields"_qs))
        f->KeyFields = strAttr(attrs, u"keyfields"_qs);
    if (hasAttr(attrs, u"lookupkeyfields"_qs))
        f->LookupKeyFields = strAttr(attrs, u"lookupkeyfields"_qs);
    if (hasAttr(attrs, u"lookupresultfield"_qs))
        f->LookupResultField = strAttr(attrs, u"lookupresultfield"_qs);
    if (plan.HasGetText) {
        GetTextMethod handler = plan.GetText;
        f->OnGetText = [handler](TField* sender, QString& text, bool displayText) {
            handler(sender, text, displayText);
        };
    }
    if (hasAttr(attrs, u"drawmode"_qs))
        get_ExtraProps(f)->DrawMode = TfxFieldExtraProps::DrawModeOf(strAttr(attrs, u"drawmode"_qs));
    if (hasAttr(attrs, u"calc"_qs))
        get_ExtraProps(f)->CalcExpr = strAttr(attrs, u"calc"_qs);
    if (hasAttr(attrs, u"calc_params"_qs))
        get_ExtraProps(f)->SetCalcParams(strAttr(attrs, u"calc_params"_qs));
}

[[noreturn]] void rethrowFor(const QString& prefix, Exception& e)
{
    e.SetMessage(prefix + e.Message());
    throw;
}

// Lookup fields of the relational description ("rdb#OBJECT.key") get their key and the object's lookup data set.
// The lookup data set of an object of the relational description; none in a program whose connection keeps no data
// module.
TDataSet* rdbLookupDataSet(const QString& objectName)
{
    IPtr<IDataBase> db = DBSession()->GetDefaultDataBase();
    if (!db || !db->GetIntf<IDataModule>(false))
        return nullptr;
    IPtr<IfxRDBDataModule> module;
    IPtr<IDataSet> ds;
    RDBLib()->get_DataModule(module);
    module->GetDataSet(objectName, ds);
    return ds ? ds->get_DataSet() : nullptr;
}

// The column element of an object's attribute in the relational description.
bool rdbFindAttr(const QString& objectName, const QString& attrName, IPtr<IXItem>& item)
{
    IPtr<IfxRDBObj> obj;
    return RDBLib()->GetObj(objectName, obj, false) && obj->FindAttr(attrName, item);
}

void completeRDBLookups(TDataSet* dataSet)
{
    for (TField* f : dataSet->Fields()) {
        if (f->FieldKind != fkLookup || f->LookupDataSet ||
            !f->LookupKeyFields.startsWith(u"rdb#", Qt::CaseInsensitive))
            continue;
        const QString rest = f->LookupKeyFields.mid(4);
        const qsizetype dot = rest.indexOf(u'.');
        const QString object = dot < 0 ? rest : rest.left(dot);
        f->LookupKeyFields = dot < 0 ? QString() : rest.mid(dot + 1);
        f->LookupDataSet = rdbLookupDataSet(object);
    }
}

// ---- attribute descriptions

class AttrSource {
public:
    // The catalogue entry, or the relational column for TABLE.COLUMN; a copy, nullptr when there is none.
    IPtr<IXItem> Find(const QString& typeName)
    {
        IPtr<IXItem> found;
        const qsizetype dot = typeName.indexOf(u'.');
        if (dot >= 0) {
            if (rdbFindAttr(typeName.left(dot), typeName.mid(dot + 1), found) && found)
                return copyOf(found.get());
            return nullptr;
        }
        if (!catalogue_)
            AppData()->GetAttributes(catalogue_);
        if (catalogue_ && catalogue_->Find(typeName, found) && found)
            return copyOf(found.get());
        return nullptr;
    }

    IPtr<IXItem> Column(const QString& tableName, const QString& column)
    {
        IPtr<IXItem> found;
        if (rdbFindAttr(tableName, column, found) && found)
            return found;
        return nullptr;
    }

private:
    IPtr<IXItemIndex> catalogue_;
};

// Replaces "alias.column" (ignoring case) by ":name" where it stands alone (neighbours: space, "(", ")", "," or
// "="); true when something was replaced.
bool replaceReference(QString& text, const QString& reference, const QString& param)
{
    auto boundary = [](QChar c) {
        return c.unicode() <= 32 || c == u'(' || c == u')' || c == u',' || c == u'=';
    };
    bool replaced = false;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(reference, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype end = at + reference.size();
        if ((at == 0 || boundary(text[at - 1])) && (end >= text.size() || boundary(text[end]))) {
            text.replace(at, reference.size(), param);
            from = at + param.size();
            replaced = true;
        } else {
            from = at + 1;
        }
    }
    return replaced;
}

// A condition loses one pair of parentheses that encloses all of it.
QString stripEnclosingParens(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(u'(') || !text.endsWith(u')'))
        return text;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (isQuote(c))
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0 && i < text.size() - 1)
            return text;  // the first parenthesis closes before the end
    }
    return text.mid(1, text.size() - 2);
}

void createFieldsHook(TDataSet* dataSet)
{
    IPtr<IXItem> tag = dataSetTag(dataSet);
    if (!tag)
        return;
    IPtr<IXItem> fields = childOf(tag.get(), u"fields"_qs, false);
    if (!fields)
        return;
    IPtr<IfxDSPr> dsPr = GetDSPrIntf(dataSet);
    IPtr<IfxSQLPrData> model = dsPr->get_SQLPrData();
    if (model->HasAnnotations() || model->HasPseudoFields())
        dsPr->ConstructFieldsFrom(fields.get(), 0, {});
}

// The client queries call this when their fields are created.
const bool createFieldsHookSet = [] {
    DataSet_CreateFieldsProc = createFieldsHook;
    return true;
}();

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------

bool ParseAttrParams(const QString& text, bool laterWins, IPtr<IDump>& params)
{
    params = GetDumpIntf();
    QString typeName;
    putItems(takeTypeItem(text, typeName), laterWins, params.get());
    return !params->IsEmpty();
}

void RegisterEvents(QObject* object)
{
    if (!object)
        return;
    auto& holders = eventHolders();
    std::erase_if(holders, [](const QPointer<QObject>& p) { return p.isNull(); });
    for (const QPointer<QObject>& p : holders)
        if (p.data() == object)
            return;
    holders.emplace_back(object);
}

// ---------------------------------------------------------------------------------------------------------------------
// TfxDSPrIntf

TfxDSPrIntf::TfxDSPrIntf(TDataSet* dataSet, IfxSQLPrData* model) : model_(model), dataSet_(dataSet) {}

TfxDSPrIntf::~TfxDSPrIntf() = default;

QString TfxDSPrIntf::get_DatabaseName()
{
    if (!databaseName_.isEmpty() || !dataSet_)
        return databaseName_;
    return Data_GetDataBaseName(dataSet_);
}

IPtr<IDataBase> TfxDSPrIntf::get_DB()
{
    const QString name = get_DatabaseName();
    if (name.isEmpty())
        DIE(u"IfxDSPr.DB: Database name if not defined"_qs);
    return DBSession()->GetDataBase(name);
}

int TfxDSPrIntf::get_TableCount()
{
    return model_->get_TableCount();
}

IPtr<IXItem> TfxDSPrIntf::GetTableItem(int index)
{
    return model_->GetTableItem(index);
}

int TfxDSPrIntf::get_FieldCount()
{
    return model_->get_FieldCount();
}

IPtr<IXItem> TfxDSPrIntf::GetFieldItem(int index)
{
    return model_->GetFieldItem(index);
}

IPtr<IfxDSPr> TfxDSPrIntf::CreateForDataSet(TDataSet* dataSet)
{
    IPtr<IfxDSPr> result = make_intf<TfxDSPrIntf, IfxDSPr>(dataSet, model_.get());
    result->set_DatabaseName(databaseName_);
    return result;
}

QString TfxDSPrIntf::ResolveTableAlias(const QString& reference)
{
    return model_->ResolveTableAlias(reference);
}

bool TfxDSPrIntf::TableExists(const QString& reference)
{
    return model_->TableExists(reference);
}

QString TfxDSPrIntf::Parse(const QString& sql, bool strict)
{
    int traceID = 0;
    TfxSysMonitor::TraceStart(u"sql"_qs, u"parse"_qs, sql, QString(), traceID);
    const int count = [&] {
        try {
            model_->set_SQL(sql);
            const int n = model_->get_FieldCount();
            for (int i = 0; i < n; ++i)
                ProcessField(model_->GetFieldItem(i).get(), strict);
            BuildLookupSQL();
            return n;
        } catch (Exception& e) {
            TfxSysMonitor::TraceEnd(traceID, e.Message());
            throw;
        }
    }();

    if (dataSet_)
        if (IPtr<IXItem> tag = dataSetTag(dataSet_)) {
            IPtr<IXItem> root = model_->get_XData();
            for (int i = 0; i < root->get_Count(); ++i) {
                IPtr<IXItem> part = root->get_Items(i);
                IPtr<IXItem> kept = childOf(tag.get(), part->get_Name(), true);
                kept->Clear();
                XAssign(kept.get(), part.get());
            }
        }

    QStringList entries;
    for (int i = 0; i < count; ++i) {
        IPtr<IXItem> item = model_->GetFieldItem(i);
        if (isDataKind(attrStr(item.get(), u"kind"_qs)))
            entries << u"  "_qs + attrStr(item.get(), u"source"_qs);
    }
    const QString list = entries.join(u","_qs + CR);
    const QString result =
        TfxSQLPr::SectionExists(sql, sqlSelect) ? TfxSQLPr::SetSection(sql, sqlSelect, CR + list, false) : list;
    TfxSysMonitor::TraceEnd(traceID, u"fieldcount: "_qs + QString::number(count));
    return result;
}

void TfxDSPrIntf::ProcessField(IXItem* item, bool strict)
{
    const FieldInfo info = fieldInfo(item);
    // Errors in the annotation itself name the field in front.
    auto forField = [&info](auto&& step) {
        try {
            return step();
        } catch (Exception& e) {
            rethrowFor(info.Source + CR, e);
        }
    };
    AttrSource attrSource;
    QString typeName;
    const QStringList items = forField([&] { return takeTypeItem(info.Extra, typeName); });
    IPtr<IXItem> desc;

    // A column of a table that the relational description knows.
    int tableIndex = -1;
    TSQLTableInfo table;
    IPtr<IXItem> column;
    if (!info.TableAlias.isEmpty() && !info.Origin.isEmpty() &&
        (model_->FindTable(info.TableAlias, true, tableIndex, table) ||
         model_->FindTable(info.TableAlias, false, tableIndex, table)))  // qualified by the table's own name
        column = attrSource.Column(table.Name, info.Origin);
    if (column) {
        desc = copyOf(column.get());
        if (info.Name.compare(info.Origin, Qt::CaseInsensitive) != 0) {
            if (info.Origin.compare(u"id", Qt::CaseInsensitive) == 0)
                setChildValue(desc.get(), u"column"_qs, u"false"_qs);
            if (typeName.isEmpty())
                typeName = info.Name;
        }
        if (!typeName.isEmpty())
            if (IPtr<IXItem> typed = attrSource.Find(typeName);
                typed && childValue(typed.get(), u"type"_qs)
                                 .compare(childValue(column.get(), u"type"_qs), Qt::CaseInsensitive) == 0) {
                if (IPtr<IXItem> size = childOf(typed.get(), u"size"_qs, false))
                    typed->Delete(size->get_Index());
                XMerge(desc.get(), typed.get(), nullptr);
            }
        if (IPtr<IXItem> link = childOf(column.get(), u"link"_qs, false)) {
            setChildValue(desc.get(), u"kind"_qs, u"lookup"_qs);
            const QString key = attrStr(link.get(), u"key"_qs);
            for (int i = 0; i < model_->get_FieldCount() && !key.isEmpty(); ++i) {
                const FieldInfo other = fieldInfo(model_->GetFieldItem(i).get());
                if (other.TableAlias.compare(info.TableAlias, Qt::CaseInsensitive) == 0 &&
                    other.Origin.compare(key, Qt::CaseInsensitive) == 0) {
                    setChildValue(desc.get(), u"keyfields"_qs, other.Name);
                    break;
                }
            }
            setChildValue(desc.get(), u"lookupkeyfields"_qs, u"rdb#"_qs + attrStr(link.get(), u"to"_qs) + u".id"_qs);
            setChildValue(desc.get(), u"lookupresultfield"_qs, u"name"_qs);
        }
    } else {
        if (typeName.isEmpty()) {
            if (!info.Origin.isEmpty()) {
                desc = attrSource.Find(info.Name);
                if (!desc)
                    typeName = info.Origin;
            } else {
                typeName = info.Name;
            }
        }
        if (!desc && !typeName.isEmpty())
            desc = attrSource.Find(typeName);
    }
    if (desc && info.Name.compare(u"id", Qt::CaseInsensitive) == 0) {
        setChildValue(desc.get(), u"column"_qs, u"true"_qs);
        setChildValue(desc.get(), u"visible"_qs, u"false"_qs);
    }
    if (!desc && strict)
        DIE(SUnknownFieldAttr, {info.Source, typeName});

    // The description's values, then the annotation's items on top.
    IPtr<IDump> attrs = GetDumpIntf();
    if (desc)
        for (int i = 0; i < desc->get_Count(); ++i) {
            IPtr<IXItem> child = desc->get_Items(i);
            const QString value = VarToStr(child->get_Value());
            if (!value.isEmpty() && attrs->IndexOf(child->get_Name()) < 0)
                attrs->set_ByName(child->get_Name(), value);
        }
    forField([&] {
        IPtr<IDump> annotation = GetDumpIntf();
        putItems(items, false, annotation.get());
        for (int i = 0; i < annotation->get_Count(); ++i)
            attrs->set_ByName(annotation->get_Name(i), annotation->get_Value(i));
    });

    QString source = info.Source, origin = info.Origin, alias = info.TableAlias, kind;
    if (alias.compare(u"CALC", Qt::CaseInsensitive) == 0 && source.startsWith(u"CALC", Qt::CaseInsensitive))
        source = source.mid(4);
    if (source.startsWith(u'.')) {
        origin.clear();
        alias.clear();
        kind = u"calculated"_qs;
    }
    if (!strAttr(attrs.get(), u"lookupkeyfields"_qs).isEmpty())
        kind = u"lookup"_qs;

    item->set_Attr(u"attrname"_qs, desc ? attrStr(desc.get(), u"id"_qs) : QString());
    item->set_Attr(u"source"_qs, source);
    item->set_Attr(u"origin"_qs, origin);
    item->set_Attr(u"tablealias"_qs, alias);
    if (!kind.isEmpty())
        item->set_Attr(u"kind"_qs, kind);
    for (int i = 0; i < attrs->get_Count(); ++i)
        item->set_Attr(attrs->get_Name(i), attrs->get_Value(i));
}

void TfxDSPrIntf::BuildLookupSQL()
{
    const int tableCount = model_->get_TableCount();
    const int fieldCount = model_->get_FieldCount();
    for (int t = 0; t < tableCount; ++t) {
        IPtr<IXItem> table = model_->GetTableItem(t);
        QString cond = attrStr(table.get(), u"join_cond"_qs).trimmed();
        if (cond.isEmpty())
            continue;
        cond = stripEnclosingParens(cond);
        const QString tableAlias = attrStr(table.get(), u"alias"_qs);
        QString tableSource = attrStr(table.get(), u"name"_qs);
        const bool procedure = tableSource.contains(u'(');
        QStringList entries;
        for (int f = 0; f < fieldCount; ++f) {
            IPtr<IXItem> field = model_->GetFieldItem(f);
            const QString origin = attrStr(field.get(), u"origin"_qs);
            if (origin.isEmpty())
                continue;
            const QString alias = attrStr(field.get(), u"tablealias"_qs);
            int index = -1;
            TSQLTableInfo info;
            if (!model_->FindTable(model_->ResolveTableAlias(alias), true, index, info))
                DIE(u"Unknown table alias: "_qs + attrStr(field.get(), u"source"_qs));
            const QString name = attrStr(field.get(), u"name"_qs);
            const QString reference = alias.isEmpty() ? origin : alias + u'.' + origin;
            if (index == t) {
                if (isDataKind(attrStr(field.get(), u"kind"_qs)))
                    entries << reference + u" as "_qs + name;
            } else if (!replaceReference(cond, reference, u':' + name) && procedure) {
                replaceReference(tableSource, reference, u':' + name);
            }
        }
        if (entries.isEmpty())
            continue;
        const QString sql = u"SELECT"_qs + CR + entries.join(u","_qs + CR) + CR + u"FROM"_qs + CR + tableSource +
                            u' ' + tableAlias + CR + u"WHERE"_qs + CR + cond;
        setChildValue(table.get(), u"lookup.sql"_qs, sql);
    }
}

void TfxDSPrIntf::ConstructFieldsFrom(IXItem* items, int flags, const QList<QObject*>& objects)
{
    if (!items || !dataSet_)
        return;
    // Everything is read and checked first, so a bad element leaves the data set as it was.
    std::vector<FieldPlan> plans;
    const int count = items->get_Count();
    plans.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        IPtr<IXItem> item = items->get_Items(i);
        try {
            plans.push_back(planField(dataSet_, item.get(), flags, objects));
        } catch (Exception& e) {
            rethrowFor(u"Construct field: "_qs + attrStr(item.get(), u"source"_qs) + CR + CR, e);
        }
    }
    std::vector<TField*> created;
    for (FieldPlan& plan : plans) {
        if (!plan.Create)
            continue;
        const QString name = strAttr(plan.Attrs.get(), u"name"_qs);
        if (TField* earlier = dataSet_->FindField(name)) {  // two elements of one name: the first made it
            plan.Field = earlier;
            continue;
        }
        try {
            std::unique_ptr<TField> field(TFieldDef(name, plan.Type).CreateField(nullptr));
            field->FieldKind = plan.Kind;
            field->Origin = plan.Origin;
            field->SetDataSet(dataSet_);
            plan.Field = field.release();
            created.push_back(plan.Field);
        } catch (Exception& e) {
            for (TField* f : created) {
                f->SetDataSet(nullptr);
                delete f;
            }
            rethrowFor(u"Construct field: "_qs + plan.Source + CR + CR, e);
        }
    }
    for (FieldPlan& plan : plans)
        applyPlan(plan);
    completeRDBLookups(dataSet_);
}

void TfxDSPrIntf::ConstructFields(const QList<QObject*>& objects)
{
    ConstructFieldsFrom(model_->get_Fields().get(), 1, objects);
}

// ---------------------------------------------------------------------------------------------------------------------

void GetDSPrIntf(TDataSet* dataSet, IfxSQLPrData* model, IPtr<IfxDSPr>& dsPr)
{
    IPtr<IfxSQLPrData> data(model);
    if (!data) {
        GetSQLPrDataIntf(QString(), data);
        if (IPtr<IXItem> tag = dataSet ? dataSetTag(dataSet) : nullptr)
            data->SetXData(tag.get());
    }
    dsPr = make_intf<TfxDSPrIntf, IfxDSPr>(dataSet, data.get());
    QString sql;
    if (!model && data->IsEmpty() && dataSet && dataSet->Active() && Data_GetSQL(dataSet, sql) &&
        !sql.trimmed().isEmpty())
        dsPr->Parse(sql, false);
}

void GetDSPrIntf(TDataSet* dataSet, IPtr<IfxDSPr>& dsPr)
{
    GetDSPrIntf(dataSet, nullptr, dsPr);
}

IPtr<IfxDSPr> GetDSPrIntf(TDataSet* dataSet)
{
    IPtr<IfxDSPr> dsPr;
    GetDSPrIntf(dataSet, nullptr, dsPr);
    return dsPr;
}

void ConstructFields(TDataSet* dataSet, QStringList* sqlLines, const QList<QObject*>& objects)
{
    if (!dataSet || dataSet->FieldCount() > 0)
        return;
    QString sql;
    if (sqlLines)
        sql = sqlLines->join(u'\n');
    else if (!Data_GetSQL(dataSet, sql))
        return;
    if (sql.trimmed().isEmpty())
        return;
    IPtr<IfxDSPr> dsPr = GetDSPrIntf(dataSet);
    IPtr<IXItem> tag = dataSetTag(dataSet);
    IPtr<IXItem> keptTag = tag ? copyOf(tag.get()) : nullptr;
    QString result;
    try {
        result = dsPr->Parse(sql, true);
        dsPr->ConstructFields(objects);
    } catch (...) {
        if (tag) {  // the model that Parse left there belongs to SQL that never ran
            tag->Clear();
            XAssign(tag.get(), keptTag.get());
        }
        throw;
    }
    // The SQL changes last: a failure above leaves it as it was.
    if (sqlLines)
        *sqlLines = SplitSQLLines(result);
    else
        Data_SetSQLText(dataSet, result);
}

void ConstructFields(TDataSet* dataSet, const QString& sqlText, const QList<QObject*>& objects)
{
    QStringList lines = SplitSQLLines(sqlText);
    ConstructFields(dataSet, &lines, objects);
}

void ConstructFields(TDataSet* dataSet, const QList<QObject*>& objects)
{
    ConstructFields(dataSet, nullptr, objects);
}

void ConstructFields(TDataSet* dataSet)
{
    ConstructFields(dataSet, nullptr, {});
}
