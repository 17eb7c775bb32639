/*
 * Holds slip pointers in insertion order; Clear and the destructor free them only when the list
 * owns them.
 */
#include "freeboletolist.h"

#include "freeboleto.h"

TFreeBoletoList::~TFreeBoletoList()
{
    Clear();
}

int TFreeBoletoList::Add(TFreeBoleto* boleto)
{
    m_itens.append(boleto);
    return m_itens.size() - 1;
}

void TFreeBoletoList::Clear()
{
    if (m_possui)
        qDeleteAll(m_itens);
    m_itens.clear();
}
