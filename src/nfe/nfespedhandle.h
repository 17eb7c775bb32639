#pragma once

#include "kxvalues.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class TKxDataSet;
class TNfeDocumento;
struct TSqlComando;

// One view of a note read into memory: columns by name (any letter case) and
// rows of values, with a current row. The builder reads the note only through
// views, so a view read once can be built again without the database.
class TNfeVisao final {
public:
    // Opens the statement on the default connection and keeps every row.
    static TNfeVisao Le(const TSqlComando& comando);

    void DefineColunas(const QStringList& colunas);
    void AdicionaLinha(const QVector<QVariant>& valores);

    int Linhas() const { return m_linhas.size(); }
    bool Vazia() const { return m_linhas.isEmpty(); }
    int Linha() const { return m_linha; }
    void Posiciona(int linha) { m_linha = linha; }
    bool TemColuna(const QString& coluna) const;

    // Values of the current row; an unknown column raises with its name, an
    // empty view answers null for every known column.
    QVariant Valor(const QString& coluna) const;
    QString Texto(const QString& coluna) const;  // "" for null
    TKxDecimal Decimal(const QString& coluna) const;  // exact; 0 for null
    qint64 Inteiro(const QString& coluna) const;  // 0 for null
    QDate Data(const QString& coluna) const;

private:
    QHash<QString, int> m_colunas;  // upper-case name -> position
    QVector<QVector<QVariant>> m_linhas;
    int m_linha = 0;
};

// Turns one billed note (outgoing, or incoming of the company's own emission)
// into an NF-e 4.00 in a TNfeDocumento, and serves the note lists of the NF-e
// screens. One builder per screen; one build at a time.
class TNfeSpedHandle final {
    friend class TNfeSpedHandleTeste;

public:
    TNfeSpedHandle();
    ~TNfeSpedHandle();
    TNfeSpedHandle(const TNfeSpedHandle&) = delete;
    TNfeSpedHandle& operator=(const TNfeSpedHandle&) = delete;

    // Given by the caller before a build; kept between builds.
    QString TipoEmissao = QStringLiteral("1");
    bool Visualizacao = false;  // preview: the number is written as "000000000"
    // Given before the list of notes to send.
    QDate InicioLista;
    QDate FimLista;
    int DestinatarioLista = 0;  // ALLCLIFOR key; 0 = any

    // Every read of the builder goes through here; the default opens the
    // statement on the default connection (TNfeVisao::Le).
    std::function<TNfeVisao(const TSqlComando&)> Leitor;

    // Builds the note's NF-e into the document and returns the XML. Raises,
    // naming the cause, when the note cannot become an NF-e; never ends a
    // transaction it did not open.
    QByteArray MontaNFe(TNfeDocumento& documento, qint64 pkNota);
    // The same from its header and items views already read.
    QByteArray MontaNFe(TNfeDocumento& documento, const TNfeVisao& nota, const TNfeVisao& itens);

    // The note lists; each answers its own data set, owned by the builder and
    // kept open until the next call of the same list.
    TKxDataSet* ListaNotasEnvio(qint64 pkNota, int filtroCliente);
    TKxDataSet* ListaNotasRetorno(qint64 pkNota);
    TKxDataSet* ListaNotasDanfe(qint64 pkNota, int destinatario, const QDate& de, const QDate& ate);
    TKxDataSet* ListaNotasXml(const QDate& de, const QDate& ate);

    // Upper case, without accents, the characters the authority refuses taken
    // out; "&", "<", ">" and "'" stay characters (the writer escapes them).
    static QString TrataTexto(const QString& texto);
    static bool CfopDevolucao(const QString& cfop);
    static bool CfopFimExportacao(const QString& cfop);

    // UTC offset of the date-times of a company in that state ("-03:00"); one
    // hour later when the summer time setting is on.
    static QString DeslocamentoUtc(const QString& uf, bool horarioVerao);
    // The same for the session company and the general configuration.
    static QString DeslocamentoUtcEmpresa();
    // "YYYY-MM-DDTHH:MM:SS" + offset.
    static QString DataHora(const QDate& data, const QTime& hora, const QString& deslocamento);

    // Texts of values, "." as decimal separator, rounded half away from zero.
    static QString Dinheiro(const TKxDecimal& valor);       // "0.00" (also percentages)
    static QString Quantidade(const TKxDecimal& valor);     // "0.0000"
    static QString ValorUnitario(const TKxDecimal& valor);  // "0.0000000000"
    static QString Peso(const TKxDecimal& valor);           // "0.000"
    static QString Decimais(const TKxDecimal& valor, int casas);

    // What the last build summed (read by tests and the screens).
    TKxDecimal TotalTributos() const { return m_totalTributos; }
    TKxDecimal BaseTributos() const { return m_baseTributos; }
    TKxDecimal ValorComplemento() const { return m_valorComplemento; }
    bool Complemento() const { return m_complemento; }
    bool Ajuste() const { return m_ajuste; }

private:
    friend class TNfeSpedHandleTeste;  // drives the item groups from views filled in memory

    struct TOperacao {
        bool Devolucao = false;
        bool ComplIcms = false;
        bool ComplIpi = false;
        bool ComplFrete = false;
        bool ComplDespesa = false;
        bool NFeAjuste = false;
        bool Exportacao = false;
        bool Complemento() const { return ComplIcms || ComplIpi || ComplFrete || ComplDespesa; }
    };

