/*
 * Runs one report. Open loads the query by QueryID and takes parameter values from an installed
 * TGRParamForm or from the ParamValues presets. It then opens the query's SQL in the data set with
 * those parameters, and the formula copies the rows into levels. The On... callbacks fire at each
 * stage.
 */
#include "grprocessor.h"

#include "grformula.h"
#include "grmetadata.h"
#include "grparamrules.h"
#include "grquery.h"
#include "grquerysql.h"
#include "grvalues.h"
#include "kxdataset.h"
#include "kxexception.h"

// Empty unless a screen library sets it; without a factory, parameter values come only from
// presets.
std::function<std::unique_ptr<TGRParamForm>()> TGRProcessor::ParamFormFactory;

TGRProcessor::TGRProcessor(QObject* owner)
    : QObject(owner)
    , m_query(std::make_unique<TGRQuery>())
    , m_dataSet(std::make_unique<TKxDataSet>())
    , m_formula(std::make_unique<TGRFormula>())
    , m_paramValues(std::make_unique<TGRValues>())
{
    // The formula reads from the processor's own query and data set for its whole life.
    m_formula->Query = m_query.get();
    m_formula->DataSet = m_dataSet.get();
}

TGRProcessor::~TGRProcessor()
{
    // An error from Close is swallowed so that destruction can go on.
    try {
        Close();
    } catch (const EKxError&) {
    }
    // The levels let go of the query's columns before the query frees them.
    m_formula.reset();
    m_dataSet.reset();
    m_query.reset();
}

void TGRProcessor::SetActive(bool value)
{
    if (value == m_active)
        return;
    // The check comes before the flag changes and only on a real change, so turning off a
    // processor that is already inactive needs no metadata.
    if (!m_metaData)
        throw EKxError(QStringLiteral("Propriedade MetaData não definida."));
    m_active = value;
    if (value)
        Open();
    else
        Close();
}

void TGRProcessor::SetQueryID(const QString& value)
{
    if (value == m_queryID)
        return;
    m_queryID = value;
    SetActive(false);
}

void TGRProcessor::Close()
{
    m_dataSet->Close();
    m_query->SetActive(false);
}

void TGRProcessor::Open()
{
    // A reopen starts from a closed data set and a closed query.
    Close();
    m_query->SetMetaData(m_metaData);
    // With an empty key the query is activated as it already stands.
    if (!m_queryID.isEmpty()) {
        m_query->SetID(m_queryID);
        m_query->LoadFromDatabase();
    }
    m_query->SetActive(true);
    if (OnQueryLoaded)
        OnQueryLoaded(this);
    m_dataSet->SetConnection(m_metaData->Connection());
    QString fileName;
    TGRReportPrintMode mode = PrintMode;
    if (!AskParams(mode, fileName)) {
        if (OnCancel)
            OnCancel(this);
        // Cancelling leaves the query loaded and the data set closed, and OnStartProcess and the
        // later callbacks do not fire.
        return;
    }
    PrintMode = mode;
    if (OutFiles.isEmpty())
        OutFiles.append(QString());
    // The file name that comes back from the form always becomes the first output file.
    OutFiles[0] = fileName;
    if (OnStartProcess)
        OnStartProcess(this);
    m_dataSet->Close();
    // A new statement for each run: the values asked above are in it.
    m_query->SQL()->SetValid(false);
    m_dataSet->SetCommandUpperCase(false);
    m_dataSet->SetCommandText(m_query->GetSQL());
    const QVariantMap& params = m_query->SQL()->Params();
    // Every parameter of the built statement is bound by its name.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_dataSet->SetParamByName(it.key(), it.value());
    m_dataSet->Open();
    m_formula->OnProgress = OnProcProgress;
    m_formula->Process();
    if (OnEndProcess)
        OnEndProcess(this);
}

bool TGRProcessor::PresetValue(const TGRMetaColumnInfo* column, QString& value) const
{
    return GRParamPresetValue(m_paramValues.get(), column, value);
}

void TGRProcessor::ApplyParamValues()
{
    TGRQueryParamList* params = m_query->Params();
    for (int p = 0; p < params->Count(); ++p) {
        TGRQueryParam* param = params->Item(p);
        QString value;
        // A parameter without a matching preset keeps the values it had.
        if (PresetValue(param->Column, value))
            GRParamApplyPreset(param, value);
    }
}

bool TGRProcessor::AskParams(TGRReportPrintMode& printMode, QString& fileName)
{
    // A query without parameters runs without asking and without applying presets.
    if (m_query->Params()->Count() == 0)
        return true;
    std::unique_ptr<TGRParamForm> form = ParamFormFactory ? ParamFormFactory() : nullptr;
    // StopOnParams tells the form whether to show itself.
    if (form)
        return form->Execute(*this, StopOnParams, printMode, fileName);
    // With no form, StopOnParams makes the run fail because nothing can ask; otherwise presets
    // alone fill the parameters.
    if (StopOnParams)
        throw EKxError(QStringLiteral("-Não há formulário de parâmetros para pedir os valores do relatório."));
    ApplyParamValues();
    return true;
}
