#include "frmtipomateriaprima.h"

#include "manprodutoregras.h"
#include "tipomateriaprima.h"
#include "tipomateriaprimahandle.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFrmTipoMateriaPrima::TFrmTipoMateriaPrima(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_tipo(std::make_unique<TTipoMateriaPrima>())
{
    setObjectName(QStringLiteral("frmTipoMateriaPrima"));
    SetCaption(QStringLiteral("Tipo de Matereia Prima"));
    LookUpForm->ReturnFromField = QStringLiteral("CODIGO");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    edtCodigo = new TKxDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(DS);
    edtCodigo->SetDataField(QStringLiteral("PK_TIPOMATERIAPRIMA"));
    edtCodigo->SetReadOnly(true);  // generated
    edtCodigo->setMaximumWidth(100);
    edtDescricao = new TLabelDBEdit(pnlDados);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descricao"));
    edtDescricao->SetDataSource(DS);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    const auto check = [this](const char* nome, const QString& caption, const QString& campo) {
        auto* c = new TLabelDbCheckBox(pnlDados);
        c->setObjectName(QString::fromLatin1(nome));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(DS);
        c->SetDataField(campo);
        return c;
    };
    ckbLargura = check("ckbLargura", QStringLiteral("Largura"), QStringLiteral("LARGURA"));
    ckbComprimento = check("ckbComprimento", QStringLiteral("Comprimento"), QStringLiteral("COMPRIMENTO"));
    ckbAltura = check("ckbAltura", QStringLiteral("Altura"), QStringLiteral("ALTURA"));
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtDescricao, 1, 0, 1, 3);
    grade->addWidget(ckbLargura, 2, 0);
    grade->addWidget(ckbComprimento, 2, 1);
    grade->addWidget(ckbAltura, 2, 2);
    grade->setColumnStretch(2, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    AplicaPesquisa();
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmTipoMateriaPrima::~TFrmTipoMateriaPrima()
{
    DS->OnStateChange = nullptr;
}

void TFrmTipoMateriaPrima::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_handle = std::make_unique<TTipoMateriaPrimaHandle>();
    SetBusiness(m_tipo.get());
}

void TFrmTipoMateriaPrima::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        AplicaPesquisa();
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TFrmTipoMateriaPrima::AplicaPesquisa()
{
    LookUpForm->SetSQL({TTipoMateriaPrimaHandle::SqlTiposMateriaPrima().Sql});
}

void TFrmTipoMateriaPrima::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    // The base saves and commits; a failed save raises before the hand-over.
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation != kxNavGravar || erroTrans || !TManProdutoRegras::Exporta)
        return;
    TManProdutoRegras::Exporta(QStringLiteral("TipoMateriaPrima"), {QStringLiteral("Codigo"), QStringLiteral("Descricao")},
                               {m_tipo->GetFieldAsString(TTipoMateriaPrima::pk_TipoMateriaPrima),
                                m_tipo->GetFieldAsString(TTipoMateriaPrima::Descricao)},
                               70);
}

void TFrmTipoMateriaPrima::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
