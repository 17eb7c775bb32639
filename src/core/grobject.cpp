#include "grobject.h"

#include <QUuid>

// The anchor is made when another object first names this one as its Boss:
// most objects (a business object's column rules, its tables) are no one's.
TGRObject::TGRObject(TGRObject* boss)
{
    SetBoss(boss);
}

TGRObject::~TGRObject()
{
    if (m_anchor)
        m_anchor->object = nullptr;
}

QString TGRObject::GetID() const
{
    if (m_id.isEmpty())
        m_id = NewID();
    return m_id;
}

void TGRObject::SetID(const QString& id)
{
    m_id = id.trimmed();
}

QString TGRObject::NewID()
{
    return QStringLiteral("ID_") + QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

TGRObject* TGRObject::Boss() const
{
    return m_boss ? m_boss->object : nullptr;
}

TGRObject* TGRObject::TopBoss()
{
    TGRObject* top = this;
    while (TGRObject* boss = top->Boss())
        top = boss;
    return top;
}

void TGRObject::SetBoss(TGRObject* boss)
{
    if (boss) {
        if (!boss->m_anchor) {
            boss->m_anchor = std::make_shared<TAnchor>();
            boss->m_anchor->object = boss;
        }
        m_boss = boss->m_anchor;
    } else
        m_boss.reset();
}
