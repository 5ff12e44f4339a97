#pragma once
// A data set over one dBase III table file (.dbf) without indexes and memo files: the exchange format of outside
// systems such as cash registers. Records are addressed by their number; new records always go to the end of the
// file and deleted ones only get their deletion mark.
#include "DB.h"
#include "pkg_data_global.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TfxBufStream;

// Asked for every source record that BatchMove copies; clearing CanCopy drops the record.
using TCopyRecEvent = std::function<void(TDataSet* Sender, TDataSet* Src, TDataSet* Dst, bool& CanCopy)>;

// One line of a BatchMove mapping: TARGET[TYPE,SIZE]=SOURCE.
struct PKG_DATA_EXPORT TDbfMapRec {
    QString SrcName;
    QString DstName;
    TFieldType DataType = ftUnknown;
    int Size = 0;
};

// Parses a mapping line; False for a line without a target. An unknown type name raises an error.
PKG_DATA_EXPORT bool DbfParseMapRec(TDataSet* Source, const QString& Line, TDbfMapRec& Rec);

class PKG_DATA_EXPORT TDbfTable : public TDataSet {
public:
    TDbfTable();
    ~TDbfTable() override;

    QString TableName() const { return tableName_; }
    void SetTableName(const QString& value);  // another name closes the table
    // Names and texts are kept in the file in the OEM code page (866); without it in the ANSI one (1251).
    bool OEMConvert = true;
    TCopyRecEvent OnCopyRec;

    // Creates (overwrites) the file from FieldDefs; the table must be closed.
    void CreateTable();
    // Copies every record of Source; Mapping holds TARGET[TYPE,SIZE]=SOURCE lines (empty: all source fields).
    // Without Append the table is created anew from the mapping. Returns the number of records written.
    int BatchMove(TDataSet* Source, const QString& Mapping, bool Append);

protected:
    struct Buf;
    struct FieldDesc {
        QByteArray name;  // as stored, without the zero fill
        char type = 0;
        int offset = 0;  // within the record, after the deletion flag
        int length = 0;
        int decimals = 0;
    };

    void CreateFields() override;
    int GetRecordCount() const override;
    int GetRecNo() const override;
    void InternalSetRecNo(int value) override;
    TRecordBuffer AllocRecordBuffer() override;
    void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const override;
    void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) override;
    int GetRecordSize() const override;
    void InternalDelete() override;
    void InternalFirst() override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    void InternalInitRecord(TRecordBuffer buffer) override;
    void InternalLast() override;
    void InternalPost() override;
    void InternalSetToRecord(TRecordBuffer buffer) override;
    void SetFieldData(TField* field, TRecordBuffer buffer, const Variant& value) override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    bool IsCursorOpen() const override;
    bool GetFieldData(const TField* field, TRecordBuffer buffer, Variant& value) const override;

private:
    [[noreturn]] void formatError(const QString& problem) const;
    void readHeader();
    void readRecord(int index, Buf* buf);
    void writeRecord(int index, const QByteArray& data);
    void writeHeader();
    void createFile(const QString& fileName);
    const FieldDesc* descOf(const TField* field) const;
    QString decodeText(const QByteArray& bytes) const;
    QByteArray encodeText(const QString& text) const;

    QString tableName_;
    QString tempPath_;  // the file BatchMove fills in place of the table's own
    std::unique_ptr<TfxBufStream> stream_;
    QByteArray header_;  // the 32 header bytes as last written
    int headerSize_ = 0;
    int recordSize_ = 0;
    int recordCount_ = 0;
    int curRec_ = -1;
    std::vector<FieldDesc> descs_;
};
