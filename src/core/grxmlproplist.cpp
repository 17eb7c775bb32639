/*
 * Keeps the child properties of one property, or the top list of a reader, and resolves names and
 * dotted paths over them. Only a top list holds its reader; any other list reaches it by climbing
 * through its owning property to that property's boss list. Path look-ups go to the owning
 * property's SeekPath, so only a top list falls back to the reader or to a plain name match. A new
 * property takes this list's CreateOnSeek.
 */
#include "grxmlproplist.h"

#include "grxmlprop.h"
#include "grxmlreader.h"

#include <QUuid>

TGRXMLPropList::TGRXMLPropList(TGRObject* boss)
    : TGRObjectChildList(boss)
{
}

TGRXMLPropList::TGRXMLPropList(TGRObject* boss, TGRXMLReader* reader, TGRXMLProp* ownerProp)
    : TGRObjectChildList(boss)
    , m_reader(reader)
    , m_ownerProp(ownerProp)
{
    SetKeptByOwner(true);
}

// Up the tree by a loop: a tree built in code may be of any depth.
TGRXMLReader* TGRXMLPropList::Reader() const
{
    for (const TGRXMLPropList* list = this; list;) {
        if (list->m_reader)
            return list->m_reader;
        // A property's own list is its boss, found by FindBoss; a list whose property has no such
        // boss ends the climb with nil.
        list = list->m_ownerProp ? list->m_ownerProp->FindBoss<TGRXMLPropList>() : nullptr;
    }
    return nullptr;
}

// The whole subtree by a loop, for the same reason.
void TGRXMLPropList::SetCreateOnSeek(bool value)
{
    // A stack of lists still to visit, so the walk is depth-first. Each property gets its flag
    // through SetOwnCreateOnSeek, so it does not start a walk of its own.
    QList<TGRXMLPropList*> pending{this};
    while (!pending.isEmpty()) {
        TGRXMLPropList* list = pending.takeLast();
        list->m_createOnSeek = value;
        for (int i = 0; i < list->Count(); ++i) {
            if (TGRXMLProp* prop = list->GetItem(i)) {
                prop->SetOwnCreateOnSeek(value);
                pending.append(prop->Children());
            }
        }
    }
}

TGRXMLProp* TGRXMLPropList::GetItem(int index) const
{
    return dynamic_cast<TGRXMLProp*>(TGRObjectChildList::GetItem(index));
}

int TGRXMLPropList::IndexOfName(const QString& name) const
{
    // From the back, so with duplicate names the later one wins: props "a" at 0 and "A" at 2 give
    // 2.
    for (int i = Count() - 1; i >= 0; --i) {
        const TGRXMLProp* prop = GetItem(i);
        if (prop && prop->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TGRXMLProp* TGRXMLPropList::FindOrCreate(const QString& name, const QString& valueType, bool create)
{
    const int i = IndexOfName(name);
    if (i >= 0)
        return GetItem(i);
    return create ? NewProp(name, valueType) : nullptr;
}

TGRXMLProp* TGRXMLPropList::NewProp(const QString& name, const QString& valueType)
{
    auto* prop = new TGRXMLProp(this);
    prop->SetName(name);
    prop->SetValueType(valueType);
    prop->SetCreateOnSeek(m_createOnSeek);
    Add(prop);
    return prop;
}

TGRXMLProp* TGRXMLPropList::Seek(const QString& path)
{
    if (m_ownerProp)
        return m_ownerProp->SeekPath(path, m_createOnSeek);
    const int i = IndexOfName(path);
    return i >= 0 ? GetItem(i) : nullptr;
}

TGRXMLProp* TGRXMLPropList::FindProp(const QString& path)
{
    if (m_ownerProp)
        return m_ownerProp->SeekPath(path, false);
    // A reader's top list searches below ROOT, not among its own items; only a list with no reader
    // matches the path as one name.
    if (TGRXMLReader* reader = Reader())
        return reader->FindProp(path);
    const int i = IndexOfName(path);
    return i >= 0 ? GetItem(i) : nullptr;
}

TGRXMLProp* TGRXMLPropList::AddUniqueProp()
{
    auto* prop = new TGRXMLProp(this);
    // Id128 gives the digits without braces or dashes.
    prop->SetName(QStringLiteral("CID_") + QUuid::createUuid().toString(QUuid::Id128).toUpper());
    prop->SetValueType(QStringLiteral("None"));
    prop->SetCreateOnSeek(m_createOnSeek);
    Add(prop);
    return prop;
}
