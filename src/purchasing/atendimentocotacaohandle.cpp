#include "atendimentocotacaohandle.h"

#include "cotacao.h"
#include "cotacaodao.h"
#include "cotacaofornecedor.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"

#include "cotacaoitemlinkitempedido.h"
#include "itemcentrocusto.h"
#include "itempedido.h"
#include "itempedidoentrada.h"
#include "pedido.h"
#include "pedidoentrada.h"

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
#include "sqlcomando.h"

#include <QStringList>

namespace atendimentocotacao {

// Quantities and prices keep five decimals, as the order items store them;
// the cost-centre shares and money keep four.
constexpr int kDecimais = 5;
constexpr int kDecimaisRateio = 4;

using namespace atendimentocomum;

template <class T>
bool Carregado(const T& dados)
{
    return dados.Active() && !dados.IsEmpty();
}

void Abre(TKxDataSet& dados, const TSqlComando& comando)
{
    dados.DisableControls();
    try {
        dados.Close();
        comando.AplicaEm(&dados);
        dados.Open();
    } catch (...) {
        dados.EnableControls();
        throw;
    }
    dados.EnableControls();
}

// The supplier's winning bid on the item becomes its current bid.
bool LocalizaLance(TCotacaoItem& item, int fornecedor)
{
    TCotacaoTomada* lances = item.Tomada();
    return lances && lances->Active() &&
           lances->Locate({TCotacaoTomada::fk_Clifor, TCotacaoTomada::Vencedor}, {fornecedor, 1});
}

} // namespace atendimentocotacao

namespace ac = atendimentocotacao;

TAtendimentoCotacaoHandle::TAtendimentoCotacaoHandle()
    : m_cabecalho(std::make_unique<TKxDataSet>())
    , m_pendencias(std::make_unique<TKxDataSet>())
    , m_fornecedores(std::make_unique<TKxDataSet>())
    , m_termos(std::make_unique<TKxDataSet>())
    , m_itens(std::make_unique<TKxDataSet>())
    , m_automacao(std::make_unique<TAutomacaoFiscal>())
    , m_empresa(std::make_unique<TEmpresa>())
    , m_cliFor(std::make_unique<TCliForGeneric>())
    , m_operNota(std::make_unique<TOperNota>())
    , m_formula(std::make_unique<TFormulaFiscal>())
    , m_produto(std::make_unique<TProduto>())
{
    m_pendencias->SetConnection(GetDefaultConnection());
    m_fornecedores->SetConnection(GetDefaultConnection());
    m_termos->SetConnection(GetDefaultConnection());

    TKxDataSet& c = *m_cabecalho;
    ac::Campo(c, "fk_cliFor", ftInteger);
    ac::Campo(c, "fk_operNota", ftInteger);
    c.CreateDataSet();
    c.Append();
    ac::F(c, "fk_cliFor")->SetAsInteger(0);
    ac::F(c, "fk_operNota")->SetAsInteger(0);
    c.Post();

    TKxDataSet& i = *m_itens;
    ac::Campo(i, "fk_produto", ftString, 30);
    ac::Campo(i, "descricao", ftString, 1000);
    ac::Campo(i, "descricaoRed", ftString, 60);
    ac::Campo(i, "Consumo", ftString, 1);
    ac::Campo(i, "quantidade", ftBCD, ac::kDecimais);
    ac::Campo(i, "vlrUnitarioIndice", ftBCD, ac::kDecimais);
    ac::Campo(i, "fk_operNota", ftInteger);
    ac::Campo(i, "Fk_ClasFiscal", ftInteger);
    ac::Campo(i, "fk_macro", ftString, 10);
    ac::Campo(i, "fk_operFisica", ftString, 10);
    ac::Campo(i, "desconto", ftBCD, 4);
    // The quotation item the line serves: one line, one item.
    ac::Campo(i, "pk_cotacaoItem", ftLargeint);
    i.CreateDataSet();
}

TAtendimentoCotacaoHandle::~TAtendimentoCotacaoHandle() = default;

