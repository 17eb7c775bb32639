#pragma once

#include "grfrmpadrao.h"
#include "grparampanellist.h"
#include "grprocessor.h"

#include <QString>

class QPushButton;
class QScrollArea;
class TGRMetaData;
class TGRQueryParamList;
class TGRValues;

// "Parâmetros": one panel per parameter of the report about to run, sized to
// its panels, with the print options a click away. The caller gives it the
// parameters and the preset values; OK writes the panels' values back.
class TFrmParamList final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmParamList(QWidget* parent = nullptr);
    ~TFrmParamList() override;

    TGRMetaData* MetaData() const { return m_metaData; }
    void SetMetaData(TGRMetaData* value) { m_metaData = value; }
    TGRQueryParamList* Params() const { return m_params; }
    void SetParams(TGRQueryParamList* value) { m_params = value; }
    // "TABELA.COLUNA=valor" texts, matched as the processor matches them.
    TGRValues* ParamValues() const { return m_paramValues; }
    void SetParamValues(TGRValues* value) { m_paramValues = value; }
    TGRReportPrintMode PrintMode() const { return m_printMode; }
    void SetPrintMode(TGRReportPrintMode value) { m_printMode = value; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& value) { m_fileName = value; }

    // A panel per parameter, first to last, each with its preset or its
    // stored values; then the labels and the form take their sizes.
    void BuildPanels();
    // Every panel writes its values into its parameter.
    void ApplyValues();
    TGRParamPanelList* Panels() { return &m_panels; }

    // "&OK": the values, then the dialog closes accepted.
    void OkClick();
    // "Opções...": the print options; on OK they replace the form's.
    void OpcoesClick();

    QScrollArea* sbPanels;
    QPushButton* btnOpcoes;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StackPanels();

    TGRMetaData* m_metaData = nullptr;
    TGRQueryParamList* m_params = nullptr;
    TGRValues* m_paramValues = nullptr;
    TGRReportPrintMode m_printMode = pmGraphic;
    QString m_fileName;
    QWidget* m_box;
    TGRParamPanelList m_panels;
};

// The processor's parameter dialog: the form above, shown or only applied.
class TGRParamDialog final : public TGRParamForm {
public:
    bool Execute(TGRProcessor& processor, bool showForm, TGRReportPrintMode& printMode, QString& fileName) override;
};
