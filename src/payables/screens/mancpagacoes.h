#pragma once

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;
class TmanCPag;

// The buttons of the payable titles screen that act on the title shown: pay
// it, move it to another supplier, bring it back from the bank's states,
// confirm it in the bank's name, copy it, renegotiate it, the supplier's
// balance and register and the document behind the title. Each change of
// situation and the copy run from question to commit in one transaction.
class TmanCPagAcoes final : public QObject {
    Q_OBJECT
public:
    explicit TmanCPagAcoes(TmanCPag* tela);
    ~TmanCPagAcoes() override;

    QWidget* pnlAcoes;
    QPushButton* btnBaixaTitulo;
    QPushButton* btnConsAdiantamentos;
    QPushButton* btnTransf;
    QPushButton* btnRetornarPendente;
    QPushButton* btnConfirmarBanco;
    QPushButton* btnCopiarDocto;
    QPushButton* spRenegociacao;
    QPushButton* btnConsultaCliFor;
    QPushButton* btnConsultaMovCtaCorr;

    // Enabling, hints and visibility by the title's situation and the screen's flags.
    void AtualizaBotoes();

    void btnBaixaTituloClick();
    void btnTransfClick();
    void btnRetornarPendenteClick();
    void btnConfirmarBancoClick();
    // Copies the title shown and opens the copy; its key.
    qint64 btnCopiarDoctoClick();
    void spRenegociacaoClick();
    void btnConsAdiantamentosClick();
    void btnConsultaCliForClick();
    void btnConsultaMovCtaCorrClick();
    // Opens the document of the current traceability row.
    void dbgDblClick();

    // The text "&Retornar como Pendente" shows as its hint when it is not available.
    static QString DicaRetornoIndisponivel();

private:
    int Situacao() const;

    TmanCPag* m_tela;
};
