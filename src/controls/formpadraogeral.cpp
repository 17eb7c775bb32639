#include "formpadraogeral.h"

#include "business.h"
#include "config.h"
#include "dccolumn.h"
#include "dccolumnlist.h"
#include "dcdomain.h"
#include "dctable.h"
#include "dcmetamanager.h"
#include "grxmlprop.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxcaptioned.h"
#include "kxformkeys.h"
#include "kxdatasource.h"
#include "kxmessages.h"
#include "kxrolagemfoco.h"
#include "labeldbedit.h"

#include <QAction>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>

std::function<TKxEmpresaSessao()> TFormPadraoGeral::EmpresaSessao;
std::function<TMsgStack*()> TFormPadraoGeral::PilhaMensagens;
std::function<void(QWidget* form)> TFormPadraoGeral::AplicaConfiguracaoUsuario;

TFormPadraoGeral::TFormPadraoGeral(QWidget* parent) : QDialog(parent)
{
    setMinimumSize(250, 146);
    setMaximumSize(750, 550);
    m_keys = new TKxFormKeys(this, [this](QKeyEvent* e) { return PreviewKey(e); });
    KxInstalaRolagemFoco();
}

TFormPadraoGeral::~TFormPadraoGeral()
{
    // No exception may leave a destructor: what DestroyForm would have raised is shown.
    try {
        DestroyForm();
    } catch (const EKxAbort&) {
    } catch (const EKxError& e) {
        Mensagem(e.Message(), 0);
    } catch (const std::exception& e) {
        Mensagem(QString::fromUtf8(e.what()), 0);
    }
}

void TFormPadraoGeral::CreateForm()
{
    if (m_created)
        return;
    m_created = true;
    FormCreate();
}

void TFormPadraoGeral::DestroyForm()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    FormDestroy();
}

void TFormPadraoGeral::FormCreate()
{
    // Messages are addressed by the form's name; a screen without one answers to its class's.
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(metaObject()->className()).remove(QRegularExpression(QStringLiteral("^T"))));
    // Acao, Direitos and the received node start in the constructor: a launcher
    // may set them before the first show runs this step.
    m_primeiraExibicao = true;
    const QString caption = windowTitle();
    const int dash = caption.indexOf(QStringLiteral(" - "));
    m_captionBase = dash < 0 ? caption : caption.left(dash);
    m_dataSetsGuardados.clear();
    m_editsMascara.clear();
    GuardaDataSets();
}

void TFormPadraoGeral::FormShow()
{
    if (!m_primeiraExibicao)
        return;
    AplicaMascaras();
    if (AplicaConfiguracaoUsuario)
        AplicaConfiguracaoUsuario(this);
    m_primeiraExibicao = false;
    AplicaCaption();
    RecebeMensagens();
}

void TFormPadraoGeral::FormDestroy()
{
    RestauraDataSets();
    LiberaConfigAcao();
}

void TFormPadraoGeral::SetAcao(QAction* action)
{
    m_acao = action;
    LiberaConfigAcao();
    if (!action)
        return;
    auto config = std::make_unique<TConfig>(action->objectName());
    config->Load();
    m_configAcao = std::move(config);
}

void TFormPadraoGeral::LiberaConfigAcao()
{
    if (!m_configAcao)
        return;
    // Freed even when the save fails; the failure goes on to the caller.
    std::unique_ptr<TConfig> config = std::move(m_configAcao);
    config->Save();
}

void TFormPadraoGeral::SetCaption(const QString& text)
{
    m_captionBase = text;
    setWindowTitle(text);
}

QString TFormPadraoGeral::GetMascaraValor()
{
    return GetMetaManager()->GetDomainMask(QStringLiteral("VALOR_PADRAO"));
}

void TFormPadraoGeral::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    Q_UNUSED(params);
    if (auto* prop = object.As<TGRXMLProp>())
        m_xmlPropRecebida = prop;
}

void TFormPadraoGeral::AplicaCaption()
{
    const TKxEmpresaSessao empresa = EmpresaSessao ? EmpresaSessao() : TKxEmpresaSessao();
    if (empresa.IdEmpresa == 0 || m_captionBase.contains(QLatin1Char('@'))) {
        QString caption = m_captionBase;
        setWindowTitle(caption.remove(QLatin1Char('@')));
    } else {
        setWindowTitle(m_captionBase + QStringLiteral(" - ") + empresa.NomeEmpresa);
    }
}

void TFormPadraoGeral::GuardaDataSets()
{
    // Every control of the form in creation order, frames included.
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (auto* lookup = qobject_cast<TLabelDBLookupCmb*>(widget)) {
            GuardaDataSet(lookup->ListSource());
        } else if (auto* edit = qobject_cast<TLabelDBEdit*>(widget)) {
            GuardaDataSet(edit->ListSource());
            if (edit->DataSource())
                m_editsMascara.append(edit);
            else
                Mensagem(QStringLiteral("O componente TLabelDBEdit ") + edit->objectName() +
                             QStringLiteral(" está sem DataSource."),
                         0);
        }
    }
}

void TFormPadraoGeral::GuardaDataSet(TKxDataSource* source)
{
    if (!source)
        return;
    auto* dataSet = dynamic_cast<TKxDataSet*>(source->DataSet());
    if (!dataSet || !dataSet->Active())
        return;
    for (const TDataSetGuardado& guardado : std::as_const(m_dataSetsGuardados))
        if (guardado.DataSet == dataSet)
            return;
    TDataSetGuardado guardado;
    guardado.DataSet = dataSet;
    guardado.CommandText = dataSet->CommandText();
    const QStringList names = dataSet->ParamNames();
    for (const QString& name : names)
        guardado.Params.append(dataSet->ParamByName(name));
    m_dataSetsGuardados.append(guardado);
}

