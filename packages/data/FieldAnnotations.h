#pragma once
// Field annotations of SELECT statements. A select-list entry may carry "[@type key=value flag+ ...]" after it: the
// type names an attribute description (an entry of the application's attribute catalogue, or TABLE.COLUMN of the
// relational description) and the items set the field's label, width, visibility, size, alignment, flags, lookup and
// text handler. Parse takes the annotations out of the SQL before it goes to the server and keeps the parsed model;
// ConstructFields turns the model into the data set's fields. The model of a data set is kept in its attached XML item,
// so that the create-fields hook of the client queries finds it again on every open.
//
// Annotation text (between "[" and "]"): items separated by space, ",", "/" or ";" outside quotes. The first item of
// more than one character that begins with "@" is the type; without one, an annotation that is a single plain word is
// the type as a whole. "key=value" items (a quoted value loses its quotes); flag items: the first character is the key,
// the rest the value ("" or "+" is 1, "-" is 0: w40 = w=40, c+ = c=1, v- = v=0). One-letter keys stand for
// Y=type K=kind Z=size L=label W=width V=visible A=align C=column S=sorted F=filtered R=required E=expected T=gettext
// D=drawmode; the first occurrence of a key counts.
#include "DB.h"
#include "DBIntf.h"
#include "SQLPrData.h"
#include "XIntf.h"
#include "pkg_data_global.h"

#include <QList>
#include <QObject>
#include <functional>

inline const QString SUnknownFieldAttr = QStringLiteral("Неизвестный атрибут поля \"%s [@%s]\"");
inline const QString SNoFieldType = QStringLiteral("Не указан тип поля \"%s\"");
inline const QString SUnknownFieldType = QStringLiteral("Неизвестный тип поля \"%s\" для \"%s\"");
inline const QString SUnknownFieldKind = QStringLiteral("Неизвестный вид поля \"%s\" для \"%s\"");
inline const QString SUnknownGetTextHandler =
    QStringLiteral("Неизвестный обработчик вывода текста \"%s\" для поля \"%s\"");
// Annotations that cannot be read: the item is named, the caller puts the field in front.
inline const QString SBadAnnotationQuote = QStringLiteral("Незакрытая кавычка в аннотации: %s");
inline const QString SBadAnnotationKey = QStringLiteral("Неверный ключ в аннотации: %s");
inline const QString SBadAnnotationValue = QStringLiteral("Неверное значение в аннотации: %s=%s");

// The field attributes of a data set: its parsed SELECT (fields and tables) and the fields built from it.
struct PKG_DATA_EXPORT IfxDSPr : IUnknown {
    FX_INTERFACE(IUnknown, "{B4A67C7D-3980-440C-8684-7ACCD230FA30}")
    virtual TDataSet* get_DataSet() = 0;
    virtual void set_DataSet(TDataSet* dataSet) = 0;
    // The name set with set_DatabaseName, else the data set's own.
    virtual QString get_DatabaseName() = 0;
    virtual void set_DatabaseName(const QString& name) = 0;
    // "IfxDSPr.DB: Database name if not defined" without a name.
    virtual IPtr<IDataBase> get_DB() = 0;
    virtual IPtr<IfxSQLPrData> get_SQLPrData() = 0;
    virtual int get_TableCount() = 0;
    virtual IPtr<IXItem> GetTableItem(int index) = 0;
    virtual int get_FieldCount() = 0;
    virtual IPtr<IXItem> GetFieldItem(int index) = 0;
    // Another data set's attributes sharing this model and database name.
    virtual IPtr<IfxDSPr> CreateForDataSet(TDataSet* dataSet) = 0;
    // Fills the model from the SQL and returns the SQL to run (annotations and pseudo fields removed). Strict: a field
    // without an attribute description is an error.
    virtual QString Parse(const QString& sql, bool strict) = 0;
    // Builds or updates one field per element of items; flags bit 1 binds "gettext" handlers, searched in the data
    // set's owners, then in objects, then in the registered event holders.
    virtual void ConstructFieldsFrom(IXItem* items, int flags, const QList<QObject*>& objects) = 0;
    virtual void ConstructFields(const QList<QObject*>& objects) = 0;
    virtual QString ResolveTableAlias(const QString& reference) = 0;
    virtual bool TableExists(const QString& reference) = 0;

    // ---- the record table by table: the fields that show a table's columns, its values, lookups and writes.
    // A table reference is an alias or a table name of the FROM list (ResolveTableAlias).

