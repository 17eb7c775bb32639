#pragma once

#include "colunasretorno.h"
#include "nossonumero.h"

#include "kxformattext.h"
#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class TKxConnection;
class TKxColFormatList;

// The collection engine of the remittance and return wizards. The remittance
// (cnabremessa.cpp) picks the receivables a profile's accounts carry, writes
// them into the bank's file through the profile's remittance layout, gives
// each title its our number and check digits (TNossoNumero), and marks the
// titles as sent. The return (cnabretorno.cpp) reads the bank's file and moves
// the titles on, settling the paid ones through the receivables' settlement
// call. The wizard sets the options before the calls.
class TdmCNABProcEnv final : public QObject {
    Q_OBJECT
public:
    explicit TdmCNABProcEnv(QObject* owner = nullptr);
    ~TdmCNABProcEnv() override;

    // --- options
    qint64 Perfil = 0;
    QDate DataInicial;
    QDate DataFinal;
    bool FiltroVencimento = true;  // false: the period applies to the issue date
    bool OutrasEmpresas = false;
    bool Simulacao = false;
    int GerarBoletos = 0;  // 0 none, 1 make the slips, 2 make and e-mail them
    double PercMoraDia = 0;
    TKxDecimal ValorBoleto;
    // The folder of the file; empty: the profile's.
    QString Diretorio;

    std::function<void(TdmCNABProcEnv*)> OnProgresso;
    int Progresso = 0;

    // --- results of the last writing
    int QtdTitulos = 0;
    TKxDecimal ValorTotal;
    int SequenciaArquivo = 0;
    QString CaminhoArquivo() const;

    // What the slips need of the titles just written.
    struct TBoletosRemessa {
        bool Pedido = false;
        bool EnviaEmail = false;
        double PercMoraDia = 0;
        QString Tipo;  // "V" due date, "E" issue date
        QDate DataInicial;
        QDate DataFinal;
        QList<qint64> Chaves;
        QList<QPair<qint64, QString>> NossosNumeros;
    };
    const TBoletosRemessa& Boletos() const { return m_boletos; }

    void SelecionaPerfil(qint64 perfil);
    // Reads the profile's layout and the titles of the options for that kind of
    // collection ("R", "D", "U"); returns how many there are.
    int SelecionaTitulos(const QString& tipoCobranca);
    // Keys of the titles selected, in the order they are written.
    QList<qint64> TitulosSelecionados() const;
    // The titles listed by SelecionaTitulos, for the wizard's grid: a column of
    // VIEW_TITULOSCNAB of the row (null when the row or column does not exist).
    int TitulosCount() const { return int(m_selecionados.size()); }
    QVariant Titulo(int linha, const QString& coluna) const;

    // The collection instructions of a listed title, as the wizard's frame
    // shows and edits them; kept here until the confirmation saves them.
    struct TInstrucaoTitulo {
        TKxDecimal ValorMoraApartir;
        QDate DtMoraApartir;
        QString NumBancario;
        int DiasProtesto = 0;
        qint64 Instrucao1 = 0;  // 0: none
        qint64 Instrucao2 = 0;
        bool operator==(const TInstrucaoTitulo&) const = default;
    };
    TInstrucaoTitulo Instrucao(qint64 chave) const { return m_instrucoes.value(chave); }
    void SetInstrucao(qint64 chave, const TInstrucaoTitulo& instrucao);
    // The folder a profile writes into.
    QString PastaDoPerfil(qint64 perfil) const;
    // The receivables' situations by key, for the titles' grid.
    QHash<qint64, QString> DescricoesSituacao() const;
    // The collection instructions of the profile's bank: key and description.
    QList<QPair<qint64, QString>> InstrucoesBanco() const;
    // The confirmation of the wizard: every listed title goes to situation 2
    // when its key is selected, else to 1, and keeps the instructions edited;
    // all in one transaction.
    void GravaSelecao(const QList<qint64>& selecionados);
    // Writes the titles released to the bank (situation 2) into the file and
    // marks them as sent, all or nothing.
    void GeraRemessa();

