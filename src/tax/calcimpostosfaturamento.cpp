#include "calcimpostosfaturamento.h"

#include "impostos.h"
#include "municipioprodutodao.h"

#include "itempedidonota.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "pedidoentrada.h"
#include "pedidonota.h"
#include "pedidonotaimposto.h"
#include "pedidosaida.h"

#include "classeicms.h"
#include "classeicmsaliq.h"
#include "classeicmsorigdest.h"
#include "classiffiscal.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "estado.h"
#include "fcp.h"
#include "formulafiscal.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "municipio.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "sittributaria.h"
#include "subtributaria.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>

// One substitution rule of a classification, as the calculation walks them.
struct TCalcImpostosSubst {
    QString Uf;
    TKxDecimal ValorSubstituicao;
    TKxDecimal AliqSubstituicao;
    TKxDecimal MargemLucro;
    TKxDecimal Reducao;
    bool SubTributaria = false;
    bool DifAliquota = false;
    bool DifAliqComIpi = false;
    bool DifContribuinte = false;
    bool DifContribComIcms = false;
    bool CargaLiq = false;
    bool Icms5291 = false;
};

// What the calculation reads of a product, in one query with the goods
// origin of the session company.
struct TCalcImpostosProduto {
    QString ProdutoServico; // upper-cased
    int FkClasseIcms = 0;
    QString OrigemMercadoria;
    TKxDecimal AliqIss;
};

namespace impfat {

const TKxDecimal kZero;
const TKxDecimal kCem = TKxDecimal::FromInt(100);
const TCalcImpostosSubst kSemLinha;

// "0.00" and "0,.00": both two decimals by the company's rounding method.
TKxDecimal R2(const TKxDecimal& valor)
{
    return RoundByMask(QStringLiteral("0.00"), valor);
}

TKxDecimal R2Milhar(const TKxDecimal& valor)
{
    return RoundByMask(QStringLiteral("0,.00"), valor);
}

// a percent of b, carried to ten decimals.
TKxDecimal Percentual(const TKxDecimal& a, const TKxDecimal& b)
{
    return (a * b).Dividido(kCem, 10);
}

// A value grossed up by a rate: valor / ((100 - aliquota) / 100). A rate of
// 100 leaves nothing to divide by: the value stays.
TKxDecimal PorDentro(const TKxDecimal& valor, const TKxDecimal& aliquota)
{
    const TKxDecimal divisor = kCem - aliquota;
    if (divisor.IsZero())
        return valor;
    return (valor * kCem).Dividido(divisor, 10);
}

QString Texto(TBusiness* objeto, int coluna)
{
    return objeto->GetFieldAsString(coluna).trimmed();
}

bool Tem(TBusiness* objeto)
{
    return objeto && objeto->Active() && !objeto->IsEmpty();
}

QString UFDe(TCliForEndereco* endereco)
{
    return Tem(endereco) ? Texto(endereco, TCliForEndereco::fk_uf).toUpper() : QString();
}

} // namespace impfat

namespace impfat {

struct TLinhaFcp {
    QString Uf;
    TKxDecimal Aliq;
    TKxDecimal PercRedPartilha;
};

// What the calculation reads of a fiscal classification.
struct TClassificacao {
    bool Existe = false;
    TKxDecimal ImpostoImport;
    TKxDecimal IpiSaida;
    TKxDecimal IpiEntrada;
    TKxDecimal MargemLucro;
    TKxDecimal IpiEmValor;
    TKxDecimal IpiEmValorEntrada;
    QString SitTribIpiSaida;
    QVector<TCalcImpostosSubst> Substituicao;
    QVector<TLinhaFcp> Fcp;

    const TLinhaFcp* FcpDe(const QString& uf) const
    {
        for (const TLinhaFcp& linha : Fcp) {
            if (linha.Uf.compare(uf, Qt::CaseInsensitive) == 0)
                return &linha;
        }
        return nullptr;
    }
};

} // namespace impfat

// What the items of one document share: the registers their keys point to
// and the look-ups made with them, each read once. It hangs on the document
// (a plain QObject child, outside the document's named children) and goes
// with it.
class TContextoImpostos final : public QObject {
public:
    static TContextoImpostos* Do(TPedidoNota* pedidoNota)
    {
        static const QString nome = QStringLiteral("TCalcImpostosFaturamento.Contexto");
        for (QObject* filho : pedidoNota->children()) {
            if (filho->objectName() == nome) {
                if (auto* contexto = dynamic_cast<TContextoImpostos*>(filho))
                    return contexto;
            }
        }
        auto* contexto = new TContextoImpostos(pedidoNota);
        contexto->setObjectName(nome);
        return contexto;
    }

    // nullptr for a blank key or one without a row.
    TFormulaFiscal* Formula(const QString& chave)
    {
        if (chave.trimmed().isEmpty())
            return nullptr;
        auto it = m_formulas.constFind(chave);
        if (it != m_formulas.constEnd())
            return it.value();
        auto* formula = new TFormulaFiscal(this);
        formula->LoadByPk(chave);
        TFormulaFiscal* resultado = impfat::Tem(formula) ? formula : nullptr;
        if (!resultado)
            delete formula;
        m_formulas.insert(chave, resultado);
        return resultado;
    }

    // nullptr for a blank key or one without a row. The goods origin is the
    // session company's own for the product, else the product's.
    // itens: the document's item list; the products of its other rows come
    // in the same query, so a note costs one product read, not one per item.
    const TCalcImpostosProduto* Produto(const QString& chave, TItemPedidoNota* itens)
    {
        if (chave.trimmed().isEmpty())
            return nullptr;
        auto it = m_produtos.constFind(chave);
        if (it != m_produtos.constEnd())
            return it.value().get();
        CarregaProdutos(chave, itens);
        it = m_produtos.constFind(chave);
        return it != m_produtos.constEnd() ? it.value().get() : nullptr;
    }

    TClasseIcms* ClasseIcms(int chave)
    {
        if (chave <= 0)
            return nullptr;
        auto it = m_classes.constFind(chave);
        if (it != m_classes.constEnd())
            return it.value();
        auto* classe = new TClasseIcms(this);
        classe->LoadByPk(chave);
        TClasseIcms* resultado = impfat::Tem(classe) ? classe : nullptr;
        if (!resultado)
            delete classe;
        m_classes.insert(chave, resultado);
        return resultado;
    }

    TSitTributaria* Situacao(TFormulaFiscal* formula)
    {
        TSitTributaria* situacao = formula ? formula->GetSitTributaria() : nullptr;
        return impfat::Tem(situacao) ? situacao : nullptr;
    }

    // itens: the document's item list; the classifications of its other rows
    // come in the same three reads (the classifications, their substitution
    // rows, their poverty-fund rows).
    const impfat::TClassificacao& Classificacao(int chave, TItemPedidoNota* itens)
    {
        auto it = m_classificacoes.constFind(chave);
        if (it != m_classificacoes.constEnd())
            return it.value();
        if (chave > 0)
            CarregaClassificacoes(chave, itens);
        it = m_classificacoes.constFind(chave);
        if (it != m_classificacoes.constEnd())
            return it.value();
        return m_classificacoes.insert(chave, impfat::TClassificacao()).value();
    }

    // aliquotaIss of the municipality's row for the product; 0 without one.
    TKxDecimal AliquotaIssMunicipioProduto(int municipio, const QString& produto)
    {
        const QPair<int, QString> chave(municipio, produto);
        auto it = m_issMunicipioProduto.constFind(chave);
        if (it != m_issMunicipioProduto.constEnd())
            return it.value();
        const TKxDecimal aliquota = TMunicipioProdutoDAO::GetAliquotaIss(municipio, produto);
        m_issMunicipioProduto.insert(chave, aliquota);
        return aliquota;
    }

    bool Contribuinte(int cliFor)
    {
        auto it = m_contribuintes.constFind(cliFor);
        if (it != m_contribuintes.constEnd())
            return it.value();
        const bool contribuinte = TCalcImpostosFaturamento::IsContribuinte(cliFor);
        m_contribuintes.insert(cliFor, contribuinte);
        return contribuinte;
    }

    static int EmpresaSessao()
    {
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        return impfat::Tem(empresa) ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas) : 0;
    }

    int AtividadeEmpresa()
    {
        if (m_atividadeEmpresa < 0)
            m_atividadeEmpresa = AtividadeEmpresaSessao();
        return m_atividadeEmpresa;
    }

