#pragma once

#include <QWidget>

class TKxDataSet;
class TKxDataSource;
class TLabelDBEdit;

// The delivery place of an equipment service contract, read-only: the exit
// screen shows it as "Entrega", the return screen as "Origem".
class TmanEquipamentoEntrega final : public QWidget {
    Q_OBJECT
public:
    enum TTipoLocal { Origem = 0, Entrega = 1 };

    TmanEquipamentoEntrega(QWidget* parent, TTipoLocal tipo);
    ~TmanEquipamentoEntrega() override;

    TKxDataSet* qFatContratoServico_Entrega;
    TKxDataSource* dsEntrega;
    TLabelDBEdit* ENDERECOENTREGA;
    TLabelDBEdit* NUMEROENTREGA;
    TLabelDBEdit* COMPLEMENTOENTREGA;
    TLabelDBEdit* BAIRROENTREGA;
    TLabelDBEdit* CEPENTREGA;
    TLabelDBEdit* MUNICIPIOENTREGA;
    TLabelDBEdit* UFENTREGA;
    TLabelDBEdit* LOCALENTREGA;

    TTipoLocal TipoLocal() const { return m_tipo; }
    QString Palavra() const;
    void DefineDataSetOrigem(TKxDataSet* dataSet) { m_origem = dataSet; }
    void DefineContrato(qint64 contrato) { m_contrato = contrato; }
    void CarregaLocal();

private:
    TTipoLocal m_tipo;
    TKxDataSet* m_origem = nullptr;
    qint64 m_contrato = 0;
};
