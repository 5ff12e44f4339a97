#pragma once
// The text side of the system's XML dialect: the lenient reader that fills an item tree, the writer that lays it out
// (two spaces per level, CR LF line ends) and the reference encoding of texts. Both work on Windows-1251 text.
#include "XDoc.h"

#include <vector>

class PKG_CORE_EXPORT TfxXMLPr {
public:
    static QString Encode(const QString& text, bool encodeLineBreaks);
    static QString Decode(const QString& text);
    // The same on single-byte text; Decode appends to out and raises EConvertError on an unknown reference.
    static void EncodeBytes(QByteArrayView text, bool encodeLineBreaks, QByteArray& out);
    static void DecodeBytes(QByteArrayView text, QByteArray& out);
};

// Reads one element from a stream into an item. The stream's text is taken into memory once and becomes the
// storage of the items read (see XDoc.h); the stream is left just behind the element.
class PKG_CORE_EXPORT TXReader {
public:
    explicit TXReader(QIODevice* stream);
    // Reads from single-byte text already in memory.
    explicit TXReader(QByteArray text);
    ~TXReader();
    TXReader(const TXReader&) = delete;
    TXReader& operator=(const TXReader&) = delete;

    // Reads the first element into the item; false when the text holds none. Running out of text inside the
    // element (an open tag, comment, section or element) and a NUL byte before its end are format errors.
    bool ReadItem(TXItem* item);
    // The same for a text that must hold an element: an empty or blank one is a format error.
    void ReadRoot(TXItem* item);

    // Deeper element nesting is rejected as a format error, so that every later walk over a tree stays shallow.
    static constexpr int MaxDepth = 1000;

private:
    struct Tag {
        const char* name = nullptr;
        qsizetype nameLen = 0;
        const char* attrs = nullptr;
        qsizetype attrsLen = 0;
        bool selfClosing = false;
        bool closing = false;
    };
    struct Content;

    bool SkipSpaces();
    bool SkipComment();
    bool SkipDeclaration();  // a processing instruction or a document type declaration
    void SkipInstruction();
    void ReadTag(Tag& tag);
    void ReadValue(Content& content);
    [[noreturn]] void RaiseException(const QString& detail, const char* at = nullptr);
    void checkSize();
    void setText();
    [[noreturn]] void unexpectedEnd(const QString& detail, const char* at);

    TXItem* newChild(TXItem* parent, const char* name, qsizetype nameLen, const char* attrs, qsizetype attrsLen);
    void closeLevel();
    void finishAll();

    QIODevice* stream_ = nullptr;
    qint64 streamStart_ = 0;
    QByteArray text_;
    xdoc_detail::XBlock* block_ = nullptr;
    const char* begin_ = nullptr;
    const char* p_ = nullptr;
    const char* end_ = nullptr;      // the end of the text, or its first NUL byte
    const char* textEnd_ = nullptr;
    struct Level {
        TXItem* item;
        size_t firstPending;
        const char* at;  // the element's opening tag
    };
    std::vector<Level> stack_;
    std::vector<TXItem*> pending_;
    QByteArray scratch_;
    QByteArray refScratch_;
};

class PKG_CORE_EXPORT TXWriter {
public:
    TXWriter(QIODevice* stream, const QString& encoding);
    ~TXWriter();
    TXWriter(const TXWriter&) = delete;
    TXWriter& operator=(const TXWriter&) = delete;

    void WriteHeader();
    void WriteItem(TXItem* item);
    void WriteLn(QByteArrayView text, int level);
    void FlushBuffer();

private:
    void writeOne(TXItem* item, int level);
    bool valueText(TXItem* item, QByteArray& out);

    QIODevice* stream_;
    QString encoding_;
    QByteArray buffer_;
    QByteArray line_;
};
