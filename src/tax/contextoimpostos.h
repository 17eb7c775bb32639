#pragma once

#include "classeicmsinfo.h"
#include "kxvalues.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <initializer_list>
#include <memory>
#include <unordered_map>

class TImpostos;
class TItemPedidoNota;
class TPedidoNota;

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

// What the calculation reads of a product, with the goods origin of the
// session company.
struct TCalcImpostosProduto {
    QString ProdutoServico; // upper-cased
    int FkClasseIcms = 0;
    QString OrigemMercadoria;
    TKxDecimal AliqIss;
};

// A poverty-fund row of a classification.
struct TCalcImpostosFcp {
    QString Uf;
    TKxDecimal Aliq;
    TKxDecimal PercRedPartilha;
};

// What the calculation reads of a fiscal classification.
struct TCalcImpostosClassificacao {
    bool Existe = false;
    TKxDecimal ImpostoImport;
    TKxDecimal IpiSaida;
    TKxDecimal IpiEntrada;
    TKxDecimal MargemLucro;
    TKxDecimal IpiEmValor;
    TKxDecimal IpiEmValorEntrada;
    QString SitTribIpiSaida;
    QVector<TCalcImpostosSubst> Substituicao;
    QVector<TCalcImpostosFcp> Fcp;

    const TCalcImpostosFcp* FcpDe(const QString& uf) const;
};

// A fiscal formula as the calculation reads it, with its ICMS tax situation.
// Texts are as the columns hold them (a null column is an empty text).
struct TCalcImpostosFormula {
    int FkClasseIcms = 0;
    QString CfopEst, CfopFora, CfopExt, CfopEstSubst, CfopForaSubst;
    QString SitTributaria, SitTributariaSubst, SitTribPis, SitTribCofins, SitTribIpi;
    QString TipoCalcFcp, CodBenefFiscal;
    TKxDecimal AliqInss, ReducaoInss, AliqIrrf, Pis, Cofins, ContSocial, AliqIss;
    bool CalculaImposto = false;
    bool IcmsServico = false;
    bool IpiBaseIcms = false;
    bool BaseIcmsEmDobro = false;
    bool IssRetido = false;
    bool DeduzIcmsBasePisCofins = false;
    bool DescontoBaseIcms = false;
    bool GeraPartilhaIcms = false;
    bool Conv522017 = false;
    bool Conv932015 = false;
    bool UsoConsumo = false;

    // The situation of SitTributaria; none when the column names no row.
    bool TemSituacao = false;
    bool CalcIcms = false;
    bool CalcIpi = false;
    bool OutrosIcms = false;
    bool OutrosIpi = false;
    bool IcmsStRet = false;
    bool MotivoDesIcmsNulo = true;
    int MotivoDesIcms = 0;
};

// A rate row and an origin/destination exception of an ICMS class.
struct TCalcImpostosClasseAliq {
    int Pk = 0;
    QString Uf;
    QString Cst;
    TKxDecimal AliqIcms, AliqReducao, AliqDif, AliqInternaIcms;
};

struct TCalcImpostosClasseOrigDest {
    int Pk = 0;
    QString UfOrigem, UfDestino, CstPrimDig, CstSegDig;
    TKxDecimal AliqDestino, AliqReducao, AliqDif;
};

// An ICMS class with its rate rows and exceptions, in the order the database
// gives them. States and origins are matched without regard to case.
struct TCalcImpostosClasseIcms {
    QVector<TCalcImpostosClasseAliq> Aliquotas;
    QVector<TCalcImpostosClasseOrigDest> Excessoes;

    // The route's exception, else the destination's rate row; false (info as
    // given, Encontrado false) when neither exists.
    // ufAliquota: the state whose rate row counts, when not the destination
    // (a purchase takes the row of the supplier's state).
    bool Resolve(const QString& ufOrigem, const QString& ufDestino, TClasseICMSInfo& info,
                 const QString& origemMercadoria, const QString& ufAliquota = QString()) const;
    const TCalcImpostosClasseAliq* AliquotaPorChave(int chave) const;
    const TCalcImpostosClasseAliq* AliquotaDaUF(const QString& uf) const;
    const TCalcImpostosClasseOrigDest* Excessao(const QString& ufOrigem, const QString& ufDestino,
                                                const QString& origemMercadoria) const;
};

// A party's address with its municipality and that municipality's state.
struct TCalcImpostosEndereco {
    QString Uf; // upper-cased, trimmed
    QString Ie; // trimmed
    QString CodigoSuframa; // trimmed
    int FkMunicipio = 0;
    bool TemMunicipio = false;
    TKxDecimal AliqIssMunicipio;
    bool TemEstado = false;
    TKxDecimal AliqInternaEstado;
};

