/*
 * Explodes a product's structure into one flat in-memory result with a line for every component at
 * every depth. Each line carries the component's need, free balance at the chosen places, shelf
 * address, average cost, value totals and, except for the root, the quantity to buy; optionally
 * red lines for equivalent products follow. ExplodeProduto resets the state, PreCarrega reads the
 * tree, product data, balances and addresses in batches of bound keys, and ExplodeNivel then
 * recurses depth first. Each AdicionaLinha reads through per-product member caches that fall back
 * to single-product reads. The caches are valid for one explosion and are cleared at its start,
 * its end and on failure; the balance and address caches are also dropped whenever the list of
 * places changes.
 */
#include "simulacaodenecessidadehandle.h"

#include "estoque.h"
#include "estoquedao.h"
#include "movestoquedao.h"

#include "dcmetamanager.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "produto.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "unidadefisica.h"
#include "kxsql.h"

#include <QDate>
#include <QSet>

namespace simulacaodenecessidade {

// Needs are kept to six places at each level, so a deep tree cannot outgrow
// the decimal; costs come with four.
constexpr int kEscalaQuantidade = 6;

// Prefixed to the code, description and unit of an equivalent's line; the field sizes in kCampos
// leave 20 extra characters for it.
const QString kVermelho = QStringLiteral("<Font color=\"red\">");

// One result column: its name, type, size (the scale for decimals) and an optional display label;
// a null label keeps the name as shown.
struct TCampo {
    const char* nome;
    TFieldType tipo;
    int tamanho;
    const char* rotulo;
};

// Quantities and values are exact decimals of six places.
const TCampo kCampos[] = {
    {"Seq", ftInteger, 0, nullptr},
    {"Nivel", ftString, 1, nullptr},
    {"Código Produto", ftString, 30 + 20, nullptr},  // room for the red tag of an equivalent's line
    {"Descricao", ftString, 80 + 20, "Descrição"},
    {"UnidadeEstoque", ftString, 30 + 20, "UN Estq"},
    {"quantidade", ftFMTBcd, kEscalaQuantidade, "Quantidade"},
    {"SaldoEstq", ftFMTBcd, kEscalaQuantidade, "Saldo Estoque"},
    {"EnderFisico", ftString, 30, "Ender. Fisico"},
    {"QtdCompra", ftFMTBcd, kEscalaQuantidade, "Qtd. Comprar"},
    {"UnidadeCompra", ftString, 3, "UN Compra"},
    {"VlrUnit", ftFMTBcd, kEscalaQuantidade, "Vlr. Unit."},
    {"VlrTotal", ftFMTBcd, kEscalaQuantidade, "Vlr. Total"},
    {"VlrTotalNivel", ftFMTBcd, kEscalaQuantidade, "Tot. Nível"},
    {"Cor", ftString, 10, nullptr},
};

// Parses a place key given as text, trimmed first; anything that is not an integer throws EKxError
// carrying the trimmed text.
int Local(const QString& texto)
{
    bool ok = false;
    const int local = texto.trimmed().toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("-Local de estoque inválido: ") + texto.trimmed());
    return local;
}

// Depth in one character: "1" to "9", and a deeper level keeps its first digit.
QString Nivel(int nivel)
{
    return QString::number(nivel).left(1);
}

// A value that is already a TKxDecimal passes through unchanged. A null value becomes 0, and text
// that does not parse as a decimal throws EKxError.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal numero(0, 0);
    if (!valor.isNull() && !TKxDecimal::TryParse(valor.toString(), &numero))
        throw EKxError(QStringLiteral("Quantidade inválida na estrutura: ") + valor.toString());
    return numero;
}

// Keys go to the server as bound parameters, a few hundred to a statement.
constexpr int kLote = 400;

