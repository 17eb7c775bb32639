#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class QPushButton;
class TContagemEstoque;
class TKxDBEdit;
class TKxLocateCode;
class TLabelDBComboBox;
class TfraContagemItem;

// "Inventário Simples": one count of the products of a place, launched and
// released by a user and processed by one of his superiors.
class TFrmInventarioSimples final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmInventarioSimples(QWidget* parent = nullptr);
    ~TFrmInventarioSimples() override;

    TContagemEstoque* Inventario() const { return m_inventario; }

    QGroupBox* pnlCabecalho;
    TKxDBEdit* PK_ContagemEstoque;
    TKxDBEdit* DataGeracao;
    TKxLocateCode* Fk_LocalEstq;
    TLabelDBComboBox* Status;
    QPushButton* btnConsultaSaldos;
    QGroupBox* grpOperacoes;
    QPushButton* btnImportar;
    QPushButton* btnLiberar;
    QPushButton* btnProcessar;
    QPushButton* btnEstornar;
    TfraContagemItem* fraItens = nullptr;

    void Liberar(bool estorno);
    void Processar();
    void ConsultaSaldos();
    void Importa(const QString& arquivo);
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void DSDataChange();

protected:
    void FormCreate() override;

private:
    int StatusAtual() const;
    int ChaveAtual() const;

    TContagemEstoque* m_inventario;
};