    int NroBanco() const { return m_nroBanco; }
    bool UsaLotes(int nroBanco) const;

    void AddLog(const QString& texto);
    QString GetLog() const { return m_log; }

    TKxFormatText* Formato() { return &m_formato; }

    // --- return file
    // The return layout's version, read for bank 1 only: "CBR643" reads the
    // records "7" too.
    QString VersaoLayout;
    // The first account of the profile: the account of every settlement.
    qint64 ContaCorrente = 0;
    // The return file's name without folder: the document of every settlement.
    QString ArquivoRetorno;

    // One title record of the return file.
    struct TTituloRetorno {
        qint64 pk_crec = -1;  // -1: not found
        TKxDecimal TITULO_VALOR;
        QDate TITULO_VENCIMENTO;
        TKxDecimal TITULO_DESCONTO;
        TKxDecimal TITULO_VALOR_PAGTO;
        QDate TITULO_DATA_CREDITO;
        TKxDecimal TITULO_ABATIMENTO;
        TKxDecimal TITULO_VALOR_MULTA;
        TKxDecimal TITULO_JUROS_MORA;
        TKxDecimal TITULO_JUROS;
        TKxDecimal TITULO_OUTROS_CREDITOS;
        QString TITULO_NUMERO_NO_BANCO;
        QString Ocorrencia;
        // The bank's rejection reasons, code and description, on one line.
        QString Motivos;
        QString Processo;
        TKxDecimal Total_Acrescimos;
        TKxDecimal Total_Descontos;
        QDate TITULO_DATA_BAIXA;
        TKxDecimal TITULO_TARIFA;
        // The line of the file the record starts at, and why the program
        // refuses it (empty: taken); a refused record is never processed.
        int Linha = 0;
        QString Recusa;
    };
    const QVector<TTituloRetorno>& cdsTituloRetorno() const { return m_retorno; }

    // One title processed, for the summary listing.
    struct TResumoRetorno {
        QString TITULO_SITUACAO;
        QString TITULO_NUMERO;
        TKxDecimal TITULO_VALOR;
        TKxDecimal TITULO_ACRESCIMOS;
        TKxDecimal TITULO_DESC;
        TKxDecimal TITULO_TAR;
        TKxDecimal TITULO_Pago;
    };
    const QVector<TResumoRetorno>& Resumo() const { return m_resumo; }

    // Reads the return file named by the engine's folder and file name through
    // the profile's return layout; a file whose header does not belong to the
    // profile is refused in the log and leaves no row.
    void LeRetorno();
    // Applies the last reading to the titles: those whose keys are listed (and
    // are not received yet) move on, each title in a transaction of its own.
    void ProcessaRetorno(const QList<qint64>& lista);
    static QString DescricaoProcesso(const QString& processo);
    // The situation a title in `situacao` takes for the process (0: none) and,
    // when the rule refuses it, the critique.
    static int ValidaOcorrencia(const QString& processo, int situacao, QString* critica = nullptr);
    bool TarifaNoPagamento() const;
    // The session company's finance preference lets the user pick the paid
    // titles to settle ("sellancbaixaretcnab").
    bool SelecaoBaixaRetorno() const;
    // The receivable's document number; empty when there is none of that key.
    QString NumeroDocumento(qint64 chave) const;
    // The lines refused by the last reading and by the processing since, each
    // with its line number; the log lists them.
    const QVector<colunasretorno::TRecusa>& Recusas() const { return m_recusas; }
    int QtdRecebidos() const { return m_recebidos; }
    int QtdConfirmados() const { return m_confirmados; }
    int QtdRejeitados() const { return m_rejeitados; }

