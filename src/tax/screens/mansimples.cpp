#include "mansimples.h"

#include "dmcom.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace mansimples {

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

bool Positivo(const TKxField* field)
{
    return field && !field->IsNull() && field->AsBCD() > TKxDecimal(0, 0);
}

// Codes, values and percentages take only digits and the decimal comma; a
// dot typed on the numeric keypad becomes that comma. Keys that type nothing
// (backspace, arrows, Enter) pass.
class TFiltroNumerico final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* tecla = static_cast<QKeyEvent*>(event);
        const QString texto = tecla->text();
        if (texto.isEmpty() || texto.at(0).unicode() < 32 || (tecla->modifiers() & Qt::ControlModifier))
            return false;
        if (texto == QLatin1String("."))  {
            QKeyEvent virgula(QEvent::KeyPress, Qt::Key_Comma, tecla->modifiers(), QStringLiteral(","));
            QCoreApplication::sendEvent(watched, &virgula);
            return true;
        }
        if (texto.size() == 1 && (texto.at(0).isDigit() || texto == QLatin1String(",")))
            return false;
        return true;
    }
};

}  // namespace mansimples

TManSimples::TManSimples(QWidget* parent, const char* nome, const QString& caption, const QString& tabela,
                         const QString& chave, int faixas, bool encadeia, TKxDataSet* dataSet,
                         TKxDataSource* dataSource)
    : TFormPadraoSql(parent)
    , qSimples(dataSet)
    , m_tabela(tabela)
    , m_chave(chave)
    , m_encadeia(encadeia)
{
    using namespace mansimples;
    setObjectName(QString::fromLatin1(nome));
    SetCaption(caption);

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT ") + chave + QStringLiteral(" AS CODIGO, VALIDADE FROM ") + tabela +
                         QStringLiteral(" ORDER BY VALIDADE DESC")});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,VALIDADE");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Codigo\",VALIDADE\"Validade\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    grpDados = new QGroupBox(KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setContentsMargins(12, 28, 12, 12);
    grid->setVerticalSpacing(18);
    auto edit = [this, dataSource](const QString& name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(name);
        e->SetCaption(caption);
        e->SetDataSource(dataSource);
        e->SetDataField(field);
        return e;
    };
    edtCodigo = edit(QStringLiteral("edtCodigo"), QStringLiteral("Codigo"), chave.toUpper());
    edtValidade = edit(QStringLiteral("edtValidade"), QStringLiteral("Validade"), QStringLiteral("VALIDADE"));
    edtValidade->OnExit = [this](QWidget*) {
        if (Editando(qSimples) && !ChecaValidade())
            throw EKxAbort();
    };
    grid->addWidget(edtCodigo, 0, 0);
    grid->addWidget(edtValidade, 0, 1);
    for (int i = 0; i < faixas; ++i) {
        const QString n = QString::number(i + 1);
        TLabelDBEdit* faixa = edit(QStringLiteral("edtFaixa") + n, QStringLiteral("Faixa ") + n,
                                   QStringLiteral("VLRFAIXA") + n);
        faixa->SetDecimais(2);
        TLabelDBEdit* percentual = edit(QStringLiteral("edtPercentual") + n, QStringLiteral("Percentual"),
                                        QStringLiteral("PERCFX") + n);
        faixa->OnExit = [this, i](QWidget*) {
            if (Editando(qSimples))
                FaixaExit(i);
        };
        edtFaixa << faixa;
        edtPercentual << percentual;
        grid->addWidget(faixa, i + 1, 0);
        grid->addWidget(percentual, i + 1, 1);
    }
    // The key filter: the code and the ranges on both screens, then the
    // validity on the ten-range one and the percentages on the three-range one.
    auto* filtro = new TFiltroNumerico(this);
    QList<TLabelDBEdit*> filtrados{edtCodigo};
    filtrados << edtFaixa;
    if (encadeia)
        filtrados << edtValidade;
    else
        filtrados << edtPercentual;
    for (TLabelDBEdit* e : filtrados)
        e->installEventFilter(filtro);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(faixas + 1, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

TManSimples::~TManSimples() = default;

void TManSimples::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qSimples);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
}

void TManSimples::FormActivate()
{
    TFormPadraoSql::FormActivate();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManSimples::FormDestroy()
{
    qSimples->Close();
    TFormPadraoSql::FormDestroy();
}

void TManSimples::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qSimples->Close();
    TFormPadraoSql::closeEvent(event);
}

int TManSimples::ChaveEscolhida() const
{
    bool ok = false;
    const int chave = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed().toInt(&ok);
    return ok ? chave : -1;
}