void TAtendimentoCotacaoHandle::CarregaPendencias(int empresa, qint64 cotacao, int fornecedor)
{
    ac::Abre(*m_pendencias, TCotacaoDAO::SQLPendenteFornecedor(empresa, cotacao, fornecedor));
    // The quantity to serve is the user's, in memory only.
    ac::F(*m_pendencias, "quantAtender")->ReadOnly = false;
    ac::Abre(*m_fornecedores, TCotacaoDAO::SQLFornecedorProgramacao(empresa, cotacao, fornecedor));
    // Without a specific quotation there are no terms to read.
    ac::Abre(*m_termos, TCotacaoDAO::SQLCondPagtoFornecedor(cotacao > 0 ? cotacao : -1, fornecedor));
    m_pendencias->First();
}

void TAtendimentoCotacaoHandle::AtenderTodos()
{
    TKxDataSet& p = *m_pendencias;
    if (ac::Vazio(p))
        return;
    p.DisableControls();
    try {
        for (p.First(); !p.Eof(); p.Next()) {
            const TKxDecimal pendente = ac::Dec(p, "quantPendente");
            if (pendente <= TKxDecimal())
                continue;
            p.Edit();
            ac::F(p, "quantAtender")->SetAsBCD(pendente.Rescaled(ac::kDecimais));
            p.Post();
        }
    } catch (...) {
        p.EnableControls();
        throw;
    }
    p.EnableControls();
    p.First();
}

void TAtendimentoCotacaoHandle::PreparaAutomacao()
{
    TKxDataSet& c = *m_cabecalho;
    TKxDataSet& i = *m_itens;
    m_operNota->LoadByPk(ac::F(c, "fk_operNota")->AsInteger());
    const bool temItem = !ac::Vazio(i);
    m_automacao->SetOperNota(ac::F(c, "fk_operNota")->AsInteger());
    m_automacao->SetOperNotaItem(temItem ? ac::F(i, "fk_operNota")->AsInteger() : 0);
    QString ufOrigem;
    if (ac::Carregado(*m_cliFor)) {
        TCliForEndereco* enderecos = m_cliFor->GetEnderecos();
        if (enderecos && ac::Carregado(*enderecos))
            ufOrigem = enderecos->GetFieldAsString(TCliForEndereco::fk_uf).trimmed();
    }
    m_automacao->SetUFOrigem(ufOrigem);
    const bool temEmpresa = ac::Carregado(*m_empresa);
    m_automacao->SetPessoaJuridica(temEmpresa &&
                                   m_empresa->GetFieldAsString(TEmpresa::tipoPessoa).trimmed() == QLatin1String("J"));
    m_automacao->SetUFDestino(temEmpresa ? m_empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed() : QString());
    m_automacao->SetProduto(temItem ? ac::Texto(i, "fk_produto") : QString());
    m_automacao->SetConsumo(temItem && ac::Texto(i, "Consumo") == QLatin1String("1"));
    m_automacao->SetAutoFiscalPadrao(ac::Carregado(*m_operNota) &&
                                     m_operNota->GetFieldAsBoolean(TOperNota::AutoFiscalPadrao));
}

void TAtendimentoCotacaoHandle::SugereOperacaoFormula()
{
    TKxDataSet& i = *m_itens;
    PreparaAutomacao();
    m_automacao->CarregaOperacoes();
    if (m_automacao->GetOperacoes().size() == 1) {
        ac::F(i, "fk_operNota")->SetAsInteger(m_automacao->GetOperacoes().first().toInt());
        PreparaAutomacao();
    }
    m_automacao->CarregaMacros();
    if (m_automacao->GetMacros().size() == 1) {
        const QString formula = m_automacao->GetMacros().first();
        ac::F(i, "fk_macro")->SetAsString(formula);
        const QString fisica = OperacaoFisicaDaFormula(formula);
        ac::F(i, "fk_operFisica")->SetAsString(fisica.isEmpty() ? QStringLiteral("0") : fisica);
    }
}

QString TAtendimentoCotacaoHandle::FiltroOperacoes()
{
    PreparaAutomacao();
    m_automacao->CarregaOperacoes();
    return ac::FiltroOperacoes(m_automacao->GetOperacoes());
}

