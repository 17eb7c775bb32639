#include "atendimentormhandle.h"

#include "ordemproducaoservico.h"
#include "rmdao.h"
#include "rmhandle.h"
#include "rmitem.h"
#include "rmitemcusto.h"
#include "rmitemlinkscitem.h"
#include "rmitemprogentlink.h"
#include "sc.h"
#include "schandle.h"
#include "scitem.h"
#include "scitemcusto.h"
#include "scitemprogentrega.h"

#include "config.h"
#include "erpinfo.h"
#include "estoque.h"
#include "controleinternoesthandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "ocorrenciamanager.h"
#include "prodcontrolelotehandle.h"
#include "reservaprodutodao.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QStringList>

namespace atendimentorm {

// Quantities keep five decimals, as the control items store them.
constexpr int kDecimais = 5;

void Campo(TKxDataSet& dados, const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    if (tipo == ftBCD)
        def.Precision = 18;
    dados.FieldDefs().append(def);
}

TKxField* F(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo));
}

TKxDecimal Dec(TKxDataSet& dados, const char* campo)
{
    return F(dados, campo)->AsBCD();
}

void SetDec(TKxDataSet& dados, const char* campo, const TKxDecimal& valor)
{
    F(dados, campo)->SetAsBCD(valor.Rescaled(kDecimais));
}

TKxDecimal DecimalDe(const QVariant& valor)
{
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    if (valor.isNull())
        return TKxDecimal();
    return TKxDecimal::FromInt(valor.toLongLong());
}

QString Config(const char* nome)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
}

TKxDecimal Zero()
{
    return TKxDecimal();
}

// The factor of a unit; 0 or less (or no unit) counts as 1.
TKxDecimal FatorUnidade(const QString& unidade)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FATOR FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = :U"),
                      {{QStringLiteral("U"), unidade}});
    const TKxDecimal fator = linhas.isEmpty() ? TKxDecimal() : DecimalDe(linhas[0][0]);
    return fator > TKxDecimal() ? fator : TKxDecimal::FromInt(1);
}

struct TProdutoInfo {
    QString Descricao;
    QString UnidadeEstoque;
    QString UnidadeCompra;
    bool ControlaLote = false;
};

TProdutoInfo Produto(const QString& produto)
{
    TProdutoInfo info;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, CONTROLELOTE FROM FATPRODUTO "
                       "WHERE PK_PRODUTO = :P"),
        {{QStringLiteral("P"), produto}});
    if (!linhas.isEmpty()) {
        info.Descricao = kxsql::Text(linhas[0][0]);
        info.UnidadeEstoque = kxsql::Text(linhas[0][1]).trimmed();
        info.UnidadeCompra = kxsql::Text(linhas[0][2]).trimmed();
        info.ControlaLote = kxsql::Text(linhas[0][3]).trimmed() == QLatin1String("1");
    }
    return info;
}

// The cost-centre lines of a requisition item: (centre, quantity).
QVector<QPair<int, TKxDecimal>> CentrosCusto(qint64 item)
{
    QVector<QPair<int, TKxDecimal>> centros;
    for (const kxsql::TRow& linha :
         kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT FK_CENTROCUSTO, QUANTIDADE FROM RMITEMCUSTO WHERE FK_RMITEM = :I "
                                      "ORDER BY PK_RMITEMCUSTO"),
                       {{QStringLiteral("I"), item}}))
        centros.append({int(kxsql::Key(linha[0])), DecimalDe(linha[1])});
    return centros;
}

// Splits a quantity over the lines in proportion, rounded to five decimals;
// the last share takes what rounding left, so the shares add up to it.
QVector<TKxDecimal> Rateia(const TKxDecimal& quantidade, const QVector<QPair<int, TKxDecimal>>& centros)
{
    TKxDecimal total;
    for (const auto& centro : centros)
        total += centro.second;
    QVector<TKxDecimal> partes;
    TKxDecimal distribuido;
    for (int i = 0; i < centros.size(); ++i) {
        TKxDecimal parte;
        if (i == centros.size() - 1)
            parte = quantidade - distribuido;
        else if (total > Zero())
            parte = (quantidade * centros[i].second).Dividido(total, kDecimais);
        parte = parte.Rescaled(kDecimais);
        distribuido += parte;
        partes.append(parte);
    }
    return partes;
}

// Restores the line table's position and controls however the walk ends.
class TPosicao final {
public:
    explicit TPosicao(TKxDataSet& dados)
        : m_dados(dados)
        , m_marca(dados.GetBookmark())
    {
        m_dados.DisableControls();
    }
    ~TPosicao()
    {
        if (m_marca && m_dados.BookmarkValid(m_marca))
            m_dados.GotoBookmark(m_marca);
        m_dados.EnableControls();
    }
    TPosicao(const TPosicao&) = delete;
    TPosicao& operator=(const TPosicao&) = delete;

private:
    TKxDataSet& m_dados;
    TKxBookmark m_marca;
};