private:
    explicit TContextoImpostos(QObject* owner) : QObject(owner) {}

    // As a business object reads a NUMERIC column, so both ways give the same scale.
    static TKxDecimal Decimal(const TKxField* campo)
    {
        switch (campo->DataType()) {
        case ftBCD:
        case ftFMTBcd:
            return campo->AsBCD().Rescaled(qMax(0, campo->Size()));
        case ftCurrency:
            return campo->AsBCD().Rescaled(4);
        default:
            return campo->AsBCD();
        }
    }

    static bool Marcado(const TKxField* campo) { return campo->AsString() == QLatin1String("1"); }

    static QString Marcas(int quantas)
    {
        QStringList marcas;
        for (int i = 0; i < quantas; ++i)
            marcas << QStringLiteral(":P%1").arg(i);
        return marcas.join(QStringLiteral(", "));
    }

    // The classification asked for and every other one the item rows point
    // to that is not known yet; a key without a row is remembered as missing.
    void CarregaClassificacoes(int chave, TItemPedidoNota* itens)
    {
        constexpr int kPorConsulta = 50;
        QVector<int> chaves{chave};
        TKxDataSet* linhas = itens ? itens->GetInternalDataSet() : nullptr;
        if (linhas && linhas->Active()) {
            const int coluna = itens->FieldOf(TItemPedidoNota::fk_clasFiscal)->Index();
            for (int linha = 0, total = linhas->RecordCount(); linha < total; ++linha) {
                const QVariant valor = linhas->ValueAt(linha, coluna);
                bool ok = false;
                const int outra = valor.isNull() ? 0 : valor.toInt(&ok);
                if (ok && outra > 0 && !m_classificacoes.contains(outra) && !chaves.contains(outra))
                    chaves << outra;
            }
        }
        for (int inicio = 0; inicio < chaves.size(); inicio += kPorConsulta) {
            const QVector<int> grupo = chaves.mid(inicio, kPorConsulta);
            const QString marcas = Marcas(int(grupo.size()));
            auto consulta = [&](const QString& sql) {
                std::unique_ptr<TKxDataSet> dados(TKxDataSet::CreateQuery(sql.arg(marcas)));
                for (int i = 0; i < grupo.size(); ++i)
                    dados->SetParamByName(QStringLiteral("P%1").arg(i), grupo[i]);
                dados->Open();
                return dados;
            };
            QHash<int, impfat::TClassificacao> lidas;
            {
                auto dados = consulta(QStringLiteral(
                    "SELECT PK_CLASFISCAL, IMPOSTOIMPORT, IPISAIDA, IPIENTRADA, MARGEMLUCRO, IPIEMVALOR, "
                    "IPIEMVALORENTRADA, FK_SITTRIBIPISAIDA FROM FATCLASFISCAL WHERE PK_CLASFISCAL IN (%1)"));
                for (dados->First(); !dados->Eof(); dados->Next()) {
                    impfat::TClassificacao& c = lidas[dados->Fields(0)->AsInteger()];
                    c.Existe = true;
                    c.ImpostoImport = Decimal(dados->Fields(1));
                    c.IpiSaida = Decimal(dados->Fields(2));
                    c.IpiEntrada = Decimal(dados->Fields(3));
                    c.MargemLucro = Decimal(dados->Fields(4));
                    c.IpiEmValor = Decimal(dados->Fields(5));
                    c.IpiEmValorEntrada = Decimal(dados->Fields(6));
                    c.SitTribIpiSaida = dados->Fields(7)->AsString().trimmed();
                }
            }
            {
                auto dados = consulta(QStringLiteral(
                    "SELECT FK_CLASFISCAL, FK_UF, VALORSUBSTITUICAO, ALIQSUBSTITUICAO, MARGEMLUCRO, REDUCAO, "
                    "SUBTRIBUTARIA, DIFALIQUOTA, DIFALIQCOMIPI, DIFCONTRIBUINTE, DIFCONTRIBCOMICMS, CARGALIQ, "
                    "ICMS5291 FROM FATSUBTRIBUTARIA WHERE FK_CLASFISCAL IN (%1)"));
                for (dados->First(); !dados->Eof(); dados->Next()) {
                    auto c = lidas.find(dados->Fields(0)->AsInteger());
                    if (c == lidas.end())
                        continue;
                    TCalcImpostosSubst linha;
                    linha.Uf = dados->Fields(1)->AsString().trimmed().toUpper();
                    linha.ValorSubstituicao = Decimal(dados->Fields(2));
                    linha.AliqSubstituicao = Decimal(dados->Fields(3));
                    linha.MargemLucro = Decimal(dados->Fields(4));
                    linha.Reducao = Decimal(dados->Fields(5));
                    linha.SubTributaria = Marcado(dados->Fields(6));
                    linha.DifAliquota = Marcado(dados->Fields(7));
                    linha.DifAliqComIpi = Marcado(dados->Fields(8));
                    linha.DifContribuinte = Marcado(dados->Fields(9));
                    linha.DifContribComIcms = Marcado(dados->Fields(10));
                    linha.CargaLiq = Marcado(dados->Fields(11));
                    linha.Icms5291 = Marcado(dados->Fields(12));
                    c->Substituicao << linha;
                }
            }
            {
                auto dados = consulta(QStringLiteral(
                    "SELECT FK_CLASFISCAL, FK_UF, ALIQ, PERCREDPARTILHA FROM FCP WHERE FK_CLASFISCAL IN (%1)"));
                for (dados->First(); !dados->Eof(); dados->Next()) {
                    auto c = lidas.find(dados->Fields(0)->AsInteger());
                    if (c != lidas.end())
                        c->Fcp << impfat::TLinhaFcp{dados->Fields(1)->AsString().trimmed().toUpper(),
                                                    Decimal(dados->Fields(2)), Decimal(dados->Fields(3))};
                }
            }
            for (int pedida : grupo)
                m_classificacoes.insert(pedida, lidas.value(pedida));
        }
    }

    static QString SemBrancosFinais(QString texto)
    {
        while (texto.endsWith(QLatin1Char(' ')))
            texto.chop(1);
        return texto;
    }

    // Reads the product asked for and every other product the item rows
    // point to that is not known yet, a bounded group of bound keys per query.
    // A key without a row is remembered as missing.
    void CarregaProdutos(const QString& chave, TItemPedidoNota* itens)
    {
        constexpr int kPorConsulta = 50;
        QStringList chaves{chave};
        TKxDataSet* linhas = itens ? itens->GetInternalDataSet() : nullptr;
        if (linhas && linhas->Active()) {
            const int coluna = itens->FieldOf(TItemPedidoNota::fk_produto)->Index();
            QSet<QString> vistas{chave};
            for (int linha = 0, total = linhas->RecordCount(); linha < total; ++linha) {
                const QVariant valor = linhas->ValueAt(linha, coluna);
                if (valor.isNull())
                    continue;
                const QString outra = valor.toString();
                if (outra.trimmed().isEmpty() || m_produtos.contains(outra) || vistas.contains(outra))
                    continue;
                vistas.insert(outra);
                chaves << outra;
            }
        }
        const int empresa = EmpresaSessao();
        for (int inicio = 0; inicio < chaves.size(); inicio += kPorConsulta) {
            const QStringList grupo = chaves.mid(inicio, kPorConsulta);
            QStringList marcas;
            for (int i = 0; i < grupo.size(); ++i)
                marcas << QStringLiteral(":P%1").arg(i);
            std::unique_ptr<TKxDataSet> consulta(TKxDataSet::CreateQuery(
                QStringLiteral("SELECT P.PK_PRODUTO, P.PRODUTOSERVICO, P.FK_CLASSEICMS, P.CST1DIGITO, P.ALIQISS, "
                               "(SELECT FIRST 1 O.ORIGMERC FROM ORIGMERCEMPRESA O WHERE O.FK_PRODUTO = P.PK_PRODUTO "
                               "AND O.FK_EMPRESA = :EMPRESA) FROM FATPRODUTO P WHERE P.PK_PRODUTO IN (%1)")
                    .arg(marcas.join(QStringLiteral(", ")))));
            consulta->SetParamByName(QStringLiteral("EMPRESA"), empresa);
            for (int i = 0; i < grupo.size(); ++i)
                consulta->SetParamByName(QStringLiteral("P%1").arg(i), grupo[i]);
            consulta->Open();
            QHash<QString, std::shared_ptr<TCalcImpostosProduto>> lidos;
            for (consulta->First(); !consulta->Eof(); consulta->Next()) {
                auto dados = std::make_shared<TCalcImpostosProduto>();
                dados->ProdutoServico = consulta->Fields(1)->AsString().trimmed().toUpper();
                dados->FkClasseIcms = consulta->Fields(2)->IsNull() ? 0 : consulta->Fields(2)->AsInteger();
                dados->AliqIss = consulta->Fields(4)->IsNull() ? impfat::kZero : consulta->Fields(4)->AsBCD();
                dados->OrigemMercadoria = consulta->Fields(5)->AsString().trimmed();
                if (dados->OrigemMercadoria.isEmpty())
                    dados->OrigemMercadoria = consulta->Fields(3)->AsString().trimmed();
                lidos.insert(consulta->Fields(0)->AsString(), dados);
            }
            // The database compares keys ignoring trailing blanks: so does the
            // match of each asked key with the rows read.
            QHash<QString, std::shared_ptr<TCalcImpostosProduto>> porChave;
            for (auto l = lidos.constBegin(); l != lidos.constEnd(); ++l)
                porChave.insert(SemBrancosFinais(l.key()), l.value());
            for (const QString& pedida : grupo)
                m_produtos.insert(pedida, porChave.value(SemBrancosFinais(pedida)));
        }
    }

    QHash<QString, TFormulaFiscal*> m_formulas;
    QHash<QString, std::shared_ptr<TCalcImpostosProduto>> m_produtos;
    QHash<int, TClasseIcms*> m_classes;
    QHash<int, impfat::TClassificacao> m_classificacoes;
    QHash<QPair<int, QString>, TKxDecimal> m_issMunicipioProduto;
    QHash<int, bool> m_contribuintes;
    int m_atividadeEmpresa = -1;
};

