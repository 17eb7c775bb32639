#pragma once

#include "formpadraosql.h"

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QVector>

class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TfinCRecAuto;
class TfinPreferencia;
class TKxDataSet;
class TKxDataSource;
class TKxEdit;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLookUpForm;
class TmanApropFinanRateio;

// "Cadastro de Receitas Fixas": the single fixed revenues of the session
// company, their collection terms and apportionment, the generation of their
// titles and the list of the titles they made.
class TmanCRecAuto : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanCRecAuto(QWidget* parent = nullptr);
    ~TmanCRecAuto() override;

    TKxDataSet* qCRecAuto;
    TKxDataSource* DS;
    TLookUpForm* LookUpForm1;
    QGroupBox* PanelSuperior;
    TLabelDBComboBox* TipoMovto;
    TLabelDBEdit* Descricao;
    TLabelDBEdit* DiaVencto;
    TLabelDBEdit* QtdeParcelas;
    TLabelDBEdit* ValorParcela;
    TLabelDBEdit* NumDocto;
    QComboBox* TipoReceita;
    TKxLocateCode* FK_CliFor;
    TKxLocateCode* FK_Indice;
    TLabelDBEdit* MESANOINICIAL;
    TKxEdit* MesAnoFinal;
    TLabelDBComboBox* periodicidade;
    QTabWidget* KxPageControl2;
    QWidget* tbsGeral;
    QWidget* tbsInstrCobr;
    QWidget* TbsRateioApropriacao;
    TKxLocateCode* FK_ApropFinan;
    TKxLocateCode* FK_CentroCusto;
    TLabelDBComboBox* TipoJurosApartir;
    TLabelDBEdit* QtdeDiasJurosApartir;
    TLabelDBEdit* PercJurosApartir;
    TLabelDBEdit* ValorMultaApartir;
    TLabelDBEdit* QtdeDiasMultaApartir;
    TKxEdit* PercMultaApartir;
    TLabelDBComboBox* FK_TipoCobranca;
    TKxLocateCode* FK_ContaCorrente;
    TLabelDBEdit* ValorMoraDiaria;
    TLabelDBEdit* QtdeDiasMoraApartir;
    TLabelDBEdit* DiasProtesto;
    QPushButton* btnGerarReceitas;
    QPushButton* btnCancelarReceitas;
    TmanApropFinanRateio* fraRateio;

    // The template's checks: all fields for the navigator (sender null), else
    // the field named like the sender. False after showing the first error.
    bool ValidaDados(QObject* sender = nullptr);
    // The apportionment against the instalment value; false after its message.
    bool ValidaRateio();
    void ValorParcelaExit();
    void ValorMultaApartirExit();
    void PercMultaApartirExit();
    void PercJurosApartirExit();
    void CalculaMesAnoFinal();
    void TipoReceitaClick();
    void btnGerarReceitasClick();
    void btnCancelarReceitasClick();
    // "% Multa" as the fine over the instalment value.
    void MostraPercMulta();

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;
    // Batch templates: the clients the run bills, in order.
    virtual QVector<qint64> ClientesDaLista() const { return {}; }
    // After a template was shown or its key changed.
    virtual void ModeloMostrado() {}

    // Batch templates ("1") are kept by the batch screen, single ones ("0") here.
    bool m_lote = false;
    TEntidadeCustom::Ptr<TfinCRecAuto> m_entidade;

private:
    void HabilitaEdicao(bool sim);
    void ApontaFrame();
    void GravaRateio();
    TKxDecimal Valor(const char* campo) const;
    bool Editando() const;

    TEntidadeCustom::Ptr<TfinPreferencia> m_preferencia;
    QString m_chave = QStringLiteral("-1");
    bool m_pesquisaCriada = false;
};