// Binds each key as a named parameter and returns the placeholder list for an IN clause: keys
// {"A", "B"} give ":P0, :P1" with P0 = "A" and P1 = "B".
QString Parametros(const QStringList& chaves, QVariantMap& params)
{
    QStringList nomes;
    for (int i = 0; i < chaves.size(); ++i) {
        const QString nome = QStringLiteral("P%1").arg(i);
        nomes << QLatin1Char(':') + nome;
        params.insert(nome, chaves.at(i));
    }
    return nomes.join(QStringLiteral(", "));
}

// The direct components of many products at once, as the tree lists them
// (the rows TMovEstoqueDAO::ArvoreProduto reads one product at a time).
QVector<kxsql::TRow> ArvoreDeVarios(const QStringList& produtos)
{
    QVariantMap params;
    const QString lista = Parametros(produtos, params);
    return kxsql::Select(TKxConnection::GetDefault(),
                         QStringLiteral("SELECT A.FK_PRODUTO, A.FK_PRODUTOFILHO, A.QUANTIDADE FROM FATARVOREPROD A "
                                        "INNER JOIN FATPRODUTO F ON (F.PK_PRODUTO = A.FK_PRODUTOFILHO) "
                                        "WHERE A.FK_PRODUTO IN (%1) ORDER BY A.FK_PRODUTO, A.ORDEM, A.PK_ARVOREPRODUTO")
                             .arg(lista),
                         params);
}

// The first shelf address of many products at one place (as TEstoqueDAO::SQLEnderecoFisico).
QVector<kxsql::TRow> EnderecosDeVarios(const QStringList& produtos, int local)
{
    QVariantMap params;
    const QString lista = Parametros(produtos, params);
    params.insert(QStringLiteral("LOCAL"), local);
    return kxsql::Select(TKxConnection::GetDefault(),
                         QStringLiteral("SELECT A.FK_PRODUTO, A.ENDERECOFISICO FROM FATPRODLOCALEST A "
                                        "WHERE A.FK_LOCALESTOQUE = :LOCAL AND A.FK_PRODUTO IN (%1) "
                                        "ORDER BY A.FK_PRODUTO, A.PK_PRODLOCALEST")
                             .arg(lista),
                         params);
}

// Short description, purchase and stock units of many products (the columns
// the explosion reads of TProduto), by key.
QVector<kxsql::TRow> ProdutosDeVarios(const QStringList& produtos)
{
    QVariantMap params;
    const QString lista = Parametros(produtos, params);
    return kxsql::Select(TKxConnection::GetDefault(),
                         QStringLiteral("SELECT P.PK_PRODUTO, P.DESCRICAORED, P.FK_UNIDADECOMPRA, P.FK_UNIDADEESTOQUE "
                                        "FROM FATPRODUTO P WHERE P.PK_PRODUTO IN (%1)")
                             .arg(lista),
                         params);
}