class TSemValidacao final {
public:
    explicit TSemValidacao(TBusiness& objeto)
        : m_objeto(objeto)
    {
        m_objeto.DisableValidation();
    }
    ~TSemValidacao() { m_objeto.EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TBusiness& m_objeto;
};

} // namespace atendimentorm

namespace ar = atendimentorm;

const QString TAtendimentoRMHandle::MsgFalhaLotes = QStringLiteral(
    "Houve uma falha na movimentação dos lotes,\r\nEsse processo será interrompido. Tente novamente.");
const QString TAtendimentoRMHandle::MsgNenhumaQuantidade =
    QStringLiteral("Não informada quantidade para atendimento para nenhum Item !");

TAtendimentoRMHandle::TAtendimentoRMHandle()
    : m_requisicoes(std::make_unique<TKxDataSet>())
    , m_linhas(std::make_unique<TKxDataSet>())
    , m_saldos(std::make_unique<TKxDataSet>())
    , m_lotes(std::make_unique<TKxDataSet>())
    , m_guias(std::make_unique<TKxDataSet>())
    , m_sc(std::make_unique<TSC>())
{
    m_requisicoes->SetConnection(GetDefaultConnection());
    m_guias->SetConnection(GetDefaultConnection());

    TKxDataSet& l = *m_linhas;
    ar::Campo(l, "fk_produto", ftString, 30);
    ar::Campo(l, "fk_rm", ftLargeint);
    ar::Campo(l, "pk_rmItem", ftLargeint);
    ar::Campo(l, "fk_unidadeFisica", ftString, 5);
    ar::Campo(l, "descricao", ftString, 1000);
    ar::Campo(l, "descricaoRed", ftString, 100);
    ar::Campo(l, "quantAtender", ftBCD, ar::kDecimais);
    ar::Campo(l, "quantComprar", ftBCD, ar::kDecimais);
    ar::Campo(l, "quantProduzir", ftBCD, ar::kDecimais);
    ar::Campo(l, "fk_operFisica", ftInteger);
    ar::Campo(l, "fk_LocalEstoque", ftInteger);
    ar::Campo(l, "quantAtendida", ftBCD, ar::kDecimais);
    ar::Campo(l, "quantNecessaria", ftBCD, ar::kDecimais);
    ar::Campo(l, "quantPendente", ftBCD, ar::kDecimais);
    ar::Campo(l, "quantProgramada", ftBCD, ar::kDecimais);
    ar::Campo(l, "quantAtendidaEst", ftBCD, ar::kDecimais);
    ar::Campo(l, "quantTramite", ftBCD, ar::kDecimais);
    ar::Campo(l, "Servico", ftBoolean);
    ar::Campo(l, "QtdRMIP", ftBCD, ar::kDecimais);
    ar::Campo(l, "Data", ftDate);
    ar::Campo(l, "FK_RmProgEntrega", ftLargeint);
    ar::Campo(l, "Fk_SC", ftLargeint);
    l.CreateDataSet();
    l.SetIndexFields(QStringLiteral("fk_rm"));

    TKxDataSet& s = *m_saldos;
    ar::Campo(s, "fk_produto", ftString, 30);
    ar::Campo(s, "QuantEstoque", ftBCD, ar::kDecimais);
    ar::Campo(s, "fk_LocalEstoque", ftInteger);
    ar::Campo(s, "ReservaLocal", ftBCD, ar::kDecimais);
    s.CreateDataSet();
    s.SetIndexFields(QStringLiteral("fk_produto;fk_LocalEstoque"));

    TKxDataSet& lt = *m_lotes;
    ar::Campo(lt, "fk_produto", ftString, 50);
    ar::Campo(lt, "unidestoque", ftString, 10);
    ar::Campo(lt, "descricao", ftString, 1000);
    ar::Campo(lt, "Qtde", ftBCD, ar::kDecimais);
    ar::Campo(lt, "Selecionado", ftInteger);
    ar::Campo(lt, "fk_LocalEstoque", ftInteger);
    ar::Campo(lt, "tipolancamento", ftString, 1);
    lt.CreateDataSet();
    lt.SetIndexFields(QStringLiteral("fk_produto;fk_LocalEstoque"));

    m_requisicoes->AfterScroll = [this](TKxClientDataSet*) { RequisicaoAfterScroll(); };
}

TAtendimentoRMHandle::~TAtendimentoRMHandle() = default;

void TAtendimentoRMHandle::LigaRequisicoes(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_requisicoes.get());
}

void TAtendimentoRMHandle::LigaLinhas(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_linhas.get());
}

void TAtendimentoRMHandle::LigaGuias(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_guias.get());
}