namespace impfat {

TCliForEndereco* EnderecoEntrega(TPedidoNota* pedidoNota)
{
    if (auto* nota = qobject_cast<TNotaSaida*>(pedidoNota))
        return nota->GetEndEntrega();
    if (auto* pedido = qobject_cast<TPedidoSaida*>(pedidoNota))
        return pedido->GetEndEntrega();
    return nullptr;
}

// The rounding method of the document's company for the whole calculation,
// the one in force before put back afterwards.
class TMetodoArredondamento final {
public:
    explicit TMetodoArredondamento(TEmpresa* empresa) : m_anterior(RoundingMethod())
    {
        TPrefComercial* preferencias = Tem(empresa) ? empresa->GetPrefComercial() : nullptr;
        if (Tem(preferencias) && !preferencias->IsFieldNull(TPrefComercial::MetodoArred))
            SetRoundingMethod(preferencias->GetFieldAsInteger(TPrefComercial::MetodoArred));
    }
    ~TMetodoArredondamento() { SetRoundingMethod(m_anterior); }
    TMetodoArredondamento(const TMetodoArredondamento&) = delete;
    TMetodoArredondamento& operator=(const TMetodoArredondamento&) = delete;

private:
    int m_anterior;
};

bool CfopZonaFranca(int cfop)
{
    static const int lista[] = {1203, 1204, 1208, 1209, 2203, 2204, 2208, 2209, 5109,
                                5110, 5151, 5152, 6109, 6110, 6122, 6123, 6151, 6152};
    return std::find(std::begin(lista), std::end(lista), cfop) != std::end(lista);
}

} // namespace impfat

TCalcImpostosFaturamento::TCalcImpostosFaturamento(TItemPedidoNota* item, const TKxDecimal& descontoIpi)
    : m_item(item), m_pedidoNota(item ? qobject_cast<TPedidoNota*>(item->parent()) : nullptr),
      m_descontoIpi(descontoIpi), m_impostos(std::make_unique<TImpostos>())
{
    if (!m_pedidoNota)
        throw EKxError(QStringLiteral("-Pedido não encontrado com \"pai\" do item."));
}

TCalcImpostosFaturamento::~TCalcImpostosFaturamento() = default;

bool TCalcImpostosFaturamento::IsContribuinte(int cliFor)
{
    std::unique_ptr<TKxDataSet> consulta(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT CONTRIBUINTE FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = :PK_CLIFOR")));
    consulta->SetParamByName(QStringLiteral("PK_CLIFOR"), cliFor);
    consulta->Open();
    return !consulta->IsEmpty() && consulta->Fields(0)->AsString().trimmed() == QLatin1String("1");
}

TKxDecimal TCalcImpostosFaturamento::GetEntradaSaida(const TKxDecimal& saida, const TKxDecimal& entrada) const
{
    if (m_tipoMovimento == QLatin1String("S"))
        return saida;
    if (m_tipoMovimento == QLatin1String("E") || m_tipoMovimento == QLatin1String("I"))
        return entrada;
    throw EKxError(QStringLiteral("-Tipo de Movimento Inválido %1")
                       .arg(QStringLiteral("TCalcImpostosFaturamento.GetEntradaSaida")));
}

void TCalcImpostosFaturamento::Calcula()
{
    m_contexto = TContextoImpostos::Do(m_pedidoNota);
    if (qobject_cast<TNotaSaida*>(m_pedidoNota))
        m_documento = TDocumento::NotaSaida;
    else if (qobject_cast<TPedidoSaida*>(m_pedidoNota))
        m_documento = TDocumento::PedidoSaida;
    else if (qobject_cast<TNotaEntrada*>(m_pedidoNota))
        m_documento = TDocumento::NotaEntrada;
    else if (qobject_cast<TPedidoEntrada*>(m_pedidoNota))
        m_documento = TDocumento::PedidoEntrada;

    impfat::TMetodoArredondamento metodo(m_pedidoNota->GetEmpresa());

    // No document-level percentage may enter the item's bases; the document
    // gets its own back whatever happens.
    const TKxDecimal percDesconto = m_pedidoNota->GetFieldAsDecimal(TPedidoNota::percDesconto);
    const bool zerarDesconto = !percDesconto.IsZero();
    if (zerarDesconto)
        m_pedidoNota->SetFieldDecimal(TPedidoNota::percDesconto, impfat::kZero);
    try {
        Executa();
    } catch (...) {
        if (zerarDesconto)
            m_pedidoNota->SetFieldDecimal(TPedidoNota::percDesconto, percDesconto);
        throw;
    }
    if (zerarDesconto)
        m_pedidoNota->SetFieldDecimal(TPedidoNota::percDesconto, percDesconto);
}

void TCalcImpostosFaturamento::Executa()
{
    TOperNota* operacao = m_pedidoNota->GetOperNota();
    if (DocumentoSaida())
        m_tipoMovimento = QStringLiteral("S");
    else if (impfat::Tem(operacao) && operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO))
        m_tipoMovimento = QStringLiteral("I");
    else
        m_tipoMovimento = QStringLiteral("E");
    m_impostos->SetTipoMovimento(m_tipoMovimento);

    m_formula = m_contexto->Formula(m_item->GetFieldAsString(TItemPedidoNota::fk_macro));
    m_produto = m_contexto->Produto(m_item->GetFieldAsString(TItemPedidoNota::fk_produto), m_item);
    const QString status = impfat::Texto(m_item, TItemPedidoNota::statusCalc).toUpper();
    if (!m_formula || !m_produto || status == QLatin1String("D") || status == QLatin1String("R"))
        return;
    TFormulaFiscal* formula = m_formula;
    m_situacao = m_contexto->Situacao(formula);
    m_origemMercadoria = m_produto->OrigemMercadoria;

    const bool calculaImposto = formula->GetFieldAsBoolean(TFormulaFiscal::calculaImposto);
    if (calculaImposto)
        ZeraImpostos();

    DefineUFs();
    DefineCfop();
    CarregaClasseIcms();
    VerificaDescontoZfm();
    if (m_produto->ProdutoServico == QLatin1String("S"))
        CarregaAliquotaIss();

    if (!calculaImposto || impfat::Texto(m_pedidoNota, TPedidoNota::tipoDocumento) == QLatin1String("6"))
        return;

    CarregaEntradas();
    CarregaImpostos();
    if (status == QLatin1String("C")) {
        m_impostos->Calcula();
        GravaImpostos();
    }
}

void TCalcImpostosFaturamento::ZeraImpostos()
{
    for (int coluna :
         {TItemPedidoNota::aliqIPI, TItemPedidoNota::aliqICMS, TItemPedidoNota::aliqIR, TItemPedidoNota::aliqISS,
          TItemPedidoNota::aliqINSS, TItemPedidoNota::aliqPIS, TItemPedidoNota::aliqCOFINS, TItemPedidoNota::aliqCSLL,
          TItemPedidoNota::aliqRedICMS, TItemPedidoNota::AliqDif, TItemPedidoNota::pST,
          TItemPedidoNota::AliqInternaIcms, TItemPedidoNota::AliqFcp}) {
        if (!m_item->GetFieldAsDecimal(coluna).IsZero() || m_item->IsFieldNull(coluna))
            m_item->SetFieldDecimal(coluna, impfat::kZero);
    }
    m_item->GetImposto()->ZeraValores();
}

void TCalcImpostosFaturamento::DefineUFs()
{
    TEmpresa* empresa = m_pedidoNota->GetEmpresa();
    const QString ufEmpresa = impfat::Tem(empresa) ? impfat::Texto(empresa, TEmpresa::fk_uf).toUpper() : QString();
    const QString ufComercial = impfat::UFDe(m_pedidoNota->GetEndComercial());
    TOperNota* operacao = m_pedidoNota->GetOperNota();
    const bool devolucao = impfat::Tem(operacao) && operacao->GetFieldAsBoolean(TOperNota::devolucao);
    if ((m_tipoMovimento == QLatin1String("E") || m_tipoMovimento == QLatin1String("I")) && !devolucao) {
        m_ufOrigem = ufComercial;
        m_ufDestino = ufEmpresa;
    } else {
        m_ufOrigem = ufEmpresa;
        m_ufDestino = ufComercial;
    }
}

