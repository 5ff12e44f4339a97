#pragma once
// What the two client queries share: reading %NAME macros and :name parameters out of SQL text, replacing macros,
// checking the text before it runs, and taking parameter values from a master.
#include "DB.h"
#include "DBIntf.h"
#include "SQLParams.h"
#include "SysServ.h"

#include <QObject>
#include <functional>
#include <memory>

#include <vector>

class TClientQueryLink;

namespace clientquery_p {

// The text with every macro replaced by its text value (a macro never set gives an empty text).
QString ReplaceMacros(const TSQLText& text, const TParams& macros);

// Rebuilds a collection from names read out of a text, keeping the values of names it had before.
void RebuildNames(TParams& collection, const std::vector<TSQLNameRef>& names, TFieldType dataType);
// Adds the parameters of the text that the collection lacks (their value Null), so that every parameter is bound.
void AddMissingNames(TParams& collection, const TSQLText& text);

// The check of the text that goes to the server: well formed (TSQLText::Check), and no macro left in it (one
// brought in by a macro's value or by the owner's init event has no value).
void CheckFinalSQL(const TSQLText& sql);

// The parameters of a detail that are not bound take the values of the master's fields of the same name; they stay
// unbound, so that the next open reads the master again.
void TakeMasterValues(TDataSet* master, TParams& params);

// The connection named by a data set's DatabaseName.
IPtr<IDataBase> NamedDataBase(const QString& name);

// The values of the ";"-separated key fields of a data set: one value, an array for several, Unassigned for none.
Variant KeyValues(const TDataSet* dataSet, const QString& keyFields);

// Closes and opens a data set again with controls disabled; with keepPosition back on the row that was current.
void ReopenDataSet(TDataSet* dataSet, bool keepPosition);

// The statement part both client queries hold: the SQL lines with the %NAME macros and :name parameters read from
// them, the connection name, the master link and the loading state. The query forwards to it.
class TQueryStatement {
public:
    // dataSet is the query (errors name it, changes of the SQL close it); params is the query's parameter collection,
    // nullptr to keep one here; link is the query's master link.
    TQueryStatement(TDataSet* dataSet, TParams* params, std::unique_ptr<TClientQueryLink> link);
    ~TQueryStatement();
    // Called by the query's destructor once closed: the master link lets go.
    void Detach();

    const QString& DatabaseName() const { return databaseName_; }
    // A change beyond letter case needs the query closed.
    void SetDatabaseName(const QString& name);
    // The connection named by DatabaseName.
    IPtr<IDataBase> DataBase() const;

    const QStringList& SQL() const { return sql_; }
    QString SQLText() const { return text_.Text(); }
    // Closes the query and rebuilds the macros and parameters (values of names that stay are kept).
    void SetSQL(const QStringList& lines);
    TParams& Params() { return *params_; }
    TParams& Macros() { return macros_; }
    TParam& ParamByName(const QString& name);
    TParam& MacroByName(const QString& name);
    QString GetSQLText(bool replaceMacros) const;
    // The text with macros replaced, checked before it runs (CheckFinalSQL); read again only when a macro's value
    // changed it.
    TSQLText CheckedSQLText() const;

    TClientQueryLink* Link() const { return link_.get(); }
    // The master; a link that would lead back to the query is refused.
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const;

    void BeginLoading() { loading_ = true; }
    // Ends loading; true when an open was requested meanwhile (the query opens then).
    bool Loaded();
    // Called first by the query's SetActive: false while loading, or while the query is read from a resource (the
    // request waits for Loaded). An open of a detail
    // needs the master open and takes the master's values for the unbound parameters.
    bool BeforeSetActive(bool value);

private:
    TDataSet* dataSet_;
    QString databaseName_;
    QStringList sql_;
    TSQLText text_;             // the lines joined, read when they are set
    mutable TSQLText replaced_; // the last text with macros replaced
    TParams ownParams_;
    TParams* params_;
    TParams macros_;
    std::unique_ptr<TClientQueryLink> link_;
    bool loading_ = false;
    bool openOnLoaded_ = false;
};

// Ties a new query to its owner (none: the caller frees it), gives it the list's values for the parameters its SQL
// declares and opens it when asked; a failure frees the query.
template <class Q>
Q* CreateQuery(QObject* owner, IDataBase* db, const QString& sql, TSQLParamList list, bool open)
{
    if (!db)
        BUG(QStringLiteral("CreateClientQuery: database is nil"));
    auto query = std::make_unique<Q>();
    query->SetDatabaseName(db->get_Name());
    query->SetSQLText(sql);
    AssignParams(query->Params(), list.get(), false);
    list.Clear();
    if (open)
        query->Open();
    Q* result = query.release();
    SetOwner(result, owner);
    return result;
}

}  // namespace clientquery_p
