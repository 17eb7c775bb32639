#include "grobject.h"

#include <QUuid>

TGRObject::TGRObject(TGRObject* boss)
    : m_anchor(std::make_shared<TAnchor>())
{
    m_anchor->object = this;
    SetBoss(boss);
}

TGRObject::~TGRObject()
{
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
    if (boss)
        m_boss = boss->m_anchor;
    else
        m_boss.reset();
}
