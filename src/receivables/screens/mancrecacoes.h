#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class QPushButton;
class QWidget;
class TKxClientDataSet;
class TmanCRec;

// The buttons of the receivable titles screen that act on the title shown:
// settle it, release or return it to the bank, protest it, confirm it in the
// bank's name, the client's balance and credit analysis, renegotiation, the
// expected-receipt date and the documents behind the title. Each change of
// situation runs from question to commit in one transaction.
class TmanCRecAcoes final : public QObject {
    Q_OBJECT
public:
    explicit TmanCRecAcoes(TmanCRec* tela);
    ~TmanCRecAcoes() override;

    QWidget* pnlAcoes;
    QPushButton* btnBaixaTitulo;
    QPushButton* btnLiberarBanco;
    QPushButton* btnProtestar;
    QPushButton* btConfBanco;
    QPushButton* btnConsAdiantamentos;
    QPushButton* spAnaliseCredito;
    QPushButton* spRenegociacao;
    QPushButton* btnBoletos;
    QPushButton* BtnDiscador;
    QPushButton* btnData;
    QPushButton* btnConsultaCliFor;
    QPushButton* btnConsultaMovCtaCorr;

    // Enabling and captions by the title's situation and the screen's flags.
    void AtualizaBotoes();

    void btnBaixaTituloClick();
    void btnLiberarBancoClick();
    void btnProtestarLiberarParaProtestoClick();
    void btConfBancoClick();
    void btnConsAdiantamentosClick();
    void spAnaliseCreditoClick();
    void spRenegociacaoClick();
    void btnBoletosClick();
    // Asks the date; the question's Yes writes it.
    void btnDataClick();
    // Writes the expected-receipt date of the current title in one transaction.
    void GravaPrevisao(const QDate& data);
    void btnConsultaMovCtaCorrClick();
    // Opens the document of the current traceability row.
    void dbgDblClick();

private:
    int Situacao() const;
    // The title's account movements, listed until the bank screens exist.
    void MostraMovimentos();

    TmanCRec* m_tela;
};