QString TAtendimentoCotacaoHandle::FiltroMacros()
{
    PreparaAutomacao();
    m_automacao->CarregaMacros();
    return ac::FiltroMacros(m_automacao->GetMacros());
}

QString TAtendimentoCotacaoHandle::FiltroClassFiscal() const
{
    const QString produto = ac::Vazio(*m_itens) ? QString() : ac::Texto(*m_itens, "fk_produto");
    return QStringLiteral(" pk_produto = ") + ac::Aspas(produto);
}

QString TAtendimentoCotacaoHandle::FiltroOperFisica() const
{
    const int empresa = ac::Carregado(*m_empresa) ? m_empresa->PKValue().toInt() : 0;
    const QString produto = ac::Vazio(*m_itens) ? QString() : ac::Texto(*m_itens, "fk_produto");
    // An operation tied to no product (every one the entry view lists today)
    // serves any product.
    return QStringLiteral(" fk_empresas = ") + QString::number(empresa) + QStringLiteral(" AND (pk_produto = ") +
           ac::Aspas(produto) + QStringLiteral(" OR pk_produto IS NULL)");
}

QString TAtendimentoCotacaoHandle::OperacaoFisicaDaFormula(const QString& formula)
{
    if (formula.trimmed().isEmpty() || !m_formula->LoadByPk(formula) || m_formula->IsEmpty())
        return QString();
    const QString fisica = m_formula->GetFieldAsString(TFormulaFiscal::fk_operFisica).trimmed();
    return fisica == QLatin1String("0") ? QString() : fisica;
}

bool TAtendimentoCotacaoHandle::CopiarParaTodos()
{
    TKxDataSet& i = *m_itens;
    if (ac::Vazio(i))
        return false;
    if (i.State() != dsBrowse)
        i.Post();
    const QString formula = ac::Texto(i, "fk_macro").trimmed();
    const QString fisica = ac::Texto(i, "fk_operFisica").trimmed();
    if (formula.isEmpty() || fisica.isEmpty())
        return false;
    i.DisableControls();
    try {
        for (i.First(); !i.Eof(); i.Next()) {
            i.Edit();
            ac::F(i, "fk_macro")->SetAsString(formula);
            ac::F(i, "fk_operFisica")->SetAsString(fisica);
            i.Post();
        }
    } catch (...) {
        i.EnableControls();
        throw;
    }
    i.EnableControls();
    i.First();
    return true;
}

void TAtendimentoCotacaoHandle::PreparaItens(int empresa)
{
    TKxDataSet& p = *m_pendencias;
    TKxDataSet& i = *m_itens;
    m_empresa->LoadByPk(empresa);
    m_cliFor->LoadByPk(ac::F(*m_cabecalho, "fk_cliFor")->AsInteger());
    i.EmptyDataSet();
    m_vinculos.clear();
    m_centros.clear();
    if (ac::Vazio(p))
        return;
    ac::TPosicao posicao(p);
    i.DisableControls();
    try {
        for (p.First(); !p.Eof(); p.Next()) {
            const TKxDecimal quantidade = ac::Dec(p, "quantAtender").Rescaled(ac::kDecimais);
            if (quantidade <= TKxDecimal())
                continue;
            TVinculo vinculo;
            vinculo.Produto = ac::Texto(p, "fk_produto").trimmed();
            vinculo.CotacaoItem = ac::F(p, "pk_cotacaoItem")->AsLargeInt();
            vinculo.Quantidade = quantidade;
            vinculo.Valor = ac::Dec(p, "Valor");
            vinculo.Encargo = ac::Dec(p, "encargofinan");
            m_vinculos << vinculo;

            i.Append();
            ac::F(i, "fk_produto")->SetAsString(vinculo.Produto);
            ac::F(i, "Consumo")->SetAsString(QStringLiteral("0"));
            ac::F(i, "quantidade")->SetAsBCD(quantidade);
            ac::F(i, "descricao")->SetAsString(ac::Texto(p, "descricao"));
            ac::F(i, "descricaoRed")->SetAsString(ac::Texto(p, "descricaoRed").left(60));
            ac::F(i, "vlrUnitarioIndice")->SetAsBCD(vinculo.Valor.Rescaled(ac::kDecimais));
            ac::F(i, "desconto")->SetAsBCD(ac::Dec(p, "desconto"));
            ac::F(i, "fk_operNota")->SetAsInteger(0);
            ac::F(i, "Fk_ClasFiscal")->SetAsInteger(0);
            ac::F(i, "pk_cotacaoItem")->SetAsLargeInt(vinculo.CotacaoItem);
            SugereOperacaoFormula();
            int classificacao = 0;
            if (m_produto->LoadByPk(vinculo.Produto) && !m_produto->IsEmpty())
                if (TClassifFiscal* classe = m_produto->GetClassifFiscal(); classe && ac::Carregado(*classe))
                    classificacao = classe->GetFieldAsInteger(TClassifFiscal::pk_clasfiscal);
            ac::F(i, "Fk_ClasFiscal")->SetAsInteger(classificacao);
            i.Post();

            const TSqlComando centros = TCotacaoDAO::SQLCentrosCustoItens({vinculo.CotacaoItem});
            for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), centros.Sql, centros.Params)) {
                TCentroCusto centro;
                centro.Produto = vinculo.Produto;
                centro.CotacaoItem = vinculo.CotacaoItem;
                centro.CentroCusto = int(kxsql::Key(linha[0]));
                centro.Quantidade = ac::DecimalDe(linha[1]);
                m_centros << centro;
            }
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

