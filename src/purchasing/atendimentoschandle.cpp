#include "atendimentoschandle.h"

#include "cotacaohandle.h"
#include "scdao.h"
#include "schandle.h"
#include "scitem.h"
#include "scitemprogentrega.h"

#include "itemcentrocusto.h"
#include "itempedido.h"
#include "itempedidoentrada.h"
#include "pedidoentrada.h"
#include "scitemlinkitempedido.h"

#include "automacaofiscal.h"
#include "classiffiscal.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "formulafiscal.h"
#include "opernota.h"
#include "produto.h"

#include "atendimentocomum.h"
#include "businessguards.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "sqlcomando.h"

#include <QStringList>

namespace atendimentosc {

// Quantities and prices keep five decimals, as the order items store them.
constexpr int kDecimais = 5;

using namespace atendimentocomum;

} // namespace atendimentosc

namespace as = atendimentosc;

TAtendimentoSCHandle::TAtendimentoSCHandle()
    : m_programacoes(std::make_unique<TKxDataSet>())
    , m_cabecalho(std::make_unique<TKxDataSet>())
    , m_itens(std::make_unique<TKxDataSet>())
    , m_automacao(std::make_unique<TAutomacaoFiscal>())
    , m_empresa(std::make_unique<TEmpresa>())
    , m_cliFor(std::make_unique<TCliForGeneric>())
    , m_operNota(std::make_unique<TOperNota>())
    , m_formula(std::make_unique<TFormulaFiscal>())
{
    m_programacoes->SetConnection(GetDefaultConnection());

    TKxDataSet& c = *m_cabecalho;
    as::Campo(c, "fk_cliFor", ftInteger);
    as::Campo(c, "fk_operNota", ftInteger);
    c.CreateDataSet();
    c.Append();
    as::F(c, "fk_cliFor")->SetAsInteger(0);
    as::F(c, "fk_operNota")->SetAsInteger(0);
    c.Post();

    TKxDataSet& i = *m_itens;
    as::Campo(i, "fk_produto", ftString, 30);
    as::Campo(i, "Consumo", ftString, 1);
    as::Campo(i, "quantidade", ftBCD, as::kDecimais);
    as::Campo(i, "vlrUnitarioIndice", ftBCD, as::kDecimais);
    as::Campo(i, "fk_operNota", ftInteger);
    as::Campo(i, "Fk_ClasFiscal", ftInteger);
    as::Campo(i, "fk_macro", ftString, 10);
    as::Campo(i, "fk_operFisica", ftString, 10);
    as::Campo(i, "Descricao", ftString, 1000);
    as::Campo(i, "DescricaoRed", ftString, 1000);
    // The whole key: a product code and a description of up to 1000.
    as::Campo(i, "Fk_e_Descricao", ftString, 1030);
    i.CreateDataSet();
}

TAtendimentoSCHandle::~TAtendimentoSCHandle() = default;

QString TAtendimentoSCHandle::Chave(const QString& produto, const QString& descricao)
{
    return produto.trimmed() + descricao;
}

void TAtendimentoSCHandle::SetDataSourceProgramacoes(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_programacoes.get());
}

void TAtendimentoSCHandle::SetDataSourceItens(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_itens.get());
}

void TAtendimentoSCHandle::SetDataSourcePedido(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_cabecalho.get());
}

void TAtendimentoSCHandle::CarregaProgramacoes(int /*empresa*/, qint64 sc, const QDate& de, const QDate& ate)
{
    TKxDataSet& p = *m_programacoes;
    p.DisableControls();
    try {
        p.Close();
        TSqlComando comando = TScDAO::SQLProgramacoesPendentes(sc, de, ate);
        comando.Sql += QStringLiteral(" ORDER BY SCI.NUMEROITEM");
        comando.AplicaEm(&p);
        p.Open();
        // The quantity to serve is the user's, in memory only.
        as::F(p, "QUANTATENDER")->ReadOnly = false;
    } catch (...) {
        p.EnableControls();
        throw;
    }
    p.EnableControls();
}