// Per product, the free balance at one place as TEstoque::SaldoDisponivel
// gives it: each place's latest balance up to the date less what is reserved
// there, each rounded as a quantity, never below 0.
QHash<QString, TKxDecimal> SaldosDeVarios(const QStringList& produtos, int local, const QDate& data)
{
    QVariantMap params;
    const QString lista = Parametros(produtos, params);
    params.insert(QStringLiteral("LOCAL"), local);
    params.insert(QStringLiteral("ATE"), data);
    QHash<QString, TKxDecimal> saldos;
    // Each product's balance is the sum of its rows at the latest date not after ATE at that
    // place, rounded as a quantity.
    for (const kxsql::TRow& linha : kxsql::Select(
             TKxConnection::GetDefault(),
             QStringLiteral("SELECT S.FK_PRODUTO, SUM(S.SALDO) FROM FATSALDOPRODUTO S "
                            "WHERE S.FK_LOCALESTOQUE = :LOCAL AND S.FK_PRODUTO IN (%1) "
                            "AND S.DATA = (SELECT MAX(U.DATA) FROM FATSALDOPRODUTO U WHERE U.FK_PRODUTO = S.FK_PRODUTO "
                            "AND U.FK_LOCALESTOQUE = S.FK_LOCALESTOQUE AND U.DATA <= :ATE) GROUP BY S.FK_PRODUTO")
                 .arg(lista),
             params))
        saldos.insert(kxsql::Text(linha.value(0)).trimmed(), RoundQuantity(Decimal(linha.value(1))));
    // The reservation statement names no :ATE, so only the parameters it uses are passed.
    params.remove(QStringLiteral("ATE"));
    QHash<QString, TKxDecimal> reservados;
    for (const kxsql::TRow& linha : kxsql::Select(
             TKxConnection::GetDefault(),
             QStringLiteral("SELECT R.FK_PRODUTO, SUM(R.QTDRESERVA) FROM PRODUTORESERVA R "
                            "WHERE R.FK_LOCALESTOQUE = :LOCAL AND R.FK_PRODUTO IN (%1) GROUP BY R.FK_PRODUTO")
                 .arg(lista),
             params))
        reservados.insert(kxsql::Text(linha.value(0)).trimmed(), RoundQuantity(Decimal(linha.value(1))));
    // Every product asked for gets an entry, even one without rows. A balance of 8 with 10
    // reserved gives 0, not -2.
    QHash<QString, TKxDecimal> livres;
    for (const QString& produto : produtos) {
        const TKxDecimal livre = saldos.value(produto, TKxDecimal(0, 0)) - reservados.value(produto, TKxDecimal(0, 0));
        livres.insert(produto, livre > TKxDecimal(0, 0) ? livre : TKxDecimal(0, 0));
    }
    return livres;
}

}  // namespace simulacaodenecessidade

// Builds the result set from kCampos. FMTBcd columns get precision 18 with kEscalaQuantidade as
// their scale. Labels are applied after CreateDataSet, because the fields exist only from then on.
// Seq is hidden, and the level total takes the VALOR_PADRAO domain mask when the metadata manager
// gives one.
TSimulacaoDeNecessidadeHandle::TSimulacaoDeNecessidadeHandle()
    : m_resultado(std::make_unique<TKxDataSet>()), m_produto(std::make_unique<TProduto>())
{
    using namespace simulacaodenecessidade;
    m_resultado->Name = QStringLiteral("cdsExplosao");
    for (const TCampo& campo : kCampos) {
        TKxFieldDef def;
        def.Name = QString::fromUtf8(campo.nome);
        def.DataType = campo.tipo;
        def.Size = campo.tamanho;
        if (campo.tipo == ftFMTBcd)
            def.Precision = 18;
        m_resultado->FieldDefs().push_back(def);
    }
    m_resultado->CreateDataSet();
    for (const TCampo& campo : kCampos)
        if (campo.rotulo)
            m_resultado->FieldByName(QString::fromUtf8(campo.nome))->DisplayLabel = QString::fromUtf8(campo.rotulo);
    m_resultado->FieldByName(QStringLiteral("Seq"))->Visible = false;
    if (TDCMetaManager* meta = GetMetaManager()) {
        const QString mascara = meta->GetDomainMask(QStringLiteral("VALOR_PADRAO"));
        if (!mascara.isEmpty())
            m_resultado->FieldByName(QStringLiteral("VlrTotalNivel"))->DisplayFormat = mascara;
    }
    // A component's line before the red lines of its equivalents ("E" after the digits).
    m_resultado->SetIndexFieldNames(QStringLiteral("Seq;Nivel"));
}

TSimulacaoDeNecessidadeHandle::~TSimulacaoDeNecessidadeHandle() = default;

// The column names in kCampos order, the same names the result set is built with.
QStringList TSimulacaoDeNecessidadeHandle::Campos()
{
    QStringList nomes;
    for (const auto& campo : simulacaodenecessidade::kCampos)
        nomes << QString::fromUtf8(campo.nome);
    return nomes;
}

