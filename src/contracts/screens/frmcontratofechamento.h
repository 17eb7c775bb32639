#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>
#include <QVector>

#include <memory>

class QLabel;
class QPushButton;
class TContratoFechamentoHandle;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDBEdit;
class TKxDbGrid;
class TKxLocateCode;

// "Fechamento": closes the hour-sold contracts of a period from the time
// entries of their service orders. The contracts, their entries with the
// hours split by the working-hour table and the item's unbilled closing are
// shown; the selected entries become the item's closing.
class TFrmContratoFechamento : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmContratoFechamento(QWidget* parent = nullptr);
    ~TFrmContratoFechamento() override;

    // The month before `hoje`: its first and last days.
    static void PeriodoPadrao(const QDate& hoje, QDate& inicio, QDate& fim);
    // "0800-1800" shown as "08:00-18:00".
    static QString PeriodoComDoisPontos(const QString& periodo);

    TContratoFechamentoHandle* Handle() const { return m_handle.get(); }
    TKxClientDataSet* Parametros() const { return m_parametros.get(); }
    TKxDataSet* Contratos() const { return m_contratos.get(); }
    TKxDataSet* OS() const { return m_os.get(); }
    TKxDataSet* Faturamento() const { return m_faturamento.get(); }

    void CarregaProcesso();
    void ContratoClick();
    // Computes the current entry when never computed, then shows its hours.
    void OSClick();
    void MarcarTodasClick();
    // The keys of the ticked entries, in grid order.
    QVector<qint64> Selecionadas() const;
    void GerarFaturamentoClick();

    QWidget* tsProcesso;
    TKxDBEdit* DataInicial;
    TKxDBEdit* DataFim;
    TKxLocateCode* Fk_ContratoTipo;
    TKxLocateCode* Fk_GrupoProd;
    TKxLocateCode* Fk_Clifor;
    TKxDbGrid* grdContratos;
    TKxDbGrid* grdOS;
    TKxDbGrid* grdFaturamento;
    QLabel* lblNormal;
    QLabel* lblFaixa1;
    QLabel* lblFaixa2;
    QLabel* lblFaixa3;
    QLabel* lblValores;
    QPushButton* lblMarcarTodas;
    QPushButton* btnGerarFaturamento;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MostraHoras();

    std::unique_ptr<TContratoFechamentoHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_parametros;
    std::unique_ptr<TKxDataSet> m_contratos;
    std::unique_ptr<TKxDataSet> m_os;
    std::unique_ptr<TKxDataSet> m_faturamento;
    TKxDataSource* m_dsParametros;
    TKxDataSource* m_dsContratos;
    TKxDataSource* m_dsOS;
    TKxDataSource* m_dsFaturamento;
};
