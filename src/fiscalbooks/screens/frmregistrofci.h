#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFraRegFciItem;
class TKxDBEdit;
class TKxLocateCode;
class TRegFci;

// "Registro FCI": the session company's FCI registrations with their product
// lines, the FCI file of one and the return file with the FCI numbers.
class TFrmRegistroFci final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRegistroFci(QWidget* parent = nullptr);
    ~TFrmRegistroFci() override;

    TRegFci* RegFci() const { return m_regFci; }

    QWidget* pnlcabecalho;
    TKxDBEdit* edtCodigo;
    TKxDBEdit* edtData;
    QRadioButton* rbRevenda;
    QRadioButton* rbIndustrializacao;
    TKxLocateCode* FK_CLIFOR;
    QTabWidget* pgDetalhes;
    TFraRegFciItem* fraItens;
    QWidget* tsOperacoes;
    QPushButton* btnGerarArquivo;
    QPushButton* btnImportarRetorno;

    void GerarArquivoClick();
    void ImportarRetornoClick();

    void FormActivate() override;

protected:
    void FormCreate() override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

private:
    void MostraTipo();
    void TipoClick(int tipo);

    TRegFci* m_regFci;
    QButtonGroup* m_tipo;
};
