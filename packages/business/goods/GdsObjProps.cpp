#include "GdsObjProps.h"

#include "SQLParams.h"
#include "SysClasses.h"
#include "SysServ.h"

#include <QRegularExpression>

#include <vector>

namespace {

class TPropValue : public Implements<TInterfacedObject, IPropValueListItem> {
public:
    int get_ID() override { return id_; }
    void set_Value(const Variant& value) override { value_ = value; }
    void set_Info(const QString& info) override { info_ = info; }

    int id_ = 0;
    Variant value_;
    QString info_;
};

class TPropValues : public Implements<TInterfacedObject, IPropValueList> {
public:
    IPtr<IPropValueListItem> Append() override
    {
        added_.push_back(make_intf<TPropValue, TPropValue>());
        return IPtr<IPropValueListItem>(added_.back().get());
    }

    std::vector<IPtr<TPropValue>> added_;
};

class TGoodsProp : public Implements<TInterfacedObject, IProp> {
public:
    explicit TGoodsProp(IDataBase* db) : db_(db) {}

    void Load(int propID) override
    {
        IPtr<IDump> row;
        if (!RunSelectSQL(db_.get(), QStringLiteral("select ID, VTYPE from PROP$OBJS where ID = :ID"),
                          PutParam(QStringLiteral("ID"), propID), row, false))
            DIE(QStringLiteral("Аналитика %1 не найдена").arg(propID));
        id_ = propID;
        vType_ = VarToStr(row->get_ByName(QStringLiteral("VTYPE"))).trimmed();
        values_ = make_intf<TPropValues, TPropValues>();
    }
    int get_ID() override { return id_; }
    QString get_VType() override { return vType_; }
    IPtr<IPropValueList> get_Values() override
    {
        if (!values_)
            BUG(QStringLiteral("Аналитика не загружена"));
        return IPtr<IPropValueList>(values_.get());
    }
    void SaveValues() override
    {
        if (!values_)
            return;
        for (IPtr<TPropValue>& value : values_->added_) {
            if (value->id_ > 0)
                continue;
            const Variant last = RunSQL(db_.get(), QStringLiteral("select max(NN) from PROP$VALUES where PROP_ID = :P"),
                                        PutParam(QStringLiteral("P"), id_));
            const int nn = last.IsEmptyOrNull() ? 0 : last.ToInt() + 1;
            const int id = static_cast<int>(db_->GenID(QStringLiteral("PROP$VALUES"), 1));
            RunSQL(db_.get(),
                   QStringLiteral("insert into PROP$VALUES (ID, PROP_ID, NN, VS, INFO) values (:ID, :P, :NN, :VS, :INFO)"),
                   PutParam(QStringLiteral("ID"), id,
                            PutParam(QStringLiteral("P"), id_,
                                     PutParam(QStringLiteral("NN"), nn,
                                              PutParam(QStringLiteral("VS"), value->value_,
                                                       PutParam(QStringLiteral("INFO"), Variant(value->info_)))))));
            value->id_ = id;
        }
    }

private:
    IPtr<IDataBase> db_;
    int id_ = 0;
    QString vType_;
    IPtr<TPropValues> values_;
};

class TObjPropItem : public Implements<TInterfacedObject, IObjPropItem> {
public:
    explicit TObjPropItem(int id) : id_(id) {}
    int get_ID() override { return id_; }

private:
    int id_;
};

class TGoodsObjProps : public Implements<TInterfacedObject, IObjProps> {
public:
    explicit TGoodsObjProps(IDataBase* db) : db_(db) {}

    void Open(const QString& objCode, int objID) override
    {
        attached_.clear();
        IPtr<IQuery> q = CreateQuery(db_.get(),
                                     QStringLiteral("select ID, PROP_ID from PROP$ATTACH where CODE = :C and OBJ_ID = :O"
                                                    " order by NN, ID"),
                                     PutParam(QStringLiteral("C"), objCode, PutParam(QStringLiteral("O"), objID)));
        for (; !q->Eof(); q->Next())
            attached_.emplace_back(q->get_FieldValue(1).ToInt(), q->get_FieldValue(0).ToInt());
    }
    int get_Count() override { return static_cast<int>(attached_.size()); }
    IPtr<IObjPropItem> FindProp(int propID) override
    {
        for (const auto& [prop, id] : attached_)
            if (prop == propID)
                return make_intf<TObjPropItem, IObjPropItem>(id);
        return {};
    }

private:
    IPtr<IDataBase> db_;
    std::vector<std::pair<int, int>> attached_;
};

}  // namespace

IPtr<IProp> GoodsPropIntf(IDataBase* db)
{
    if (IPtr<IProp> prop = db->GetIntf<IProp>(false))
        return prop;
    return make_intf<TGoodsProp, IProp>(db);
}

IPtr<IObjProps> GoodsObjPropsIntf(IDataBase* db)
{
    if (IPtr<IObjProps> props = db->GetIntf<IObjProps>(false))
        return props;
    return make_intf<TGoodsObjProps, IObjProps>(db);
}

QString PropFileNames(const QString& paths)
{
    static const QRegularExpression lines(QStringLiteral("[\r\n]+"));
    QStringList names;
    for (const QString& line : paths.split(lines, Qt::SkipEmptyParts)) {
        const QString path = line.trimmed();
        if (path.isEmpty())
            continue;
        const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
        names << path.mid(cut + 1);
    }
    return names.join(u';');
}
