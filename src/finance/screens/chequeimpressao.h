#pragma once

#include "formpadraogeral.h"
#include "kxvalues.h"

#include <QDate>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKxEdit;
class TPrintCheque;

// "Impressão de Cheque": the number, date and payee of one cheque, the printer
// it goes to, and a preview of what prints. Confirmed, the cheque process
// takes the values back.
class TChequeImpressao final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TChequeImpressao(QWidget* parent = nullptr);
    ~TChequeImpressao() override;

    // Fills the form from the process, shows it and, when confirmed, hands
    // number, account, payee, date, bank and printer back. False when cancelled.
    static bool Executa(TPrintCheque& processo);

    // What the process hands in.
    void Carrega(const TPrintCheque& processo);
    // The printers installed, with the layout's port last.
    void PreencheImpressoras(const QString& porta);

    bool Confirmado() const { return m_confirmado; }
    QString Banco() const { return m_banco; }
    QDate Data() const;
    QString Impressora() const;

    QComboBox* cbImpressora;
    QLineEdit* NUMCHEQUE;
    QLineEdit* FK_CONTACORRENTE;
    TKxEdit* DATAEMISSAO;
    QDateEdit* dtpDataEmissao;
    QLineEdit* FAVORECIDO;
    QButtonGroup* rgNominal;
    QRadioButton* rbNominal0;
    QRadioButton* rbNominal1;
    QLabel* lblValorCheque;
    QLabel* lblExtensoValor;
    QLabel* lblFavorecido;
    QLabel* lblDataEmissaoCheque;
    QPushButton* btnImprimir;
    QPushButton* btnCancelar;

    void btnImprimirClick();
    void Nominal(int entrada);
    void AtualizaPrevia();

private:
    TKxDecimal m_valor;
    qint64 m_conta = 0;
    QString m_favorecido;
    QString m_municipio;
    QString m_banco;
    bool m_confirmado = false;
    bool m_sincronizando = false;
};
