#pragma once

#include "kxvalues.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;

// The taxes withheld on a title, the "Impostos" page of the title screens:
// one row per tax, their total, and never more than the title's value (a new
// or edited row counts with every other row). The owner names the tables and
// columns (checked as identifiers); rows change only on a title whose
// situation is 100.
class TmanImpostoRateio : public QWidget {
    Q_OBJECT
public:
    explicit TmanImpostoRateio(QWidget* owner);
    ~TmanImpostoRateio() override;

    QString TabelaImposto;
    QString CampoFK;
    QString TabelaTitulo;
    QString CampoPK;
    qint64 PkTitulo = 0;
    TKxDecimal ValorTitulo;
    bool HabilitaGrade = false;

    int Situacao() const { return m_situacao; }
    TKxDecimal TotalImpostos() const { return m_totalImpostos; }
    TKxDecimal Diferenca() const { return m_diferenca; }

    TKxDataSet* qImpostos;
    TKxDataSource* dsImpostos;
    QWidget* pnlEdit;
    TKxDbGrid* dbg;
    TKxToolNavigator* ToolNavigatorFrame;
    QWidget* pnlEdit2;
    TKxLocateCode* FK_Imposto;
    TLabelDBEdit* VALOR;
    TKxEdit* edtValorTotal;

    void SetDataSetMestre(TKxDataSet* mestre);
    void SetPkTitulo(qint64 pkTitulo) { PkTitulo = pkTitulo; }
    void SetSituacao(int situacao);
    void HabilitaEdicao(bool habilita);
    void CarregaRateio();
    void AgrupaRateio();
    // Recomputes and shows the total of the taxes.
    TKxDecimal AtualizaTotal();
    // Leaving the tax of a new row: false when the tax is on the title already.
    bool FK_ImpostoExit();
    bool ValidaLinha();

private:
    void ChecaLinha();
    void NavegadorAntes(int operation, bool& trap);
    void NavegadorDepois(int operation, bool erroTrans);
    void AplicaSituacao();
    TKxDecimal ValorDaLinha() const;
    qint64 ImpostoDaLinha() const;

    QPointer<TKxDataSet> m_mestre;
    int m_situacao = 0;
    bool m_habilitado = false;
    TKxDecimal m_totalImpostos;
    TKxDecimal m_diferenca;
    TKxDecimal m_valorAntesEdicao;
    QMap<qint64, TKxDecimal> m_resumo;
};