void TAtendimentoSCHandle::AtenderTudo()
{
    TKxDataSet& p = *m_programacoes;
    if (as::Vazio(p))
        return;
    as::TPosicao posicao(p);
    for (p.First(); !p.Eof(); p.Next()) {
        p.Edit();
        as::F(p, "QUANTATENDER")->SetAsBCD(as::Dec(p, "QUANTPENDENTE"));
        p.Post();
    }
}

void TAtendimentoSCHandle::PreparaAutomacao()
{
    TKxDataSet& c = *m_cabecalho;
    TKxDataSet& i = *m_itens;
    m_operNota->LoadByPk(as::F(c, "fk_operNota")->AsInteger());
    const bool temItem = !as::Vazio(i);
    m_automacao->SetOperNota(as::F(c, "fk_operNota")->AsInteger());
    m_automacao->SetOperNotaItem(temItem ? as::F(i, "fk_operNota")->AsInteger() : 0);
    QString ufOrigem;
    if (m_cliFor->Active() && !m_cliFor->IsEmpty()) {
        TCliForEndereco* enderecos = m_cliFor->GetEnderecos();
        if (enderecos && enderecos->Active() && !enderecos->IsEmpty())
            ufOrigem = enderecos->GetFieldAsString(TCliForEndereco::fk_uf).trimmed();
    }
    m_automacao->SetUFOrigem(ufOrigem);
    const bool temEmpresa = m_empresa->Active() && !m_empresa->IsEmpty();
    m_automacao->SetPessoaJuridica(temEmpresa &&
                                   m_empresa->GetFieldAsString(TEmpresa::tipoPessoa).trimmed() == QLatin1String("J"));
    m_automacao->SetUFDestino(temEmpresa ? m_empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed() : QString());
    m_automacao->SetProduto(temItem ? as::Texto(i, "fk_produto") : QString());
    m_automacao->SetConsumo(temItem && as::Texto(i, "Consumo") == QLatin1String("1"));
    m_automacao->SetAutoFiscalPadrao(m_operNota->Active() && !m_operNota->IsEmpty() &&
                                     m_operNota->GetFieldAsBoolean(TOperNota::AutoFiscalPadrao));
}

void TAtendimentoSCHandle::SugereOperacaoFormula()
{
    TKxDataSet& i = *m_itens;
    PreparaAutomacao();
    m_automacao->CarregaOperacoes();
    if (m_automacao->GetOperacoes().size() == 1) {
        as::F(i, "fk_operNota")->SetAsInteger(m_automacao->GetOperacoes().first().toInt());
        PreparaAutomacao();
    }
    m_automacao->CarregaMacros();
    if (m_automacao->GetMacros().size() == 1)
        as::F(i, "fk_macro")->SetAsString(m_automacao->GetMacros().first());
}

QString TAtendimentoSCHandle::FiltroOperacoes()
{
    PreparaAutomacao();
    m_automacao->CarregaOperacoes();
    return as::FiltroOperacoes(m_automacao->GetOperacoes());
}

QString TAtendimentoSCHandle::FiltroFormulas()
{
    PreparaAutomacao();
    m_automacao->CarregaMacros();
    return as::FiltroMacros(m_automacao->GetMacros());
}

QString TAtendimentoSCHandle::FiltroOperacaoFisica()
{
    const int empresa = m_empresa->Active() && !m_empresa->IsEmpty() ? m_empresa->PKValue().toInt() : 0;
    const QString produto = as::Vazio(*m_itens) ? QString() : as::Texto(*m_itens, "fk_produto");
    return QStringLiteral(" (FK_EMPRESAS = ") + as::Aspas(QString::number(empresa)) + QLatin1Char(')') +
           QStringLiteral(" AND ((PK_PRODUTO = ") + as::Aspas(produto) + QStringLiteral(") OR (PK_PRODUTO IS NULL))");
}

