#pragma once

#include "formpadraogeral.h"

#include <QWidget>

class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TLabelDBEdit;
class TLookUpForm;

// "Consulta Equipamentos": the machines of the session company with their
// situation, and one machine's exits and returns.
class TmanConsEquipamentos final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanConsEquipamentos(QWidget* parent = nullptr);
    ~TmanConsEquipamentos() override;

    // Set by the caller before showing.
    qint64 Empresa = 0;
    QString Produto;
    // In: a machine the caller passes; out: the last one chosen in the search.
    QString Equipamento;

    QTabWidget* pgcConsulta;
    QWidget* tsEquipamentos;
    QWidget* tsHistorico;
    TLookUpForm* LookUpForm1;
    TKxDataSet* qSelHistorico;
    TKxDataSource* dsHistorico;
    TKxDbGrid* DBGHistorico;
    TKxEdit* edtSituacao;
    TKxEdit* edtDescricao;
    TKxEdit* edtEquipamento;

    static QString SqlPesquisa();
    // The history of the machine chosen in the search.
    void CarregaHistorico();
    // The history of one machine, as the query orders it.
    void CarregaHistorico(const QString& equipamento);

protected:
    void FormCreate() override;
    void FormShow() override;
    void done(int resultado) override;
};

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