QVector<TKxDecimal> TAtendimentoCotacaoHandle::Rateia(const TKxDecimal& quantidade,
                                                      const QVector<TKxDecimal>& registradas)
{
    QVector<TKxDecimal> partes;
    if (registradas.isEmpty())
        return partes;
    TKxDecimal total;
    for (const TKxDecimal& q : registradas)
        total += q;
    const bool iguais = total <= TKxDecimal();
    TKxDecimal distribuido;
    for (int n = 0; n < registradas.size(); ++n) {
        TKxDecimal parte;
        if (n == registradas.size() - 1)
            parte = (quantidade - distribuido).Rescaled(ac::kDecimaisRateio);
        else if (iguais)
            parte = quantidade.Dividido(TKxDecimal::FromInt(registradas.size()), ac::kDecimaisRateio);
        else
            parte = (quantidade * registradas[n]).Dividido(total, ac::kDecimaisRateio);
        distribuido += parte;
        partes << parte;
    }
    return partes;
}

TKxDecimal TAtendimentoCotacaoHandle::PercentualEncargo(const TKxDecimal& encargos, const TKxDecimal& valorLinhas)
{
    if (valorLinhas == TKxDecimal())
        return TKxDecimal(0, ac::kDecimaisRateio);
    return (encargos * TKxDecimal::FromInt(100)).Dividido(valorLinhas, ac::kDecimaisRateio);
}

