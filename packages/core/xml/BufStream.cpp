#include "BufStream.h"

#include "Exceptions.h"
#include "XText_p.h"

#include <QBuffer>
#include <QFileDevice>
#include <cstring>

TfxBufStream::TfxBufStream(QIODevice* stream, bool ownsStream, int bufSize)
    : stream_(stream), ownsStream_(ownsStream), buf_(qMax(bufSize, 16), '\0'), bufSize_(qMax(bufSize, 16))
{
    bufStart_ = stream_->pos();
    size_ = stream_->size();
}

TfxBufStream::~TfxBufStream()
{
    try {
        FlushBuffer();
    } catch (...) {
        // a destructor must not throw; the data that did not reach the stream is lost with it
    }
    if (ownsStream_)
        delete stream_;
}

qint64 TfxBufStream::GetSize()
{
    return size_;
}

void TfxBufStream::SetSize(qint64 newSize)
{
    bool ok = false;
    if (auto* file = qobject_cast<QFileDevice*>(stream_))
        ok = file->resize(newSize);
    else if (auto* buffer = qobject_cast<QBuffer*>(stream_)) {
        buffer->buffer().resize(newSize);
        ok = true;
    }
    if (!ok || stream_->size() != newSize)
        throw Exception(QStringLiteral("TfxBufStream: Ошибка установка нового размера потока"));
    size_ = newSize;
    if (bufStart_ + bufCount_ > size_)
        bufCount_ = int(qMax<qint64>(0, size_ - bufStart_));
}

void TfxBufStream::FlushBuffer()
{
    if (!modified_)
        return;
    if (!stream_->seek(bufStart_) || stream_->pos() != bufStart_)
        throw Exception(QStringLiteral("TfxBufStream: Ошибка позиционирования в режиме записи буфера"));
    if (stream_->write(buf_.constData(), bufCount_) != bufCount_)
        throw Exception(QStringLiteral("TfxBufStream: Ошибка записи буфера в поток"));
    modified_ = false;
}

void TfxBufStream::moveTo(qint64 pos)
{
    if (pos >= bufStart_ && pos <= bufStart_ + bufCount_) {
        bufPos_ = pos - bufStart_;
        return;
    }
    FlushBuffer();
    bufStart_ = qBound<qint64>(0, pos, size_);
    bufPos_ = 0;
    bufCount_ = 0;
}

qint64 TfxBufStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 pos = offset;
    if (origin == soCurrent)
        pos = GetPosition() + offset;
    else if (origin == soEnd)
        pos = size_ + offset;
    moveTo(pos);
    return GetPosition();
}

int TfxBufStream::LoadBuf(int count)
{
    if (count >= bufSize_)
        throw Exception(QStringLiteral("TfxBufStream.LoadBuf: Count >= BufSize"));
    int avail = int(bufCount_ - bufPos_);
    if (count == 0 ? avail > 0 : avail >= count)
        return count == 0 ? avail : count;
    FlushBuffer();
    bufStart_ = GetPosition();
    bufPos_ = 0;
    bufCount_ = 0;
    if (stream_->seek(bufStart_)) {
        const qint64 got = stream_->read(buf_.data(), bufSize_);
        bufCount_ = got > 0 ? int(got) : 0;
    }
    avail = bufCount_;
    return count == 0 ? avail : qMin(count, avail);
}

qint64 TfxBufStream::Read(void* buffer, qint64 count)
{
    char* out = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < count) {
        int avail = int(bufCount_ - bufPos_);
        if (avail <= 0) {
            avail = LoadBuf(0);
            if (avail <= 0)
                break;
        }
        const qint64 n = qMin<qint64>(avail, count - done);
        std::memcpy(out + done, buf_.constData() + bufPos_, size_t(n));
        bufPos_ += n;
        done += n;
    }
    return done;
}

qint64 TfxBufStream::Write(const void* buffer, qint64 count)
{
    const char* in = static_cast<const char*>(buffer);
    qint64 done = 0;
    while (done < count) {
        if (bufPos_ >= bufSize_) {
            FlushBuffer();
            bufStart_ = GetPosition();
            bufPos_ = 0;
            bufCount_ = 0;
        }
        const qint64 n = qMin<qint64>(bufSize_ - bufPos_, count - done);
        std::memcpy(buf_.data() + bufPos_, in + done, size_t(n));
        bufPos_ += n;
        done += n;
        bufCount_ = int(qMax<qint64>(bufCount_, bufPos_));
        modified_ = true;
        if (bufStart_ + bufPos_ > size_)
            SetSize(bufStart_ + bufPos_);
    }
    return count;
}

char TfxBufStream::CurChar()
{
    if (Eof())
        return 0;
    if (bufPos_ >= bufCount_ && LoadBuf(1) < 1)
        return 0;
    return buf_[qsizetype(bufPos_)];
}

char TfxBufStream::GetChar()
{
    const char c = CurChar();
    if (!Eof())
        moveTo(GetPosition() + 1);
    return c;
}

char TfxBufStream::NextChar()
{
    if (size_ - GetPosition() < 2)
        return 0;
    if (LoadBuf(2) < 2)
        return 0;
    return buf_[qsizetype(bufPos_ + 1)];
}

QByteArray TfxBufStream::CurStr(int n)
{
    if (n <= 0)
        return {};
    QByteArray out;
    const qint64 keep = GetPosition();
    out.resize(n);
    out.resize(Read(out.data(), n));
    moveTo(keep);
    return out;
}

QByteArray TfxBufStream::GetStr(int n)
{
    QByteArray s = CurStr(n);
    if (n > 0)
        moveTo(qMin(size_, GetPosition() + n));
    return s;
}

bool TfxBufStream::MatchStr(const QByteArray& s, bool ansiCompare, bool skip)
{
    const QByteArray cur = CurStr(int(s.size()));
    bool same = cur.size() == s.size();
    if (same) {
        if (ansiCompare)
            same = xtext::sameBytes(cur.constData(), cur.size(), s.constData(), s.size());
        else
            same = qstrnicmp(cur.constData(), cur.size(), s.constData(), s.size()) == 0;
    }
    if (same && skip)
        moveTo(GetPosition() + s.size());
    return same;
}

bool TfxBufStream::Search(const QByteArray& s, bool ansiCompare)
{
    while (!Eof()) {
        if (MatchStr(s, ansiCompare, false))
            return true;
        moveTo(GetPosition() + 1);
    }
    return false;
}

QByteArray TfxBufStream::Readln()
{
    QByteArray line;
    while (!Eof()) {
        const char c = GetChar();
        if (c == '\n')
            break;
        if (c == '\r') {
            if (!Eof() && CurChar() == '\n')
                GetChar();
            break;
        }
        line.append(c);
    }
    return line;
}
