#pragma once

#include "grfrmpadrao.h"

#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TDataPreviewDataSet;
class TDataSetGroup;
class TDataSetSpecification;
class TKxConnection;
class TKxDataSource;
class TKxDbGrid;
class TSQLHighlighter;

// "Editor DataSets": one data-set group (owned by the caller), edited in
// place: its name, its data sets, each one's SQL with a preview of its rows,
// and the descriptions the designer shows for its fields.
class TfrmDataSetGroupEditor final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TfrmDataSetGroupEditor(QWidget* parent = nullptr);
    ~TfrmDataSetGroupEditor() override;

    void SetGroup(TDataSetGroup* group);
    void SetConnection(TKxConnection* connection);
    TDataSetGroup* Group() const { return m_group; }
    // The data set of the list's current row, or nil.
    TDataSetSpecification* DataSetSelecionado() const;

    // Handlers, also for tests.
    void AdicionaDataSet();
    void ExcluiDataSet();
    void SelecionaDataSet(int index);
    // The preview of the editor's statement, every parameter at 0.
    void ExecutaSQL();
    // Runs the statement and brings the field list in line with its columns:
    // new columns added with their names as descriptions, vanished ones dropped.
    void AtualizaCampos();
    void AlteraDescricao(int row);
    // OK: refused while the group has no name.
    void Confirma();
    TDataPreviewDataSet* DataPreview() const { return m_preview; }

    QLineEdit* edGroupName;
    QToolButton* btnAddDS;
    QToolButton* btnDelDS;
    QTreeWidget* ListDS;
    QToolButton* btnCampos;
    QTreeWidget* ListFLD;
    QPushButton* btnExecuta;
    QPlainTextEdit* SQLEditor;
    TKxDbGrid* gridDados;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

private:
    void PreencheDataSets();
    void PreencheCampos();
    // Runs an action of a control: no exception crosses the event loop.
    void Executa(const std::function<void()>& action);

    TDataSetGroup* m_group = nullptr;
    TDataPreviewDataSet* m_preview;
    TKxDataSource* m_dsPreview;
    TSQLHighlighter* m_highlighter;
    bool m_preenchendo = false;
};