void TCalcImpostosFaturamento::DefineCfop()
{
    TFormulaFiscal* formula = m_formula;
    TCliForGeneric* cliFor = m_pedidoNota->GetCliFor();
    const QString tipoPessoa =
        impfat::Tem(cliFor) ? impfat::Texto(cliFor, TCliForGeneric::tipoPessoa).toUpper() : QString();
    int coluna = TFormulaFiscal::fk_cfopest;
    if (m_tipoMovimento == QLatin1String("I") || m_ufDestino == QLatin1String("EX") || tipoPessoa == QLatin1String("E"))
        coluna = TFormulaFiscal::fk_cfopext;
    else if (m_ufDestino != m_ufOrigem && m_pedidoNota->GetFieldAsInteger(TPedidoNota::IndPresenca) != 1)
        coluna = TFormulaFiscal::fk_cfopfora;
    m_item->SetFieldAsString(TItemPedidoNota::fk_cfop, formula->GetFieldAsString(coluna));
}

void TCalcImpostosFaturamento::CarregaClasseIcms()
{
    TFormulaFiscal* formula = m_formula;
    m_classeIcmsInfo = TClasseICMSInfo();
    m_pkAliqFormula = 0;
    TClasseIcms* classeFormula = m_contexto->ClasseIcms(formula->GetFieldAsInteger(TFormulaFiscal::fk_classeicms));
    if (classeFormula) {
        classeFormula->GetClasseICMSInfo(m_ufOrigem, m_ufDestino, m_classeIcmsInfo, m_origemMercadoria);
        if (m_classeIcmsInfo.Encontrado)
            m_pkAliqFormula = m_classeIcmsInfo.PkClasseIcmsAliq;
        // The buyer at the counter pays the tax of the place of sale. The
        // rate row of the route stays the sharing's unless the place of
        // sale has one of its own.
        if (m_pedidoNota->GetFieldAsInteger(TPedidoNota::IndPresenca) == 1) {
            m_classeIcmsInfo = TClasseICMSInfo();
            classeFormula->GetClasseICMSInfo(m_ufOrigem, m_ufOrigem, m_classeIcmsInfo, m_origemMercadoria);
            if (m_classeIcmsInfo.Encontrado && m_classeIcmsInfo.PkClasseIcmsAliq > 0)
                m_pkAliqFormula = m_classeIcmsInfo.PkClasseIcmsAliq;
        }
    }
    if (!m_classeIcmsInfo.Encontrado) {
        if (TClasseIcms* classeProduto = m_contexto->ClasseIcms(m_produto->FkClasseIcms))
            classeProduto->GetClasseICMSInfo(m_ufOrigem, m_ufDestino, m_classeIcmsInfo, m_origemMercadoria);
    }
}

void TCalcImpostosFaturamento::VerificaDescontoZfm()
{
    QString suframa;
    bool temSuframa = false;
    if (DocumentoSaida()) {
        TCliForEndereco* entrega = impfat::EnderecoEntrega(m_pedidoNota);
        temSuframa = impfat::Tem(entrega);
        if (temSuframa)
            suframa = impfat::Texto(entrega, TCliForEndereco::codigosuframa);
    } else if (DocumentoEntrada()) {
        TOperNota* operacao = m_pedidoNota->GetOperNota();
        TCliForEndereco* comercial = m_pedidoNota->GetEndComercial();
        if (impfat::Tem(operacao) && operacao->GetFieldAsBoolean(TOperNota::devolucao) && impfat::Tem(comercial)) {
            temSuframa = true;
            suframa = impfat::Texto(comercial, TCliForEndereco::codigosuframa);
        }
    }

    QString texto = m_item->GetFieldAsString(TItemPedidoNota::fk_cfop).trimmed();
    const int ponto = texto.indexOf(QLatin1Char('.'));
    if (ponto >= 0)
        texto.remove(ponto, 1);
    bool ok = false;
    const int cfop = texto.left(4).toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("-CFOP não informada."));
    if (!temSuframa || suframa.isEmpty())
        return;

    TCliForGeneric* cliFor = m_pedidoNota->GetCliFor();
    bool numero = false;
    const qint64 codigo = suframa.toLongLong(&numero);
    if (impfat::Tem(cliFor) && cliFor->GetFieldAsBoolean(TCliForGeneric::ZFM) && numero && codigo > 0 &&
        m_origemMercadoria == QLatin1String("0") && impfat::CfopZonaFranca(cfop))
        m_item->SetFieldAsBoolean(TItemPedidoNota::descZfm, true);
}

void TCalcImpostosFaturamento::CarregaAliquotaIss()
{
    TCliForEndereco* endereco = nullptr;
    if (DocumentoSaida())
        endereco = impfat::EnderecoEntrega(m_pedidoNota);
    else if (DocumentoEntrada())
        endereco = m_pedidoNota->GetEndComercial();
    const int municipio = impfat::Tem(endereco) ? endereco->GetFieldAsInteger(TCliForEndereco::fk_municipio) : 0;
    const QString produto = m_item->GetFieldAsString(TItemPedidoNota::fk_produto);

    m_aliquotaIss = impfat::kZero;
    if (municipio > 0)
        m_aliquotaIss = m_contexto->AliquotaIssMunicipioProduto(municipio, produto);
    if (m_aliquotaIss.IsZero())
        m_aliquotaIss = m_produto->AliqIss;
    if (m_aliquotaIss.IsZero() && municipio > 0) {
        TMunicipio* cidade = endereco->GetMunicipio();
        if (impfat::Tem(cidade))
            m_aliquotaIss = cidade->GetFieldAsDecimal(TMunicipio::aliqIss);
    }
}

void TCalcImpostosFaturamento::CarregaEntradas()
{
    TEmpresa* empresa = m_pedidoNota->GetEmpresa();
    TCliForGeneric* cliFor = m_pedidoNota->GetCliFor();
    const TKxDecimal quantidade = m_item->GetFieldAsDecimal(TItemPedidoNota::quantidade);

    m_impostos->SetValorMercadoria(impfat::R2(quantidade * m_item->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario)));
    m_impostos->SetQuantidade(quantidade);
    m_impostos->SetDespesasAcessorias(
        RoundByMask(QStringLiteral("0.0000"), m_item->GetFieldAsDecimal(TItemPedidoNota::VlrFrete) +
                                                  m_item->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro) +
                                                  m_item->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp)));
    m_impostos->SetEncargoFinanceiro(
        impfat::R2(impfat::Percentual(m_pedidoNota->GetFieldAsDecimal(TPedidoNota::percEncargoFinan),
                                      m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto))));

    const bool empresaSimples = impfat::Tem(empresa) && empresa->GetFieldAsBoolean(TEmpresa::optanteSimples);
    const QString tipoDocumento = impfat::Texto(m_pedidoNota, TPedidoNota::tipoDocumento);
    bool simples = empresaSimples && tipoDocumento != QLatin1String("3");
    if (tipoDocumento == QLatin1String("3") || tipoDocumento == QLatin1String("1")) {
        auto* notaEntrada = qobject_cast<TNotaEntrada*>(m_pedidoNota);
        if (tipoDocumento == QLatin1String("3") && notaEntrada &&
            notaEntrada->GetFieldAsBoolean(TNotaEntrada::emissaoPropria))
            simples = empresaSimples;
        else
            simples = impfat::Tem(cliFor) && cliFor->GetFieldAsBoolean(TCliForGeneric::OptanteSimples);
    }
    m_impostos->SetOptanteSimples(simples);
    m_impostos->SetFreteNaBase(impfat::Texto(m_pedidoNota, TPedidoNota::tipoFrete) == QLatin1String("2") &&
                               m_pedidoNota->GetFieldAsBoolean(TPedidoNota::transportadoraPropria));
    m_impostos->SetAtividadeEmpresa(m_contexto->AtividadeEmpresa());
}