void TAtendimentoCotacaoHandle::GeraPedido()
{
    TKxDataSet& c = *m_cabecalho;
    TKxDataSet& i = *m_itens;
    if (c.State() != dsBrowse)
        c.Post();
    if (i.State() != dsBrowse)
        i.Post();
    const int fornecedor = ac::F(c, "fk_cliFor")->AsInteger();
    const QDateTime agora = GetDefaultConnection()->DATETIME();

    // The reference is the quotation item of the last link.
    TCotacao referencia;
    int condicaoLance = 0;
    if (!m_vinculos.isEmpty()) {
        const QVariant chave = TSqlComando{QStringLiteral("SELECT FK_COTACAO FROM COTACAOITEM WHERE PK_COTACAOITEM = :ITEM"),
                                           {{QStringLiteral("ITEM"), m_vinculos.last().CotacaoItem}}}
                                   .PrimeiroValor();
        if (chave.isValid() && referencia.LoadByPk(chave)) {
            TCotacaoItem* item = referencia.Itens();
            if (item->LocatePK(m_vinculos.last().CotacaoItem) && ac::LocalizaLance(*item, fornecedor))
                condicaoLance = item->Tomada()->GetFieldAsInteger(TCotacaoTomada::FK_CONDPAGTO);
        }
    }
    const bool temReferencia = ac::Carregado(referencia);

    m_pedido = std::make_unique<TPedidoEntrada>();
    TPedidoEntrada& pedido = *m_pedido;
    pedido.LoadByPk(-1);
    pedido.Append();
    pedido.SetFieldAsInteger(TPedidoNota::fk_empresa, ac::Carregado(*m_empresa) ? m_empresa->PKValue().toInt() : 0);
    pedido.SetFieldAsInteger(TPedidoNota::fk_clifor, fornecedor);
    pedido.SetFieldAsInteger(TPedidoNota::fk_operNota, ac::F(c, "fk_operNota")->AsInteger());
    pedido.SetFieldAsDateTime(TPedidoEntrada::dataValidade, agora);

    int condicao = condicaoLance;
    if (condicao == 0 && ac::Carregado(*m_termos))
        condicao = m_termos->Fields(0)->AsInteger();
    if (condicao == 0 && ac::Carregado(*m_cliFor))
        condicao = m_cliFor->GetFieldAsInteger(TCliForGeneric::fk_condPagto);
    if (condicao != 0)
        pedido.SetFieldAsInteger(TPedidoNota::fk_condPagto, condicao);
    if (temReferencia) {
        if (const int comprador = referencia.GetFieldAsInteger(TCotacao::fk_comprador))
            pedido.SetFieldAsInteger(TPedidoEntrada::fk_Comprador, comprador);
        pedido.SetFieldAsString(TPedido::obsPedido, referencia.GetFieldAsString(TCotacao::Obs));
        TCotacaoFornecedor* termos = referencia.CotacaoFornecedor();
        if (termos && termos->Active() && termos->Locate({TCotacaoFornecedor::fk_CliFor}, {fornecedor}))
            pedido.SetFieldDecimal(TPedidoNota::percDesconto,
                                   termos->GetFieldAsDecimal(TCotacaoFornecedor::PercDescGeral));
    }

    // The charge of every bid served over the value of the lines.
    TKxDecimal valorLinhas;
    TKxDecimal encargos;
    {
        ac::TPosicao posicao(i);
        for (i.First(); !i.Eof(); i.Next())
            valorLinhas += ac::Dec(i, "quantidade") * ac::Dec(i, "vlrUnitarioIndice");
    }
    for (const TVinculo& vinculo : m_vinculos)
        encargos += vinculo.Encargo;
    pedido.SetFieldDecimal(TPedidoNota::percEncargoFinan, PercentualEncargo(encargos, valorLinhas));

    TItemPedido* itens = pedido.GetItems();
    TCotacaoHandle handle;
    TBusinessSemValidacao semValidacao(&pedido);
    ac::TPosicao posicao(i);
    for (i.First(); !i.Eof(); i.Next()) {
        const TKxDecimal quantidade = ac::Dec(i, "quantidade").Rescaled(ac::kDecimais);
        if (quantidade <= TKxDecimal())
            continue;
        const qint64 cotacaoItem = ac::F(i, "pk_cotacaoItem")->AsLargeInt();
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, ac::Texto(i, "fk_produto"));
        itens->SetFieldAsBoolean(TItemPedidoNota::consumo, ac::Texto(i, "Consumo") == QLatin1String("1"));
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, ac::Dec(i, "vlrUnitarioIndice"));
        itens->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, ac::Dec(i, "vlrUnitarioIndice"));
        itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, ac::F(i, "fk_operNota")->AsInteger());
        itens->SetFieldAsString(TItemPedidoNota::fk_macro, ac::Texto(i, "fk_macro"));
        itens->SetFieldAsString(TItemPedidoNota::Fk_OperFisica, ac::Texto(i, "fk_operFisica"));
        itens->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, ac::F(i, "Fk_ClasFiscal")->AsInteger());
        itens->SetFieldDecimal(TItemPedidoNota::percDesconto, ac::Dec(i, "desconto"));
        itens->SetFieldAsString(TItemPedidoNota::descricao, ac::Texto(i, "descricao"));
        QString descricaoRed = ac::Texto(i, "descricaoRed");
        if (const int largura = itens->FieldOf(TItemPedidoNota::descricaoRed)->Size(); largura > 0)
            descricaoRed = descricaoRed.left(largura);
        itens->SetFieldAsString(TItemPedidoNota::descricaoRed, descricaoRed);

        // The item's quantity over the cost centres its requests recorded.
        QVector<int> centrosItem;
        QVector<TKxDecimal> registradas;
        for (const TCentroCusto& centro : m_centros)
            if (centro.CotacaoItem == cotacaoItem) {
                centrosItem << centro.CentroCusto;
                registradas << centro.Quantidade;
            }
        const QVector<TKxDecimal> partes = Rateia(quantidade, registradas);
        if (!partes.isEmpty()) {
            TItemCentroCusto* centros = itens->GetCentroCustos();
            for (int n = 0; n < partes.size(); ++n) {
                centros->Append();
                centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, centrosItem[n]);
                centros->SetFieldDecimal(TItemCentroCusto::quantidade, partes[n]);
                centros->Post();
            }
        }

        for (const TVinculo& vinculo : m_vinculos) {
            if (vinculo.CotacaoItem != cotacaoItem)
                continue;
            const QVariant chave =
                TSqlComando{QStringLiteral("SELECT FK_COTACAO FROM COTACAOITEM WHERE PK_COTACAOITEM = :ITEM"),
                            {{QStringLiteral("ITEM"), cotacaoItem}}}
                    .PrimeiroValor();
            TCotacao cotacao;
            if (chave.isValid() && cotacao.LoadByPk(chave)) {
                TCotacaoItem* item = cotacao.Itens();
                if (item->LocatePK(cotacaoItem) && ac::LocalizaLance(*item, fornecedor))
                    handle.AtenderTomada(*item, itens, agora, vinculo.Quantidade, false, true, cotacao);
            }
            TCotacaoItemLinkItemPedido* origem = itens->GetCotacaoItemLinkItemPedido();
            origem->Append();
            origem->SetFieldAsInteger(TCotacaoItemLinkItemPedido::fk_cotacaoItem, cotacaoItem);
            origem->Post();
        }
        itens->Post();
    }
}