void TAtendimentoRMHandle::RestringeLinhas(qint64 rm)
{
    if (!m_linhas->RangeIs({rm}))
        m_linhas->SetRange({rm}, {rm});
}

void TAtendimentoRMHandle::RequisicaoAfterScroll()
{
    if (!m_requisicoes->Active() || m_requisicoes->IsEmpty()) {
        RestringeLinhas(-1);
        return;
    }
    RestringeLinhas(ar::F(*m_requisicoes, "PK_RM")->AsLargeInt());
}

int TAtendimentoRMHandle::LocalDaLinha() const
{
    const int origem = ar::F(*m_requisicoes, "FK_LOCALESTOQUEORIGEM")->AsInteger();
    return origem >= 1 ? origem : ar::F(*m_linhas, "fk_LocalEstoque")->AsInteger();
}

void TAtendimentoRMHandle::CarregaSaldo(const QString& produto, int local, bool comOrdem)
{
    TKxDataSet& s = *m_saldos;
    if (s.Locate(QStringLiteral("fk_produto;fk_LocalEstoque"), QVariantList{produto, local}))
        return;
    const QDate hoje = GetDefaultConnection()->DATE();
    TKxDecimal quantidade;
    if (comOrdem || ar::Config("ReservaAoLiberarRM") == QLatin1String("1"))
        quantidade = TEstoque::SaldoProduto(produto, TEstoque::LocalEstoquePadrao(produto, m_empresa), hoje);
    else
        quantidade = TEstoque::SaldoDisponivel(produto, local, hoje);
    s.Append();
    ar::F(s, "fk_produto")->SetAsString(produto);
    ar::F(s, "fk_LocalEstoque")->SetAsInteger(local);
    ar::SetDec(s, "QuantEstoque", quantidade);
    ar::SetDec(s, "ReservaLocal", TKxDecimal());
    s.Post();
}

TKxDecimal TAtendimentoRMHandle::DistribuiLinha(const TKxDecimal& necessaria)
{
    const QString produto = ar::F(*m_linhas, "fk_produto")->AsString();
    const int local = LocalDaLinha();
    TKxDataSet& s = *m_saldos;
    const bool achou = s.Locate(QStringLiteral("fk_produto;fk_LocalEstoque"), QVariantList{produto, local});
    const TKxDecimal disponivel = achou ? ar::Dec(s, "QuantEstoque") - ar::Dec(s, "ReservaLocal") : TKxDecimal();
    TKxDecimal resultado = necessaria;
    const bool negativo =
        TRMDAO::SQLQuantidadeNegativa(produto).PrimeiroValor().toString().trimmed() == QLatin1String("1");
    if (!negativo) {
        if (disponivel <= ar::Zero())
            resultado = TKxDecimal();
        else if (disponivel < resultado)
            resultado = disponivel;
    }
    if (achou) {
        s.Edit();
        ar::SetDec(s, "ReservaLocal", ar::Dec(s, "ReservaLocal") + resultado);
        s.Post();
    }
    return resultado;
}

