#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <memory>
#include <QString>
#include <QStringList>
#include <QVector>

// The release of a month of notes to the outside fiscal-bookkeeping program:
// the settings of one export and the look-ups and field renderings its
// records are made of.
class TKxDataSet;
class TKxDataSource;
struct TSqlComando;

class TFiscalHandle final {
public:
    TFiscalHandle();
    ~TFiscalHandle();
    TFiscalHandle(const TFiscalHandle&) = delete;
    TFiscalHandle& operator=(const TFiscalHandle&) = delete;

    int Layout = -1;  // -1: the built-in format
    int Empresa = 0;
    int Cliente = 0;
    int ConsumidorFinal = 0;
    bool GerarVencimentos = true;
    QDate DataInicial;
    QDate DataFinal;

    // `valor` rounded (half away from zero) to `casas` decimals and written
    // with "." and leading zeros to `largura` characters (no point when
    // `casas` is below 1); a value needing more characters comes out longer.
    static QString FormataNumero(int largura, int casas, const TKxDecimal& valor);
    // As FormataNumero, for a field of a record: a value that does not fit
    // its width is refused, naming the note and the field.
    static QString CampoNumero(int largura, int casas, const TKxDecimal& valor, const QString& nota,
                               const QString& campo);
    // A text field: cut to its width, blanks to the right.
    static QString CampoTexto(int largura, const QString& texto);

    // A key without the database number its last two digits carry when the
    // database has one (DB_ID not 0).
    static qint64 RetiraDbId(qint64 chave);
    // The code of a cost centre as six digits; "000000" when there is none.
    static QString CodigoCentroCusto(int centroCusto);
    // The next split number of a classification (its digits).
    static int ProximoDesmembramento(const QString& classificacao);

    // One entry ("LCT"): the items of a note with one CFOP, or a map.
    struct TLancamento {
        int Nlct = 0;
        QString Nf, NfAte, Esp, Serie;
        QDate DtEmi, DtEnt;
        QString NatOp, ForCli, ForCliCgc, Uf, LctCodSrv, SeuPedidoNf;
        QString LctEst = QStringLiteral("001");
        TKxDecimal VlNf, VlCtb;
        TKxDecimal BscIcm[5], PerIcm[5], VlrIcm[5], IcmIse[5], IcmOut[5];
        TKxDecimal BscIpi1, PerIpi1, VlrIpi1, IpiIse1, IpiOut1, PerIr1, IcmIrFon, IpiFon, BscInss, PerInss,
            VlrInss, BscStr1, ImpStr1, BscIssRet, VlrIssRet, AlqIssRet;
        int CodZfm = 0;
    };
    struct TVencimento {
        int Nlct = 0, Mes = 0, CliFor = 0;
        QDate DtVen;
        TKxDecimal Valor;
        QString NatOp;
    };
    struct TMapaEcf {
        int Nlct = 0, CodMaq = 0, LeitZ = 0, Cro = 0;
        TKxDecimal VlrCan, VlrDes, VlrIss;
        QString CupIni, CupFin;
    };
    struct TClassificacao {
        int Nlct = 0, NumItem = 0;
        QString CodCla, UmCla, CodSit, PkProduto, CodigoAlternativo, FkUnidadeFisica, Classificacao,
            SeuPedidoPedido;
        TKxDecimal QtdCla, BscIpi1, PerIpi1, VlrIpi1, VlrPro, VlrDesc, PerRed, BscIcm, PerIcm, PerDesc, TotalLiquido;
        double Fator = 1;
    };
    struct TImposto {
        int Nlct = 0, Cc = 0, EntSai = 0;
        QString Imposto;
        TKxDecimal Valor;
    };
    // The ICMS of one rate inside the entry being built.
    struct TAliquota {
        TKxDecimal BscIcms, PerIcms, VlrIcms, IcmsIse, IcmsOut;
    };
    struct TCancelada {
        int Mes = 0;
        QString Nf, Esp, Serie, Observacao;
        QDate DtEmi;
    };

    // The tables of one export; the writers read them.
    QVector<TLancamento> Lancamentos;
    QVector<TVencimento> Vencimentos;
    QVector<TMapaEcf> MapasEcf;
    QVector<TClassificacao> Classificacoes;
    QVector<TImposto> Impostos;
    QVector<TCancelada> Canceladas;
    bool MapasIncluidos = false;

    // Collects the entries of the period and writes the file: incoming notes
    // (`entrada` or `todas`), then outgoing notes and the fiscal-printer maps
    // (`saida` or `todas`), numbered on across the passes. `notas` narrows
    // the notes to those keys ("12,15"), `serie` to one series; empty, all.
    // Nothing is written when collection fails.
    bool GeraArquivo(const QString& arquivo, bool entrada, const QString& notas, const QString& serie, bool todas,
                     bool saida);
    // Reopens the note list (kind 1 outgoing, 2 incoming, 3 both) of
    // `Empresa`, `Cliente` and the period, and for kinds 1 and 3 the map list.
    void CarregaNotas(int tipo, const QString& serie, bool incluiCanceladas);
    void SetDataSourceNotas(TKxDataSource* dataSource);
    void SetDataSourceEcf(TKxDataSource* dataSource);
    TKxDataSet* ListaNotas() const { return m_notas.get(); }
    TKxDataSet* ListaMapas() const { return m_mapas.get(); }

