#pragma once

#include "customprocess.h"
#include "kxvalues.h"

#include <QDate>
#include <QMap>
#include <QPair>
#include <QVector>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TFinCheque;
class TImpressoraCheque;
class TKxPrinterText;
class TPosicionadorCheque;

// Where a field of the cheque prints: 1-based line and column inside one
// cheque, and the columns the two words lines may fill.
struct TCampoCheque {
    double Linha = 0;
    double Coluna = 0;
    double Colunas = 0;
};

// Prints payment cheques on the layout of the account's bank and records the
// ones the user says came out right. One cheque (the current properties) or a
// queue of cheques kept in the parameter tree under "Cheques." + n.
// Recording runs in the caller's transaction, as the recorder does.
class TPrintCheque : public TCustomProcess {
public:
    TPrintCheque();
    ~TPrintCheque() override;

    // The current cheque.
    TKxDecimal Valor;
    QString Favorecido;
    QString Descricao;
    QDate DataEmissao;
    QString Estado;
    QString Municipio;
    QString NumCheque;
    QString Banco;
    qint64 ContaCorrente = 0;
    QString TipoFavorecido;
    QString Baixas;
    QString Indice;
    qint64 CliFor = 0;
    qint64 CPag = 0;
    qint64 PkCheque = 0;
    bool Impresso = false;

    // The run.
    qint64 MovCtaCorr = 0;
    bool MostraTelaEmissao = false;
    bool Copia = false;
    QString ProximoNumero;
    QString Titulos;
    // The company's choice to skip the printing itself (the cheques are
    // still confirmed and recorded).
    bool IgnorarImpressao = false;
    // The finance preference's choice to list the paid titles on copies.
    bool CopiaInfoComple = false;

    // The layout, after CarregaLayout.
    QString TypePrinter;
    bool Matricial = false;
    int QtdChequesPorPagina = 1;
    double GridLines = 19;
    double GridColumn = 80;
    double AlturaCheque = 19;
    double LarguraCheque = 70;
    double QtdLinhasMargem = 0;
    QString PortaCheque;
    int ModeloImpressora = 0;
    QMap<QString, TCampoCheque> Campos;

    // The texts of the current cheque, after PreparaTextos.
    QString Linha1Extenso;
    QString Linha2Extenso;
    QString NomeMes;
    int Dia = 0;
    int Ano = 0;

    bool Execute() override { return Executa(); }
    // Copies when Copia is set, else the cheques; true when printing went through.
    bool Executa();

    void CarregaLayout();
    void SetMunicipio(const QString& municipio);
    void PreparaTextos();

    void LimpaCheques();
    int QtdCheques() const { return m_qtd; }
    void AdicionaCheque();
    void CarregaCheque(int n);
    void Primeiro() { m_posicao = -1; }
    // Loads the next entry; true once past the last.
    bool Proximo();
    bool ImpressoNaFila(int n) const;
    void SetImpresso(int n, bool impresso);
    void SetNumCheque(int n, const QString& numero);
    void SetPkCheque(qint64 chave);
    qint64 ProximoCheque(qint64 conta);

    bool Imprime();
    bool ImprimeCopia();
    void GravaCheques();
    // The text-printer output of the cheques not yet printed (all in copy mode).
    bool ImprimeMatricial();
    // The titles a cheque paid and the control block, below its year line.
    void ImprimeCopiaMatricial(int linhaAno);
    // The page-printer output, in centimetres on a paper of the cheque's size
    // (times the cheques a sheet for a queue); false when the job did not start.
    bool ImprimePagina();
    void ImprimeCopiaPagina(TPosicionadorCheque& saida, double topo, double alturaLinha);
    // The printed text of each field of the current cheque.
    QVector<QPair<QString, QString>> TextosCampos();

    // The dedicated cheque printers: one cheque a run, on the layout's port.
    bool ImprimeBematech();
    bool ImprimeImprecheq();
    // The value as the Imprecheq printer takes it: cents, 14 digits.
    static QString ValorImprecheq(const TKxDecimal& valor);
    std::function<std::unique_ptr<TImpressoraCheque>()> CriaImpressoraCheque;

    // Where the page printer draws: the printer chosen, or this PDF file.
    QString ArquivoPdf;
    std::function<std::unique_ptr<TPosicionadorCheque>()> CriaPosicionador;

    // The text printer of the run; tests point it at a file.
    TKxPrinterText& Impressora() { return *m_impressora; }
    // The screens a run shows, replaceable by tests: the issue form (false
    // when cancelled) and the confirmation (0 confirm marked, 1 print
    // unmarked, 2 ignore all).
    std::function<bool(TPrintCheque&)> MostraTela;
    std::function<int(TPrintCheque&)> Confirma;
    // The first number of a run without the issue form; empty when cancelled.
    std::function<QString(const QString& proposta)> PedeNumero;
    QWidget* Owner = nullptr;

private:
    QString Chave(int n, const char* campo) const;
    void EscreveCampos(int deslocamento);
    void MarcaImpresso(int n);

    std::unique_ptr<TFinCheque> m_cheque;
    std::unique_ptr<TKxPrinterText> m_impressora;
    int m_qtd = 0;
    int m_posicao = -1;
};