void TFormPadraoGeral::RestauraDataSets()
{
    const QVector<TDataSetGuardado> guardados = m_dataSetsGuardados;
    for (const TDataSetGuardado& guardado : guardados) {
        TKxDataSet* dataSet = guardado.DataSet;
        if (!dataSet)
            continue;
        const QStringList names = dataSet->ParamNames();
        bool changed = false;
        for (int i = 0; i < names.size() && i < guardado.Params.size(); ++i) {
            if (dataSet->ParamByName(names.at(i)) != guardado.Params.at(i)) {
                changed = true;
                break;
            }
        }
        if (!changed)
            changed = dataSet->CommandText() != guardado.CommandText;
        if (changed) {
            if (dataSet->Active())
                dataSet->Close();
            dataSet->SetCommandText(guardado.CommandText);
            for (int i = 0; i < guardado.Params.size(); ++i)
                dataSet->SetParamByIndex(i, guardado.Params.at(i));
        }
    }
    for (const TDataSetGuardado& guardado : guardados) {
        if (guardado.DataSet && !guardado.DataSet->Active())
            guardado.DataSet->Open();
    }
}

void TFormPadraoGeral::AplicaMascaras()
{
    const QList<QPointer<TLabelDBEdit>> edits = m_editsMascara;
    m_editsMascara.clear();
    for (const QPointer<TLabelDBEdit>& edit : edits)
        if (edit)
            AplicaMascara(edit);
}

void TFormPadraoGeral::AplicaMascara(TLabelDBEdit* edit)
{
    TKxClientDataSet* dataSet = edit->DataSource() ? edit->DataSource()->DataSet() : nullptr;
    auto* kxDataSet = dynamic_cast<TKxDataSet*>(dataSet);
    if (!kxDataSet)
        return;
    QStringList tables;
    if (auto* business = qobject_cast<TBusiness*>(kxDataSet->parent()))
        business->GetTableNames(tables);
    else
        tables.append(KxTableNameOf(kxDataSet->CommandText()));
    TDCMetaManager* manager = GetMetaManager();
    const QString column = edit->DataField();
    TDCTable* table = nullptr;
    QString lastName;
    for (const QString& tableName : std::as_const(tables)) {
        const QString name = tableName.toUpper();
        if (name.isEmpty())
            continue;
        if (name != lastName || !table) {
            table = manager->GetTable(name);
            lastName = name;
        }
        if (!table)
            continue;
        if (TDCColumn* dcColumn = table->Columns()->FindByName(column)) {
            TDCDomain* domain = dcColumn->DomainInfo();
            if (!domain)
                continue;
            if (domain->DataType == TDCDomain::dtFloat) {
                edit->SetDecimais(domain->Decimals);
                continue;
            }
            if ((domain->DataType == TDCDomain::dtChar || domain->DataType == TDCDomain::dtVarchar) &&
                edit->Mascara().isEmpty()) {
                edit->SetMascara(domain->Mask);
                return;
            }
            continue;
        }
        const TKxField* field = edit->GetField();
        const bool decimalField = field && (field->DataType() == ftFloat || field->DataType() == ftCurrency ||
                                            field->DataType() == ftBCD || field->DataType() == ftFMTBcd);
        if (decimalField) {
            if (TDCDomain* decimal = manager->Domains()->FindByName(QStringLiteral("DECIMAL"))) {
                edit->SetDecimais(decimal->Decimals);
                return;
            }
        }
    }
}

void TFormPadraoGeral::RecebeMensagens()
{
    TMsgStack* stack = PilhaMensagens ? PilhaMensagens() : nullptr;
    if (!stack)
        return;
    TMsgObject object;
    TParamsArray params;
    while (stack->Pop(this, object, params))
        PopMessage(object, params);
}

void TFormPadraoGeral::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (!m_acao)
        return;
    if (TKxFormKeys::IsShiftAltK(key, shift)) {
        TKxFormKeys::ShowActionInfo(m_acao->objectName(), QString::fromLatin1(metaObject()->className()));
        key = 0;
    } else if (key == Qt::Key_F1) {
        TKxFormKeys::OpenHelp(m_acao->objectName());
        key = 0;
    }
}

void TFormPadraoGeral::FormKeyPress(int& key, Qt::KeyboardModifiers shift)
{
    if (TKxFormKeys::IsEnter(key) && TKxFormKeys::EnterMovesFocus(focusWidget(), !(shift & Qt::ShiftModifier)))
        key = 0;
}

bool TFormPadraoGeral::PreviewKey(QKeyEvent* event)
{
    int key = event->key();
    const Qt::KeyboardModifiers shift = event->modifiers();
    FormKeyDown(key, shift);
    if (key == 0)
        return true;
    // A focused button takes Enter itself.
    if (TKxFormKeys::IsEnter(key) && qobject_cast<QPushButton*>(focusWidget()))
        return false;
    FormKeyPress(key, shift);
    return key == 0;
}

void TFormPadraoGeral::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Dialogs a screen opens itself reach the user without the launcher: the captions
    // take their room in the layouts here, so that none covers the field above it.
    if (!property("KxLegendasReservadas").toBool()) {
        setProperty("KxLegendasReservadas", true);
        KxReservaLegendas(this);
        // The room taken may make the layout need more than the designed size.
        if (layout()) {
            layout()->activate();
            resize(size().expandedTo(minimumSizeHint()));
        }
    }
    CreateForm();
    FormShow();
}

void TFormPadraoGeral::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close a screen behind the back of its close checks.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
