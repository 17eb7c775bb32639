#include "frmmacrooperfisicaempresa.h"

#include "macrooperfisicaempresa.h"
#include "macrooperfisicaempresafacade.h"

#include "empresa.h"
#include "formlauncher.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxlocatecode.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace frmmacrooperfisicaempresa {

int EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

}  // namespace frmmacrooperfisicaempresa

TfrmMacroOperFisicaEmpresa::TfrmMacroOperFisicaEmpresa(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_objeto(new TMacroOperFisicaEmpresa(this))
{
    setObjectName(QStringLiteral("frmMacroOperFisicaEmpresa"));
    setWindowTitle(QStringLiteral("Operação física por empresa"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));

    FK_OPERFISICA = new TKxLocateCode(pnlDados);
    FK_OPERFISICA->setObjectName(QStringLiteral("FK_OPERFISICA"));
    FK_OPERFISICA->SetCaption(QStringLiteral("Operação Física Padrão"));
    FK_OPERFISICA->LocateTable = QStringLiteral("FATOPERFISICA");
    FK_OPERFISICA->SetLocateKeyField(QStringLiteral("PK_OPERFISICA"));
    FK_OPERFISICA->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_OPERFISICA->SetDataSource(DS);
    FK_OPERFISICA->SetDataField(QStringLiteral("FK_OPERFISICA"));

    FK_EMPRESA = new TKxLocateCode(pnlDados);
    FK_EMPRESA->setObjectName(QStringLiteral("FK_EMPRESA"));
    FK_EMPRESA->SetCaption(QStringLiteral("Empresa"));
    FK_EMPRESA->LocateTable = QStringLiteral("VIEWALLEMPRESAS");
    FK_EMPRESA->SetLocateKeyField(QStringLiteral("PK_EMPRESAS"));
    FK_EMPRESA->SetLocateSearchFields(QStringLiteral("NOME"));
    FK_EMPRESA->SetDataSource(DS);
    FK_EMPRESA->SetDataField(QStringLiteral("FK_EMPRESA"));

    auto* dados = new QGridLayout(pnlDados);
    dados->setContentsMargins(8, 24, 8, 8);
    dados->setVerticalSpacing(24);
    dados->addWidget(FK_OPERFISICA, 0, 0, 1, 2);
    dados->addWidget(FK_EMPRESA, 1, 0, 1, 2);
    dados->setColumnStretch(1, 1);
    dados->setRowStretch(2, 1);
    pagina->addWidget(pnlDados);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
    AplicaPesquisa();
}

TfrmMacroOperFisicaEmpresa::~TfrmMacroOperFisicaEmpresa()
{
    DS->OnStateChange = nullptr;
}

void TfrmMacroOperFisicaEmpresa::Executa(const QString& formula)
{
    auto form = std::make_unique<TfrmMacroOperFisicaEmpresa>();
    form->SetFormula(formula);
    form->CreateForm();
    KxExecModal(form.get());
    form->DestroyForm();
}

void TfrmMacroOperFisicaEmpresa::SetFormula(const QString& formula)
{
    m_formula = formula;
    AplicaPesquisa();
}

void TfrmMacroOperFisicaEmpresa::AplicaPesquisa()
{
    const TSqlComando comando = TMacroOperFisicaEmpresaFacade::GetSelectPorFormulaEmpresa(
        frmmacrooperfisicaempresa::EmpresaDaSessao(), m_formula);
    LookUpForm->SetSQL({comando.Sql});
    TKxSearchParam& formula = LookUpForm->Parameters().ParamByName(QStringLiteral("FORMULA"));
    formula.DataType = ftString;
    formula.Value = m_formula;
    TKxSearchParam& empresa = LookUpForm->Parameters().ParamByName(QStringLiteral("EMPRESA"));
    empresa.DataType = ftInteger;
    empresa.Value = comando.Params.value(QStringLiteral("EMPRESA"));
}

void TfrmMacroOperFisicaEmpresa::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_objeto);
}

void TfrmMacroOperFisicaEmpresa::FormShow()
{
    // The session's company may have changed since the dialog was made.
    AplicaPesquisa();
    TfrmPadraoBusiness::FormShow();
}

void TfrmMacroOperFisicaEmpresa::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando && !m_editando) {
        if (m_objeto->GetFieldAsString(TMacroOperFisicaEmpresa::fk_macro) != m_formula)
            m_objeto->SetFieldAsString(TMacroOperFisicaEmpresa::fk_macro, m_formula);
        if (isVisible())
            FK_OPERFISICA->setFocus();
    }
    m_editando = editando;
}