void TCalcImpostosFaturamento::CarregaImpostos()
{
    TFormulaFiscal* formula = m_formula;
    TSitTributaria* situacao = m_situacao;
    const impfat::TClassificacao& classificacao =
        m_contexto->Classificacao(m_item->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal), m_item);
    TCliForGeneric* cliFor = m_pedidoNota->GetCliFor();
    TPrefComercial* preferencias =
        impfat::Tem(m_pedidoNota->GetEmpresa()) ? m_pedidoNota->GetEmpresa()->GetPrefComercial() : nullptr;
    const auto flagSituacao = [situacao](int coluna) { return situacao && situacao->GetFieldAsBoolean(coluna); };
    const int motivoDesIcms = situacao ? situacao->GetFieldAsInteger(TSitTributaria::MotivoDesIcms) : 0;

    const QString& produtoServico = m_produto->ProdutoServico;
    const TKxDecimal quantidade = m_item->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    const TKxDecimal descontoUnitario = m_item->GetDescontoUnitario();
    const TKxDecimal d = quantidade * descontoUnitario;
    const TKxDecimal d5 =
        RoundByMask(QStringLiteral("0.00000"), quantidade * RoundByMask(QStringLiteral("0.00000"), descontoUnitario));

    TImpostoIPI* ipi = m_impostos->GetIPI();
    if (produtoServico != QLatin1String("P"))
        ipi->Modo = 0;
    else if (flagSituacao(TSitTributaria::calcIpi))
        ipi->Modo = 1;
    else if (flagSituacao(TSitTributaria::outrosIpi))
        ipi->Modo = 2;
    else
        ipi->Modo = 3;
    ipi->IpiEncargo = impfat::Tem(preferencias) && preferencias->GetFieldAsBoolean(TPrefComercial::CalcIPI_Enc_Financ);
    ipi->Desconto = d5;
    if (m_item->GetFieldAsBoolean(TItemPedidoNota::descZfm))
        ipi->Desconto += m_descontoIpi;
    if (m_tipoMovimento == QLatin1String("S"))
        ipi->IpiPorUnidade = classificacao.IpiEmValor;
    else if (m_tipoMovimento == QLatin1String("E"))
        ipi->IpiPorUnidade = classificacao.IpiEmValorEntrada;
    else
        ipi->IpiPorUnidade = impfat::kZero;
    if (flagSituacao(TSitTributaria::calcIpi))
        ipi->Aliquota = GetEntradaSaida(classificacao.IpiSaida, classificacao.IpiEntrada);

    TImpostoICMS* icms = m_impostos->GetICMS();
    icms->PercReducao = m_classeIcmsInfo.Reducao;
    icms->AliqSubstituicao = GetAliqSubstituicao(impfat::UFDe(m_pedidoNota->GetEndComercial()),
                                                 formula->GetUsoConsumo() ? QStringLiteral("D") : QString());
    icms->Modo = GetModoICMS();
    icms->Consumo = m_item->GetFieldAsBoolean(TItemPedidoNota::consumo);
    icms->Desconto = formula->GetFieldAsBoolean(TFormulaFiscal::DescontoBaseIcms) ? d5 : impfat::kZero;
    if (flagSituacao(TSitTributaria::calcIcms) || motivoDesIcms > 0)
        icms->Aliquota = m_classeIcmsInfo.Aliquota;
    icms->AliqDiferimento = m_classeIcmsInfo.Diferimento;
    if (m_impostos->GetOptanteSimples())
        icms->Cst = QString::number(m_item->GetFieldAsInteger(TItemPedidoNota::Fk_CSOSN));
    else if (m_classeIcmsInfo.Encontrado)
        icms->Cst = m_origemMercadoria + m_classeIcmsInfo.Cst.trimmed();
    else
        icms->Cst = impfat::Texto(m_item, TItemPedidoNota::sitTributaria);
    icms->IpiNaBase = formula->GetFieldAsBoolean(TFormulaFiscal::ipibaseicms);
    icms->BaseEmDobro = formula->GetFieldAsBoolean(TFormulaFiscal::baseicmsemdobro);
    icms->PercBeneficiamento = m_item->GetFieldAsDecimal(TItemPedidoNota::DescBeneficiamento);
    icms->AplicaPartilha = GeraPartilha();

    TImpostoINSS* inss = m_impostos->GetINSS();
    inss->Aliquota = formula->GetFieldAsDecimal(TFormulaFiscal::aliqinss);
    inss->PercReducao = formula->GetFieldAsDecimal(TFormulaFiscal::reducaoinss);

    TImpostoIRRF* irrf = m_impostos->GetIRRF();
    irrf->Aliquota = formula->GetFieldAsDecimal(TFormulaFiscal::aliqirrf);
    irrf->Desconto = d;

    TImpostoISS* iss = m_impostos->GetISS();
    const bool issRetido = formula->GetFieldAsBoolean(TFormulaFiscal::issRetido);
    if (produtoServico == QLatin1String("S")) {
        const TKxDecimal aliqIss = formula->GetFieldAsDecimal(TFormulaFiscal::aliqiss);
        iss->Aliquota = issRetido && aliqIss.IsZero() ? m_aliquotaIss : aliqIss;
        iss->Desconto = d;
        iss->Deducao = m_item->GetFieldAsDecimal(TItemPedidoNota::VlrDeducaoIss);
    }
    iss->Retido = issRetido;

    if (!impfat::Tem(cliFor) || impfat::Texto(cliFor, TCliForGeneric::tipoPessoa).toUpper() != QLatin1String("E")) {
        const bool deduzIcms = formula->GetFieldAsBoolean(TFormulaFiscal::DeduzIcmsBasePisCofins);
        TImpostoPIS* pis = m_impostos->GetPIS();
        pis->Aliquota = formula->GetFieldAsDecimal(TFormulaFiscal::pis);
        pis->Desconto = d;
        pis->DeduzIcms = deduzIcms;
        TImpostoCOFINS* cofins = m_impostos->GetCOFINS();
        cofins->Aliquota = formula->GetFieldAsDecimal(TFormulaFiscal::cofins);
        cofins->Desconto = d;
        cofins->DeduzIcms = deduzIcms;
        TImpostoCSLL* csll = m_impostos->GetCSLL();
        csll->Aliquota = formula->GetFieldAsDecimal(TFormulaFiscal::contsocial);
        csll->Desconto = d;
    }

    m_impostos->GetII()->Aliquota = classificacao.ImpostoImport;
}

int TCalcImpostosFaturamento::GetModoICMS()
{
    TFormulaFiscal* formula = m_formula;
    TSitTributaria* situacao = m_situacao;
    TCliForGeneric* cliFor = m_pedidoNota->GetCliFor();
    const QString& produtoServico = m_produto->ProdutoServico;
    const bool icmsServico =
        produtoServico == QLatin1String("S") && formula->GetFieldAsBoolean(TFormulaFiscal::icmsservico);
    if (produtoServico != QLatin1String("P") && !icmsServico)
        return 0;
    if (impfat::Tem(cliFor) && cliFor->GetFieldAsBoolean(TCliForGeneric::subtributaria) &&
        m_impostos->GetICMS()->AliqSubstituicao > impfat::kZero)
        return 3;
    if (situacao && situacao->GetFieldAsBoolean(TSitTributaria::calcIcms))
        return 0;
    if (situacao && situacao->GetFieldAsBoolean(TSitTributaria::outrosIcms))
        return 1;
    if (!situacao || situacao->GetFieldAsInteger(TSitTributaria::MotivoDesIcms) <= 0)
        return 2;
    return 4;
}

bool TCalcImpostosFaturamento::GeraPartilha()
{
    TEmpresa* empresa = m_pedidoNota->GetEmpresa();
    if (!DocumentoSaida() || !impfat::Tem(empresa) || empresa->GetFieldAsBoolean(TEmpresa::optanteSimples))
        return false;
    TFormulaFiscal* formula = m_formula;
    const QString destino = impfat::UFDe(impfat::EnderecoEntrega(m_pedidoNota));
    const bool desejada =
        impfat::Texto(m_pedidoNota, TPedidoNota::ConsumidorFinal) == QLatin1String("1") || formula->GetUsoConsumo();
    return desejada && impfat::Texto(empresa, TEmpresa::fk_uf).toUpper() != destino;
}

const TCalcImpostosSubst& TCalcImpostosFaturamento::LinhaSubst() const
{
    const impfat::TClassificacao& classificacao =
        m_contexto->Classificacao(m_item->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal), m_item);
    if (m_linhaSubst < 0 || m_linhaSubst >= classificacao.Substituicao.size())
        return impfat::kSemLinha;
    return classificacao.Substituicao[m_linhaSubst];
}

TKxDecimal TCalcImpostosFaturamento::GetAliqSubstituicao(const QString& uf, const QString& uso)
{
    const impfat::TClassificacao& classificacao =
        m_contexto->Classificacao(m_item->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal), m_item);
    const bool diferencial = uso == QLatin1String("D");
    m_linhaSubst = -1;
    for (int i = 0; i < classificacao.Substituicao.size(); ++i) {
        const TCalcImpostosSubst& linha = classificacao.Substituicao[i];
        if (linha.Uf != uf || !linha.SubTributaria)
            continue;
        if ((linha.DifAliquota && diferencial) || (!linha.DifAliquota && uso.isEmpty())) {
            m_linhaSubst = i;
            m_item->SetFieldDecimal(TItemPedidoNota::AliqSubst, linha.AliqSubstituicao);
            return linha.AliqSubstituicao;
        }
    }
    return impfat::kZero;
}