    // Flags of GetTableRec. Without trNewValues and trOldValues the current values are taken.
    enum : int {
        trColumns = 16,      // keys are column names instead of field names
        trNewValues = 32,    // the values being written (the current one when there is none)
        trOldValues = 64,    // the values before the edit
        trOldEntries = 128,  // each old value (Empty as Null) also under "OLD_" + key
        trAliasPrefix = 256, // keys are prefixed with the alias and "."
        trDataOnly = 512,    // only data fields
    };
    // The result name of the table's column; "Field with table alias "%s" and origin name "%s" not found" without.
    virtual QString GetFieldName(const QString& reference, const QString& column) = 0;
    // The table's columns (useColumns) or result names joined with the separator.
    virtual QString GetFieldList(const QString& reference, QChar separator, bool useColumns) = 0;
    // The data set's field that shows the column; "Нет поля с именем "%s"" when the data set lacks it.
    virtual TField* FieldByOrigin(const QString& reference, const QString& column) = 0;
    virtual bool FindFieldByOrigin(const QString& reference, const QString& column, TField*& field) = 0;
    // One table's values of a record of the data set: include and exclude are ";"-lists of keys (empty: no limit).
    // True when the record is not empty.
    virtual bool GetTableRec(const QString& reference, TDataSet* dataSet, IPtr<IDump>& rec, const QString& include,
                             const QString& exclude, int flags) = 0;
    virtual bool GetTableRec(const QString& reference, TDataSet* dataSet, IPtr<IDump>& rec, int flags) = 0;
    virtual bool GetTableRec(const QString& reference, IPtr<IDump>& rec) = 0;
    // Every field of the current record by field name.
    virtual bool GetRec(IPtr<IDump>& rec) = 0;
    // The table's current values by column name.
    virtual bool GetTableOriginRec(const QString& reference, IPtr<IDump>& rec) = 0;
    // Values keyed by column go into the fields that show those columns (edit-like rule, one post).
    virtual void SetTableRec(const QString& reference, IDump* values) = 0;
    // What a write of the table needs: new values of its data fields by column, old ones under "OLD_" + column.
    virtual bool GetTableUpdateRec(const QString& reference, TDataSet* dataSet, IPtr<IDump>& rec) = 0;
    // Every field of a non-empty data set as TABLE.COLUMN (the table's name, not its alias).
    virtual bool GetQualifiedRec(IPtr<IDump>& rec) = 0;
    // Entries TABLE.COLUMN (a table name or alias) or FIELD go into their fields; true when one was written.
    virtual bool SetQualifiedRec(IDump* values) = 0;
    // Writes the table's row of the record with a generated INSERT, UPDATE or DELETE; keyFields "?" is the key of
    // the table's relational object. A modify writes only changed columns and finds the row by its old key values.
    // False when there was nothing to write.
    virtual bool ApplyTableUpdate(TUpdateKind kind, const QString& reference, TDataSet* dataSet,
                                  const QString& keyFields) = 0;
    virtual bool ApplyTableUpdate(TUpdateKind kind, const QString& reference, TDataSet* dataSet) = 0;
    virtual bool ApplyTableUpdate(TUpdateKind kind, const QString& reference) = 0;
    // The lookup statement of a joined table (a "table" element) and the current values of its parameters; false
    // when the table has no statement or the statement no parameter.
    virtual bool GetLookupSQL(IXItem* table, QString& sql, IPtr<IDump>& keys) = 0;
    // Reads the joined table's columns into the current record: Null for all when every key is Null or no row
    // matched (mustExist: no row is an error).
    virtual void RunLookup(IXItem* table, const QString& sql, bool mustExist, IDump* keys) = 0;
    // The parameter values of every lookup statement.
    virtual bool GetLookupKeys(IPtr<IDump>& keys) = 0;
    // Runs the lookups of the ";"-listed tables; true when one ran.
    virtual bool RefreshLookups(const QString& references, bool mustExist) = 0;
    // Writes the value (unless Empty) into the field, then runs every lookup that uses the field (all of them for
    // an empty name); true when one ran.
    virtual bool FieldChanged(const QString& fieldName, const Variant& value, bool mustExist) = 0;
    virtual bool FieldChanged(const QString& fieldName, bool mustExist) = 0;
    virtual bool RefreshAllLookups(bool mustExist) = 0;
    // Runs the lookups whose parameters all appear in the previous values and changed since; true when one ran.
    virtual bool RefreshChangedLookups(IDump* previousKeys, bool mustExist) = 0;
    // Reads the table's row whose key field has the value and writes its columns into the record.
    virtual void LoadTableRec(const QString& reference, const QString& keyField, const Variant& keyValue) = 0;
};

class PKG_DATA_EXPORT TfxDSPrIntf : public Implements<TInterfacedObject, IfxDSPr> {
public:
    TfxDSPrIntf(TDataSet* dataSet, IfxSQLPrData* model);
    ~TfxDSPrIntf() override;