// What the calculation reads of the registers a document's header points to
// (the company with its preferences, the party, the operation), with the
// header's keys they were read for: read again when one of them changes.
struct TCalcImpostosCabecalho {
    bool Lido = false;
    QVariant ChaveEmpresa, ChaveCliFor, ChaveOperacao;

    bool TemEmpresa = false;
    QString UfEmpresa; // upper-cased, trimmed
    bool EmpresaSimples = false;
    bool IpiEncargo = false;
    TKxDecimal PercPartilha;
    bool TemCliFor = false;
    QString TipoPessoa; // upper-cased, trimmed
    bool CliForSubTributaria = false;
    bool CliForZfm = false;
    bool CliForSimples = false;
    bool Devolucao = false;
    bool Importacao = false;
};

// What the items of one document share: the registers their keys point to
// and the look-ups made with them, each read once, as plain records, by
// statements kept prepared on the connection. The first item that asks for a
// kind of register reads it for every item row of the document at once. It
// hangs on the document (a plain QObject child, outside the document's named
// children) and goes with it.
class TContextoImpostos final : public QObject {
public:
    static TContextoImpostos* Do(TPedidoNota* pedidoNota);
    ~TContextoImpostos() override;

    // nullptr for a blank key or one without a row. itens: the document's item
    // list, whose other rows' keys come in the same read.
    const TCalcImpostosFormula* Formula(const QString& chave, TItemPedidoNota* itens);
    // The goods origin is the session company's own for the product, else the product's.
    const TCalcImpostosProduto* Produto(const QString& chave, TItemPedidoNota* itens);
    // nullptr for a key without a row; the classes of the formulas and
    // products known by then come in the same read.
    const TCalcImpostosClasseIcms* ClasseIcms(int chave);
    // An empty record (Existe false) for a key without a row.
    const TCalcImpostosClassificacao& Classificacao(int chave, TItemPedidoNota* itens);
    // nullptr for a key without a row; `outras` are read in the same query.
    const TCalcImpostosEndereco* Endereco(int chave, std::initializer_list<int> outras = {});

    // aliquotaIss of the municipality's row for the product; 0 without one.
    TKxDecimal AliquotaIssMunicipioProduto(int municipio, const QString& produto);
    bool Contribuinte(int cliFor);
    int AtividadeEmpresa();
    static int EmpresaSessao();

    // The header's registers as last read; the engine reads them again when
    // the header's keys changed.
    TCalcImpostosCabecalho& Cabecalho() { return m_cabecalho; }

    // The tax list the document's items are computed on, one after another,
    // reset for the caller, who gives it back when done; nullptr while
    // another calculation holds it (that one then makes a list of its own).
    TImpostos* TomaImpostos();
    void DevolveImpostos();

    // What the engine learned of a row object's columns (how each is
    // written), kept for the document's items: the same item and tax row
    // objects serve every item.
    QVector<qint16>& TiposColunas(const QObject* linha)
    {
        std::unique_ptr<QVector<qint16>>& tipos = m_tiposColunas[linha];
        if (!tipos)
            tipos = std::make_unique<QVector<qint16>>();
        return *tipos;
    }

private:
    explicit TContextoImpostos(QObject* owner);

    void CarregaFormulas(const QString& chave, TItemPedidoNota* itens);
    void CarregaProdutos(const QString& chave, TItemPedidoNota* itens);
    void CarregaClasses(int chave);
    void CarregaClassificacoes(int chave, TItemPedidoNota* itens);

    QHash<QString, std::shared_ptr<TCalcImpostosFormula>> m_formulas;
    QHash<QString, std::shared_ptr<TCalcImpostosProduto>> m_produtos;
    QHash<int, std::shared_ptr<TCalcImpostosClasseIcms>> m_classes;
    QHash<int, TCalcImpostosClassificacao> m_classificacoes;
    QHash<int, std::shared_ptr<TCalcImpostosEndereco>> m_enderecos;
    QHash<QPair<int, QString>, TKxDecimal> m_issMunicipioProduto;
    QHash<int, bool> m_contribuintes;
    int m_atividadeEmpresa = -1;
    TCalcImpostosCabecalho m_cabecalho;
    std::unique_ptr<TImpostos> m_impostos;
    bool m_impostosEmUso = false;
    // Each list stays where it is while others are added.
    std::unordered_map<const QObject*, std::unique_ptr<QVector<qint16>>> m_tiposColunas;
};