void TAtendimentoRMHandle::CarregaRequisicoes(int empresa, int operacao, int status, qint64 rm, const QDate& de,
                                              const QDate& ate)
{
    m_empresa = empresa;
    m_de = de;
    m_ate = ate;
    m_linhas->CancelRange();
    m_linhas->EmptyDataSet();
    // Stock is promised again from scratch on every load.
    m_saldos->EmptyDataSet();
    m_requisicoes->Close();

    // Oldest requisition first: it is the first offered scarce stock.
    TSqlComando comando = TRMDAO::SQLRequisicoesPendentes(empresa, rm, status, de, ate);
    comando.Sql += QStringLiteral(" ORDER BY 1");
    comando.AplicaEm(m_requisicoes.get());

    TKxDataSet& l = *m_linhas;
    l.DisableControls();
    m_requisicoes->DisableControls();
    try {
        m_requisicoes->Open();
        for (m_requisicoes->First(); !m_requisicoes->Eof(); m_requisicoes->Next()) {
            const qint64 chave = ar::F(*m_requisicoes, "PK_RM")->AsLargeInt();
            const bool comOrdem = ar::F(*m_requisicoes, "FK_OF")->AsInteger() > 0;
            const int origem = ar::F(*m_requisicoes, "FK_LOCALESTOQUEORIGEM")->AsInteger();
            const TSqlComando itens = TRMDAO::SQLItensProgramados(chave, de, ate);
            const TSqlComando programacao = TRMDAO::SQLProgramacaoRequisicao(chave, de, ate);
            if (!programacao.PrimeiroValor().isValid())
                continue;
            const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), itens.Sql, itens.Params);
            RestringeLinhas(chave);
            for (const kxsql::TRow& linha : linhas) {
                const QString produto = kxsql::Text(linha[2]).trimmed();
                const TKxDecimal quantidade = ar::DecimalDe(linha[12]);
                const TKxDecimal entregue = ar::DecimalDe(linha[14]);
                const TKxDecimal tramite = ar::DecimalDe(linha[15]);
                const TKxDecimal emProducao = ar::DecimalDe(linha[16]);
                l.Append();
                ar::F(l, "fk_produto")->SetAsString(produto);
                ar::F(l, "fk_rm")->SetAsLargeInt(chave);
                ar::F(l, "pk_rmItem")->SetAsLargeInt(kxsql::Key(linha[0]));
                ar::F(l, "fk_unidadeFisica")->SetAsString(kxsql::Text(linha[3]).trimmed());
                ar::F(l, "descricao")->SetAsString(kxsql::Text(linha[8]));
                ar::F(l, "descricaoRed")->SetAsString(kxsql::Text(linha[10]).left(100));
                ar::F(l, "Data")->SetAsDate(linha[11].toDate());
                ar::F(l, "FK_RmProgEntrega")->SetAsLargeInt(kxsql::Key(linha[13]));
                ar::F(l, "fk_operFisica")->SetAsInteger(operacao);
                ar::F(l, "Servico")->SetAsBoolean(false);
                ar::SetDec(l, "quantProgramada", quantidade);
                ar::SetDec(l, "quantAtendida", entregue);
                ar::SetDec(l, "quantNecessaria", quantidade - (entregue + tramite));
                const TKxDecimal pendente = quantidade - (entregue + tramite + emProducao);
                ar::SetDec(l, "quantPendente", pendente);
                ar::SetDec(l, "quantAtender", pendente);
                ar::SetDec(l, "quantComprar", TKxDecimal());
                ar::SetDec(l, "quantProduzir", TKxDecimal());
                ar::SetDec(l, "quantAtendidaEst", TKxDecimal());
                const int local = TEstoque::LocalEstoqueOperacao(operacao, QStringLiteral("S"), nullptr,
                                                                 comOrdem ? produto : QString());
                ar::F(l, "fk_LocalEstoque")->SetAsInteger(local);
                l.Post();
                CarregaSaldo(produto, origem >= 1 ? origem : local, comOrdem);
            }
            // What stock can give each line of this requisition, in order.
            for (l.First(); !l.Eof(); l.Next()) {
                const TKxDecimal oferta = DistribuiLinha(ar::Dec(l, "quantNecessaria"));
                l.Edit();
                ar::SetDec(l, "quantAtender", oferta);
                ar::SetDec(l, "quantAtendidaEst", oferta);
                l.Post();
            }
        }
        m_requisicoes->First();
    } catch (...) {
        m_requisicoes->EnableControls();
        l.EnableControls();
        throw;
    }
    m_requisicoes->EnableControls();
    l.EnableControls();
    RequisicaoAfterScroll();
    l.First();
}

int TAtendimentoRMHandle::SituacaoLinha() const
{
    TKxDataSet& l = *m_linhas;
    if (!l.Active() || l.IsEmpty())
        return SituacaoSemSaldo;
    if (ar::F(l, "Servico")->AsBoolean())
        return SituacaoServico;
    const TKxDecimal estoque = ar::Dec(l, "quantAtendidaEst");
    if (estoque <= ar::Zero())
        return SituacaoSemSaldo;
    if (ar::Dec(l, "quantNecessaria") > estoque)
        return SituacaoParcial;
    return SituacaoTotal;
}

bool TAtendimentoRMHandle::ValidaQuantidades(QString& mensagem)
{
    mensagem.clear();
    TKxDataSet& l = *m_linhas;
    if (l.State() == dsEdit || l.State() == dsInsert)
        l.Post();
    l.CancelRange();
    bool algum = false;
    for (l.First(); !l.Eof(); l.Next()) {
        const TKxDecimal total = ar::Dec(l, "quantAtender") + ar::Dec(l, "quantComprar") + ar::Dec(l, "quantProduzir");
        if (ar::Dec(l, "quantPendente") < total) {
            mensagem = QStringLiteral("Produto \"%1 - %2 \"\r\nexcede a quantidade pendente para atendimento !")
                           .arg(ar::F(l, "fk_produto")->AsString(), ar::F(l, "descricao")->AsString());
            break;
        }
        if (ar::Dec(l, "quantAtender") > ar::Zero() || ar::Dec(l, "quantComprar") > ar::Zero() ||
            ar::Dec(l, "quantProduzir") > ar::Zero())
            algum = true;
    }
    if (mensagem.isEmpty() && !algum)
        mensagem = MsgNenhumaQuantidade;
    RequisicaoAfterScroll();
    l.First();
    return mensagem.isEmpty();
}

QList<qint64> TAtendimentoRMHandle::Solicitacoes() const
{
    QList<qint64> chaves;
    if (!m_sc->Active())
        return chaves;
    m_sc->PushBookmark();
    for (m_sc->First(); !m_sc->Eof(); m_sc->Next())
        chaves << m_sc->PKValue().toLongLong();
    m_sc->PopBookmark();
    return chaves;
}