QString TAtendimentoSCHandle::FiltroClassificacaoFiscal() const
{
    const QString produto = as::Vazio(*m_itens) ? QString() : as::Texto(*m_itens, "fk_produto");
    return QStringLiteral(" PK_PRODUTO = ") + as::Aspas(produto);
}

QString TAtendimentoSCHandle::OperacaoFisicaDaFormula(const QString& formula)
{
    if (!m_formula->LoadByPk(formula) || m_formula->IsEmpty())
        return QString();
    return m_formula->GetFieldAsString(TFormulaFiscal::fk_operFisica).trimmed();
}

bool TAtendimentoSCHandle::ItemCompleto() const
{
    TKxDataSet& i = *m_itens;
    if (as::Vazio(i))
        return false;
    return as::F(i, "fk_operNota")->AsInteger() > 0 && !as::Texto(i, "fk_macro").trimmed().isEmpty() &&
           !as::Texto(i, "fk_operFisica").trimmed().isEmpty() && as::F(i, "Fk_ClasFiscal")->AsInteger() > 0;
}

void TAtendimentoSCHandle::GeraItens(int empresa)
{
    TKxDataSet& p = *m_programacoes;
    TKxDataSet& i = *m_itens;
    m_empresa->LoadByPk(empresa);
    m_cliFor->LoadByPk(as::F(*m_cabecalho, "fk_cliFor")->AsInteger());
    i.EmptyDataSet();
    m_vinculos.clear();
    m_centros.clear();
    if (as::Vazio(p))
        return;

    QList<qint64> itensSc;
    as::TPosicao posicao(p);
    i.DisableControls();
    try {
        // Only the rows with a quantity to serve.
        QVector<TKxBookmark> linhas;
        for (p.First(); !p.Eof(); p.Next())
            if (as::Dec(p, "QUANTATENDER") > TKxDecimal())
                linhas << p.GetBookmark();
        TKxWaitGuard espera(QStringLiteral("Aguarde, criando lista..."), int(linhas.size()));
        for (const TKxBookmark& marca : linhas) {
            p.GotoBookmark(marca);
            const TKxDecimal quantidade = as::Dec(p, "QUANTATENDER");
            const QString produto = as::Texto(p, "FK_PRODUTO").trimmed();
            const QString descricao = as::Texto(p, "DESCRICAO");
            const QString chave = Chave(produto, descricao);
            TVinculo vinculo;
            vinculo.Produto = produto;
            vinculo.Descricao = as::Texto(p, "DESCRICAORED");
            vinculo.ScItem = as::F(p, "PK_SCITEM")->AsLargeInt();
            vinculo.Quantidade = quantidade;
            vinculo.Programacao = as::F(p, "FK_PROGRAMACAO")->AsLargeInt();
            // The same key as the item's, so that every served row is found
            // again when its quantity goes in process.
            vinculo.Chave = chave;
            m_vinculos << vinculo;
            itensSc << vinculo.ScItem;

            if (i.Locate(QStringLiteral("Fk_e_Descricao"), chave)) {
                i.Edit();
                as::F(i, "quantidade")->SetAsBCD((as::Dec(i, "quantidade") + quantidade).Rescaled(as::kDecimais));
            } else {
                i.Append();
                as::F(i, "fk_produto")->SetAsString(produto);
                as::F(i, "Consumo")->SetAsString(QStringLiteral("0"));
                as::F(i, "quantidade")->SetAsBCD(quantidade.Rescaled(as::kDecimais));
                as::F(i, "vlrUnitarioIndice")->SetAsBCD(TKxDecimal(0, as::kDecimais));
                as::F(i, "fk_operNota")->SetAsInteger(0);
                as::F(i, "Fk_ClasFiscal")->SetAsInteger(0);
                as::F(i, "Descricao")->SetAsString(descricao);
                as::F(i, "DescricaoRed")->SetAsString(descricao);
                as::F(i, "Fk_e_Descricao")->SetAsString(chave);
            }
            if (as::Dec(i, "quantidade") > TKxDecimal()) {
                m_centros.clear();
                // Grouped as the items are: product and full description.
                const TSqlComando centros = TScDAO::SQLCentrosCustoItensDescricao(itensSc);
                for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), centros.Sql, centros.Params)) {
                    TCentroCusto centro;
                    centro.Produto = kxsql::Text(linha[0]).trimmed();
                    centro.Descricao = kxsql::Text(linha[1]);
                    centro.CentroCusto = int(kxsql::Key(linha[2]));
                    centro.Quantidade = as::DecimalDe(linha[3]);
                    centro.Chave = Chave(centro.Produto, centro.Descricao);
                    m_centros << centro;
                }
                SugereOperacaoFormula();
                if (!m_produto)
                    m_produto = std::make_unique<TProduto>();
                int classificacao = 0;
                if (m_produto->LoadByPk(produto) && !m_produto->IsEmpty())
                    if (TClassifFiscal* classe = m_produto->GetClassifFiscal(); classe && classe->Active() && !classe->IsEmpty())
                        classificacao = classe->GetFieldAsInteger(TClassifFiscal::pk_clasfiscal);
                as::F(i, "Fk_ClasFiscal")->SetAsInteger(classificacao);
            }
            i.Post();
            KxWaitStep();
        }
    } catch (...) {
        if (i.State() != dsBrowse)
            i.Cancel();
        i.EnableControls();
        throw;
    }
    i.EnableControls();
    i.First();
}

