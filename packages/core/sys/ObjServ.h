#pragma once
// Named text notes kept in one list that reads and writes as plain text: a "#Name" line starts a note, the lines
// after it up to the next "#" line are its lines.
#include "AppConst.h"
#include "Classes.h"

FX_DECLARE_RESSTRING(_SErrHistorySetActived)
FX_DECLARE_RESSTRING(_SErrNotesNotSupported)

class TNoteList;

// The lines of one note. Destroying a note takes it out of its list.
class PKG_CORE_EXPORT TNote : public TStringList {
public:
    ~TNote() override;
    const QString& Name() const { return name_; }
    TNoteList* List() const { return list_; }

private:
    friend class TNoteList;
    TNote(TNoteList* list, const QString& name) : name_(name), list_(list) {}
    QString name_;
    TNoteList* list_;
};

class PKG_CORE_EXPORT TNoteList : public TStrings {
public:
    TNoteList() = default;
    ~TNoteList() override;
    TNoteList(const TNoteList&) = delete;
    TNoteList& operator=(const TNoteList&) = delete;

    // The text view: each note's "#Name" line followed by its lines.
    QString Get(int index) const override;
    int GetCount() const override;
    int Add(const QString& line) override;
    void Assign(const TStrings& source) override;
    void SetTextStr(const QString& text) override;
    void Insert(int index, const QString& s) override;  // not supported: raises
    void Delete(int index) override;                    // not supported: raises
    void Clear() override;

    int GetNoteCount() const { return int(notes_.size()); }
    TStrings* GetNote(int index) const;
    void SetNote(int index, const TStrings* lines);  // nullptr clears the note
    int IndexOfNote(const QString& name) const;
    TNote* AddNote(const QString& name);
    void DeleteNote(const QString& name);
    void RenameNote(const QString& oldName, const QString& newName);
    bool FindNoteByName(const QString& name, TStrings*& lines) const;
    TNote* NoteByName(const QString& name);  // added when absent

private:
    friend class TNote;
    void detach(TNote* note);
    std::vector<TNote*> notes_;
};
