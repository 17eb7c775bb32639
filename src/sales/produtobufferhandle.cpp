/*
 * Both buffers are emptied on every SetDocumento call, even when the document number repeats.
 */
#include "produtobufferhandle.h"

void TProdutoBufferHandle::Limpa()
{
    Produtos.clear();
    Locais.clear();
}

void TProdutoBufferHandle::SetDocumento(qint64 documento)
{
    m_documento = documento;
    Limpa();
}