    void Constroi(TNfeDocumento& documento, qint64 pkNota);
    void CarregaContexto();
    // Refuses a note whose items are missing from the items view, naming each
    // and its cause (complement and adjustment notes have their own items).
    void VerificaItensAusentes(qint64 pkNota);
    QString ProdutoHistoricoDoPrimeiroItem();

    // Header groups (nfespedhandle_cabecalho.cpp).
    void MontaIdentificacao(TNfeDocumento& documento);
    void MontaEmitente(TNfeDocumento& documento);
    void MontaDestinatario(TNfeDocumento& documento);
    // Refuses a recipient without a name or with a state registration (where
    // one is written) that is neither empty, "ISENTO" nor valid for its
    // state, naming the client.
    void VerificaDestinatario();
    // The address's registration goes as the recipient's IE: a company's, or
    // a rural producer's; a natural person's address holds the RG there.
    bool IeDoDestinatarioEscrita() const;
    static bool IeIsenta(const QString& ie);
    QString NaturezaOperacao(qint64 pkNota);
    QString IeSubstituto(int empresa, const QString& uf);
    QString RegimeTributario();

    // Item groups (nfespedhandle_itens.cpp and the files beside it). MontaItem
    // reads the current row of m_itens, between IniciaItem and GravaItem.
    void MontaItem(TNfeDocumento& documento);
    void MontaItemUnico(TNfeDocumento& documento, const QString& produtoHistorico);
    // Add the complement or adjustment items; MontaComplemento sets
    // m_valorComplemento to the sum of their VLRCONTABIL.
    void MontaComplemento(TNfeDocumento& documento);
    void MontaAjuste(TNfeDocumento& documento);
    TKxDecimal DescontoIcmsMensagem(const TKxDecimal& valorItem);
    // What the ordinary and the consolidated item share, on the current row of m_itens.
    struct TSomasIcms {  // the consolidated item's sums, in place of the row's own values
        TKxDecimal BaseIcms, VlrIcms, BaseSubst, VlrSubst;
    };
    struct TSituacaoItem {
        QString Cst;    // empty when the item's CSOSN rules instead
        QString Csosn;
    };
    TSituacaoItem SituacaoItem(TNfeDocumento& documento);
    void MontaIcmsCst(TNfeDocumento& documento, const QString& cst, const TSomasIcms* somas);
    void MontaIcmsSimples(TNfeDocumento& documento, const QString& csosn);  // 101, 201, 202, 500
    // The whole ICMS of a goods item: situation, values, sharing and funds.
    void MontaIcms(TNfeDocumento& documento);
    // The Simples credit of the item (pCredSN, vCredICMSSN): the formula's
    // credit rate, else the rate of its ICMS class for the recipient's state.
    void MontaCreditoSimples(TNfeDocumento& documento);
    // pICMSInterPart of an item: the percentage kept beside its shared
    // values; for a row kept without it, the destination's share of the
    // note's date (art. 99 ADCT), else the share the values themselves show.
    TKxDecimal PercPartilhaDoItem(const TKxDecimal& gravado, const TKxDecimal& destino,
                                  const TKxDecimal& origem) const;
    // The current item is a service (ISSQN instead of ICMS and IPI).
    bool Servico() const;
    void MontaItemImpostos(TNfeDocumento& documento, const QString& textoItem);
    void MontaIpi(TNfeDocumento& documento, bool unico);
    // The service tax of a service item; refuses a code outside the list's form.
    void MontaIssqn(TNfeDocumento& documento);
    void MontaEncargosItem(TNfeDocumento& documento);
    // A rate as its plain number ("18", "12.50"): integers bare, fractions with two to four decimals.
    static QString TextoPlano(const TKxDecimal& valor);
    // The product as an item needs it: taxable unit and factor, goods origin
    // for the session company (FK_UNIDADETRIB, FATORCONVUNIDTRIB, CST1DIGITO, ORIGMERC, CLASSIFICACAO).
    static TSqlComando SqlProduto(const QString& produto);

    // Closing groups (nfespedhandle_totais.cpp).
    void MontaTotais(qint64 pkNota, TNfeDocumento& documento);
    void MontaTransporte(qint64 pkNota, TNfeDocumento& documento);
    void MontaCobranca(TNfeDocumento& documento);
    void MontaInfAdicionais(TNfeDocumento& documento);
    QString IndicadorPagamento();

    TNfeVisao Le(const TSqlComando& comando) const;

    // The note being built.
    TNfeVisao m_nota;   // header view, one row
    TNfeVisao m_itens;  // items view, by numeroitem
    qint64 m_pkNota = 0;
    TOperacao m_operacao;
    QString m_deslocamento;  // UTC offset of the build
    bool m_simples = false;  // session company under Simples Nacional
    TKxDecimal m_totalTributos;
    TKxDecimal m_baseTributos;
    TKxDecimal m_valorComplemento;
    bool m_complemento = false;
    bool m_ajuste = false;

    std::unique_ptr<TKxDataSet> m_listaEnvio;
    std::unique_ptr<TKxDataSet> m_listaRetorno;
    std::unique_ptr<TKxDataSet> m_listaDanfe;
    std::unique_ptr<TKxDataSet> m_listaXml;
};
