#pragma once

#include "calculoimpostositem.h"
#include "classeicmsinfo.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TCalcImpostosGravacao;
class TContextoImpostos;
class TImpostos;
class TItemPedidoNota;
class TPedidoNota;
struct TCalcImpostosCabecalho;
struct TCalcImpostosClassificacao;
struct TCalcImpostosFormula;
struct TCalcImpostosProduto;
struct TCalcImpostosSubst;

// The taxes of one order or note item: made by the document's item for its
// current row, it finds the item's fiscal context (movement kind, states,
// CFOP, ICMS class, free-zone mark, ISS rate), runs the item's tax list and
// writes rates, tax situations and the item's tax row, with ICMS
// substitution, the interstate sharing and the poverty fund.
//
// What the items of a document share (company, preferences, party and
// addresses, formulas, ICMS classes, classifications, products and the
// look-ups made with them) is read once per document and kept beside it
// until the document is freed.
class TCalcImpostosFaturamento final : public TCalculoImpostosItem {
public:
    // descontoIpi: the free-zone discount the totals pass for an item marked
    // descZfm (0 otherwise). Refused when the item belongs to no document.
    TCalcImpostosFaturamento(TItemPedidoNota* item, const TKxDecimal& descontoIpi);
    ~TCalcImpostosFaturamento() override;

    void Calcula() override;

    // The exit value for kind "S", the entry value for "E" and "I".
    TKxDecimal GetEntradaSaida(const TKxDecimal& saida, const TKxDecimal& entrada) const;
    // "1" in the party's CONTRIBUINTE of ALLCLIFORCONFIG.
    static bool IsContribuinte(int cliFor);

    // What keeps the item's ICMS from being computed, said so the user knows
    // what to register ("" when nothing does): goods whose formula computes
    // taxes under a tax situation that charges ICMS, while neither the
    // formula nor the product has an ICMS class with a rate for the route.
    // Without this the item would carry ICMS 0,00 until the NF-e refused it.
    QString PendenciaIcms();
    // The same for every item of the document, one line per item that has
    // one (" - Item 1 (P1): ..."); the items' current row is kept.
    static QStringList PendenciasIcms(TPedidoNota* documento);
    // Before a document is saved: names what is missing for the ICMS of its
    // items and asks whether to save it as it is. True when nothing is
    // missing or the user answers yes.
    static bool ConfirmaGravacaoSemIcms(TPedidoNota* documento);

    // The list the last Calcula ran (the document's, shared by its items).
    TImpostos* GetImpostos() const { return m_impostos; }
    QString GetTipoMovimento() const { return m_tipoMovimento; }
    QString GetUFOrigem() const { return m_ufOrigem; }
    QString GetUFDestino() const { return m_ufDestino; }
    TKxDecimal GetAliquotaIss() const { return m_aliquotaIss; }
    const TClasseICMSInfo& GetClasseICMSInfo() const { return m_classeIcmsInfo; }

private:
    enum class TDocumento { Outro, PedidoSaida, NotaSaida, PedidoEntrada, NotaEntrada };

    bool DocumentoSaida() const
    {
        return m_documento == TDocumento::PedidoSaida || m_documento == TDocumento::NotaSaida;
    }
    bool DocumentoEntrada() const
    {
        return m_documento == TDocumento::PedidoEntrada || m_documento == TDocumento::NotaEntrada;
    }

    struct TDadosDocumento;

    void Executa();
    void IdentificaDocumento();
    const TCalcImpostosCabecalho& LeCabecalho();
    void LeDocumento();
    void ZeraImpostos();
    void DefineUFs();
    void DefineCfop();
    void CarregaClasseIcms();
    // The state whose rate row of the ICMS class the item takes.
    QString UfDaAliquota() const;
    void VerificaDescontoZfm();
    void CarregaAliquotaIss();
    void CarregaEntradas();
    void CarregaImpostos();
    int GetModoICMS();
    bool GeraPartilha();
    TKxDecimal GetAliqSubstituicao(const QString& uf, const QString& uso);
    TKxDecimal GetMargemSubstituicao(const QString& uf, QChar modo);
    void GravaImpostos();
    void CalculaSubstituicao();
    void CalculaPartilhaIcms();
    // The date the interstate sharing of an item follows.
    QDate DataDaOperacao() const;
    void CalculaFcp();

    const TCalcImpostosClassificacao& Classificacao() const;
    const TCalcImpostosSubst& LinhaSubst() const;
    QString SituacaoComOrigem(const QString& situacao) const;

    TItemPedidoNota* m_item;
    TPedidoNota* m_pedidoNota;
    TKxDecimal m_descontoIpi;
    // The document's list while this calculation holds it, or one of its own
    // when another calculation of the document holds that.
    TImpostos* m_impostos = nullptr;
    std::unique_ptr<TImpostos> m_impostosProprios;
    TContextoImpostos* m_contexto = nullptr;
    const TCalcImpostosFormula* m_formula = nullptr;
    const TCalcImpostosProduto* m_produto = nullptr;
    std::unique_ptr<TDadosDocumento> m_dados;
    // The item's classification once looked up (the item's row never changes
    // it while its taxes are computed).
    mutable const TCalcImpostosClassificacao* m_classificacao = nullptr;
    // Where the rules put what they give the item and its tax row while the
    // calculation runs.
    TCalcImpostosGravacao* m_gravaItem = nullptr;
    TCalcImpostosGravacao* m_gravaLinha = nullptr;
    TDocumento m_documento = TDocumento::Outro;
    QString m_tipoMovimento;
    QString m_ufOrigem;
    QString m_ufDestino;
    QString m_origemMercadoria;
    TKxDecimal m_aliquotaIss;
    TClasseICMSInfo m_classeIcmsInfo;
    // The formula class's rate row the resolution took (0: none), read by
    // the interstate sharing.
    int m_pkAliqFormula = 0;
    // The classification's substitution row the last look-up stood on (-1: none).
    int m_linhaSubst = -1;
};

// Installs this engine as the one order and note items compute their taxes
// with; called once at start.
void InstalaCalculoImpostos();
