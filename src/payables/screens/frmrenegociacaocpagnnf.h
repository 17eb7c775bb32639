#pragma once

#include "frmrenegociacaotitulo.h"
#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TLabelDBEdit;
class TfinCPag;

// One new instalment of a renegotiation.
struct TParcelaCPag {
    QString Titulo;
    QDate DtVencto;
    TKxDecimal Valor;
};

// "Renegociação de Títulos a Pagar": replaces one open payable title by new
// instalments. What is owed is corrected by interest, fine and a financial
// expense, split in instalments the user may adjust, and written (new titles
// and the old one's write-off by renegotiation) whole or not at all.
class TFrmRenegociacaoCPagNNF final : public TFrmRenegociacaoTitulo {
    Q_OBJECT
public:
    explicit TFrmRenegociacaoCPagNNF(QWidget* parent = nullptr);
    ~TFrmRenegociacaoCPagNNF() override;

    // The caller's loaded title (not owned), set before the wizard is shown.
    void SetTitulo(TfinCPag* titulo) { m_titulo = titulo; }
    // True once the instalments were written.
    bool Renegociado() const { return m_renegociado; }

    QLineEdit* edtJurosAPartir;
    QDateEdit* dtpJurosAPartir;
    QLineEdit* edtMultaAPartir;
    QDateEdit* dtpMultaAPartir;
    QPushButton* SpeedButton1;
    TLabelDBEdit* DtVencto;
    TLabelDBEdit* Valor;

    void PercMultaExit() override;
    void ValorMultaExit() override;
    void rgAplicarJurosAteClick() override;
    // "Recalcular".
    void SpeedButton1Click();
    void tsParcelasShow() override;
    void tsProcessoShow() override;

    // The first due date: month `mes` on day `dia` (the month's last day when
    // shorter) of the title's due year, the year after when `mes` comes
    // before the due month.
    static QDate PrimeiroVencimento(const QDate& vencimentoTitulo, int mes, int dia);
    // n instalments of the total to the cent, the rounding difference taken
    // off the first or put on the last, monthly from the first due date on
    // day `dia` (the month's last day when shorter).
    static QList<TParcelaCPag> MontaParcelas(const QString& numero, const TKxDecimal& total, int n,
                                             const QDate& primeiro, int dia);

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;

private:
    bool ConfereParcelas();
    QDate VencimentoTitulo() const;

    TfinCPag* m_titulo = nullptr;
    bool m_renegociado = false;
};
