#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TContratoManutencaoGerarNotaFiscalHandle;

// "Gerar Nota Fiscal": the contracts of a company billed up to a date, all
// clients or the contracts marked one by one, for real or as a simulation
// whose notes can be printed as a check list or turned into the month's
// cash-flow forecast titles.
class TfrmContratoGerarNotaFiscal final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmContratoGerarNotaFiscal(QWidget* parent = nullptr);
    ~TfrmContratoGerarNotaFiscal() override;

    QWidget* tsClientes;
    QWidget* tsNotas;
    QComboBox* cbEmpresa;
    QDateEdit* edtGerarAte;
    QCheckBox* chkSimulacao;
    QComboBox* cbContratoTipo;
    QComboBox* cbGrupoProd;
    QComboBox* cbPeriodoCobranca;
    QCheckBox* chkTodosClientes;
    QLineEdit* edtLetraInicial;
    QLineEdit* edtLetraFinal;
    QTableWidget* grdClientes;
    QLabel* lblClientes;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QTableWidget* grdNotas;
    QLabel* lblNotas;
    QPushButton* btnImprimir;
    QPushButton* btnGerarPrevisao;

    TContratoManutencaoGerarNotaFiscalHandle* Handle() const { return m_handle.get(); }

    // Asks the last day of the forecast month; false when the user gives up.
    // Tests answer it themselves.
    std::function<bool(QDate& data)> PedeDataPrevisao;

    void SelecionaClientes();
    void MarcaLinha(int linha, bool marcada);
    void GeraNotas();
    void GeraPrevisao();
    void Imprime();

    static const QString MsgCotacao;
    static const QString MsgLetras;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void CarregaListas();
    void MostraNotas();

    std::unique_ptr<TContratoManutencaoGerarNotaFiscalHandle> m_handle;
};