// The places of the session's company, opened; the caller owns the returned set.
std::unique_ptr<TKxDataSet> TSimulacaoDeNecessidadeHandle::GetLocaisEstoque()
{
    std::unique_ptr<TKxDataSet> query =
        TEstoqueDAO::SQLLocaisEstoque(RunTimeSession()->GetERPInfo()->IdEmpresa).CriaQuery();
    query->Open();
    return query;
}

TKxDataSet* TSimulacaoDeNecessidadeHandle::ExplodeProduto(const QString& produto, int ignorado,
                                                          const TKxDecimal& quantidade, const QStringList& locais,
                                                          bool mostraEquivalentes)
{
    Q_UNUSED(ignorado);
    return ExplodeProduto(produto, quantidade, locais, mostraEquivalentes);
}

// Any earlier result and every cache are dropped first, and the company is taken from the session
// for the cost look-ups. On any exception the result is emptied, its index restored and the caches
// cleared before rethrowing, so a partial explosion is never returned. The returned set is owned
// by the handle and is emptied by the next call.
TKxDataSet* TSimulacaoDeNecessidadeHandle::ExplodeProduto(const QString& produto, const TKxDecimal& quantidade,
                                                          const QStringList& locais, bool mostraEquivalentes)
{
    using namespace simulacaodenecessidade;
    m_resultado->EmptyDataSet();
    // Filled unsorted and sorted once at the end: an index kept while
    // appending would sort the whole result again at every line.
    m_resultado->SetIndexFieldNames(QString());
    m_nivel = 0;
    m_linha = 0;
    m_empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    LimpaLeituras();
    const QString raiz = produto.trimmed();
    const TKxDecimal qtd = quantidade.Rescaled(kEscalaQuantidade);
    try {
        PreCarrega(raiz, locais);
        QStringList caminho{raiz};
        const TKxDecimal total = ExplodeNivel(raiz, qtd, locais, mostraEquivalentes, caminho);
        // The root is written last with Seq 0, level "0", no purchase quantity, and the whole
        // tree's value as its level total; the index then puts it first.
        AdicionaLinha(0, raiz, qtd, locais, total, false);
    } catch (...) {
        m_resultado->EmptyDataSet();
        m_resultado->SetIndexFieldNames(QStringLiteral("Seq;Nivel"));
        LimpaLeituras();
        throw;
    }
    LimpaLeituras();
    m_resultado->SetIndexFieldNames(QStringLiteral("Seq;Nivel"));
    m_resultado->First();
    return m_resultado.get();
}

// Returns the sum, over the direct components of pai, of each line's value plus its sub-tree's
// total; that sum becomes the parent's level total. The depth guard raises m_nivel on entry and
// lowers it on any exit, a throw included, so each line records its depth.
TKxDecimal TSimulacaoDeNecessidadeHandle::ExplodeNivel(const QString& pai, const TKxDecimal& quantidadePai,
                                                       const QStringList& locais, bool mostraEquivalentes,
                                                       QStringList& caminho)
{
    using namespace simulacaodenecessidade;
    struct TProfundidade {
        int& nivel;
        explicit TProfundidade(int& n) : nivel(n) { ++nivel; }
        ~TProfundidade() { --nivel; }
    } profundidade(m_nivel);

    TKxDecimal totalNivel(0, kEscalaQuantidade);
    // A copy: the recursion below fills the cache, which may move the list.
    const QVector<TComponente> componentes = Componentes(pai);
    for (const TComponente& componente : componentes) {
        // A structure that holds a product already on the path would be exploded forever.
        if (caminho.contains(componente.Produto))
            throw EKxError(QStringLiteral("-O componente ") + componente.Produto
                           + QStringLiteral(" já está no caminho da estrutura de ") + caminho.first()
                           + QStringLiteral(": a estrutura tem um ciclo e a simulação não pode ser feita."));
        // Numbers are taken before the recursion, so sorting by Seq gives the tree in pre-order.
        // Root A with children B (whose child is C) and D numbers B 1, C 2 and D 3; the lines are
        // written C, B, D, A but listed A, B, C, D.
        const int seq = ++m_linha;
        // The need scales with the parent's: 2 per unit under a parent needing 5 gives 10.
        const TKxDecimal necessidade = (componente.Quantidade * quantidadePai).Rescaled(kEscalaQuantidade);
        // The sub-tree first, so that the component's line is written once with
        // its total; the index on the number puts every line in its place.
        caminho.push_back(componente.Produto);
        const TKxDecimal subTotal = ExplodeNivel(componente.Produto, necessidade, locais, mostraEquivalentes, caminho);
        caminho.pop_back();
        const TKxDecimal valorLinha = AdicionaLinha(seq, componente.Produto, necessidade, locais, subTotal, true);
        if (mostraEquivalentes)
            AdicionaEquivalentes(componente.Produto, seq, locais);
        // With B worth 6 (unit 2 × need 3) and its sub-tree worth 4, B adds 10 to this level's
        // total.
        totalNivel = (totalNivel + valorLinha + subTotal).Rescaled(kEscalaQuantidade);
    }
    return totalNivel;
}