void TAtendimentoRMHandle::GeraItemControle(qint64 cabecalho, int operacao)
{
    TKxDataSet& l = *m_linhas;
    TKxConnection* conexao = GetDefaultConnection();
    const QString produto = ar::F(l, "fk_produto")->AsString();
    const qint64 item = ar::F(l, "pk_rmItem")->AsLargeInt();
    const qint64 linha = ar::F(l, "FK_RmProgEntrega")->AsLargeInt();
    const TKxDecimal atender = ar::Dec(l, "quantAtender");
    const ar::TProdutoInfo info = ar::Produto(produto);
    // Every share is in the stock unit, as an item without split is.
    const TKxDecimal fator = ar::FatorUnidade(info.UnidadeEstoque);
    const QDate hoje = conexao->DATE();
    const TKxDecimal unitario = TEstoque::CustoMedio(m_empresa, produto, hoje).Rescaled(ar::kDecimais);

    struct TParte {
        int CentroCusto;
        TKxDecimal Quantidade;
    };
    QVector<TParte> partes;
    const QVector<QPair<int, TKxDecimal>> centros = ar::CentrosCusto(item);
    if (centros.isEmpty()) {
        partes.append({ar::F(*m_requisicoes, "FK_CENTROCUSTO")->AsInteger(), atender});
    } else {
        const QVector<TKxDecimal> rateio = ar::Rateia(atender, centros);
        for (int i = 0; i < centros.size(); ++i)
            partes.append({centros[i].first, rateio[i]});
    }
    for (const TParte& parte : partes) {
        const TKxDecimal quantidade = (parte.Quantidade * fator).Rescaled(ar::kDecimais);
        const qint64 chave = conexao->NextID(QStringLiteral("FATCONTROLEINTERNOADJ"), true);
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, "
                                   "FK_PRODUTO, FK_UNIDADEFISICA, QTDESOLICITADA, QTDEENTREGUE, FK_OPERFISICA, "
                                   "DOCUMENTO, UNITARIO, FK_CENTROCUSTO) VALUES (:K, :DOC, :P, :U, :Q, :Q, :OP, "
                                   ":DOCUMENTO, :UNIT, :CC)"),
                    {{QStringLiteral("K"), chave},
                     {QStringLiteral("DOC"), cabecalho},
                     {QStringLiteral("P"), produto},
                     {QStringLiteral("U"), info.UnidadeEstoque},
                     {QStringLiteral("Q"), QVariant::fromValue(quantidade)},
                     {QStringLiteral("OP"), operacao},
                     {QStringLiteral("DOCUMENTO"), QString::number(linha)},
                     {QStringLiteral("UNIT"), QVariant::fromValue(unitario)},
                     {QStringLiteral("CC"), parte.CentroCusto > 0 ? QVariant(parte.CentroCusto) : QVariant()}});
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO RMITEMLINKCTLITEM (PK_RMITEMLINKCTLITEM, FK_CTLITEM, FK_RMITEM) "
                                   "VALUES (:K, :C, :I)"),
                    {{QStringLiteral("K"), conexao->NextID(QStringLiteral("RMITEMLINKCTLITEM"), true)},
                     {QStringLiteral("C"), chave},
                     {QStringLiteral("I"), item}});
    }
    m_linhasComControle.insert(linha);

    if (centros.isEmpty() && info.ControlaLote) {
        TKxDataSet& lt = *m_lotes;
        lt.Append();
        ar::F(lt, "fk_LocalEstoque")->SetAsInteger(ar::F(l, "fk_LocalEstoque")->AsInteger());
        ar::F(lt, "fk_produto")->SetAsString(produto);
        ar::F(lt, "descricao")->SetAsString(info.Descricao);
        ar::F(lt, "unidestoque")->SetAsString(ar::F(l, "fk_unidadeFisica")->AsString());
        ar::SetDec(lt, "Qtde", atender);
        ar::F(lt, "Selecionado")->SetAsInteger(0);
        ar::F(lt, "tipolancamento")->SetAsString(QStringLiteral("S"));
        lt.Post();
    }
}

