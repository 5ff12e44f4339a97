#pragma once
// String lists of the class library: lines with an optional object each, name=value pairs,
// the text form with line breaks, comma and delimited forms, a sorted variant with duplicate control.
#include "Interfaces.h"
#include "platform_rtl_global.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

enum TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class RTL_EXPORT TStrings : public TObject {
public:
    ~TStrings() override;

    virtual QString Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual void Put(int index, const QString& s);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* obj);
    virtual void Insert(int index, const QString& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const QString& s);
    virtual int AddObject(const QString& s, TObject* obj);
    virtual int IndexOf(const QString& s) const;
    virtual void Assign(const TStrings& source);
    // Lines joined by LineBreak (CR LF) with a trailing one; reading splits at CR LF, LF or CR.
    virtual QString GetTextStr() const;
    virtual void SetTextStr(const QString& text);
    virtual void BeginUpdate() { ++updateCount_; }
    virtual void EndUpdate() { --updateCount_; }

    int Count() const { return GetCount(); }
    QString operator[](int index) const { return Get(index); }
    QString Strings(int index) const { return Get(index); }
    QString Text() const { return GetTextStr(); }
    void SetText(const QString& text) { SetTextStr(text); }
    void AddStrings(const TStrings& other);
    void AddStrings(const QStringList& lines);
    QStringList ToStringList() const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const TObject* obj) const;
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    void SetValue(const QString& name, const QString& value);  // an empty value removes the line
    // Comma text: items separated by "," with blanks and quotes handled as in CommaText.
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    bool Equals(const TStrings& other) const;

    QChar Delimiter = u',';
    QChar QuoteChar = u'"';
    QChar NameValueSeparator = u'=';
    bool StrictDelimiter = false;
    QString LineBreak = QStringLiteral("\r\n");

protected:
    virtual bool CompareStrings(const QString& a, const QString& b) const;  // case-insensitive by default
    int updateCount_ = 0;
};

class RTL_EXPORT TStringList : public TStrings {
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : OwnsObjects(ownsObjects) {}
    explicit TStringList(const QStringList& lines);
    ~TStringList() override;

    QString Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const QString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* obj) override;
    void Insert(int index, const QString& s) override;
    void InsertObject(int index, const QString& s, TObject* obj);
    void Delete(int index) override;
    void Clear() override;
    int Add(const QString& s) override;
    int AddObject(const QString& s, TObject* obj) override;
    int IndexOf(const QString& s) const override;
    void EndUpdate() override;

    // Binary search of a sorted list; the position to insert at when absent.
    bool Find(const QString& s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);
    void Exchange(int a, int b);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);

    TDuplicates Duplicates = TDuplicates::dupIgnore;
    bool OwnsObjects = false;
    std::function<void(TStringList*)> OnChange;
    std::function<void(TStringList*)> OnChanging;

protected:
    bool CompareStrings(const QString& a, const QString& b) const override;
    int compareItems(const QString& a, const QString& b) const;
    void changed();
    void changing();

private:
    struct Item {
        QString S;
        TObject* Obj = nullptr;
    };
    void checkIndex(int index) const;
    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
};
