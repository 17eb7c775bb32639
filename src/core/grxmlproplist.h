#pragma once

#include "grobjectchildlist.h"

#include <QString>

class TGRXMLProp;
class TGRXMLReader;

// The children of a property, or the top list of a reader. Names are unique
// among siblings, compared without regard to case.
class TGRXMLPropList : public TGRObjectChildList {
public:
    explicit TGRXMLPropList(TGRObject* boss = nullptr);

    TGRXMLReader* Reader() const;
    // The property that owns this list; nil for a reader's top list.
    TGRXMLProp* OwnerProp() const { return m_ownerProp; }
    bool CreateOnSeek() const { return m_createOnSeek; }
    void SetCreateOnSeek(bool value);

    // The property at the index, nil when that child is not a property.
    TGRXMLProp* GetItem(int index) const;
    // Searches from the last property, without regard to case; -1 when none.
    int IndexOfName(const QString& name) const;
    // The property of that name; when absent and `create` is set, a new one
    // with that name and type, taking this list's CreateOnSeek.
    TGRXMLProp* FindOrCreate(const QString& name, const QString& valueType, bool create);
    // Below OwnerProp with this list's CreateOnSeek; on a top list only a
    // plain name look-up that never creates.
    TGRXMLProp* Seek(const QString& path);
    // Below OwnerProp, never creating; on a top list, the reader's FindProp.
    TGRXMLProp* FindProp(const QString& path);
    // A new property "CID_" + 32 hex digits of type "None".
    TGRXMLProp* AddUniqueProp();

private:
    friend class TGRXMLProp;
    friend class TGRXMLReader;
    // A list owned by a property or a reader, which deletes it.
    TGRXMLPropList(TGRObject* boss, TGRXMLReader* reader, TGRXMLProp* ownerProp);
    // Appends a property without looking for the name first.
    TGRXMLProp* NewProp(const QString& name, const QString& valueType);

    TGRXMLReader* m_reader = nullptr;
    TGRXMLProp* m_ownerProp = nullptr;
    bool m_createOnSeek = false;
};