// Writes one line and returns its value, the unit cost times the quantity. The level is taken from
// m_nivel at the time of the call. Purchase columns are filled only when comCompra is set and
// cleared otherwise.
TKxDecimal TSimulacaoDeNecessidadeHandle::AdicionaLinha(int seq, const QString& produto, const TKxDecimal& quantidade,
                                                  const QStringList& locais, const TKxDecimal& totalNivel,
                                                  bool comCompra)
{
    using namespace simulacaodenecessidade;
    const TKxDecimal unitario = CustoMedio(produto);
    const TKxDecimal saldo = GetSaldoLocais(produto, locais);
    const QString unidadeEstoque = GetUnidadeProduto(produto, QStringLiteral("E"));
    m_resultado->Append();
    const auto campo = [this](const char* nome) { return m_resultado->FieldByName(QString::fromUtf8(nome)); };
    campo("Seq")->SetAsInteger(seq);
    campo("Nivel")->SetAsString(Nivel(m_nivel));
    campo("Código Produto")->SetAsString(produto);
    campo("Descricao")->SetAsString(GetDescricaoProduto(produto));
    campo("UnidadeEstoque")->SetAsString(unidadeEstoque);
    campo("quantidade")->SetAsBCD(quantidade);
    campo("SaldoEstq")->SetAsBCD(saldo.Rescaled(kEscalaQuantidade));
    campo("EnderFisico")->SetAsString(GetEnderecoFisico(produto, locais));
    campo("VlrUnit")->SetAsBCD(unitario.Rescaled(kEscalaQuantidade));
    const TKxDecimal total = (unitario * quantidade).Rescaled(kEscalaQuantidade);
    campo("VlrTotal")->SetAsBCD(total);
    campo("VlrTotalNivel")->SetAsBCD(totalNivel.Rescaled(kEscalaQuantidade));
    if (comCompra) {
        // An exact match leaves nothing to buy.
        TKxDecimal compra = saldo - quantidade > TKxDecimal(0, 0) ? TKxDecimal(0, 0) : quantidade - saldo;
        const QString unidadeCompra = GetUnidadeProduto(produto, QStringLiteral("C"));
        // When purchase and stock units differ, the quantity to buy is divided by the purchase
        // unit's factor: 7 with a factor of 5 gives 1.4 purchase units.
        if (compra > TKxDecimal(0, 0) && unidadeEstoque != unidadeCompra) {
            const TKxDecimal fator = Fator(unidadeCompra);
            // A factor of 0 or less leaves the quantity in the stock unit.
            if (fator > TKxDecimal(0, 0))
                compra = compra.Dividido(fator, kEscalaQuantidade);
        }
        campo("QtdCompra")->SetAsBCD(compra.Rescaled(kEscalaQuantidade));
        campo("UnidadeCompra")->SetAsString(unidadeCompra);
    } else {
        campo("QtdCompra")->Clear();
    }
    m_resultado->Post();
    return total;
}