void TAtendimentoRMHandle::GeraItemSC()
{
    TKxDataSet& l = *m_linhas;
    const QString produto = ar::F(l, "fk_produto")->AsString();
    const qint64 rmItem = ar::F(l, "pk_rmItem")->AsLargeInt();
    const ar::TProdutoInfo info = ar::Produto(produto);
    const TKxDecimal quantidade =
        ConverteQuantidadeUnidade(produto, info.UnidadeCompra, false, ar::Dec(l, "quantComprar")).Rescaled(4);

    TScItem* item = m_sc->Itens();
    item->Append();
    item->SetFieldAsInteger(TScItem::fk_ScItemStatus, 1);
    item->SetFieldAsString(TScItem::fk_produto, produto);
    item->SetFieldAsString(TScItem::fk_unidadefisica, info.UnidadeCompra);
    item->SetFieldDecimal(TScItem::quantSolicitada, quantidade);
    item->SetFieldAsString(TScItem::descricao, ar::F(l, "descricao")->AsString());
    item->SetFieldAsString(TScItem::descricaoRed, ar::F(l, "descricaoRed")->AsString());

    TRmItemLinkScItem* link = item->RmItemLinkScItem();
    link->Append();
    link->SetFieldAsInteger(TRmItemLinkScItem::fk_rmItem, rmItem);
    link->Post();

    TScItemCusto* custo = item->Custo();
    const int centroCabecalho = ar::F(*m_requisicoes, "FK_CENTROCUSTO")->AsInteger();
    if (centroCabecalho > 0) {
        custo->Append();
        custo->SetFieldAsInteger(TScItemCusto::fk_CentroCusto, centroCabecalho);
        custo->SetFieldDecimal(TScItemCusto::Quantidade, quantidade);
        custo->Post();
    } else {
        const QVector<QPair<int, TKxDecimal>> centros = ar::CentrosCusto(rmItem);
        const QVector<TKxDecimal> rateio = ar::Rateia(quantidade, centros);
        for (int i = 0; i < centros.size(); ++i) {
            custo->Append();
            custo->SetFieldAsInteger(TScItemCusto::fk_CentroCusto, centros[i].first);
            custo->SetFieldDecimal(TScItemCusto::Quantidade, rateio[i]);
            custo->Post();
        }
    }
    item->Post();

    TScItemProgEntrega* entrega = item->Entrega();
    if (entrega->IsEmpty()) {
        entrega->Append();
        entrega->SetFieldDecimal(TScItemProgEntrega::quantidade, quantidade);
    } else {
        entrega->Edit();
    }
    entrega->SetFieldAsDateTime(TScItemProgEntrega::dataPrevEntrega,
                                QDateTime(ar::F(l, "Data")->AsDate(), QTime(0, 0)));
    TRmItemProgEntLink* linkLinha = entrega->RmItemProgEntLink();
    linkLinha->Append();
    linkLinha->SetFieldAsInteger(TRmItemProgEntLink::fk_rmItemProgEntrega,
                                 ar::F(l, "FK_RmProgEntrega")->AsLargeInt());
    linkLinha->SetFieldDecimal(TRmItemProgEntLink::Quantidade, quantidade);
    linkLinha->Post();
    entrega->Post();

    l.Edit();
    ar::F(l, "Fk_SC")->SetAsLargeInt(m_sc->PKValue().toLongLong());
    l.Post();
}