void TAtendimentoSCHandle::GeraPedido()
{
    TKxDataSet& c = *m_cabecalho;
    TKxDataSet& i = *m_itens;
    m_pedido = std::make_unique<TPedidoEntrada>();
    TPedidoEntrada& pedido = *m_pedido;
    pedido.LoadByPk(-1);
    pedido.Append();
    pedido.SetFieldAsInteger(TPedidoNota::fk_empresa,
                             m_empresa->Active() && !m_empresa->IsEmpty() ? m_empresa->PKValue().toInt() : 0);
    pedido.SetFieldAsInteger(TPedidoNota::fk_clifor, as::F(c, "fk_cliFor")->AsInteger());
    pedido.SetFieldAsInteger(TPedidoNota::fk_operNota, as::F(c, "fk_operNota")->AsInteger());
    pedido.SetFieldAsDateTime(TPedidoEntrada::dataValidade, GetDefaultConnection()->DATETIME());
    // The order screen shows the header read-only while requests are served:
    // the buyer comes from the register, as on a new quotation.
    if (const int comprador = TCotacaoHandle::CompradorPadrao())
        pedido.SetFieldAsInteger(TPedidoEntrada::fk_Comprador, comprador);

    TItemPedido* itens = pedido.GetItems();
    TScItem itemSc;
    as::TPosicao posicao(i);
    for (i.First(); !i.Eof(); i.Next()) {
        const QString produto = as::Texto(i, "fk_produto");
        const QString descricao = as::Texto(i, "Descricao");
        const TKxDecimal quantidade = as::Dec(i, "quantidade").Rescaled(as::kDecimais);
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, produto);
        itens->SetFieldAsBoolean(TItemPedidoNota::consumo, as::Texto(i, "Consumo") == QLatin1String("1"));
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, as::Dec(i, "vlrUnitarioIndice"));
        itens->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, as::Dec(i, "vlrUnitarioIndice"));
        itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, as::F(i, "fk_operNota")->AsInteger());
        itens->SetFieldAsString(TItemPedidoNota::fk_macro, as::Texto(i, "fk_macro"));
        itens->SetFieldAsString(TItemPedidoNota::Fk_OperFisica, as::Texto(i, "fk_operFisica"));
        itens->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, as::F(i, "Fk_ClasFiscal")->AsInteger());
        itens->SetFieldAsString(TItemPedidoNota::descricao, descricao);
        // The short description is as wide as the order item's column allows.
        QString descricaoRed = as::Texto(i, "DescricaoRed");
        if (const int largura = itens->FieldOf(TItemPedidoNota::descricaoRed)->Size(); largura > 0)
            descricaoRed = descricaoRed.left(largura);
        itens->SetFieldAsString(TItemPedidoNota::descricaoRed, descricaoRed);

        // The item's share of each cost centre of the requests served.
        const QString chave = Chave(produto, descricao);
        TKxDecimal total;
        for (const TCentroCusto& centro : m_centros)
            if (centro.Chave == chave)
                total += centro.Quantidade;
        if (total > TKxDecimal()) {
            TItemCentroCusto* centros = itens->GetCentroCustos();
            for (const TCentroCusto& centro : m_centros) {
                if (centro.Chave != chave)
                    continue;
                centros->Append();
                centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, centro.CentroCusto);
                centros->SetFieldDecimal(TItemCentroCusto::quantidade,
                                         (quantidade * centro.Quantidade).Dividido(total, as::kDecimais));
                centros->Post();
            }
        }

        {
            TBusinessSemValidacao semValidacao(&pedido);
            auto* links = itens->FindChild<TScItemLinkItemPedido>(QStringLiteral("ScItemLinkItemPedido"));
            for (const TVinculo& vinculo : m_vinculos) {
                if (vinculo.Chave != chave)
                    continue;
                links->Append();
                links->SetFieldAsInteger(TScItemLinkItemPedido::fk_ScItem, vinculo.ScItem);
                links->Post();
                if (!itemSc.LoadByPk(vinculo.ScItem) || !itemSc.Entrega()->LocatePK(vinculo.Programacao))
                    continue;
                TScHandle::AtualizaQuantidadeTramite(*itemSc.Entrega(), itens, nullptr, vinculo.Quantidade, false,
                                                     true);
            }
        }
        itens->Post();
    }
}

