#pragma once

#include "formpadraosql.h"

#include <QVariant>

#include <functional>

class QGroupBox;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The financial appropriations ("Apropriação Financeira"), shared by every
// company, with the cost centres of the session company allowed with each.
// The definition-file buttons show only for a program started with -IMPORT
// (or -DESENV).
class TmanApropFinan : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanApropFinan(QWidget* parent = nullptr);
    ~TmanApropFinan() override;

    TKxDataSet* qSelFinApropFinan;
    TKxDataSet* qApropfinanCCusto;
    TKxDataSource* dsApropfinanCCusto;
    TLookUpForm* lkfApropFinan;
    QGroupBox* PanelEdit;
    TLabelDBEdit* Apelido;
    TLabelDBEdit* Descricao;
    TLabelDBComboBox* TipoMovto;
    TKxLocateCode* FK_ApropFinanGrupo;
    TLabelDbCheckBox* Ativo;
    TLabelDBEdit* CONTACONTABIL;
    TLabelDbCheckBox* Operacional;
    TLabelDbCheckBox* NaoVisivelCC;
    QGroupBox* grpCustos;
    TKxDbGrid* KxDbGrid1;
    QPushButton* btnSelecionar;
    TLabelDBEdit* ContaContabilCusto;
    QAction* Salvar;
    QAction* Carregar;
    QAction* SalvarTudo;
    QAction* CarregarTudo;

    // The file chosen in a save (true) or open dialog; "" when cancelled.
    std::function<QString(bool salvar, const QString& titulo, const QString& sugerido)> EscolheArquivo;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    bool ValidaDados();
    void FormActivate() override;
    void btnSelecionarClick();
    void SalvarExecute();
    void CarregarClick();
    void SalvarTudoClick();
    void CarregarTudoClick();
    // "Codigo - Descricao" of a link's cost centre, or "Não localizado.".
    QString TextoCusto(const QVariant& centroCusto) const;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetModoEdicao(bool ligado);
    void ReabreCustos();
    QVariant ChaveAtual() const;

    bool m_pesquisaCriada = false;
    QVariant m_chaveLembrada;
    QString m_codigoAntes;
};
