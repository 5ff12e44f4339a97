#include "ObjServ.h"

#include "SysServ.h"

#include <algorithm>

FX_DEFINE_RESSTRING(_SErrHistorySetActived, "Элемента нет в истории")
FX_DEFINE_RESSTRING(_SErrNotesNotSupported, "%s: операция не поддерживается")

TNote::~TNote()
{
    if (list_)
        list_->detach(this);
}

TNoteList::~TNoteList()
{
    Clear();
}

void TNoteList::detach(TNote* note)
{
    notes_.erase(std::remove(notes_.begin(), notes_.end(), note), notes_.end());
}

QString TNoteList::Get(int index) const
{
    int pos = index;
    if (pos >= 0)
        for (const TNote* note : notes_) {
            if (pos == 0)
                return u'#' + note->Name();
            --pos;
            if (pos < note->Count())
                return note->Get(pos);
            pos -= note->Count();
        }
    ListIndexError(index);
}

int TNoteList::GetCount() const
{
    int count = int(notes_.size());
    for (const TNote* note : notes_)
        count += note->Count();
    return count;
}

int TNoteList::Add(const QString& line)
{
    if (line.startsWith(u'#'))
        AddNote(line.mid(1));
    else if (!notes_.empty())
        notes_.back()->Add(line);
    return GetCount() - 1;
}

void TNoteList::Assign(const TStrings& source)
{
    if (&source == this)
        return;
    // Read everything first: the source may be one of this list's own notes.
    const QStringList lines = source.ToStringList();
    Clear();
    for (const QString& line : lines)
        Add(line);
}

void TNoteList::SetTextStr(const QString& text)
{
    TStringList lines;
    lines.SetTextStr(text);
    Assign(lines);
}

void TNoteList::Insert(int, const QString&)
{
    DIE(Format(_SErrNotesNotSupported(), {ClassName()}));
}

void TNoteList::Delete(int)
{
    DIE(Format(_SErrNotesNotSupported(), {ClassName()}));
}

void TNoteList::Clear()
{
    std::vector<TNote*> old;
    old.swap(notes_);
    for (TNote* note : old) {
        note->list_ = nullptr;
        delete note;
    }
}

TStrings* TNoteList::GetNote(int index) const
{
    if (index < 0 || size_t(index) >= notes_.size())
        ListIndexError(index);
    return notes_[size_t(index)];
}

void TNoteList::SetNote(int index, const TStrings* lines)
{
    TStrings* note = GetNote(index);
    if (lines)
        note->Assign(*lines);
    else
        note->Clear();
}

int TNoteList::IndexOfNote(const QString& name) const
{
    for (size_t i = 0; i < notes_.size(); ++i)
        if (notes_[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TNote* TNoteList::AddNote(const QString& name)
{
    auto* note = new TNote(this, name);
    notes_.push_back(note);
    return note;
}

void TNoteList::DeleteNote(const QString& name)
{
    const int index = IndexOfNote(name);
    if (index >= 0)
        delete notes_[size_t(index)];
}

void TNoteList::RenameNote(const QString& oldName, const QString& newName)
{
    const int index = IndexOfNote(oldName);
    if (index >= 0)
        notes_[size_t(index)]->name_ = newName;
}

bool TNoteList::FindNoteByName(const QString& name, TStrings*& lines) const
{
    const int index = IndexOfNote(name);
    lines = index >= 0 ? notes_[size_t(index)] : nullptr;
    return lines != nullptr;
}

TNote* TNoteList::NoteByName(const QString& name)
{
    const int index = IndexOfNote(name);
    return index >= 0 ? notes_[size_t(index)] : AddNote(name);
}