void TAtendimentoCotacaoHandle::AtualizaCotacoes()
{
    if (!m_pedido)
        return;
    TPedidoEntrada& pedido = *m_pedido;
    if (pedido.IsEditing())
        pedido.Post();
    pedido.ApplyUpdates(0);
    const int fornecedor = ac::F(*m_cabecalho, "fk_cliFor")->AsInteger();
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    TItemPedido* itens = pedido.GetItems();
    TCotacaoHandle handle;
    TKxDataSet& i = *m_itens;
    ac::TPosicao posicao(i);
    for (i.First(); !i.Eof(); i.Next()) {
        const qint64 cotacaoItem = ac::F(i, "pk_cotacaoItem")->AsLargeInt();
        for (const TVinculo& vinculo : m_vinculos) {
            if (vinculo.CotacaoItem != cotacaoItem)
                continue;
            const QVariant chave =
                TSqlComando{QStringLiteral("SELECT FK_COTACAO FROM COTACAOITEM WHERE PK_COTACAOITEM = :ITEM"),
                            {{QStringLiteral("ITEM"), cotacaoItem}}}
                    .PrimeiroValor();
            TCotacao cotacao;
            if (!chave.isValid() || !cotacao.LoadByPk(chave))
                continue;
            TCotacaoItem* item = cotacao.Itens();
            if (!item->LocatePK(cotacaoItem) || !ac::LocalizaLance(*item, fornecedor))
                continue;
            // Saves the item and the quotation's state.
            handle.AtenderTomada(*item, itens, agora, vinculo.Quantidade, false, false, cotacao);
        }
    }
}

void TAtendimentoCotacaoHandle::Grava()
{
    TKxTransacao transacao;
    AtualizaCotacoes();
    transacao.Commit();
}
