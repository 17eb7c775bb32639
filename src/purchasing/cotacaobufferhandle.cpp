#include "cotacaobufferhandle.h"

#include "cotacao.h"
#include "cotacaodao.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"
#include "fornecedorproduto.h"

#include "kxconnection.h"
#include "kxmessagesink.h"

#include <QSet>

void TCotacaoBufferHandle::Prepara(TCotacao* cotacao)
{
    m_cotacao = cotacao;
    m_fornecedores.clear();
    m_produto.clear();
    m_quantidade = TKxDecimal();
    TCotacaoItem* itens = cotacao ? cotacao->Itens() : nullptr;
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    m_produto = itens->GetFieldAsString(TCotacaoItem::fk_produto).trimmed();
    m_quantidade = itens->GetFieldAsDecimal(TCotacaoItem::Quantidade);
}

void TCotacaoBufferHandle::Adiciona(int cliFor, const QString& nome)
{
    m_fornecedores.push_back({cliFor, nome, m_quantidade});
}

int TCotacaoBufferHandle::AplicaItem()
{
    TCotacaoItem* itens = m_cotacao->Itens();
    TCotacaoTomada* tomadas = itens->Tomada();
    QSet<int> ofertantes;
    if (tomadas->Active())
        for (tomadas->First(); !tomadas->Eof(); tomadas->Next())
            ofertantes.insert(tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor));
    int novas = 0;
    for (const TFornecedor& fornecedor : m_fornecedores) {
        if (ofertantes.contains(fornecedor.CliFor))
            continue;
        tomadas->Append();
        tomadas->SetFieldAsInteger(TCotacaoTomada::fk_Clifor, fornecedor.CliFor);
        tomadas->SetFieldDecimal(TCotacaoTomada::Quantidade, itens->GetFieldAsDecimal(TCotacaoItem::Quantidade));
        tomadas->SetFieldDecimal(TCotacaoTomada::ValorUnitario, TKxDecimal());
        tomadas->Post();
        ofertantes.insert(fornecedor.CliFor);
        ++novas;
    }
    return novas;
}

int TCotacaoBufferHandle::Aplica(bool todosItens)
{
    int novas = 0;
    TCotacaoItem* itens = m_cotacao ? m_cotacao->Itens() : nullptr;
    if (itens && itens->Active() && !itens->IsEmpty() && !m_fornecedores.isEmpty()) {
        try {
            if (!todosItens) {
                novas = AplicaItem();
            } else {
                itens->PushBookmark();
                try {
                    for (itens->First(); !itens->Eof(); itens->Next())
                        novas += AplicaItem();
                } catch (...) {
                    itens->PopBookmark();
                    throw;
                }
                itens->PopBookmark();
            }
        } catch (...) {
            m_fornecedores.clear();
            throw;
        }
    }
    m_fornecedores.clear();
    return novas;
}

bool TCotacaoBufferHandle::OfereceCadastro(int fornecedor, const QString& produto)
{
    if (fornecedor == 0 || produto.trimmed().isEmpty())
        return false;
    if (TCotacaoDAO::SQLFornecedorProdutoExiste(fornecedor, produto).PrimeiroValor().toInt() > 0)
        return false;
    const QString pergunta = QString::fromUtf8("Confirma o cadastramento automático?\n\nDo fornecedor: ") +
                             QString::number(fornecedor) + QStringLiteral("\n\nPara o produto: ") + produto;
    if (Pergunta(pergunta) != IDYES)
        return false;
    TFornecedorProduto cadastro;
    cadastro.LoadByPk(-1);
    cadastro.Append();
    cadastro.SetFieldAsString(TFornecedorProduto::fk_produto, produto);
    cadastro.SetFieldAsInteger(TFornecedorProduto::fk_clifor, fornecedor);
    cadastro.Post();
    TKxTransacao transacao;
    cadastro.ApplyUpdates(0);
    transacao.Commit();
    return true;
}
