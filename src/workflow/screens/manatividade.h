#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TGRXMLReader;
class TKxDataSet;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;

// The frame on which an administrator grants a cell its activities: the
// activity tree of one module, a tick on every leaf the cell holds, and for
// the selected leaf its insert, edit and delete rights (register activities)
// or its schedule (process activities). Every change goes to qCelulaAtividade
// only; the host (the cells editor) applies it in the transaction that saves
// the cell.
//
// The host: creates it, SetModoEdicao(false), SetModoCelula(true), sets
// DataSetAtividades, SetCelula on every move to another cell, Carregar, and
// applies qCelulaAtividade when it saves.
class TmanAtividade : public QWidget {
    Q_OBJECT
public:
    explicit TmanAtividade(QWidget* owner = nullptr);
    ~TmanAtividade() override;

    // Busy text ("Criando", "Carregando", "aguarde"); the change handlers do
    // nothing while it is not empty.
    QString Estado;
    // Key of the module whose tree is shown.
    qint64 Modulo = 0;

    bool ModoEdicao() const { return m_modoEdicao; }
    void SetModoEdicao(bool value);
    bool ModoCelula() const { return m_modoCelula; }
    void SetModoCelula(bool value);

    qint64 Celula() const { return m_celula; }
    // Reopens the cell's rows.
    void SetCelula(qint64 celula);

    // The host's activities (not owned).
    TKxDataSet* DataSetAtividades() const { return m_atividades.data(); }
    void SetDataSetAtividades(TKxDataSet* dataSet);
    // The cell's rows of WFCELULAATIVIDADE, on the default connection.
    TKxDataSet* qCelulaAtividade = nullptr;
    // The current activity's definition and the current cell row's rights.
    TGRXMLReader* GRXMLReader = nullptr;
    TGRXMLReader* XMLPar = nullptr;

    // Fills the module combo and shows the first module.
    void Carregar(bool exibeStatus);

    // The top activities offered as modules.
    static const QList<qint64>& ModulosSistema();

    // --- handlers (also driven by tests)
    void ModuloChange();
    void SelecionaNo(QTreeWidgetItem* node);
    // Ticks or unticks a leaf (cell mode, idle).
    void AlternaNo(QTreeWidgetItem* node);
    // A leaf's tick changed, by AlternaNo or by a click on its box: the cell's
    // row follows it (inserted with every right, or deleted).
    void MarcacaoAlterada(QTreeWidgetItem* node);
    void PermissaoClick();
    void PeriodicidadeChange();

    // The tree node of an activity, or nullptr.
    QTreeWidgetItem* NoDaAtividade(qint64 atividade) const;
    // Leaf ticked (state image 2).
    static bool Marcado(const QTreeWidgetItem* node);

    // --- controls
    QTabWidget* Paginas = nullptr;
    QComboBox* cbModulos = nullptr;
    QTreeWidget* Tree = nullptr;
    QPushButton* btnNovaAtividade = nullptr;
    QLineEdit* edNome = nullptr;
    QLineEdit* edSituacao = nullptr;
    QGroupBox* gbPermissao = nullptr;
    QCheckBox* chkInclusao = nullptr;
    QCheckBox* chkAlteracao = nullptr;
    QCheckBox* chkExclusao = nullptr;
    QGroupBox* gbProgramacao = nullptr;
    TKxDBComboBox* cbPeriodicidade = nullptr;
    TKxDBComboBox* cbDia = nullptr;
    TKxDBComboBox* cbMes = nullptr;
    TKxDBEdit* edHora = nullptr;
    TKxDBComboBox* cbStatus = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TNoAtividade;
    void BuildLayout();
    void GravaOrdem();
    void MontaArvore();
    // Writes the cell row of a ticked leaf (edit, or insert with the defaults), or deletes it.
    void GravaLinha(qint64 atividade, bool marcado);
    bool LocalizaLinha(qint64 atividade);
    void AtualizaPaineis(QTreeWidgetItem* node);
    void CarregaDefinicao();
    void GravaDefinicao();
    QString Tipo();

    bool m_modoEdicao = true;
    bool m_modoCelula = false;
    qint64 m_celula = 0;
    QPointer<TKxDataSet> m_atividades;
    TKxDataSource* m_dsCelula = nullptr;
};
