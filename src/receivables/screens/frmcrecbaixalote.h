#pragma once

#include "crecbaixalotehandle.h"
#include "grfrmpadraowizard.h"
#include "kxvalues.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Baixa de Títulos a Receber em Lote": one payment received against many
// open titles. The user filters and marks at least two titles and gives the
// payment's data once; each title is then settled for its listed balance.
// With one title marked, the ordinary settlement screen takes it instead.
class TFrmCRecBaixaLote final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmCRecBaixaLote(QWidget* parent = nullptr);
    ~TFrmCRecBaixaLote() override;

    // "Informe os Dados para Filtragem"
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QRadioButton* rbPeriodoRecebimento;
    QRadioButton* rbPeriodoVencimento;
    QLineEdit* edtValorInicial;
    QLineEdit* edtValorFinal;
    QCheckBox* chkDocEspecifico;
    QLineEdit* edtNumDocto;
    QCheckBox* chkCliRecEspecifico;
    TKxLocateCode* FK_CliFor;
    QCheckBox* chkTipoCob;
    QComboBox* cbTipoCobranca;
    // "Informações da Baixa"
    QWidget* tsTitulos;
    TKxDbGrid* dbgTitulos;
    QLabel* StatusBar;
    QPushButton* KxButton1;  // "Marcar Todos"
    QPushButton* KxButton2;  // "Desmarcar Todos"
    QGroupBox* gbLote;
    QLineEdit* NumDoctoRec;
    QLineEdit* DtEmissaoDocto;
    QComboBox* FK_TipoDocAux;
    QDateEdit* dtpDataRecebimento;
    TKxLocateCode* FK_ContaCorrente;
    QLineEdit* ValorLote;
    QPushButton* btnBaixar;
    QPushButton* btnBaixaIndividual;

    TKxDataSet* qTitulos() const { return m_titulos.get(); }
    TKxDataSet* Lote() const { return m_lote; }
    TKxDecimal TotalMarcado() const { return m_total; }
    // The batch as typed.
    TLoteBaixaCRec DadosLote() const;
    // Chooses a form of receipt by key as the user would (0: none).
    void EscolheFormaRecebimento(int tipoDoc);

    void tsBeginShow();
    void tsTitulosShow();
    void chkCliRecEspecificoClick();
    void chkDocEspecificoClick();
    void chkTipoCobClick();
    void AbrirQuerys(bool abrir);
    void dbgTitulosAfterSelect();
    void KxButton1Click();
    void KxButton2Click();
    void FK_TipoDocAuxClick();
    void btnBaixarClick();
    void btnBaixaIndividualClick();

protected:
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void AtualizaMarcacao();
    void LimpaLote();
    void AbreTitulos();
    QString TipoCobrancaEscolhido() const;

    std::unique_ptr<TKxDataSet> m_titulos;
    TKxDataSource* m_dsTitulos;
    TKxDataSet* m_filtro;
    TKxDataSource* m_dsFiltro;
    TKxDataSet* m_lote;
    TKxDataSource* m_dsLote;
    TKxDecimal m_total;
    bool m_ativo = false;
};
