#include "atendimentoscparacotacaohandle.h"

#include "cotacao.h"
#include "cotacaoitem.h"
#include "schandle.h"
#include "scdao.h"
#include "scitem.h"
#include "scitemlinkcotacaoitem.h"
#include "scitemprogentrega.h"

#include "businessguards.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <algorithm>

namespace {

TKxField* F(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo));
}

} // namespace

TAtendimentoSCParaCotacaoHandle::TAtendimentoSCParaCotacaoHandle() : m_programacoes(std::make_unique<TKxDataSet>())
{
    m_programacoes->SetConnection(GetDefaultConnection());
}

TAtendimentoSCParaCotacaoHandle::~TAtendimentoSCParaCotacaoHandle() = default;

void TAtendimentoSCParaCotacaoHandle::CarregaProgramacoes(int /*empresa*/, qint64 sc, const QDate& ate,
                                                          const QDate& de)
{
    TKxDataSet& p = *m_programacoes;
    p.DisableControls();
    try {
        p.Close();
        TSqlComando comando = TScDAO::SQLProgramacoesPendentes(sc, de, ate);
        comando.Sql += sc > 0 ? QStringLiteral(" ORDER BY SCI.PK_SCITEM, SCI.DESCRICAORED, SCI.FK_PRODUTO, "
                                               "SCI.FK_UNIDADEFISICA, ENT.DATAPREVENTREGA, ENT.PK_SCITEMPROGENTREGA")
                              : QStringLiteral(" ORDER BY SCI.DESCRICAORED, SCI.FK_PRODUTO, SCI.FK_UNIDADEFISICA, "
                                               "ENT.DATAPREVENTREGA, ENT.PK_SCITEMPROGENTREGA");
        comando.AplicaEm(&p);
        p.Open();
        // The quantity to quote is the user's, in memory only.
        F(p, "QUANTATENDER")->ReadOnly = false;
        // The short description may be changed for the quotation item.
        F(p, "DESCRICAORED")->ReadOnly = false;
    } catch (...) {
        p.EnableControls();
        throw;
    }
    p.EnableControls();
    p.First();
}

void TAtendimentoSCParaCotacaoHandle::SetDataSourceProgramacoes(TKxDataSource* fonte)
{
    if (fonte)
        fonte->SetDataSet(m_programacoes.get());
}

void TAtendimentoSCParaCotacaoHandle::AtenderTudo()
{
    TKxDataSet& p = *m_programacoes;
    if (!p.Active() || p.IsEmpty())
        return;
    const int posicao = p.RecNo();
    p.DisableControls();
    try {
        for (p.First(); !p.Eof(); p.Next()) {
            p.Edit();
            F(p, "QUANTATENDER")->SetAsBCD(F(p, "QUANTPENDENTE")->AsBCD());
            p.Post();
        }
    } catch (...) {
        p.EnableControls();
        throw;
    }
    p.SetRecNo(posicao);
    p.EnableControls();
}

void TAtendimentoSCParaCotacaoHandle::Agrupa(int empresa)
{
    m_empresa = empresa;
    m_produtos.clear();
    m_linhas.clear();
    TKxDataSet& p = *m_programacoes;
    if (!p.Active() || p.IsEmpty())
        return;
    if (p.State() == dsEdit || p.State() == dsInsert)
        p.Post();
    const int posicao = p.RecNo();
    p.DisableControls();
    for (p.First(); !p.Eof(); p.Next()) {
        const TKxDecimal quantidade = F(p, "QUANTATENDER")->AsBCD();
        if (!(quantidade > TKxDecimal()))
            continue;
        const QString produto = F(p, "FK_PRODUTO")->AsString().trimmed();
        auto existente = std::find_if(m_produtos.begin(), m_produtos.end(),
                                      [&](const TProdutoCotado& cotado) { return cotado.Produto == produto; });
        if (existente != m_produtos.end())
            existente->Quantidade += quantidade;
        else
            m_produtos.append({produto, quantidade, F(p, "DESCRICAO")->AsString(), F(p, "DESCRICAORED")->AsString()});
        m_linhas.append({produto, F(p, "FK_SC")->AsLargeInt(), F(p, "FK_SCITEM")->AsLargeInt(), quantidade,
                         F(p, "FK_PROGRAMACAO")->AsLargeInt()});
    }
    p.SetRecNo(posicao);
    p.EnableControls();
    // The rows taken are kept by product, in the order they were taken.
    std::stable_sort(m_linhas.begin(), m_linhas.end(),
                     [](const TLinhaTomada& a, const TLinhaTomada& b) { return a.Produto < b.Produto; });
}