// A component's equivalents are read once per explosion and cached in m_equivalentes; empty codes
// are skipped. Each equivalent line shares the component's Seq with level "E", and its address
// column holds the component's code.
void TSimulacaoDeNecessidadeHandle::AdicionaEquivalentes(const QString& componente, int seq, const QStringList& locais)
{
    using namespace simulacaodenecessidade;
    auto it = m_equivalentes.find(componente);
    if (it == m_equivalentes.end()) {
        const TSqlComando comando = TMovEstoqueDAO::SQLProdutosEquivalentes(componente);
        QStringList lista;
        for (const kxsql::TRow& linha : kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params))
            lista << kxsql::Text(linha.value(0)).trimmed();
        it = m_equivalentes.insert(componente, lista);
    }
    const QStringList equivalentes = it.value();
    for (const QString& equivalente : equivalentes) {
        if (equivalente.isEmpty())
            continue;
        const TKxDecimal saldo = GetSaldoLocais(equivalente, locais);
        m_resultado->Append();
        m_resultado->FieldByName(QStringLiteral("Seq"))->SetAsInteger(seq);
        m_resultado->FieldByName(QStringLiteral("Nivel"))->SetAsString(QStringLiteral("E"));
        m_resultado->FieldByName(QStringLiteral("Código Produto"))->SetAsString(kVermelho + equivalente);
        m_resultado->FieldByName(QStringLiteral("Descricao"))->SetAsString(kVermelho + GetDescricaoProduto(equivalente));
        m_resultado->FieldByName(QStringLiteral("UnidadeEstoque"))
            ->SetAsString(kVermelho + GetUnidadeProduto(equivalente, QStringLiteral("E")));
        m_resultado->FieldByName(QStringLiteral("SaldoEstq"))->SetAsBCD(saldo.Rescaled(kEscalaQuantidade));
        m_resultado->FieldByName(QStringLiteral("EnderFisico"))->SetAsString(componente);
        // Only the component's own line has a need and values.
        for (const char* vazio : {"quantidade", "QtdCompra", "VlrUnit", "VlrTotal", "VlrTotalNivel"})
            m_resultado->FieldByName(QString::fromUtf8(vazio))->Clear();
        m_resultado->Post();
    }
}

QString TSimulacaoDeNecessidadeHandle::GetDescricaoProduto(const QString& produto)
{
    return Dados(produto).Descricao;
}

QString TSimulacaoDeNecessidadeHandle::GetUnidadeProduto(const QString& produto, const QString& tipo)
{
    const TDadosProduto& dados = Dados(produto);
    return tipo == QLatin1String("E") ? dados.UnidadeEstoque : dados.UnidadeCompra;
}

TKxDecimal TSimulacaoDeNecessidadeHandle::GetSaldoLocais(const QString& produto, const QStringList& locais)
{
    // A different list of places makes both the cached balances and the cached addresses stale, so
    // both are dropped.
    if (locais != m_locaisLidos) {
        m_locaisLidos = locais;
        m_saldos.clear();
        m_enderecos.clear();
    }
    auto it = m_saldos.find(produto);
    // Sums the free balance for today over every place; an empty list of places gives 0. A key
    // that is not an integer throws through Local.
    if (it == m_saldos.end()) {
        TKxDecimal saldo(0, 0);
        const QDate hoje = QDate::currentDate();
        for (const QString& local : locais)
            saldo += TEstoque::SaldoDisponivel(produto, simulacaodenecessidade::Local(local), hoje);
        it = m_saldos.insert(produto, saldo);
    }
    return it.value();
}