    TDataSet* get_DataSet() override { return dataSet_; }
    void set_DataSet(TDataSet* dataSet) override { dataSet_ = dataSet; }
    QString get_DatabaseName() override;
    void set_DatabaseName(const QString& name) override { databaseName_ = name; }
    IPtr<IDataBase> get_DB() override;
    IPtr<IfxSQLPrData> get_SQLPrData() override { return model_; }
    int get_TableCount() override;
    IPtr<IXItem> GetTableItem(int index) override;
    int get_FieldCount() override;
    IPtr<IXItem> GetFieldItem(int index) override;
    IPtr<IfxDSPr> CreateForDataSet(TDataSet* dataSet) override;
    QString Parse(const QString& sql, bool strict) override;
    void ConstructFieldsFrom(IXItem* items, int flags, const QList<QObject*>& objects) override;
    void ConstructFields(const QList<QObject*>& objects) override;
    QString ResolveTableAlias(const QString& reference) override;
    bool TableExists(const QString& reference) override;
    QString GetFieldName(const QString& reference, const QString& column) override;
    QString GetFieldList(const QString& reference, QChar separator, bool useColumns) override;
    TField* FieldByOrigin(const QString& reference, const QString& column) override;
    bool FindFieldByOrigin(const QString& reference, const QString& column, TField*& field) override;
    bool GetTableRec(const QString& reference, TDataSet* dataSet, IPtr<IDump>& rec, const QString& include,
                     const QString& exclude, int flags) override;
    bool GetTableRec(const QString& reference, TDataSet* dataSet, IPtr<IDump>& rec, int flags) override;
    bool GetTableRec(const QString& reference, IPtr<IDump>& rec) override;
    bool GetRec(IPtr<IDump>& rec) override;
    bool GetTableOriginRec(const QString& reference, IPtr<IDump>& rec) override;
    void SetTableRec(const QString& reference, IDump* values) override;
    bool GetTableUpdateRec(const QString& reference, TDataSet* dataSet, IPtr<IDump>& rec) override;
    bool GetQualifiedRec(IPtr<IDump>& rec) override;
    bool SetQualifiedRec(IDump* values) override;
    bool ApplyTableUpdate(TUpdateKind kind, const QString& reference, TDataSet* dataSet,
                          const QString& keyFields) override;
    bool ApplyTableUpdate(TUpdateKind kind, const QString& reference, TDataSet* dataSet) override;
    bool ApplyTableUpdate(TUpdateKind kind, const QString& reference) override;
    bool GetLookupSQL(IXItem* table, QString& sql, IPtr<IDump>& keys) override;
    void RunLookup(IXItem* table, const QString& sql, bool mustExist, IDump* keys) override;
    bool GetLookupKeys(IPtr<IDump>& keys) override;
    bool RefreshLookups(const QString& references, bool mustExist) override;
    bool FieldChanged(const QString& fieldName, const Variant& value, bool mustExist) override;
    bool FieldChanged(const QString& fieldName, bool mustExist) override;
    bool RefreshAllLookups(bool mustExist) override;
    bool RefreshChangedLookups(IDump* previousKeys, bool mustExist) override;
    void LoadTableRec(const QString& reference, const QString& keyField, const Variant& keyValue) override;

private:
    void ProcessField(IXItem* item, bool strict);
    void BuildLookupSQL();

    IPtr<IfxSQLPrData> model_;
    TDataSet* dataSet_;  // not owned
    QString databaseName_;
};

// Splits annotation text into a new dump of key → value (insertion order kept, one-letter keys expanded). A key
// already present is skipped unless laterWins. An unclosed quote or an item that gives no key name raises the error
// naming the item. True when the dump is not empty.
PKG_DATA_EXPORT bool ParseAttrParams(const QString& text, bool laterWins, IPtr<IDump>& params);

// Adds an object whose methods may serve as "gettext" handlers (once; it leaves the list when it is destroyed).
// Handlers are methods (slots or Q_INVOKABLE) with the parameters (TField*, QString&, bool).
PKG_DATA_EXPORT void RegisterEvents(QObject* object);

PKG_DATA_EXPORT void GetDSPrIntf(TDataSet* dataSet, IfxSQLPrData* model, IPtr<IfxDSPr>& dsPr);
PKG_DATA_EXPORT void GetDSPrIntf(TDataSet* dataSet, IPtr<IfxDSPr>& dsPr);
PKG_DATA_EXPORT IPtr<IfxDSPr> GetDSPrIntf(TDataSet* dataSet);

// Builds the fields of a data set that has none from the annotated SQL (the given lines, else the data set's SQL):
// the lines (or the data set's SQL) receive the SQL to run. Nothing happens without SQL or when fields exist; a
// failure leaves the SQL and the fields as they were.
PKG_DATA_EXPORT void ConstructFields(TDataSet* dataSet, QStringList* sqlLines, const QList<QObject*>& objects);
PKG_DATA_EXPORT void ConstructFields(TDataSet* dataSet, const QString& sqlText, const QList<QObject*>& objects);
PKG_DATA_EXPORT void ConstructFields(TDataSet* dataSet, const QList<QObject*>& objects);
PKG_DATA_EXPORT void ConstructFields(TDataSet* dataSet);