void TAtendimentoRMHandle::GeraDocumentos()
{
    TKxDataSet& l = *m_linhas;
    if (l.State() == dsEdit || l.State() == dsInsert)
        l.Post();
    TKxConnection* conexao = GetDefaultConnection();
    m_documentos.clear();
    m_linhasComControle.clear();
    m_lotes->EmptyDataSet();
    m_sc->LoadByPk(-1);
    ar::TSemValidacao semValidacao(*m_sc);

    ar::TPosicao posicaoLinhas(l);
    m_requisicoes->DisableControls();
    struct TReabilita {
        TKxDataSet& Dados;
        ~TReabilita() { Dados.EnableControls(); }
    } reabilita{*m_requisicoes};

    for (m_requisicoes->First(); !m_requisicoes->Eof(); m_requisicoes->Next()) {
        const qint64 rm = ar::F(*m_requisicoes, "PK_RM")->AsLargeInt();
        RestringeLinhas(rm);
        bool atender = false;
        bool comprar = false;
        for (l.First(); !l.Eof(); l.Next()) {
            atender = atender || ar::Dec(l, "quantAtender") > ar::Zero();
            comprar = comprar || ar::Dec(l, "quantComprar") > ar::Zero();
        }
        const QDate hoje = conexao->DATE();
        qint64 cabecalho = 0;
        if (atender) {
            const QDate data = TRMDAO::AtendeNaDataRM(ar::F(*m_requisicoes, "FK_RMFINALIDADE")->AsInteger())
                                   ? ar::F(*m_requisicoes, "DATA")->AsDate()
                                   : hoje;
            const int centro = ar::F(*m_requisicoes, "FK_CENTROCUSTO")->AsInteger();
            cabecalho = conexao->NextID(QStringLiteral("FATCONTROLEINTERNOEST"), true);
            kxsql::Exec(conexao,
                        QStringLiteral("INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, "
                                       "FK_CENTROCUSTO, TIPOMOVIMENTO, DATA, SOLICITANTE, OBS, HORA, TIPO) "
                                       "VALUES (:K, :E, :CC, 'S', :D, :S, :OBS, :H, '0')"),
                        {{QStringLiteral("K"), cabecalho},
                         {QStringLiteral("E"), ar::F(*m_requisicoes, "FK_EMPRESA")->AsInteger()},
                         {QStringLiteral("CC"), centro > 0 ? QVariant(centro) : QVariant()},
                         {QStringLiteral("D"), data},
                         {QStringLiteral("S"), ar::F(*m_requisicoes, "SOLICITANTE")->AsString()},
                         {QStringLiteral("OBS"),
                          QStringLiteral("Movimento de Atendimento de Requisição n. %1").arg(rm)},
                         {QStringLiteral("H"), conexao->DATETIME().time().toString(QStringLiteral("hh:mm"))}});
            m_documentos << cabecalho;
        }
        if (comprar) {
            const QString texto =
                QStringLiteral("Solicitação gerada pelo atendimento de Requisição de Material n.º %1").arg(rm);
            m_sc->Append();
            m_sc->SetFieldAsInteger(TSC::fk_empresa, ar::F(*m_requisicoes, "FK_EMPRESA")->AsInteger());
            const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
            if (usuario > 0)
                m_sc->SetFieldAsInteger(TSC::fk_cooperador, usuario);
            m_sc->SetFieldAsDateTime(TSC::data, QDateTime(hoje, QTime(0, 0)));
            m_sc->SetFieldAsInteger(TSC::fk_scstatus, TSC::StatusAguardandoLiberacao);
            m_sc->SetFieldAsString(TSC::observacao, texto);
            TOcorrenciaManager ocorrencia;
            if (ocorrencia.CarregaMapa(85)) {
                ocorrencia.Texto = texto;
                ocorrencia.IdDoc = m_sc->PKValue().toLongLong();
                ocorrencia.TipoDoc = TScHandle::TipoDocSc;
                ocorrencia.GeraTarefa();
            }
        }
        const int operacao = l.IsEmpty() ? 0 : ar::F(l, "fk_operFisica")->AsInteger();
        for (l.First(); !l.Eof(); l.Next()) {
            if (ar::Dec(l, "quantAtender") > ar::Zero())
                GeraItemControle(cabecalho, operacao);
            if (ar::Dec(l, "quantComprar") > ar::Zero())
                GeraItemSC();
            if (ar::Dec(l, "quantProduzir") > ar::Zero()) {
                const qint64 item = ar::F(l, "pk_rmItem")->AsLargeInt();
                const qint64 ordem = OrdemProducaoServico()->GeraOrdemProducaoRM(
                    ar::F(*m_requisicoes, "FK_EMPRESA")->AsInteger(), item, 0, ar::Dec(l, "quantProduzir"),
                    QString::number(rm), ar::F(l, "fk_produto")->AsString(),
                    ar::F(*m_requisicoes, "SOLICITANTE")->AsString(), ar::F(l, "Data")->AsDate(), hoje,
                    ar::F(l, "FK_RmProgEntrega")->AsLargeInt());
                if (ordem > 0)
                    TRMHandle::AtualizaEmProducao(item);
            }
        }
        if (m_sc->Active() && m_sc->IsEditing())
            m_sc->Post();

        if (ar::Config("RegistroPorLote") == QLatin1String("1") && !m_lotes->IsEmpty()) {
            TProdControleLoteHandle::TAbertura abertura;
            abertura.Sentido = QStringLiteral("S");
            abertura.Documento = QStringLiteral("RM");
            abertura.IdDocumento = rm;
            abertura.DataSetItens = m_lotes.get();
            const int falha = TProdControleLoteHandle::Hooks.TelaLotes ? TProdControleLoteHandle::Hooks.TelaLotes(abertura)
                                                                        : 1;
            if (falha > 0)
                throw EKxError(MsgFalhaLotes);
        }
    }
    m_gerado = true;
    AbreGuias();
    RequisicaoAfterScroll();
}

void TAtendimentoRMHandle::AbreGuias()
{
    m_guias->Close();
    QStringList chaves;
    for (qint64 chave : std::as_const(m_documentos))
        chaves << QString::number(chave);
    if (chaves.isEmpty())
        chaves << QStringLiteral("-1");
    // Keys the handle generated itself, pasted as integers.
    m_guias->SetCommandText(QStringLiteral("SELECT PK_CONTROLEINTERNOEST, DATA, SOLICITANTE, OBS "
                                           "FROM FATCONTROLEINTERNOEST WHERE PK_CONTROLEINTERNOEST IN (%1) "
                                           "ORDER BY PK_CONTROLEINTERNOEST")
                                .arg(chaves.join(QLatin1Char(','))));
    m_guias->Open();
}

std::function<void(qint64)> TAtendimentoRMHandle::GeraItensOS;