TKxDecimal TCalcImpostosFaturamento::GetMargemSubstituicao(const QString& uf, QChar modo)
{
    const impfat::TClassificacao& classificacao =
        m_contexto->Classificacao(m_item->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal), m_item);
    // A fixed base comes only from a rule's own value: the classification's
    // margin is a percentage, never a value per unit.
    TKxDecimal resultado = modo == QLatin1Char('V') ? impfat::kZero : classificacao.MargemLucro;
    m_linhaSubst = -1;
    for (int i = 0; i < classificacao.Substituicao.size(); ++i) {
        const TCalcImpostosSubst& linha = classificacao.Substituicao[i];
        if (linha.Uf != uf || !linha.SubTributaria)
            continue;
        if (modo == QLatin1Char('D') && linha.DifAliquota) {
            m_linhaSubst = i;
            m_item->SetFieldDecimal(TItemPedidoNota::MargemLucro, linha.MargemLucro);
            return linha.MargemLucro;
        }
        if (modo != QLatin1Char('D') && !linha.DifAliquota) {
            m_linhaSubst = i;
            if (modo == QLatin1Char('M')) {
                m_item->SetFieldDecimal(TItemPedidoNota::MargemLucro, linha.MargemLucro);
                return linha.MargemLucro;
            }
            m_item->SetFieldDecimal(TItemPedidoNota::VlrSubstCalc, linha.ValorSubstituicao);
            return linha.ValorSubstituicao;
        }
    }
    return resultado;
}

QString TCalcImpostosFaturamento::SituacaoComOrigem(const QString& situacao) const
{
    return m_origemMercadoria + situacao.trimmed().mid(1, 2);
}

void TCalcImpostosFaturamento::GravaImpostos()
{
    TFormulaFiscal* formula = m_formula;
    TSitTributaria* situacao = m_situacao;
    TEmpresa* empresa = m_pedidoNota->GetEmpresa();
    TCliForGeneric* cliFor = m_pedidoNota->GetCliFor();
    TPedidoNotaImposto* linha = m_item->GetImposto();
    TImpostoICMS* icms = m_impostos->GetICMS();
    TImpostoIPI* ipi = m_impostos->GetIPI();
    TImpostoIRRF* irrf = m_impostos->GetIRRF();
    TImpostoISS* iss = m_impostos->GetISS();
    TImpostoINSS* inss = m_impostos->GetINSS();
    const bool empresaSimples = impfat::Tem(empresa) && empresa->GetFieldAsBoolean(TEmpresa::optanteSimples);

    // 1. rates
    m_item->SetFieldDecimal(TItemPedidoNota::aliqIPI, ipi->Aliquota);
    m_item->SetFieldDecimal(
        TItemPedidoNota::aliqICMS,
        empresaSimples && m_item->GetFieldAsInteger(TItemPedidoNota::Fk_CSOSN) != 900 ? impfat::kZero : icms->Aliquota);
    m_item->SetFieldDecimal(TItemPedidoNota::aliqIR, irrf->Aliquota);
    m_item->SetFieldDecimal(TItemPedidoNota::aliqISS, iss->Aliquota);
    m_item->SetFieldDecimal(TItemPedidoNota::aliqINSS, inss->Aliquota);
    m_item->SetFieldDecimal(TItemPedidoNota::aliqPIS, m_impostos->GetPIS()->Aliquota);
    m_item->SetFieldDecimal(TItemPedidoNota::aliqCOFINS, m_impostos->GetCOFINS()->Aliquota);
    m_item->SetFieldDecimal(TItemPedidoNota::aliqCSLL, m_impostos->GetCSLL()->Aliquota);
    m_item->SetFieldDecimal(TItemPedidoNota::aliqRedICMS, icms->PercReducao);
    m_item->SetFieldDecimal(TItemPedidoNota::AliqDif, icms->AliqDiferimento);

    // 2. bases and values
    linha->SetFieldMoney(TPedidoNotaImposto::vlrRepasseICMS, impfat::kZero);
    linha->SetFieldMoney(TPedidoNotaImposto::baseIR, irrf->GetBase());
    linha->SetFieldMoney(TPedidoNotaImposto::vlrIR, irrf->Valor);
    linha->SetFieldMoney(TPedidoNotaImposto::baseISS, iss->GetBase());
    if (iss->Retido) {
        linha->SetFieldMoney(TPedidoNotaImposto::vlrISS, impfat::kZero);
        linha->SetFieldMoney(TPedidoNotaImposto::vlrIssRetido, iss->Valor);
    } else {
        linha->SetFieldMoney(TPedidoNotaImposto::vlrIssRetido, impfat::kZero);
        linha->SetFieldMoney(TPedidoNotaImposto::vlrISS, iss->Valor);
    }
    linha->SetFieldMoney(TPedidoNotaImposto::baseIPI, ipi->GetBase());
    linha->SetFieldMoney(TPedidoNotaImposto::vlrIPI, ipi->Valor);
    linha->SetFieldMoney(TPedidoNotaImposto::isentoIPI, ipi->ValorIsento);
    linha->SetFieldMoney(TPedidoNotaImposto::outrosIPI, ipi->ValorOutros);
    linha->SetFieldMoney(TPedidoNotaImposto::baseICMS, icms->GetBase());
    linha->SetFieldMoney(TPedidoNotaImposto::vlrICMS, icms->Valor);
    linha->SetFieldMoney(TPedidoNotaImposto::VlrIcmsDeson, icms->ValorDesonerado);
    linha->SetFieldMoney(TPedidoNotaImposto::VlrDif, icms->ValorDiferido);
    linha->SetFieldMoney(TPedidoNotaImposto::isentoICMS, icms->ValorIsento);
    linha->SetFieldMoney(TPedidoNotaImposto::outrosICMS, icms->ValorOutros);
    linha->SetFieldMoney(TPedidoNotaImposto::baseINSS, inss->GetBase());
    linha->SetFieldMoney(TPedidoNotaImposto::vlrINSS, inss->Valor);
    linha->SetFieldMoney(TPedidoNotaImposto::baseIPIFrete,
                         ipi->ValorIpiFrete > impfat::kZero ? m_impostos->GetDespesasAcessorias() : impfat::kZero);
    linha->SetFieldMoney(TPedidoNotaImposto::vlrIPIFrete, ipi->ValorIpiFrete);
    linha->SetFieldMoney(TPedidoNotaImposto::baseRedICMS,
                         icms->ValorReducao > impfat::kZero ? icms->GetBase() + icms->ValorReducao : impfat::kZero);
    linha->SetFieldMoney(TPedidoNotaImposto::vlrRedICMS, icms->ValorReducao);

    // 3. substitution, which ends choosing CFOP and CST
    if (impfat::Tem(cliFor) && cliFor->GetFieldAsBoolean(TCliForGeneric::subtributaria))
        CalculaSubstituicao();
    else
        m_item->SetFieldAsString(TItemPedidoNota::sitTributaria,
                                 SituacaoComOrigem(formula->GetFieldAsString(TFormulaFiscal::fk_sitTributaria)));

    // 4.
    if (situacao && !situacao->IsFieldNull(TSitTributaria::MotivoDesIcms))
        m_item->SetFieldAsInteger(TItemPedidoNota::MotivoDesIcms,
                                  situacao->GetFieldAsInteger(TSitTributaria::MotivoDesIcms));
    else
        m_item->SetFieldNull(TItemPedidoNota::MotivoDesIcms);

    // 5. substitution already retained earlier in the chain
    if (situacao && situacao->GetFieldAsBoolean(TSitTributaria::IcmsStRet)) {
        const TKxDecimal substituto = impfat::R2Milhar(
            impfat::Percentual(m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto), m_classeIcmsInfo.Aliquota));
        linha->SetFieldMoney(TPedidoNotaImposto::VlrIcmsSubstituto, substituto);
        linha->SetFieldMoney(TPedidoNotaImposto::BaseIcmsStRet,
                             linha->GetFieldAsDecimal(TPedidoNotaImposto::baseSubst));
        // Less than the own operation's ICMS was retained: nothing, never a
        // negative value the note could not carry.
        linha->SetFieldMoney(TPedidoNotaImposto::VlrIcmsStRet,
                             std::max(linha->GetFieldAsDecimal(TPedidoNotaImposto::vlrSubst) - substituto,
                                      impfat::kZero));
        linha->SetFieldMoney(TPedidoNotaImposto::baseSubst, impfat::kZero);
        linha->SetFieldMoney(TPedidoNotaImposto::vlrSubst, impfat::kZero);
        m_item->SetFieldDecimal(TItemPedidoNota::pST, m_item->GetFieldAsDecimal(TItemPedidoNota::AliqSubst) +
                                                          m_item->GetFieldAsDecimal(TItemPedidoNota::AliqFcp));
    }

    // 6.
    linha->SetFieldAsString(TPedidoNotaImposto::CodBenefUF, formula->GetFieldAsString(TFormulaFiscal::CodBenefFiscal));

    // 7., 8.
    if (formula->GetFieldAsBoolean(TFormulaFiscal::GeraPartilhaIcms))
        CalculaPartilhaIcms();
    CalculaFcp();

    // 9.
    linha->SetFieldMoney(TPedidoNotaImposto::baseCOFINS, m_impostos->GetCOFINS()->GetBase());
    linha->SetFieldMoney(TPedidoNotaImposto::vlrCOFINS, m_impostos->GetCOFINS()->Valor);
    linha->SetFieldMoney(TPedidoNotaImposto::basePIS, m_impostos->GetPIS()->GetBase());
    linha->SetFieldMoney(TPedidoNotaImposto::vlrPIS, m_impostos->GetPIS()->Valor);
    linha->SetFieldMoney(TPedidoNotaImposto::baseCSLL, m_impostos->GetCSLL()->GetBase());
    linha->SetFieldMoney(TPedidoNotaImposto::vlrCSLL, m_impostos->GetCSLL()->Valor);

    // 10.
    m_item->SetFieldAsString(TItemPedidoNota::Fk_CstPis, formula->GetFieldAsString(TFormulaFiscal::Fk_SitTribPis));
    m_item->SetFieldAsString(TItemPedidoNota::Fk_CstCofins,
                             formula->GetFieldAsString(TFormulaFiscal::Fk_SitTribCofins));
    QString cstIpi = formula->GetFieldAsString(TFormulaFiscal::Fk_SitTribIpi).trimmed();
    if (cstIpi.isEmpty())
        cstIpi = m_contexto->Classificacao(m_item->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal), m_item)
                     .SitTribIpiSaida;
    m_item->SetFieldAsString(TItemPedidoNota::Fk_CstIPI, cstIpi);

    if (linha->IsEditing())
        linha->Post();
}

