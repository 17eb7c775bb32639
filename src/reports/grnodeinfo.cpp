/*
 * Keeps the node-to-column link two-way, and a side that changes or dies clears the other side's
 * back pointer only while it still points here.
 */
#include "grnodeinfo.h"

#include "grmetacolumninfo.h"

TGRNodeInfo::TGRNodeInfo(TGRObject* boss)
    : TGRObjectChild(boss)
{
}

TGRNodeInfo::~TGRNodeInfo()
{
    if (m_column && m_column->m_nodeInfo == this)
        m_column->m_nodeInfo = nullptr;
    m_column = nullptr;
}

void TGRNodeInfo::SetColumn(TGRMetaColumnInfo* column)
{
    if (m_column == column)
        return;
    TGRMetaColumnInfo* old = m_column;
    m_column = column;
    if (old && old->m_nodeInfo == this)
        old->m_nodeInfo = nullptr;
    if (column)
        column->SetNodeInfo(this);
}
