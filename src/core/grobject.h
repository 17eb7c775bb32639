#pragma once

#include <QString>
#include <memory>

// Root of the small object family the dictionary, the XML property tree and the
// metadata lists are built on: an object that knows its owner ("Boss") and
// carries an ID.
//
// The Boss is never owned. It is held weakly: once the Boss is destroyed,
// Boss() reads nil instead of dangling, since a child shared by several lists
// may outlive the list that created it.
class TGRObject {
public:
    explicit TGRObject(TGRObject* boss = nullptr);
    virtual ~TGRObject();

    TGRObject(const TGRObject&) = delete;
    TGRObject& operator=(const TGRObject&) = delete;

    // The ID, first giving the object a new one when it has none.
    QString GetID() const;
    QString ID() const { return GetID(); }
    // The same, without a copy: for look-ups that compare many IDs.
    const QString& IDRef() const
    {
        if (m_id.isEmpty())
            m_id = NewID();
        return m_id;
    }
    void SetID(const QString& id);
    // "ID_" followed by the 32 hexadecimal digits of a new GUID.
    static QString NewID();

    TGRObject* Boss() const;
    // The outermost Boss of the chain, or the object itself when it has none.
    virtual TGRObject* TopBoss();

    // The nearest Boss up the chain of class T (or derived from it), or nil.
    template <class T>
    T* FindBoss() const
    {
        for (TGRObject* boss = Boss(); boss; boss = boss->Boss()) {
            if (T* found = dynamic_cast<T*>(boss))
                return found;
        }
        return nullptr;
    }

protected:
    void SetBoss(TGRObject* boss);

private:
    // Shared between an object and everyone that names it as Boss; cleared
    // when the object dies.
    struct TAnchor {
        TGRObject* object = nullptr;
    };

    std::shared_ptr<TAnchor> m_anchor;
    std::shared_ptr<TAnchor> m_boss;
    mutable QString m_id;
};
