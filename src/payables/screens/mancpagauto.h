#pragma once

#include "entidadecustom.h"
#include "formpadraosql.h"
#include "kxvalues.h"

#include <functional>
#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QComboBox;
class QLabel;
class TKxDataSet;
class TKxDataSource;
class TKxDBComboBox;
class TKxLocateCode;
class TLabelDBEdit;
class TLookUpForm;
class TfinCPagAuto;
class TfinPreferencia;
class TmanApropFinanRateio;

// "Cadastro de Despesas Fixas": keeps the templates of recurring payables
// with their late charges and apportionment, generates their titles, shows
// the titles generated and deletes a template with its open titles.
class TmanCPagAuto : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanCPagAuto(QWidget* parent = nullptr);
    ~TmanCPagAuto() override;

    // Asks for one line of text; false when cancelled. Tests answer in its place.
    static std::function<bool(QWidget*, const QString& titulo, const QString& pergunta, const QString& proposto,
                              QString* resposta)>
        PedeTexto;

    TKxDataSet* qCPagAuto;
    TKxDataSource* dsCPagAuto;
    TLookUpForm* LookUpForm1;
    QWidget* pnlEdit;
    QTabWidget* KxPageControl2;
    QWidget* tsGeral;
    QWidget* tsAcrescimos;
    QWidget* tsPagtoEletronico;
    QWidget* tsRateio;
    TKxDBComboBox* TipoMovto;
    TLabelDBEdit* NUMDOCTO;
    QComboBox* TipoDespesa;
    TKxLocateCode* FK_CliFor;
    TLabelDBEdit* QtdeParcelas;
    TLabelDBEdit* DiaVencto;
    TLabelDBEdit* ValorParcela;
    TLabelDBEdit* ValorTotal;
    TLabelDBEdit* MESANOINICIAL;
    QLineEdit* edtMesAnoFinal;
    TKxDBComboBox* periodicidade;
    TKxDBComboBox* AJUSTADTPREVISAO;
    TKxLocateCode* FK_Indice;
    TLabelDBEdit* Descricao;
    TKxLocateCode* FK_ApropFinan;
    TKxLocateCode* FK_CentroCusto;
    QLabel* pnlVidaApropriacao;
    QLabel* pnlVideCentroCusto;
    QDateEdit* dtEmissao;
    QDateEdit* dtEntrada;
    TKxDBComboBox* TipoJurosApartir;
    TLabelDBEdit* QtdeDiasJurosApartir;
    TLabelDBEdit* PercJurosApartir;
    TLabelDBEdit* ValorMultaApartir;
    TLabelDBEdit* QtdeDiasMultaApartir;
    QLineEdit* edtPercMulta;
    TKxLocateCode* FK_ContaCorrente;
    TLabelDBEdit* ValorMoraApartir;
    TLabelDBEdit* QtdeDiasMoraApartir;
    TLabelDBEdit* DiasProtesto;
    TmanApropFinanRateio* fraRateio;
    QPushButton* btnGerarDespesas;
    QPushButton* btnCancelarDespesas;
    QPushButton* btReprocessar;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    void ReSelectGrade();
    void HabilitaEdicao(bool ligado);
    void ConfiguraRateio();
    void MostraPaineisRateio();
    void AjustaRateioUnico();
    // Aborts (after its message) when the apportionment does not make the value.
    void ValidaRateio();
    // The whole template, or one field; aborts after showing the errors.
    void ValidaDados(const QString& campo = QString());
    void AtualizaMesAnoFinal();
    QString PercentualMulta();
    TKxDecimal ValorMultaPorPercentual();
    // Fills the instalment value and the last month; checks the quantity
    // unless the focus merely passed through it.
    void QtdeParcelasExit(bool soPassou = false);
    void TipoDespesaClick();
    void MostraTipoDespesa();
    void btnGerarDespesasClick();
    void btnCancelarDespesasClick();
    void btReprocessarClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaDados();
    void CriaAbas();
    bool EmEdicao() const;
    qint64 Chave() const;
    TKxDecimal ValorDoCampo(const char* campo) const;
    void LinhaDeRateio();
    void GravaRateio(qint64 chave);

    TEntidadeCustom::Ptr<TfinCPagAuto> m_modelo;
    TEntidadeCustom::Ptr<TfinPreferencia> m_preferencia;
    qint64 m_chaveGravada = 0;
    QString m_filtroFornecedor;
};
