#pragma once

#include "grfrmpadrao.h"
#include "grprocessor.h"

#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Opções de impressão": the report's output (preview, HTML pages or JPEG
// pages) and, for the files, their name.
class TGRFrmParamOpc final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TGRFrmParamOpc(QWidget* parent = nullptr);

    TGRReportPrintMode PrintMode() const { return m_printMode; }
    void SetPrintMode(TGRReportPrintMode value);
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& value);

    // The save dialog's filter for the chosen format, in the dialog's own form.
    QString FileFilter() const;
    // Opens the save dialog and puts the chosen name into the edit.
    void BrowseClick();
    // OK: keeps the edit's text and the chosen format.
    void Confirma();

    QGroupBox* rgFormato;
    QButtonGroup* grpFormato;
    QLabel* lblArquivo;
    QLineEdit* edtArquivo;
    QToolButton* btnArquivo;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowValues();
    void FormatChanged();

    TGRReportPrintMode m_printMode = pmGraphic;
    QString m_fileName;
};
