#pragma once

#include "colunasretorno.h"
#include "fincpaginstrpagto.h"
#include "kxformattext.h"
#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TKxConnection;
class TKxColFormatList;
class TKxDataSet;
class TFinDocLote;

// The supplier payments of one PagFor wizard. The remittance: selects the
// payables a profile may pay, records which ones the user chose, and writes
// them through the profile's remittance layout, plain (one detail per title)
// or in FEBRABAN batches by kind of payment; the written instructions become
// sent ("2") and their titles take the paying account, all or nothing. The
// return: reads the bank's answer through the return layout, checks that it
// belongs to the company, and moves instructions and titles on, writing the
// paid ones off into one payment batch, all or nothing.
class TdmPagForEnv final : public QObject {
    Q_OBJECT
public:
    explicit TdmPagForEnv(QObject* owner = nullptr);
    ~TdmPagForEnv() override;

    // --- options
    qint64 Perfil = 0;
    QDate DataInicial;
    QDate DataFinal;
    // True: titles of the banks of the profile's accounts, any company;
    // false: the session company's titles, any bank.
    bool SomenteTitulosPerfil = false;
    // The account every title written is paid from (0: left as it is).
    qint64 ContaBaixa = 0;
    // The folder of the remittance; empty: the profile's.
    QString Diretorio;

    std::function<void(TdmPagForEnv*)> OnProgresso;
    int Progresso = 0;

    // --- results of the last remittance
    int QtdTitulos = 0;
    TKxDecimal ValorTotal;
    int SequenciaArquivo = 0;
    QString CaminhoArquivo() const { return m_formato.CaminhoArquivo(); }
    QString NomeArquivo() const { return m_formato.NomeArquivo; }

    // The titles offered (VIEW_TITULOSPAGFOR) and their instructions
    // (FINCPAGINSTRPAGTO); the instructions show only the current title's
    // row while their filter is on.
    TKxDataSet* qTitulo;
    TKxDataSet* qCPagInstrPagto;
    // The titles of a return file (view_TitulosPagForGeral).
    TKxDataSet* qTitulosRetorno;

    void SelecionaPerfil(qint64 perfil);
    int NroBanco() const;
    static bool BancoPadraoFebraban(int nroBanco);
    void CarregaLayoutEnvio();
    // `lista`: empty, or title keys joined by ","; a key that is not an
    // integer is refused. Does nothing while qTitulo is open.
    void SelecionaTitulos(const QString& lista = QString());
    // Instructions of the listed titles become chosen ("1"), every other
    // one not chosen ("0"), in memory; the caller applies them.
    void MarcaInstrucoes(const QStringList& lista);
    void GeraRemessa();
    // The choice of the wizard's first page, in one transaction: ticked
    // titles pending (1) are released to the bank (2); an unticked title
    // released earlier (2) returns to pending; every other situation stays.
    // The instructions follow (MarcaInstrucoes) and are applied.
    void GravaSelecao(const QList<qint64>& marcados, const QString& nomePrevia);
    // "PG" + ddmm + the last two digits of the sequence + ".rem".
    static QString NomePrevia(const QDate& data, int sequencia);

    TKxFormatText* Formato() { return &m_formato; }
    QString Definicao(const QString& nome) const { return m_definicoes.value(nome); }

    void AddLog(const QString& texto) { m_log += texto + QStringLiteral("\r\n"); }
    QString GetLog() const { return m_log; }

    // --- record fillers (each does nothing for a record the layout lacks)
    void PreencheDefinicoes(const QString& nome);
    void PreencheArquivo(const QString& nome);
    void AjustaEmpresa(const QString& nome);
    void PreencheFornecedor(const QString& nome);
    void PreencheTitulo(const QString& nome);
    void PreencheCodigoBarras(const QString& nome);
    void PreencheDoc(const QString& nome);
    void AjustaValorCodigoBarras(const QString& nome, const QString& modalidade);
    void PreencheTotais(const QString& nome);
    void PreencheProcesso(const QString& nome);
    void PreencheLote(const QString& nome, const QString& segmento);
    void PreencheDetalhe(const QString& nome, const QString& segmento);

    // The check number of a payment: bank, agency and account brought to 4,
    // 4 and 10 digits, plus the value in centavos, times 5.
    static qint64 CheckHorizontal(const QString& banco, const QString& agencia, const QString& conta,
                                  const TKxDecimal& valorPagto);

    // --- return file
    struct TTituloRetorno {
        qint64 pk_cpag = 0;
        TKxDecimal TITULO_VALOR = TKxDecimal(0, 2);
        QDateTime TITULO_VENCIMENTO;
        TKxDecimal TITULO_DESCONTO = TKxDecimal(0, 2);
        TKxDecimal TITULO_VALOR_PAGTO = TKxDecimal(0, 2);
        TKxDecimal TITULO_VALOR_ACRESCIMO = TKxDecimal(0, 2);
        int TITULO_SITUACAO_AGENDAMENTO = 0;
        int TITULO_MOVTO_TIPO = 0;
        int TITULO_MOVTO_CODIGO = 0;
        QDate TITULO_PAGTO_DT_EFETIVACAO;
        QString Ocorrencia;
        QString Processo;
        // The record's line in the file, and why the program refuses it
        // (empty: taken); a refused record changes nothing.
        int Linha = 0;
        QString Recusa;
    };
    const QVector<TTituloRetorno>& cdsTituloRetorno() const { return m_retorno; }
    // The lines refused by the last reading and processing, each with its
    // line number; the log lists them.
    const QVector<colunasretorno::TRecusa>& Recusas() const { return m_recusas; }