void TManSimples::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qSimples->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        qSimples->SetParamByName(m_chave.toUpper(), ChaveEscolhida());
        qSimples->Open();
        grpDados->setEnabled(false);
        AplicaFaixas();
    } else if (LookUpForm1->Form()) {
        LookUpForm1->RefreshSearch();
    }
}

bool TManSimples::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManSimples::AplicaFaixas()
{
    if (!m_encadeia || !qSimples->Active())
        return;
    for (int i = 0; i < edtFaixa.size(); ++i) {
        const bool aberta = mansimples::Positivo(edtFaixa[i]->GetField());
        edtPercentual[i]->setEnabled(aberta);
        if (i + 1 < edtFaixa.size())
            edtFaixa[i + 1]->setEnabled(aberta);
    }
}

void TManSimples::FaixaExit(int indice)
{
    if (!m_encadeia)
        return;
    if (mansimples::Positivo(edtFaixa[indice]->GetField())) {
        edtPercentual[indice]->setEnabled(true);
        if (indice + 1 < edtFaixa.size())
            edtFaixa[indice + 1]->setEnabled(true);
        edtPercentual[indice]->setFocus();
        return;
    }
    // A range without a bound ends the table: nothing after it may count.
    edtPercentual[indice]->GetField()->SetAsInteger(0);
    edtPercentual[indice]->setEnabled(false);
    for (int i = indice + 1; i < edtFaixa.size(); ++i) {
        edtFaixa[i]->GetField()->SetAsInteger(0);
        edtPercentual[i]->GetField()->SetAsInteger(0);
        edtFaixa[i]->setEnabled(false);
        edtPercentual[i]->setEnabled(false);
    }
}

bool TManSimples::ChecaValidade()
{
    TKxField* validade = qSimples->FieldByName(QStringLiteral("VALIDADE"));
    if (!validade->IsNull() && validade->AsDate().isValid())
        return true;
    MensagemCampoEmBranco(QStringLiteral("Validade"));
    edtValidade->setFocus();
    return false;
}

bool TManSimples::ValidaVersao()
{
    TKxField* codigo = qSimples->FieldByName(m_chave);
    if (codigo->IsNull()) {
        MensagemCampoEmBranco(QStringLiteral("Codigo"));
        edtCodigo->setFocus();
        return false;
    }
    if (qSimples->State() == dsInsert
        && RecordExistsByValues(qSimples->Connection() ? qSimples->Connection() : TKxConnection::GetDefault(),
                                m_tabela, {m_chave}, {codigo->AsInteger()})) {
        Mensagem(QStringLiteral("O Codigo ") + codigo->AsString() + QStringLiteral(" já existe!"), 0);
        edtCodigo->setFocus();
        return false;
    }
    return ChecaValidade();
}

void TManSimples::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavDeletar)
        trap = ConfirmaExclusao();
    else if (operation == kxNavGravar)
        trap = ValidaVersao();
}

void TManSimples::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        grpDados->setEnabled(true);
        edtCodigo->setEnabled(true);
        edtValidade->setEnabled(true);
        AplicaFaixas();
        edtValidade->setFocus();
        break;
    case kxNavEditar:
        grpDados->setEnabled(true);
        // The validity names the version: a stored one keeps its date and code.
        edtCodigo->setEnabled(false);
        edtValidade->setEnabled(false);
        edtFaixa[0]->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        {
            TKxConnection* connection = qSimples->Connection() ? qSimples->Connection() : TKxConnection::GetDefault();
            if (connection->InTransaction())
                connection->Commit();
        }
        grpDados->setEnabled(false);
        edtCodigo->setEnabled(true);
        edtValidade->setEnabled(true);
        break;
    case kxNavCancelar:
        grpDados->setEnabled(false);
        edtCodigo->setEnabled(true);
        edtValidade->setEnabled(true);
        AplicaFaixas();
        break;
    default:
        break;
    }
}

TManSimplesPP::TManSimplesPP(QWidget* parent)
    : TManSimples(parent, "ManSimplesPP", QStringLiteral("Simples Empresas Pequeno Porte"),
                  QStringLiteral("ALLTABSIMPLESPP"), QStringLiteral("PK_TABSIMPLESPP"), 10, true, DmCom()->qSimplesPP,
                  DmCom()->DsSimplesPP)
{
}

TManSimplesME::TManSimplesME(QWidget* parent)
    : TManSimples(parent, "ManSimplesME", QStringLiteral("Simples Micro Empresa"), QStringLiteral("ALLTABSIMPLESME"),
                  QStringLiteral("PK_TABSIMPLESME"), 3, false, DmCom()->qSimplesME, DmCom()->DsSimplesME)
{
}