// The address is read at the first place of the list only; with no places it is empty and nothing
// is cached.
QString TSimulacaoDeNecessidadeHandle::GetEnderecoFisico(const QString& produto, const QStringList& locais)
{
    if (locais.isEmpty())
        return QString();
    if (locais != m_locaisLidos) {
        m_locaisLidos = locais;
        m_saldos.clear();
        m_enderecos.clear();
    }
    auto it = m_enderecos.find(produto);
    if (it == m_enderecos.end()) {
        // Checked here too: an empty key would make the statement read every place.
        simulacaodenecessidade::Local(locais.first());
        const TSqlComando comando = TEstoqueDAO::SQLEnderecoFisico(produto, locais.first());
        const QVector<kxsql::TRow> linhas = kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params);
        // A product with no address row is cached as empty, so it is not queried again.
        it = m_enderecos.insert(produto, linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0)).trimmed());
    }
    return it.value();
}

// A product that does not load is cached with empty description and units, so it is read at most
// once per explosion.
const TSimulacaoDeNecessidadeHandle::TDadosProduto& TSimulacaoDeNecessidadeHandle::Dados(const QString& produto)
{
    auto it = m_dados.find(produto);
    if (it == m_dados.end()) {
        TDadosProduto dados;
        if (m_produto->LoadByPk(produto)) {
            dados.Descricao = m_produto->GetFieldAsString(TProduto::descricaoRed).trimmed();
            dados.UnidadeCompra = m_produto->GetFieldAsString(TProduto::fk_unidadeCompra).trimmed();
            dados.UnidadeEstoque = m_produto->GetFieldAsString(TProduto::fk_unidadeEstoque).trimmed();
        }
        it = m_dados.insert(produto, dados);
    }
    return it.value();
}

// An empty unit, or one that does not load, is cached with factor 0, which AdicionaLinha treats as
// no conversion.
TKxDecimal TSimulacaoDeNecessidadeHandle::Fator(const QString& unidade)
{
    auto it = m_fatores.find(unidade);
    if (it == m_fatores.end()) {
        TUnidadeFisica unidadeFisica;
        const TKxDecimal fator = !unidade.isEmpty() && unidadeFisica.LoadByPk(unidade)
                                     ? unidadeFisica.GetFieldAsDecimal(TUnidadeFisica::fator)
                                     : TKxDecimal(0, 0);
        it = m_fatores.insert(unidade, fator);
    }
    return it.value();
}

// The average cost for the explosion's company as of today, read once per product.
TKxDecimal TSimulacaoDeNecessidadeHandle::CustoMedio(const QString& produto)
{
    auto it = m_custos.find(produto);
    if (it == m_custos.end())
        it = m_custos.insert(produto, TEstoque::CustoMedio(m_empresa, produto, QDate::currentDate()));
    return it.value();
}

// Products not filled in by PreCarrega fall back to a one-product read of the tree; children with
// an empty code are dropped. The returned reference is into the cache.
const QVector<TSimulacaoDeNecessidadeHandle::TComponente>& TSimulacaoDeNecessidadeHandle::Componentes(
    const QString& produto)
{
    auto it = m_componentes.find(produto);
    if (it == m_componentes.end()) {
        QVector<TComponente> lista;
        const std::unique_ptr<TKxDataSet> arvore = TMovEstoqueDAO::ArvoreProduto(produto);
        for (arvore->First(); !arvore->Eof(); arvore->Next()) {
            const QString filho = arvore->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString().trimmed();
            if (!filho.isEmpty())
                lista.push_back({filho, arvore->FieldByName(QStringLiteral("QUANTIDADE"))->AsBCD()});
        }
        it = m_componentes.insert(produto, lista);
    }
    return it.value();
}

