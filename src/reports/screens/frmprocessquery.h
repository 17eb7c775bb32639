#pragma once

#include "grhostfunctions.h"
#include "grprocessor.h"
#include "grreportrender.h"

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPlainTextEdit;
class QPushButton;
class TGRMetaData;

// "Erro na impressão do relatório": the renderer's diagnostic lines.
class TGRExceptionForm final : public QDialog {
    Q_OBJECT
public:
    explicit TGRExceptionForm(QWidget* parent = nullptr);
    void MostraDetalhesErro(const QStringList& lines);
    QString Text() const;

private:
    QPlainTextEdit* m_memo = nullptr;
};

// "Consulta": runs one stored report from its key (or its XML), asks its
// parameters, shows progress and a log, renders every layout and closes.
class TFrmProcessQuery final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmProcessQuery(TGRMetaData* metaData = nullptr, QWidget* parent = nullptr);
    ~TFrmProcessQuery() override;

    TGRProcessor* Processor() const { return m_processor; }
    TGRReportPrint* Render() const { return m_render; }
    void SetQueryID(const QString& key) { m_queryID = key; m_useXML = false; }
    void SetQueryXML(const QString& xml) { m_queryXML = xml; m_useXML = true; }
    // "TABELA.COLUNA=valor" texts given to the processor.
    QStringList PresetValues;
    TGRReportRenderOutFiles OutFiles;

    void Execute();
    QString Status() const;
    QString LogText() const;
    // Every status shown, in order (the log keeps the lines).
    QStringList StatusHistory;
    // Error raised by the last printing, empty when it went well.
    QString LastError;

    // The layout macros as this screen answers them.
    QString MacroText(const QString& macro);
    // The host functions of report functions.
    void HostFunction(const QString& name, const QVariantList& params, QVariant& result);
    TGRHostFunctions& HostFunctions() { return m_host; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetStatus(const QString& text);
    void Log(const QString& line);
    void Print();

    TGRProcessor* m_processor = nullptr;
    TGRReportPrint* m_render = nullptr;
    TGRHostFunctions m_host;
    QString m_queryID;
    QString m_queryXML;
    bool m_useXML = false;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_details = nullptr;
    QGroupBox* m_group = nullptr;
    QPlainTextEdit* m_log = nullptr;
};
