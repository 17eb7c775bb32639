#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class TGeneric;

// How a caller names the class of a child to be created ("virtual constructor"):
// a function that makes one with the given owner.
using TGenericClass = std::function<TGeneric*(QObject* owner)>;

// Base of every business object and of the classes without tables (tax
// calculators, fiscal automation): a component that owns named children and
// passes numbered notifications down to them, synchronously and in order.
class TGeneric : public QObject {
    Q_OBJECT
public:
    explicit TGeneric(QObject* owner = nullptr);
    ~TGeneric() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    // The C++ class name of the object ("TEmpresa"), for messages.
    QString ClassName() const;

    // Creates a child of the given class, owned by this object and named `name`
    // (upper-cased, trimmed). Refuses a blank name and a name already in use.
    virtual TGeneric* AddChild(const QString& name, const TGenericClass& childClass);
    template <class T>
    T* AddChild(const QString& name)
    {
        return static_cast<T*>(AddChild(name, [](QObject* owner) -> TGeneric* { return new T(owner); }));
    }

    // Child by name without regard to case, searched from the last; nullptr when none.
    TGeneric* FindChild(const QString& name) const;
    template <class T>
    T* FindChild(const QString& name) const
    {
        return dynamic_cast<T*>(FindChild(name));
    }
    int ChildCount() const;
    TGeneric* GetChild(int index) const;  // 0-based, in creation order
    TGeneric* OwnerGeneric() const;

    // Delivers a numbered message to every child in creation order, with this
    // object as sender; returns the last child's answer (0 without children).
    qint64 Broadcast(int message, qint64 code);
    // Reaction to a message from the owner; the base ignores every message.
    virtual qint64 ReceiveMessage(int message, qint64 code, TGeneric* sender);

private:
    // The children that are TGeneric, in creation order, as of the child list
    // kept beside them: that copy shares the owner's list, so any change to the
    // list (a child added, freed or moved away) gives it another storage, and
    // the next use sees the copy is not the list any more and finds them again.
    const QVector<TGeneric*>& Kids() const;
    mutable QVector<TGeneric*> m_kids;
    mutable QObjectList m_kidsOf;
};