void TAtendimentoRMHandle::FinalizaAtendimento(const QString& motivo)
{
    if (!m_gerado)
        throw EKxError(QStringLiteral("-Os documentos do atendimento ainda não foram gerados."));
    TKxDataSet& l = *m_linhas;
    if (m_sc->Active() && !m_sc->IsEmpty()) {
        ar::TSemValidacao semValidacao(*m_sc);
        m_sc->ApplyUpdates(0);
    }

    const bool reservaAoLiberar = ar::Config("ReservaAoLiberarRM") == QLatin1String("1");
    ar::TPosicao posicaoLinhas(l);
    m_requisicoes->DisableControls();
    struct TReabilita {
        TKxDataSet& Dados;
        ~TReabilita() { Dados.EnableControls(); }
    } reabilita{*m_requisicoes};

    for (m_requisicoes->First(); !m_requisicoes->Eof(); m_requisicoes->Next()) {
        const qint64 rm = ar::F(*m_requisicoes, "PK_RM")->AsLargeInt();
        RestringeLinhas(rm);
        {
            TKxWaitGuard espera(QStringLiteral("Processando os Itens..."), l.RecordCount());
            for (l.First(); !l.Eof(); l.Next()) {
                const qint64 chaveItem = ar::F(l, "pk_rmItem")->AsLargeInt();
                const qint64 linha = ar::F(l, "FK_RmProgEntrega")->AsLargeInt();
                const QString produto = ar::F(l, "fk_produto")->AsString();
                const TKxDecimal atender = ar::Dec(l, "quantAtender");
                TRmItem item;
                if (!item.LoadByPk(chaveItem))
                    throw EKxError(QStringLiteral("-Item %1 da requisição não encontrado.").arg(chaveItem));
                if (reservaAoLiberar && atender > ar::Zero()) {
                    int local = ar::F(*m_requisicoes, "FK_LOCALESTOQUEORIGEM")->AsInteger();
                    if (local <= 0)
                        local = TEstoque::LocalEstoquePadrao(produto,
                                                             ar::F(*m_requisicoes, "FK_EMPRESA")->AsInteger());
                    if (local <= 0) {
                        espera.Hide();
                        throw EKxError(QStringLiteral("RESERVA: Item %1 não possui Local de Estoque ativo para a "
                                                      "empresa selecionada")
                                           .arg(produto));
                    }
                    TReservaProdutoDAO::BaixaReservaItem(chaveItem, local, atender, produto, QStringLiteral("RM"));
                }
                if (m_linhasComControle.contains(linha))
                    TRMHandle::AtualizaEntrega(item, nullptr, atender, true, false, linha);
                const qint64 sc = ar::F(l, "Fk_SC")->AsLargeInt();
                if (sc > 0) {
                    TSC solicitacao;
                    if (solicitacao.LoadByPk(sc)) {
                        TScItem* itens = solicitacao.Itens();
                        for (itens->First(); !itens->Eof(); itens->Next()) {
                            bool ligado = false;
                            TScItemProgEntrega* entrega = itens->Entrega();
                            for (entrega->First(); !entrega->Eof() && !ligado; entrega->Next()) {
                                TRmItemProgEntLink* link = entrega->RmItemProgEntLink();
                                for (link->First(); !link->Eof() && !ligado; link->Next())
                                    ligado = link->GetFieldAsLargeInt(TRmItemProgEntLink::fk_rmItemProgEntrega) ==
                                             linha;
                            }
                            if (!ligado)
                                continue;
                            TKxDecimal quantidade = itens->GetFieldAsDecimal(TScItem::quantSolicitada);
                            const QString unidade = itens->GetFieldAsString(TScItem::fk_unidadefisica).trimmed();
                            if (unidade != item.GetFieldAsString(TRmItem::fk_unidadefisica).trimmed())
                                quantidade = ConverteQuantidadeUnidade(
                                    itens->GetFieldAsString(TScItem::fk_produto), unidade, true, quantidade);
                            TRMHandle::AtualizaEntrega(item, itens, quantidade, false, false, linha);
                        }
                    }
                }
                if (item.IsEditing())
                    item.Post();
                item.ApplyUpdates(0);
                KxWaitStep();
            }
        }
        TRMHandle::AtualizaStatus(rm, motivo);
        if (GeraItensOS && ar::F(*m_requisicoes, "FK_OS")->AsLargeInt() > 0)
            GeraItensOS(rm);
    }

    if (ar::Config("UsaGuiaRemessa") == QLatin1String("0")) {
        for (qint64 documento : std::as_const(m_documentos)) {
            TControleInternoEstHandle controle(documento);
            controle.LancaEstoque();
            controle.AtualizaPrecoMedio(false);
        }
    }
}

void TAtendimentoRMHandle::DescartaDocumentos()
{
    m_documentos.clear();
    m_linhasComControle.clear();
    m_gerado = false;
    if (m_sc->Active()) {
        m_sc->LoadByPk(-1);
    }
    m_guias->Close();
}
