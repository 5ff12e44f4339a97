#pragma once
// A read and write buffer over any stream, with the character-level reading that text readers need.
#include "pkg_core_global.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class PKG_CORE_EXPORT TfxBufStream {
public:
    TfxBufStream(QIODevice* stream, bool ownsStream, int bufSize = 4096);
    virtual ~TfxBufStream();
    TfxBufStream(const TfxBufStream&) = delete;
    TfxBufStream& operator=(const TfxBufStream&) = delete;

    virtual qint64 GetSize();
    virtual void SetSize(qint64 newSize);
    virtual qint64 Read(void* buffer, qint64 count);
    virtual qint64 Write(const void* buffer, qint64 count);
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin);

    qint64 GetPosition() const { return bufStart_ + bufPos_; }
    void SetPosition(qint64 pos) { Seek(pos, soBeginning); }

    void FlushBuffer();
    int LoadBuf(int count);
    bool Eof() const { return GetPosition() >= size_; }
    char CurChar();
    char GetChar();
    char NextChar();
    QByteArray CurStr(int n);
    QByteArray GetStr(int n);
    bool MatchStr(const QByteArray& s, bool ansiCompare, bool skip);
    bool Search(const QByteArray& s, bool ansiCompare);
    QByteArray Readln();

private:
    void moveTo(qint64 pos);

    QIODevice* stream_;
    bool ownsStream_;
    QByteArray buf_;
    int bufSize_;
    qint64 bufStart_ = 0;  // stream position of the buffer's first byte
    qint64 bufPos_ = 0;    // position inside the buffer
    int bufCount_ = 0;     // valid bytes in the buffer
    qint64 size_ = 0;
    bool modified_ = false;
};