void TCalcImpostosFaturamento::CalculaSubstituicao()
{
    TFormulaFiscal* formula = m_formula;
    TEmpresa* empresa = m_pedidoNota->GetEmpresa();
    TCliForEndereco* comercial = m_pedidoNota->GetEndComercial();
    TPedidoNotaImposto* linha = m_item->GetImposto();
    TImpostoICMS* icms = m_impostos->GetICMS();
    const QString uf = impfat::UFDe(comercial);
    const QString ufEmpresa = impfat::Tem(empresa) ? impfat::Texto(empresa, TEmpresa::fk_uf).toUpper() : QString();
    const TKxDecimal acessorias = m_item->GetFieldAsDecimal(TItemPedidoNota::VlrFrete) +
                                  m_item->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro) +
                                  m_item->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp);
    const TKxDecimal encargo = m_impostos->GetEncargoFinanceiro();
    const TKxDecimal valorIpi = linha->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI);
    const TKxDecimal totalBruto = m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
    const bool freteNaBase = m_impostos->GetFreteNaBase();

    // 1. base: margin, fixed value per unit, or the rate differential
    TKxDecimal base;
    TKxDecimal valorFixo;
    if (!GetMargemSubstituicao(uf, QLatin1Char('M')).IsZero() && !formula->GetUsoConsumo()) {
        base = totalBruto - icms->Desconto + valorIpi;
        if (freteNaBase)
            base += acessorias;
        base += encargo;
        const TKxDecimal margem = GetMargemSubstituicao(uf, QLatin1Char('M'));
        base += impfat::R2(impfat::Percentual(margem, base));
    } else if (!(valorFixo = GetMargemSubstituicao(uf, QLatin1Char('V'))).IsZero()) {
        base = valorFixo * m_item->GetFieldAsDecimal(TItemPedidoNota::quantidade) + acessorias + encargo;
        if (LinhaSubst().DifAliqComIpi)
            base += valorIpi;
    } else {
        GetMargemSubstituicao(uf, QLatin1Char('D'));
        base = totalBruto - icms->Desconto;
        if (LinhaSubst().DifAliqComIpi)
            base += valorIpi;
        if (freteNaBase)
            base += acessorias;
        base += encargo;
    }
    const TCalcImpostosSubst& regra = LinhaSubst();

    // 2.
    const auto reduz = [this, &regra](TKxDecimal& valor) {
        if (regra.Reducao > impfat::kZero) {
            valor -= impfat::Percentual(valor, regra.Reducao);
            m_item->SetFieldDecimal(TItemPedidoNota::AliqRedSubst, regra.Reducao);
        }
    };
    base = impfat::R2(base);
    reduz(base);

    TKxDecimal valor;
    const TKxDecimal aliqSubst = icms->AliqSubstituicao;
    if (!(aliqSubst > impfat::kZero)) {
        base = impfat::kZero;
        valor = impfat::kZero;
    } else {
        const TKxDecimal r = regra.DifAliquota ? aliqSubst - icms->Aliquota : aliqSubst;
        const TKxDecimal baseIcms = linha->GetFieldAsDecimal(TPedidoNotaImposto::baseICMS);
        const TKxDecimal vlrIcms = linha->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS);
        if (regra.DifAliquota && regra.DifContribuinte) {
            // 4. differential for a contributor
            if (impfat::Tem(comercial) && !impfat::Texto(comercial, TCliForEndereco::ie).isEmpty()) {
                if (regra.Icms5291)
                    base -= vlrIcms;
                else if (uf != QLatin1String("RJ"))
                    base = baseIcms - vlrIcms;
                else
                    base = baseIcms;
            }
            reduz(base);
            if (uf != QLatin1String("RJ"))
                base = impfat::R2(impfat::PorDentro(base, aliqSubst));
            if (regra.DifContribComIcms) {
                base = baseIcms;
                reduz(base);
                base = impfat::R2(impfat::PorDentro(base, aliqSubst));
                valor = impfat::R2(impfat::Percentual(aliqSubst - icms->Aliquota, base));
            } else {
                valor = impfat::R2(impfat::Percentual(aliqSubst, base)) - vlrIcms;
            }
        } else {
            // 5.
            valor = impfat::R2(impfat::Percentual(base, r));
        }
        // 6.
        if (!regra.DifAliquota && !regra.CargaLiq)
            valor -= icms->ValorOpPropria + impfat::Percentual(r, encargo);
        if (valor < impfat::kZero)
            valor = impfat::kZero;
        valor = impfat::R2(valor);
        linha->SetFieldMoney(TPedidoNotaImposto::baseIcmsOpPropria, icms->BaseOpPropria + encargo);
        linha->SetFieldMoney(TPedidoNotaImposto::valorIcmsOpPropria,
                             impfat::Percentual(aliqSubst, encargo) + icms->ValorOpPropria);
    }
    linha->SetFieldMoney(TPedidoNotaImposto::baseSubst, base);
    linha->SetFieldMoney(TPedidoNotaImposto::vlrSubst, valor);

    // 7. CFOP and CST
    if (valor > impfat::kZero) {
        m_item->SetFieldAsString(TItemPedidoNota::fk_cfop,
                                 formula->GetFieldAsString(uf != ufEmpresa ? TFormulaFiscal::Fk_CfopForaSubst
                                                                           : TFormulaFiscal::Fk_CfopEstSubst));
        m_item->SetFieldAsString(TItemPedidoNota::sitTributaria,
                                 SituacaoComOrigem(formula->GetFieldAsString(TFormulaFiscal::Fk_SitTributariaSubst)));
    } else {
        m_item->SetFieldAsString(TItemPedidoNota::sitTributaria,
                                 SituacaoComOrigem(formula->GetFieldAsString(TFormulaFiscal::fk_sitTributaria)));
    }
}

