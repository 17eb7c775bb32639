#pragma once

#include "formpadraosql.h"

#include <QPair>
#include <QStringList>
#include <QVector>
#include <QVariant>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class TdmFinCtbe;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDBLookupComboBox;
class TKxDbGrid;
class TKxDBEdit;
class TKxToolNavigator;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The accounting meshes and their financial part: the appropriation rows of a
// mesh (split into debit and credit appropriations) and the ledger lines of
// each, for settlements and provisions. The fiscal-formula screen is built on
// this one (TManMalhaEstoque).
class TManMalhaContabil : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManMalhaContabil(QWidget* parent = nullptr);
    ~TManMalhaContabil() override;

    TdmFinCtbe* Dm;
    TLookUpForm* lkfMalhaCtb;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    TLabelDbCheckBox* chkAtiva;
    QWidget* PanelTopo;
    QGroupBox* GrupoApro;
    QTabBar* TabTipo;
    TKxDbGrid* GridApro;
    QLineEdit* edtLocalizar;
    QPushButton* btnLocalizar;
    TKxDBLookupComboBox* lkpAprop;
    TKxDBLookupComboBox* lkpTipoDoc;
    TKxDBLookupComboBox* lkpApropPadrao;
    QPushButton* btnAdicionar;
    QPushButton* btnExcluir;
    QPushButton* btnCopiar;
    QGroupBox* GrupoCta;
    TKxToolNavigator* tnContas;
    TKxDbGrid* GridCta;
    QTabBar* TabProvisao;
    QWidget* PanelLinha;
    QButtonGroup* rgTipo;
    TLabelDbCheckBox* chkAtivo;
    QButtonGroup* rgOrigem;
    TLabelDBEdit* edtConta;
    TLabelDBEdit* edtHistorico;
    QMenu* PopupHistorico;
    TKxDBLookupComboBox* lkpFormula;
    QPushButton* btnFormulas;
    TLabelDbCheckBox* chkRateio;
    TLabelDbCheckBox* chkIgnorarZero;
    QAction* Salvar;
    QAction* Carregar;

    // The multi-select search of "&Adicionar": the chosen keys, or nothing
    // with `cancelado` set. Tests replace it.
    std::function<QStringList(bool& cancelado)> EscolheChaves;
    // The file chosen for "Salvar"/"Carregar"; empty when cancelled.
    std::function<QString(bool salvar)> EscolheArquivo;
    // Runs the formula library modally.
    std::function<void()> AbreFormulas;

    void AbreDados(bool abrir);
    void FiltraTipoAprop();
    void HabilitaPaineis();
    void AtualizaBotoes();
    void AdicionarClick();
    void ExcluirClick();
    // Duplicates the current row with every line of both tabs.
    void CopiaApropriacao();
    void LocalizarClick();
    void FormulasClick();
    void InsereToken(const QString& token);
    void OrigemMudou(int codigo);

    void KxPageControlChange() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    // The fiscal-formula screen: rows of fiscal formulas, one tab, no file.
    TManMalhaContabil(QWidget* parent, bool fiscal);
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

    bool m_fiscal;

private:
    void Monta();
    TKxDataSet* Linhas() const;
    TKxDataSet* Itens() const;
    QString CampoItem() const;
    void MostraLinha();
    bool Editando(TKxDataSet* dataSet) const;

    TKxDataSet* qApropTipo;
    TKxDataSet* qTipoDoc;
    TKxDataSet* qGrupoProd;
    TKxDataSource* dsApropTipo;
    TKxDataSource* dsTipoDoc;
    TKxDataSource* dsGrupoProd;
    bool m_pesquisaCriada = false;
    QVector<QPair<TKxDataSet*, std::function<void(TKxClientDataSet*)>>> m_scrollsAnteriores;
};

// The fiscal part of the meshes: fiscal formulas (and product groups) with
// their ledger lines, settlements only.
class TManMalhaEstoque final : public TManMalhaContabil {
    Q_OBJECT
public:
    explicit TManMalhaEstoque(QWidget* parent = nullptr);
};
