#pragma once

#include "formpadraogeral.h"

class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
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
