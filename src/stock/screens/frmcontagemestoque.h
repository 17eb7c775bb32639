#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class QPushButton;
class QTabWidget;
class TContagemEstoque;
class TKxDBEdit;
class TKxLocateCode;
class TLabelDBComboBox;
class TfraContagemItem;

// "Inventário Contábil": stock counts, their products in the tabs of the three
// rounds and the buttons that validate, import, close and cancel a count.
// Opened by two actions with the same behaviour.
class TfrmContagemEstoque final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmContagemEstoque(QWidget* parent = nullptr);
    ~TfrmContagemEstoque() override;

    TContagemEstoque* Contagem() const { return m_contagem; }

    QGroupBox* pnlCabecalho;
    TKxDBEdit* pk_ContagemEstoque;
    TKxLocateCode* FK_OPERFISICA;
    TKxDBEdit* Descricao;
    TKxDBEdit* Obs;
    TLabelDBComboBox* Status;
    TKxDBEdit* DataGeracao;
    TKxDBEdit* DataFechamento;
    QPushButton* btnProcesso;
    QPushButton* btnFechar;
    QPushButton* btnCancelar;
    QPushButton* btnImportar;
    QTabWidget* PageControl1;
    TfraContagemItem* fraItens[3] = {nullptr, nullptr, nullptr};

    void btnProcessoClick();
    void btnFecharClick();
    void btnCancelarClick();
    // With the file already chosen (the button asks for it).
    void Importa(const QString& arquivo);
    void btnImportarClick();
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void DSDataChange();

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void MostraRodada(int rodada);
    int StatusAtual() const;
    int ChaveAtual() const;
    void AposProcesso();

    TContagemEstoque* m_contagem;
};
