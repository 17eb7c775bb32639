#pragma once

#include "procpagar.h"

#include "cpagbaixalotehandle.h"

#include <QSet>

class QComboBox;
class QGroupBox;
class QLabel;

// "Baixa de Títulos a Pagar em Lote": the open titles written off together as
// one payment (date, form, account and document), each for its whole open
// balance. Titles beyond the user's approval limit cannot be chosen. The
// cheques or borderôs the write-offs then wait for are printed from here.
class TProcCPagBaixaLote : public TprocPagar {
    Q_OBJECT
public:
    explicit TProcCPagBaixaLote(QWidget* parent = nullptr);
    ~TProcCPagBaixaLote() override;

    TKxDataSet* qGeralAux;
    QGroupBox* grpLote;
    TKxEdit* NUMDOCTOPAG;
    TKxEdit* DTEMISSAODOCTO;
    QComboBox* FK_TipoDocAux;
    TKxEdit* DtPagamentoAux;
    QDateEdit* dtpDataPagamento;
    TKxLocateCode* FK_ContaCorrenteBaixaLote;
    TKxEdit* ValorLote;
    QPushButton* btReverAutorizacao;
    QPushButton* btnBaixar;
    QPushButton* btnBaixaIndividual;
    QPushButton* btnImprimirCheque;
    QPushButton* btnImprimirBordero;
    QWidget* pnlLegenda;
    QLabel* StatusPainel1;
    QLabel* StatusPainel2;
    QLabel* StatusPainel3;

    bool AlcadaEmUso() const { return m_alcadaEmUso; }
    TKxDecimal ValorSelecionado() const { return m_valorSelecionado; }
    bool ChequesPendentes() const { return m_chequesPendentes; }
    bool BorderosPendentes() const { return m_borderosPendentes; }
    qint64 ContaImpressao() const { return m_contaImpressao; }
    // The batch as the row holds it.
    TLoteBaixaCPag Lote() const;
    // Green within the limit or authorised, blue waiting for authorisation,
    // red beyond it.
    QColor CorDoTitulo(qint64 chave) const;

    void RevisaAlcadas();
    void AtualizaBotoes();
    void AtualizaBotoesImpressao();
    void AjustaDocumentoLote();
    bool ValidaLote();
    void BaixarLote();
    void btnBaixaIndividualClick();
    void ImprimeChequesLote();
    void ImprimeBorderosLote();
    void LimpaLote();
    void dbgDblClick();

    // Called with each wizard this screen opens, before it is shown (tests
    // drive it).
    std::function<void(QDialog*)> AntesDeAbrir;

protected:
    void FormCreate() override;
    void tbsSelRegistrosShow() override;
    void ProcessPage() override;

private:
    void dbgAfterSelect();
    bool VerificaAlcada();
    bool VerificaSolicitacao();
    void ResetaLote();
    void GravaLote(const char* campo, const QVariant& valor);

    bool m_alcadaEmUso = false;
    TKxDecimal m_valorSelecionado;
    QSet<qint64> m_foraAlcada;
    QSet<qint64> m_comSolicitacao;
    bool m_chequesPendentes = false;
    bool m_borderosPendentes = false;
    qint64 m_contaImpressao = 0;
    bool m_desmarcando = false;
};