void TCalcImpostosFaturamento::CalculaPartilhaIcms()
{
    if (!DocumentoSaida())
        return;
    TFormulaFiscal* formula = m_formula;
    TEmpresa* empresa = m_pedidoNota->GetEmpresa();
    TPedidoNotaImposto* linha = m_item->GetImposto();
    TCliForEndereco* entrega = impfat::EnderecoEntrega(m_pedidoNota);
    const QString destino = impfat::UFDe(entrega);
    const QString ufEmpresa = impfat::Tem(empresa) ? impfat::Texto(empresa, TEmpresa::fk_uf).toUpper() : QString();
    const impfat::TClassificacao& classificacao =
        m_contexto->Classificacao(m_item->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal), m_item);
    TClasseIcms* classe = m_contexto->ClasseIcms(formula->GetFieldAsInteger(TFormulaFiscal::fk_classeicms));
    TClasseIcmsAliq* aliquotas = classe ? classe->GetAliquotas() : nullptr;
    // The rate row the class resolution took for this item, if any.
    const bool temLinhaAliq = aliquotas && m_pkAliqFormula > 0 && aliquotas->LocatePK(m_pkAliqFormula);

    // 1. the destination's internal rate and the share of the poverty fund
    TKxDecimal aliqInterna;
    TMunicipio* municipio = impfat::Tem(entrega) ? entrega->GetMunicipio() : nullptr;
    TEstado* estado = impfat::Tem(municipio) ? municipio->GetEstado() : nullptr;
    if (impfat::Tem(estado))
        aliqInterna = estado->GetFieldAsDecimal(TEstado::AliqInternaIcms);
    if (temLinhaAliq && aliquotas->GetFieldAsDecimal(TClasseIcmsAliq::AliqInternaIcms) > impfat::kZero)
        aliqInterna = aliquotas->GetFieldAsDecimal(TClasseIcmsAliq::AliqInternaIcms);
    m_item->SetFieldDecimal(TItemPedidoNota::AliqInternaIcms, aliqInterna);
    aliqInterna = m_item->GetFieldAsDecimal(TItemPedidoNota::AliqInternaIcms);
    const impfat::TLinhaFcp* fcp = classificacao.FcpDe(destino);
    const TKxDecimal p = fcp ? fcp->PercRedPartilha : impfat::kZero;

    // 2.
    if (destino.isEmpty() || destino == ufEmpresa || !m_impostos->GetICMS()->AplicaPartilha)
        return;
    const bool conv52 = formula->GetFieldAsBoolean(TFormulaFiscal::Conv522017);
    const bool conv93 = formula->GetFieldAsBoolean(TFormulaFiscal::Conv932015);
    const TKxDecimal vlrIcms = linha->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS);
    TKxDecimal c = aliqInterna.Abs();
    TKxDecimal b = linha->GetFieldAsDecimal(TPedidoNotaImposto::baseICMS);
    if (b.IsZero())
        b = m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrFrete) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp);
    if (conv52 || conv93)
        b = impfat::R2(impfat::PorDentro(b - vlrIcms, aliqInterna));
    if (p > impfat::kZero)
        b = impfat::Percentual(aliqInterna, b) - vlrIcms;
    if (conv93 && temLinhaAliq)
        c = c - aliquotas->GetFieldAsDecimal(TClasseIcmsAliq::aliqicms);
    m_item->SetFieldDecimal(TItemPedidoNota::AliqPartilhaIcms, c);
    linha->SetFieldMoney(TPedidoNotaImposto::VlrBaseIcmsDest, b);
    const TKxDecimal icmsDestino = impfat::R2Milhar(impfat::Percentual(c, b));
    linha->SetFieldMoney(TPedidoNotaImposto::VlrIcmsDest, icmsDestino);

    TKxDecimal v = conv93 ? icmsDestino : icmsDestino - vlrIcms;
    if (p > impfat::kZero)
        v = impfat::R2(impfat::Percentual(p, b));
    if (vlrIcms.IsZero() && classe) {
        const QString cst = impfat::Texto(m_item, TItemPedidoNota::sitTributaria).left(1);
        TClasseIcmsOrigDest* excessoes = classe->GetExcessoes();
        if (excessoes && excessoes->LocateOrigDest(ufEmpresa, destino, cst))
            v = icmsDestino - impfat::Percentual(b, excessoes->GetFieldAsDecimal(TClasseIcmsOrigDest::aliqdestino));
        else if (aliquotas && aliquotas->LocateUF(destino))
            v = icmsDestino - impfat::Percentual(b, aliquotas->GetFieldAsDecimal(TClasseIcmsAliq::aliqicms));
    }
    v = std::max(impfat::R2Milhar(v), impfat::kZero);
    TPrefComercial* preferencias = impfat::Tem(empresa) ? empresa->GetPrefComercial() : nullptr;
    const TKxDecimal percPartilha =
        impfat::Tem(preferencias) ? preferencias->GetFieldAsDecimal(TPrefComercial::PercPartilha) : impfat::kZero;
    const TKxDecimal destinoValor = impfat::R2Milhar(impfat::Percentual(percPartilha, v));
    linha->SetFieldMoney(TPedidoNotaImposto::VlrPartilhaDest, destinoValor);
    linha->SetFieldMoney(TPedidoNotaImposto::VlrPartilhaOrig, v - destinoValor);
}

void TCalcImpostosFaturamento::CalculaFcp()
{
    TFormulaFiscal* formula = m_formula;
    TPedidoNotaImposto* linha = m_item->GetImposto();
    const impfat::TClassificacao& classificacao =
        m_contexto->Classificacao(m_item->GetFieldAsInteger(TItemPedidoNota::fk_clasFiscal), m_item);

    // 1.
    if (DocumentoSaida()) {
        if (const impfat::TLinhaFcp* fcp = classificacao.FcpDe(impfat::UFDe(impfat::EnderecoEntrega(m_pedidoNota))))
            m_item->SetFieldDecimal(TItemPedidoNota::AliqFcp, fcp->Aliq);
    }
    // 2.
    const int csosn = m_item->GetFieldAsInteger(TItemPedidoNota::Fk_CSOSN);
    const QString cst =
        csosn != 0 ? QString::number(csosn) : impfat::Texto(m_item, TItemPedidoNota::sitTributaria).mid(1, 2);
    const auto cstEm = [&cst](std::initializer_list<const char*> lista) {
        for (const char* codigo : lista) {
            if (cst == QLatin1String(codigo))
                return true;
        }
        return false;
    };
    // 3.
    if (linha->GetFieldAsDecimal(TPedidoNotaImposto::VlrPartilhaDest).IsZero() &&
        cstEm({"101", "102", "103", "300", "400", "50", "40", "41"}))
        return;
    // 4.
    const TKxDecimal aliqFcp = m_item->GetFieldAsDecimal(TItemPedidoNota::AliqFcp);
    TKxDecimal b = linha->GetFieldAsDecimal(TPedidoNotaImposto::baseICMS);
    if (b.IsZero())
        b = m_item->GetFieldAsDecimal(TItemPedidoNota::totalBruto) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrFrete) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro) +
            m_item->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp);
    TKxDecimal fundo = impfat::R2Milhar(impfat::Percentual(aliqFcp, b));
    TKxDecimal fundoSt = linha->GetFieldAsDecimal(TPedidoNotaImposto::VlrFundoPobrezaSt);
    TKxDecimal fundoSta = linha->GetFieldAsDecimal(TPedidoNotaImposto::VlrFundoPobrezaSta);
    // 5.
    const TKxDecimal baseSubst = linha->GetFieldAsDecimal(TPedidoNotaImposto::baseSubst);
    if (baseSubst > impfat::kZero) {
        const QString tipo = impfat::Texto(formula, TFormulaFiscal::TipoCalcFCP);
        const TKxDecimal sobreSubst = impfat::R2Milhar(impfat::Percentual(aliqFcp, baseSubst));
        if (tipo == QLatin1String("1")) {
            fundoSt = sobreSubst;
        } else if (tipo == QLatin1String("2")) {
            fundoSt = sobreSubst - fundo;
        } else if (tipo == QLatin1String("3")) {
            fundoSt = sobreSubst;
            fundo = impfat::kZero;
        }
        if (fundoSt < impfat::kZero)
            fundoSt = impfat::kZero;
    }
    // 6.
    if (cstEm({"201", "202", "900", "30"}))
        fundo = impfat::kZero;
    // 7.
    if (cstEm({"60", "500"})) {
        fundoSta =
            impfat::R2Milhar(impfat::Percentual(aliqFcp, linha->GetFieldAsDecimal(TPedidoNotaImposto::BaseIcmsStRet)));
        fundoSt = impfat::kZero;
        fundo = impfat::kZero;
        if (impfat::Texto(m_pedidoNota, TPedidoNota::ConsumidorFinal) == QLatin1String("1") &&
            m_pedidoNota->GetFieldAsInteger(TPedidoNota::IdDest) == 2 &&
            !m_contexto->Contribuinte(m_pedidoNota->GetFieldAsInteger(TPedidoNota::fk_clifor))) {
            fundo = impfat::R2Milhar(impfat::Percentual(aliqFcp, b));
            fundoSta = impfat::kZero;
        }
    }
    linha->SetFieldMoney(TPedidoNotaImposto::VlrFundoPobreza, fundo);
    linha->SetFieldMoney(TPedidoNotaImposto::VlrFundoPobrezaSt, fundoSt);
    linha->SetFieldMoney(TPedidoNotaImposto::VlrFundoPobrezaSta, fundoSta);
}

void InstalaCalculoImpostos()
{
    TCalculoImpostosItem::InstalaFabrica([](TItemPedidoNota* item, const TKxDecimal& descontoZfm) {
        return std::make_unique<TCalcImpostosFaturamento>(item, descontoZfm);
    });
}