    // One row of a note selection: an item (once per cost-centre share of
    // it) with its note, party, series, product and taxes.
    struct TLinhaNota {
        int PkPedidoNota = 0, PkItem = 0, FkCliFor = 0, Status = 0, NumeroItem = 0, FkCentroCusto = 0, CodZfm = 0;
        QString NumeroNota, FkCfop, Especie, SerieNf, FkSerieNota, CnpjCpf, Uf, TipoFrete, CodigoServico, FkProduto,
            SeuPedido, DescZfm, Consumo, Classificacao, Desmembramento, UnidadeFisica, Cst1Digito, SitTributaria,
            CodigoAlternativo, SeuPedidoPedido;
        QDate DtEmi, DtEnt;
        bool OutrosIpiPelaSituacao = false;
        bool Extra = false;  // an extra nature; the item columns then describe the note's first item
        double Fator = 1;
        TKxDecimal TotalGeral, TotalServico, TotalNaturezasExtra, ValorContabil, TotalLiquido, VlrFrete,
            AliqIcmsItem, BscIcmsItem, VlrIcmsItem, IsentoIcmsItem, OutrosIcmsItem, AliqIpiItem, BscIpiItem,
            VlrIpiItem, IsentoIpiItem, OutrosIpiItem, AliqIr, VlrIr, AliqInss, BaseInss, VlrInss, BaseSubst,
            VlrSubst, VlrIssRetido, BaseIss, VlrIss, AliqIss, Quantidade, QtdIcc, PercDesconto, VlrUnitario;
    };
    // An instalment title of a note.
    struct TParcela {
        int PkOrigem = 0;
        QDate DtVencimento;
        TKxDecimal Valor, Imposto;
    };
    QVector<TParcela> Parcelas;

    // Empties the tables and restarts the entry numbers.
    void LimpaTabelas();
    // The rows of one pass (1 incoming, 2 outgoing) in the selection's
    // order: one entry per party, note and CFOP, numbered on from the
    // entries before; a cancelled outgoing note gives one "CAN" row and
    // skips its number.
    void ProcessaNotas(const QVector<TLinhaNota>& linhas, int tipo);
    // The extra natures of a pass, each an entry of its own with one "CLA"
    // row made from the note's first item; those of a cancelled outgoing
    // note give none.
    void ProcessaNaturezasExtra(const QVector<TLinhaNota>& linhas, int tipo);

    // The rows of a note selection, of the extra natures of a pass (with
    // their note's first item), of the maps, of the instalment titles.
    static QVector<TLinhaNota> LeLinhasNota(const TSqlComando& comando);
    static QVector<TLinhaNota> LeNaturezasExtra(const TSqlComando& comando);
    static QVector<TParcela> LeParcelas(int tipo);

    // One row of the fiscal-printer maps: a map and one of its ICMS rates.
    struct TLinhaMapa {
        int PkEcf = 0, CodFiscalMfd = 0, Coo = 0, Cro = 0;
        QString CfInicial, CfFinal;
        QDate Data;
        TKxDecimal VlrCancelamento, VlrDescontos, VlrIss, AliqIcmsItem, BscIcmsItem, VlrIcmsItem, IsentasIcms,
            OutrasIcms, ValorLiquido;
    };
    // One entry per map, numbered on from the note entries, with its own
    // rates in its five slots, its whole net value and its own detail
    // ("ECF") row.
    void ProcessaMapasEcf(const QVector<TLinhaMapa>& linhas);
    static QVector<TLinhaMapa> LeLinhasMapa(const TSqlComando& comando);

    // The rate summary into the entry's five ICMS slots: each slot still
    // empty (base 0) takes the next summary row in order; a row past the
    // fifth slot has none. The summary is emptied.
    static void GravaAliquotas(TLancamento& lancamento, QVector<TAliquota>& aliquotas);

    // The built-in file: per entry in order of NF its "LCT" line and its
    // "ECF", "VEN", "CLA", "IMP" lines, then every "CAN" line; Windows-1252,
    // CR LF, under a temporary name until it is whole.
    void GravaArquivoPadrao(const QString& arquivo) const;
    // One line per classification row, entries in order of NF, written as
    // record "0" of the stored layout `Layout`: its columns named by the
    // item macros ("#NUMERO_NF", "#VALOR_ICMS_ITEM" ...) take the values,
    // every other column its default.
    void GravaArquivoLayout(const QString& arquivo) const;
    // The lines of the built-in file, without their ends.
    QStringList LinhasArquivoPadrao() const;

    // Reads the service codes of the company's products once per export.
    void CarregaCodigosServico(int empresa);
    // The service code of the product for the CFOP, else the product's first
    // one; empty when it has none.
    QString CodigoServicoProduto(const QString& produto, const QString& cfop) const;

private:
    void GravaLancamento(int posicao, TLancamento& lancamento, const TLinhaNota& linha, int tipo,
                         QVector<TAliquota>& aliquotas, int& ultimaAliquota, bool& ipiMisto) const;
    void GravaClassificacaoExtra(int nlct, const TLinhaNota& linha, int tipo);
    void GravaClassificacao(int nlct, const TLinhaNota& linha, int tipo);
    void GravaImpostos(int nlct, const TLinhaNota& linha, int tipo);
    void GravaCancelada(const TLinhaNota& linha);
    void GravaVencimentos(const TLancamento& lancamento, int pkNota);

    int m_contador = 0;

    struct TCodigoServico {
        QString Produto, Cfop, Codigo;
    };
    QVector<TCodigoServico> m_codigosServico;
    // The instalment titles of each note, found once per pass.
    QHash<int, QVector<int>> m_parcelasPorNota;
    std::unique_ptr<TKxDataSet> m_notas;
    std::unique_ptr<TKxDataSet> m_mapas;
};