    // --- check digits of the our number (TNossoNumero)
    static QString DigitoBradesco(const QString& carteira, const QString& numero11)
    {
        return TNossoNumero::DigitoBradesco(carteira, numero11);
    }
    static QString DigitoCaixa(const QString& numero10) { return TNossoNumero::DigitoCaixa(numero10); }
    static QString DigitoSantander(const QString& numero12) { return TNossoNumero::DigitoSantander(numero12); }
    static QString DigitoSafra(const QString& numero12) { return TNossoNumero::DigitoSafra(numero12); }
    static QString DigitoMod10(const QString& texto20) { return TNossoNumero::DigitoMod10(texto20); }
    static QString DigitoConvenio(const QString& texto) { return TNossoNumero::DigitoConvenio(texto); }
    static QString DigitoHSBC(const QString& texto) { return TNossoNumero::DigitoHSBC(texto); }

private:
    using TLinha = QVector<QVariant>;

    QVector<TLinha> LeTitulos(bool soLiberados) const;
    void LeInstrucoes();
    QString Condicao(QVariantMap* params) const;
    QVariant V(const TLinha& linha, const char* coluna) const;
    QString T(const TLinha& linha, const char* coluna) const;
    QString Definicao(const QString& nome) const;

    TKxColFormatList* Inicia(const QString& nome);
    void Grava(const QString& nome);
    void PreencheDefinicoes(TKxColFormatList* r);
    void PreencheArquivo(TKxColFormatList* r, const QString& nome);
    void PreencheLote(TKxColFormatList* r);
    void PreencheTotais(TKxColFormatList* r);
    void PreencheTitulo(TKxColFormatList* r, const TLinha& t);
    void PreencheSacado(TKxColFormatList* r, const TLinha& t);
    void PreencheNossoNumero(TKxColFormatList* r, const TLinha& t);
    qint64 NossoNumeroDoTitulo(TKxColFormatList* r, const TLinha& t);
    void AtualizaTitulos(const QList<qint64>& chaves);

    TKxConnection* m_conexao;
    TKxFormatText m_formato;
    QMap<QString, QString> m_definicoes;
    QString m_log;
    int m_nroBanco = 0;
    qint64 m_layoutEnvio = 0;
    QString m_caminhoPerfil;
    QString m_tipoCobranca;
    QVector<TLinha> m_selecionados;
    QHash<qint64, TInstrucaoTitulo> m_instrucoes;
    QHash<qint64, TInstrucaoTitulo> m_instrucoesLidas;
    TBoletosRemessa m_boletos;

    // state of one writing
    int m_regArquivo = 0;
    int m_regLote = 0;
    int m_seqLote = 0;
    int m_lote = 0;  // batches of the file: 1 with batches, else 0
    int m_titulos = 0;
    TKxDecimal m_total;
    QDate m_dataServidor;
    QDateTime m_horaServidor;
    qint64 m_ultimoSimulado = 0;
    QHash<qint64, QString> m_nossoNumero;
    QList<QPair<qint64, QString>> m_ordemNossoNumero;
    class TFinCNABDef* m_perfil = nullptr;

    // --- return file
    bool ValidaCabecalho(const QString& registro);
    void LeTitulo(const QString& registro);
    qint64 LocalizaTitulo(TKxColFormatList* r);
    void CriticaTitulos();
    void ProcessaTitulo(qint64 chave, const QSet<qint64>& lista);
    void Recusa(int linha, qint64 chave, const QString& motivo);
    // Why a settlement of the record would not be what the bank paid for the
    // title's stored open balance; empty when it is.
    static QString CriticaPagamento(const TTituloRetorno& t, const TKxDecimal& saldo, const QString& numero);

    qint64 m_layoutRetorno = 0;
    qint64 m_tipoDoc = 0;
    bool m_numBancarioComoDocto = false;
    QDate m_dataBaixaArquivo;
    QVector<TTituloRetorno> m_retorno;
    QList<qint64> m_chavesRetorno;
    QVector<TResumoRetorno> m_resumo;
    QVector<colunasretorno::TRecusa> m_recusas;
    int m_recebidos = 0;
    int m_confirmados = 0;
    int m_rejeitados = 0;
};