// The tree is read one depth at a time, 400 keys to a statement, so a level of 900 products takes
// three reads: 400, 400 and 100. Each product is queued only the first time it is seen, so the
// walk ends even on a cycle, which ExplodeNivel reports later.
void TSimulacaoDeNecessidadeHandle::PreCarrega(const QString& raiz, const QStringList& locais)
{
    using namespace simulacaodenecessidade;
    // Level by level: every product of the tree is asked for once, a cycle included.
    QSet<QString> vistos{raiz};
    QStringList todos{raiz};
    QStringList nivel{raiz};
    while (!nivel.isEmpty()) {
        QStringList proximo;
        for (int inicio = 0; inicio < nivel.size(); inicio += kLote) {
            const QStringList lote = nivel.mid(inicio, kLote);
            // Every product of the batch is cached with an empty list first, so a leaf is known to
            // have no components and is not read again.
            for (const QString& produto : lote)
                m_componentes.insert(produto, {});
            for (const kxsql::TRow& linha : ArvoreDeVarios(lote)) {
                const QString pai = kxsql::Text(linha.value(0)).trimmed();
                const QString filho = kxsql::Text(linha.value(1)).trimmed();
                if (filho.isEmpty())
                    continue;
                // The rows arrive ordered by parent, then by ORDEM, so each parent's list keeps
                // the tree's order.
                m_componentes[pai].push_back({filho, Decimal(linha.value(2))});
                if (!vistos.contains(filho)) {
                    vistos.insert(filho);
                    proximo << filho;
                    todos << filho;
                }
            }
        }
        nivel = proximo;
    }
    // Names and units of every product found, one statement per batch of keys.
    for (int inicio = 0; inicio < todos.size(); inicio += kLote)
        for (const kxsql::TRow& linha : ProdutosDeVarios(todos.mid(inicio, kLote)))
            m_dados.insert(kxsql::Text(linha.value(0)).trimmed(),
                           {kxsql::Text(linha.value(1)).trimmed(), kxsql::Text(linha.value(2)).trimmed(),
                            kxsql::Text(linha.value(3)).trimmed()});
    // With no places, balances and addresses are left to the single-product paths, which give 0
    // and empty.
    if (locais.isEmpty())
        return;
    // Converts the place keys here so that a bad key fails before any balance is read.
    const int local = Local(locais.first());
    if (locais != m_locaisLidos) {
        m_locaisLidos = locais;
        m_saldos.clear();
        m_enderecos.clear();
    }
    QVector<int> chaves;
    for (const QString& texto : locais)
        chaves << Local(texto);
    const QDate hoje = QDate::currentDate();
    for (int inicio = 0; inicio < todos.size(); inicio += kLote) {
        const QStringList lote = todos.mid(inicio, kLote);
        for (const QString& produto : lote) {
            // Every product starts at 0 and an empty address, so one without rows is cached rather
            // than queried again one at a time.
            m_enderecos.insert(produto, QString());
            m_saldos.insert(produto, TKxDecimal(0, 0));
        }
        // Free balances are summed over every chosen place, as GetSaldoLocais sums them.
        for (const int chave : chaves) {
            const QHash<QString, TKxDecimal> livres = SaldosDeVarios(lote, chave, hoje);
            for (auto it = livres.cbegin(); it != livres.cend(); ++it)
                m_saldos[it.key()] += it.value();
        }
        QSet<QString> achados;
        // Rows are ordered by product and then by PK_PRODLOCALEST, so only the first address of
        // each product is kept.
        for (const kxsql::TRow& linha : EnderecosDeVarios(lote, local)) {
            const QString produto = kxsql::Text(linha.value(0)).trimmed();
            if (!achados.contains(produto)) {
                achados.insert(produto);
                m_enderecos.insert(produto, kxsql::Text(linha.value(1)).trimmed());
            }
        }
    }
}

// Empties every per-explosion cache, including the remembered place list, so that the next call to
// GetSaldoLocais, GetEnderecoFisico or PreCarrega with a non-empty list of places treats it as
// new.
void TSimulacaoDeNecessidadeHandle::LimpaLeituras()
{
    m_dados.clear();
    m_fatores.clear();
    m_custos.clear();
    m_componentes.clear();
    m_equivalentes.clear();
    m_locaisLidos.clear();
    m_saldos.clear();
    m_enderecos.clear();
}