void TAtendimentoSCHandle::AtualizaSolicitacoes()
{
    if (!m_pedido)
        return;
    TPedidoEntrada& pedido = *m_pedido;
    if (pedido.IsEditing())
        pedido.Post();
    pedido.ApplyUpdates(0);
    TItemPedido* itensPedido = pedido.GetItems();
    TKxDataSet& i = *m_itens;
    TScItem itemSc;
    as::TPosicao posicao(i);
    for (i.First(); !i.Eof(); i.Next()) {
        const QString chave = as::Texto(i, "Fk_e_Descricao");
        const QString produto = as::Texto(i, "fk_produto").trimmed();
        const QString descricao = as::Texto(i, "Descricao");
        for (const TVinculo& vinculo : m_vinculos) {
            if (vinculo.Chave != chave)
                continue;
            bool achou = false;
            for (itensPedido->First(); !itensPedido->Eof(); itensPedido->Next())
                if (itensPedido->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed() == produto &&
                    itensPedido->GetFieldAsString(TItemPedidoNota::descricao) == descricao) {
                    achou = true;
                    break;
                }
            if (!achou || !itemSc.LoadByPk(vinculo.ScItem) || !itemSc.Entrega()->LocatePK(vinculo.Programacao))
                continue;
            TScHandle::AtualizaQuantidadeTramite(*itemSc.Entrega(), itensPedido, nullptr, vinculo.Quantidade, false,
                                                 false);
            if (itemSc.IsEditing())
                itemSc.Post();
            itemSc.ApplyUpdates(0);
        }
    }
}

void TAtendimentoSCHandle::Grava()
{
    TKxTransacao transacao;
    AtualizaSolicitacoes();
    transacao.Commit();
}
