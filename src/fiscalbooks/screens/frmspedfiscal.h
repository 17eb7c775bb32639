#pragma once

#include "grfrmpadraowizard.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TEnvironmentPesist;
class TKxEditNum;
class TLookUpForm;
class TSpedFiscalHandle;

// "SPED - Fiscal": the EFD ICMS/IPI file of the session company. The period,
// destination and options are collected over three pages, checked when the
// user moves on to the IPI page, and the file is written when the last page
// is shown. The account code and the destination are kept per user.
class TFrmSpedFiscal final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmSpedFiscal(QWidget* parent = nullptr);
    ~TFrmSpedFiscal() override;

    // Page "Sped Fiscal".
    QDateEdit* DataIni;
    QDateEdit* DataFin;
    QLineEdit* JvFilenameDestino;
    QPushButton* btnDestino;
    QRadioButton* rbOriginal;
    QRadioButton* rbSubstituto;
    QLineEdit* JvFilenameFiscal;
    QPushButton* btnFiscal;
    QLineEdit* edCtaContabil;
    QCheckBox* chkC170;
    QCheckBox* CkbFatura;
    QCheckBox* CkbInventario;
    QCheckBox* CkbPrimeiraEntrega;
    QComboBox* MotInventario;
    // Page "IPI".
    QWidget* tsIPI;
    QComboBox* cboApuracaoIPI;
    TKxEditNum* KxEditNumOutDebIPI;
    TKxEditNum* KxEditNumOutCredIPI;
    TKxEditNum* KxEditNumSaldoIPI;
    QLineEdit* KxLAjuste;
    TLookUpForm* LookUpForm1;
    // Page "ECF".
    QWidget* tsECF;
    QLineEdit* JvFilenameECF;
    QPushButton* btnECF;
    QListWidget* lstECF;
    TKxEditNum* EdtAliqPis;
    TKxEditNum* EdtAliqCofins;
    // Page "Exportar".
    QWidget* tsExportar;
    QLabel* lblResultado;

    // 0 original, 1 substitute.
    int Finalidade() const;
    // Adds a fiscal-printer file to the list unless it is there.
    void AdicionaArquivoECF(const QString& arquivo);
    const QString& DescricaoAjuste() const { return m_descricaoAjuste; }

    // The file dialog (caption, filter, start); tests answer in its place.
    static std::function<QString(QWidget* parent, const QString& titulo, const QString& filtro,
                                 const QString& inicial)>
        EscolheArquivo;
    // The session company's key; tests point it at their own.
    static std::function<int()> EmpresaSessao;

protected:
    void FormCreate() override;
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void CarregaPreferencias();
    void GravaPreferencias();
    void ConfereParametros();
    void VoltaParametros(QWidget* foco);
    void Exporta();

    TEnvironmentPesist* m_ambiente = nullptr;
    QString m_descricaoAjuste;
};
