/*
 * Declares the items widget: its public datasets and controls are reached directly by the owning
 * screen, which must set the master and equipment key before loading or inserting items.
 */
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TLabelDbCheckBox;

// The preventive-maintenance items of one machine, with copy and paste of the
// items of another machine. Its rows are written with the machine's save.
class TmanEquipamentoItem final : public QWidget {
    Q_OBJECT
public:
    explicit TmanEquipamentoItem(QWidget* parent);
    ~TmanEquipamentoItem() override;

    TKxDataSet* qEquipamentoItemPrev;
    TKxDataSource* DsEquipamentoItemPrev;
    // Copy buffer filled by Copiar and read by Colar; nothing else clears it, so it survives a
    // change of machine.
    TKxDataSet* CDSTmpEquipamentoItemPrev;
    TKxToolNavigator* ToolNavigatorFrame;
    QPushButton* btnCopiar;
    QPushButton* btnColar;
    TKxDbGrid* dbgItens;
    QWidget* pnlEdicao;
    TKxLocateCode* FK_PRODUTO;
    TLabelDBEdit* QTDEPREVENTIVA;
    TLabelDBEdit* QTDEPROXIMATROCA;
    TLabelDBEdit* QTDETROCA;
    TLabelDBEdit* PERCMINPROXIMATROCA;
    TLabelDBEdit* ORDEM;
    TLabelDBEdit* LINHAPOSICAOIMPRESSAO;
    TLabelDBEdit* COLUNAPOSICAOIMPRESSAO;
    TLabelDbCheckBox* USARPOSICAOIMPRESSAO;

    void DefineMestre(TKxDataSet* mestre);
    // Must precede CarregaItens and any insert, which both read this key.
    void DefineEquipamento(const QString& equipamento) { m_equipamento = equipamento; }
    QString Equipamento() const { return m_equipamento; }
    void CarregaItens();
    void Copiar();
    void Colar();
    void HabilitaEdicao(bool sim);

private:
    // Navigator hooks: Before can veto through trap, After reacts to the outcome.
    void Before(int operation, bool& trap);
    void After(int operation, bool erroTrans);

    QString m_equipamento;
};
