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

namespace clientquery_p {

struct SQLName {
    QString name;
    qsizetype start;  // position of the marker
    qsizetype end;    // one past the name
};

// The names marked by marker outside string literals, quoted names and comments, in text order (ScanSQLNames); a
// doubled marker is no name. Returns false when a literal, quoted name or comment is left open, with its position in openAt.
bool ScanNames(const QString& text, QChar marker, std::vector<SQLName>& names, qsizetype& openAt);

// The text with every macro replaced by its text value (a macro never set gives an empty text).
QString ReplaceMacros(const QString& text, const TParams& macros);

// Rebuilds a collection from the names marked in text, keeping the values of names it had before.
void RebuildNames(TParams& collection, const QString& text, QChar marker, TFieldType dataType);
// Adds the names marked in text that the collection lacks (their value Null), so that every parameter is bound.
void AddMissingNames(TParams& collection, const QString& text, QChar marker);

// Raises a clear error naming the place when the SQL about to run is broken: an unclosed quote or comment in the
// text or in a macro's value, unbalanced parentheses, a macro left over.
void CheckSQLText(const QString& raw, const TParams& macros, const QString& final);
// The check of the text that goes to the server: CheckSQL, and no macro may be left in it.
void CheckFinalSQL(const QString& sql);

// The parameters of a detail that are not bound take the values of the master's fields of the same name; they stay
// unbound, so that the next open reads the master again.
void TakeMasterValues(TDataSet* master, TParams& params);

// The connection named by a data set's DatabaseName.
IPtr<IDataBase> NamedDataBase(const QString& name);

// The values of the ";"-separated key fields of a data set: one value, an array for several, Unassigned for none.
Variant KeyValues(const TDataSet* dataSet, const QString& keyFields);

// Closes and opens a data set again with controls disabled; with keepPosition back on the row that was current.
void ReopenDataSet(TDataSet* dataSet, bool keepPosition);

// Frees a data set when its owner goes; the data set forgets it (Forget) when it goes first.
class TOwnerLink : public QObject {
public:
    TOwnerLink(QObject* owner, TDataSet* dataSet, std::function<void()> detach)
        : QObject(owner), dataSet_(dataSet), detach_(std::move(detach))
    {
    }
    ~TOwnerLink() override
    {
        TDataSet* dataSet = dataSet_;
        dataSet_ = nullptr;
        if (dataSet) {
            detach_();
            delete dataSet;
        }
    }
    void Forget() { dataSet_ = nullptr; }

private:
    TDataSet* dataSet_;
    std::function<void()> detach_;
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
    if (owner) {
        auto* link = new TOwnerLink(owner, result, [result] { result->SetOwnerLink(nullptr); });
        result->SetOwnerLink(link);
    }
    return result;
}

}  // namespace clientquery_p