    struct TResumo {
        QString TITULO_SITUACAO;
        QString TITULO_NUMERO;
        TKxDecimal TITULO_VALOR;
        TKxDecimal TITULO_VALOR_PAGO;
    };
    const QVector<TResumo>& Resumo() const { return m_resumo; }

    QString TitulosLidos() const { return m_titulosLidos; }
    // The number of a title of the file read; empty when it is not there.
    QString NumeroTitulo(qint64 chave);
    void LeRetorno();
    void ProcessaRetorno();
    static QString DescricaoProcesso(const QString& processo);

    int QtdPagos() const { return m_pagos; }
    int QtdConfirmados() const { return m_confirmados; }
    int QtdRecusados() const { return m_recusados; }
    int QtdNaoPagos() const { return m_naoPagos; }
    // The payment batch of the last processing (0: none).
    qint64 LotePagamento() const { return m_lotePagamento; }

private:
    struct TEnvio {
        qint64 instrucao = 0;
        QString detalhe;
        QString segmento;
    };

    TKxColFormatList* Reg(const QString& nome) const;
    void Carrega(const QString& nome, qint64 layout);
    bool LocalizaTitulo(qint64 chave);
    void DecodificaCodBarras();
    void Grava(const QString& nome);
    void GravaTitulos();
    void GravaTitulosFebraban();
    void GravaLoteSegmento(const QList<TEnvio>& envios, const QString& detalhe, const QString& segmento);
    void MarcaEnviada();
    void GravaRetaguarda();
    QString TextoInstrucao(const char* coluna) const;
    QString TextoTitulo(const char* coluna) const;
    TKxDecimal DecimalTitulo(const char* coluna) const;
    QString ModalidadeAtual() const;

    // A J-52 record of a return, recognised as a J: not a title.
    bool EhJ52(const QString& registro) const;
    bool VerificaCabecalho(const QString& registro);
    void LeTitulo(const QString& registro);
    // The label of the row; `nova` the new situation ("" when the instruction was left alone).
    QString AtualizaInstrucao(const TTituloRetorno& t, QString* nova);
    TKxDecimal BaixaTitulo(const TTituloRetorno& t, const QString& situacao, TFinDocLote& lote, TKxDecimal& totalLote);
    // Why a write-off of the record would not be what the bank paid for the
    // title's stored open balance; empty when it is.
    QString CriticaPagamento(const TTituloRetorno& t);
    // Refuses a title the user may not release to the bank: the screen shows
    // the limit, this is the gate, on the stored amounts in the caller's
    // transaction.
    void VerificaAlcadaEnvio(class TfinCPag& titulo);
    // The part of the title a payment covers: the amount paid, with the
    // discount granted, less what the bank charged on top.
    static TKxDecimal ValorCoberto(const TTituloRetorno& t)
    {
        return t.TITULO_VALOR_PAGTO + t.TITULO_DESCONTO - t.TITULO_VALOR_ACRESCIMO;
    }
    void Recusa(int linha, qint64 chave, const QString& motivo);

    TKxConnection* m_conexao;
    TKxFormatText m_formato;
    QMap<QString, QString> m_definicoes;
    QStringList m_ordemDefinicoes;
    QString m_log;
    int m_nroBanco = 0;
    qint64 m_layoutEnvio = 0;
    qint64 m_layoutRetorno = 0;
    QString m_caminhoPerfil;
    TEntidadeCustom::Ptr<TfinCPagInstrPagto> m_instrucao;
    QHash<qint64, int> m_linhaTitulo;  // title key -> row of qTitulo

    // state of one remittance
    QDate m_dataServidor;
    QDateTime m_horaServidor;
    int m_regArquivo = 0;
    int m_titulos = 0;
    TKxDecimal m_total;
    int m_lote = 0;
    int m_layoutLote = 0;
    int m_titulosLote = 0;
    int m_seqLote = 0;
    TKxDecimal m_totalLote;
    QList<qint64> m_enviadas;  // instruction keys written

    // state of the return
    bool m_flag500 = false;
    QString m_titulosLidos;
    QVector<TTituloRetorno> m_retorno;
    QVector<TResumo> m_resumo;
    QVector<colunasretorno::TRecusa> m_recusas;
    qsizetype m_recusasLeitura = 0;  // the first ones, of the reading
    int m_pagos = 0;
    int m_confirmados = 0;
    int m_recusados = 0;
    int m_naoPagos = 0;
    qint64 m_lotePagamento = 0;
    QDate m_dataLote;  // of the first payment written off
};
