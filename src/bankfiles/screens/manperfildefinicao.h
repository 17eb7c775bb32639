#pragma once

#include "gradedefinicoes.h"

#include <QHash>
#include <QWidget>

class QGridLayout;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TLabelDBEdit;
class TLabelDBLookupCmb;

// What the collection and the supplier-payment profiles share on their data
// page: key, description and bank; the remittance and return layouts with the
// editor beside each; the company-level macro values of the layout's type;
// the profile's current accounts, chosen in the account dialog. The
// subclasses add their own fields and say how the macro grid follows the
// layouts.
class TmanPerfilDefinicao : public QWidget {
    Q_OBJECT
public:
    ~TmanPerfilDefinicao() override;

    TKxDataSet* Perfil() const { return m_perfil; }
    TKxDataSet* Links() const { return m_links; }
    const TGradeDefinicoes& Grade() const { return m_grade; }

    // Enables the key panel, the three tabs and the company panel.
    void SetModoEdicao(bool flag);
    // Reloads the accounts of the profile (after the profile opened).
    void CarregaContasPerfil();
    // The grid of the layout's macros; `manter` keeps the values typed so far,
    // otherwise they come from the stored definitions.
    void MontaGradeMacros(bool manter);
    // The grid's values into the profile's DEFINICOES.
    void GetDefinicoes();
    // The macro value typed into a row of the grid.
    void SetConteudo(int linha, const QString& valor);
    // Description and bank number; the sender names the control left, null
    // (the navigator) all of them. False after showing the failure.
    bool ValidaDados(QWidget* sender = nullptr);
    // The account dialog over the links.
    void btSelClick();
    // A profile without layouts gets the ones the program ships for its bank,
    // and the grid their macros: a new company writes its first file without
    // designing a layout.
    void SugereLayouts();
    // The layout editor for one of the layouts (retorno: the return layout).
    void AbreEditorLayout(bool retorno);
    // The company the session is on (0 without one).
    static int EmpresaDaSessao();
    // The text the link grid shows for an account (empty when not listed).
    QString TextoConta(const QVariant& chave, const QVariant& codigo) const;

    QGroupBox* pnlChave;
    TLabelDBEdit* PK;
    TLabelDBEdit* DESCRICAO;
    TLabelDBEdit* NROBANCO;
    QTabWidget* pgcPerfil;
    QWidget* tsGeral;
    QWidget* tsDefinicoes;
    QWidget* tsContas;
    QGroupBox* pnlEmpresa;
    TLabelDBEdit* EmpresaExterna;
    TLabelDBLookupCmb* FK_EDILayoutEnvio;
    TLabelDBLookupCmb* FK_EDILayoutRetorno;
    QToolButton* FK_EDILayoutEnvioBeforeLink;
    QToolButton* FK_EDILayoutRetornoBeforeLink;
    QTableWidget* grdMacros;
    TKxDbGrid* KXDBGrid1;
    QPushButton* btSel;

protected:
    TmanPerfilDefinicao(TKxDataSet* perfil, TKxDataSource* fonte, const QString& tabelaLinks,
                        const QString& campoChave, QWidget* parent);

    // The layout whose type gives the grid's macros (0: none).
    virtual int LayoutDaGrade() const = 0;
    // With no layout type found the grid empties (else it stays as it was).
    virtual bool LimpaGradeSemLayout() const = 0;
    // The account list the link grid reads the accounts' texts from.
    virtual QString SqlContasVisiveis() const = 0;
    virtual bool PermiteOutrasEmpresas() const { return false; }
    // The shipped layouts a new profile is offered: supplier payment, else collection.
    virtual bool LayoutsDePagamento() const { return false; }

    TLabelDBEdit* Edit(QWidget* pai, const char* nome, const QString& caption, const char* campo);
    QGridLayout* GradeGeral() const { return m_gradeGeral; }
    QGridLayout* GradeEmpresa() const { return m_gradeEmpresa; }
    void CarregaContasVisiveis();
    int Inteiro(const char* campo) const;

    TKxDataSet* m_perfil;
    TKxDataSource* m_fonte;

private:
    void MostraGrade();

    TKxDataSet* m_links;
    TKxDataSource* m_dsLinks;
    QString m_campoChave;
    TGradeDefinicoes m_grade;
    QHash<QString, QString> m_contas;
    QGridLayout* m_gradeGeral;
    QGridLayout* m_gradeEmpresa;
    bool m_mostrando = false;
};
