#pragma once

#include "grbreak.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TGRFormula;
class TGRMetaColumnInfo;
class TGRMetaData;
class TGRProcessor;
class TGRQuery;
class TGRValues;
class TKxDataSet;

enum TGRReportPrintMode { pmGraphic, pmHTML, pmJPeg };

// The parameter form a screen library installs: it asks (or, when the
// processor does not stop on parameters, only applies) the values of the
// query's parameters, and may change the print mode and the file name.
class TGRParamForm {
public:
    virtual ~TGRParamForm() = default;
    // False when the user cancelled.
    virtual bool Execute(TGRProcessor& processor, bool showForm, TGRReportPrintMode& printMode, QString& fileName) = 0;
};

// Runs a stored report query up to its filled group levels: loads the query,
// gets its parameter values, opens its SELECT and copies the rows into the
// levels the renderer walks.
class TGRProcessor final : public QObject {
    Q_OBJECT
public:
    explicit TGRProcessor(QObject* owner = nullptr);
    ~TGRProcessor() override;

    bool Active() const { return m_active; }
    // Throws EKxError "Propriedade MetaData não definida." without MetaData
    // (the flag then keeps its old value).
    void SetActive(bool value);
    TGRMetaData* MetaData() const { return m_metaData; }
    void SetMetaData(TGRMetaData* value) { m_metaData = value; }
    QString QueryID() const { return m_queryID; }
    // A different key closes the processor.
    void SetQueryID(const QString& value);
    bool StopOnParams = false;
    TGRReportPrintMode PrintMode = pmGraphic;

    TGRBreakOnProgressEvent OnProcProgress;
    std::function<void(TGRProcessor*)> OnStartProcess;
    std::function<void(TGRProcessor*)> OnEndProcess;
    std::function<void(TGRProcessor*)> OnQueryLoaded;
    std::function<void(TGRProcessor*)> OnCancel;

    TGRQuery* Query() const { return m_query.get(); }
    TGRFormula* Formula() const { return m_formula.get(); }
    TKxDataSet* DataSet() const { return m_dataSet.get(); }
    // Preset values, "TABELA.COLUNA=valor" ("_CALCULATED" as the table of a
    // calculated column), matched without regard to case.
    TGRValues* ParamValues() const { return m_paramValues.get(); }
    QStringList OutFiles;

    // The parameter form, made for each run; installed by a screen library.
    static std::function<std::unique_ptr<TGRParamForm>()> ParamFormFactory;
    // The preset value for a parameter's column; false when none. The
    // parameter form takes its presets by the same rule.
    bool PresetValue(const TGRMetaColumnInfo* column, QString& value) const;

private:
    void Open();
    void Close();
    bool AskParams(TGRReportPrintMode& printMode, QString& fileName);
    void ApplyParamValues();

    bool m_active = false;
    TGRMetaData* m_metaData = nullptr;
    QString m_queryID;
    std::unique_ptr<TGRQuery> m_query;
    std::unique_ptr<TKxDataSet> m_dataSet;
    std::unique_ptr<TGRFormula> m_formula;
    std::unique_ptr<TGRValues> m_paramValues;
};