void TAtendimentoSCParaCotacaoHandle::CriaCotacao()
{
    m_cotacao = std::make_unique<TCotacao>();
    TCotacao& cotacao = *m_cotacao;
    TBusinessSemValidacao semValidacao(&cotacao);
    cotacao.LoadByPk(-1);
    cotacao.Append();
    cotacao.SetFieldAsInteger(TCotacao::fk_empresa, m_empresa);
    cotacao.SetFieldAsString(TCotacao::numero, cotacao.PKValue().toString());
    cotacao.SetFieldAsString(TCotacao::EnviarObs, QStringLiteral("0"));
    if (!m_linhas.isEmpty()) {
        const QVector<kxsql::TRow> sc =
            kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT OBSERVACAO FROM SC WHERE PK_SC = :SC"),
                          {{QStringLiteral("SC"), m_linhas.last().Sc}});
        if (!sc.isEmpty())
            cotacao.SetFieldAsString(TCotacao::Obs, kxsql::Text(sc[0][0]));
    }
    TCotacaoItem* itens = cotacao.Itens();
    TBusinessSemValidacao itensSemValidacao(itens);
    for (const TProdutoCotado& produto : m_produtos) {
        itens->Append();
        itens->SetFieldAsString(TCotacaoItem::fk_produto, produto.Produto);
        itens->SetFieldDecimal(TCotacaoItem::Quantidade, produto.Quantidade);
        itens->SetFieldAsString(TCotacaoItem::descricao, produto.Descricao);
        itens->SetFieldAsString(TCotacaoItem::descricaoRed, produto.DescricaoRed);
        TScItemLinkCotacaoItem* links = itens->ScItemLinkCotacaoItem();
        for (const TLinhaTomada& linha : m_linhas) {
            if (linha.Produto != produto.Produto)
                continue;
            links->Append();
            links->SetFieldAsInteger(TScItemLinkCotacaoItem::fk_ScItem, linha.ScItem);
            links->Post();
        }
        itens->Post();
    }
}

void TAtendimentoSCParaCotacaoHandle::GravaProgramacoes()
{
    TCotacao& cotacao = *m_cotacao;
    TBusinessSemValidacao semValidacao(&cotacao);
    TCotacaoItem* itens = cotacao.Itens();
    TBusinessSemValidacao itensSemValidacao(itens);
    for (const TProdutoCotado& produto : m_produtos) {
        for (const TLinhaTomada& linha : m_linhas) {
            if (linha.Produto != produto.Produto || !(linha.Quantidade > TKxDecimal()))
                continue;
            TScItem itemSc;
            if (!itemSc.LoadByPk(linha.ScItem) || !itemSc.Entrega()->LocatePK(linha.Programacao))
                throw EKxError(QString::fromUtf8("-Programação da S.C. não encontrada: ")
                               + QString::number(linha.Programacao));
            if (!itens->Locate({TCotacaoItem::fk_produto}, {produto.Produto}))
                throw EKxError(QString::fromUtf8("-Item da cotação não encontrado: ") + produto.Produto);
            TScHandle::AtualizaQuantidadeTramite(*itemSc.Entrega(), nullptr, itens, linha.Quantidade, false, false);
            itens->ApplyUpdates(0);
            TBusinessSemValidacao scSemValidacao(&itemSc);
            if (itemSc.IsEditing())
                itemSc.Post();
            itemSc.ApplyUpdates(0);
        }
    }
}

void TAtendimentoSCParaCotacaoHandle::Grava()
{
    if (!m_cotacao)
        return;
    TKxTransacao transacao;
    TCotacao& cotacao = *m_cotacao;
    {
        TBusinessSemValidacao semValidacao(&cotacao);
        if (cotacao.IsEditing())
            cotacao.Post();
        cotacao.ApplyUpdates(0);
    }
    GravaProgramacoes();
    transacao.Commit();
}
