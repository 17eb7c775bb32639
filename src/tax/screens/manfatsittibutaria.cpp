#include "manfatsittibutaria.h"

#include "dmfatfis.h"
#include "fatsittributariafacade.h"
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
#include "tools.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace manfatsittibutaria {

QString Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

void Maiusculas(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    const QString valor = field->AsString().trimmed().toUpper();
    if (!field->IsNull() && field->AsString() != valor)
        field->SetAsString(valor);
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

}  // namespace manfatsittibutaria

TManFatSitTibutaria::TManFatSitTibutaria(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manfatsittibutaria;
    setObjectName(QStringLiteral("ManFatSitTibutaria"));
    SetCaption(QStringLiteral("Código de Situação Tributária"));
    qFatSitTributaria = DmFatFis()->qFatSitTributaria;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_SITTRIBUTARIA, DESCRICAO FROM FATSITTRIBUTARIA")});
    LookUpForm1->VisibleColumns = QStringLiteral("PK_SITTRIBUTARIA,DESCRICAO");
    LookUpForm1->TitulosColunas = QStringLiteral("PK_SITTRIBUTARIA\"Código\",DESCRICAO\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("PK_SITTRIBUTARIA");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmFatFis()->dsFatSitTributaria;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    edtCodigo = edit("edtCodigo", QStringLiteral("Código"), QStringLiteral("PK_SITTRIBUTARIA"));
    edtCodigo->setMaxLength(3);
    edtDescricao = edit("edtDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));

    grpImpostos = new QGroupBox(QStringLiteral(" Impostos "), grpDados);
    grpImpostos->setObjectName(QStringLiteral("grpImpostos"));
    auto* impostos = new QGridLayout(grpImpostos);
    impostos->setContentsMargins(12, 28, 12, 12);
    auto marca = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* c = new TLabelDbCheckBox(grpImpostos);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(field);
        return c;
    };
    ckbCalcIcms = marca("ckbCalcIcms", QStringLiteral("ICMS"), QStringLiteral("CALCICMS"));
    ckbCalcIpi = marca("ckbCalcIpi", QStringLiteral("IPI"), QStringLiteral("CALCIPI"));
    ckbOutrosIcms = marca("ckbOutrosIcms", QStringLiteral("Outras ICMS"), QStringLiteral("OUTROSICMS"));
    ckbOutrosIpi = marca("ckbOutrosIpi", QStringLiteral("Outras IPI"), QStringLiteral("OUTROSIPI"));
    ckbIcmsStRet = marca("ckbIcmsStRet", QStringLiteral("ICMS ST Retido"), QStringLiteral("ICMSSTRET"));
    ckbIcmsDiferido = marca("ckbIcmsDiferido", QStringLiteral("ICMS Diferido"), QStringLiteral("ICMSDIFERIDO"));
    impostos->addWidget(ckbCalcIcms, 0, 0);
    impostos->addWidget(ckbCalcIpi, 0, 1);
    impostos->addWidget(ckbOutrosIcms, 1, 0);
    impostos->addWidget(ckbOutrosIpi, 1, 1);
    impostos->addWidget(ckbIcmsStRet, 2, 0);
    impostos->addWidget(ckbIcmsDiferido, 2, 1);

    cmbMotivoDesIcms = new TLabelDBComboBox(grpDados);
    cmbMotivoDesIcms->setObjectName(QStringLiteral("cmbMotivoDesIcms"));
    // Reasons 12 to 15 are not offered.
    cmbMotivoDesIcms->SetItems({QStringLiteral("0 - Nenhum"), QStringLiteral("1 - Táxi"),
                                QStringLiteral("2 - Deficiente Físico"), QStringLiteral("3 - Produtor Agropecuário"),
                                QStringLiteral("4 - Frotista / Locadora"), QStringLiteral("5 - Diplomático / Consular"),
                                QStringLiteral("6 - Utilitários e Motocicletas da Amaz. e Áreas de Liv. Comercio"),
                                QStringLiteral("7 - SUFRAMA"), QStringLiteral("8 - Venda a Órgãos Públicos"),
                                QStringLiteral("9 - Outros ( NT2011/004)"),
                                QStringLiteral("10 - Deficiente Condutor"),
                                QStringLiteral("11 - Deficiente Não Condutor"),
                                QStringLiteral("16 - Olimpiadas Rio 2016")});
    cmbMotivoDesIcms->SetItemsKey({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                   QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                                   QStringLiteral("16")});
    cmbMotivoDesIcms->SetDataSource(ds);
    cmbMotivoDesIcms->SetDataField(QStringLiteral("MOTIVODESICMS"));
    auto* lblMotivo = new QLabel(QStringLiteral("Motivo da Desoneração do ICMS"), grpDados);
    lblMotivo->setBuddy(cmbMotivoDesIcms);

    grid->addWidget(edtCodigo, 0, 0);
    grid->addWidget(edtDescricao, 0, 1, 1, 2);
    grid->addWidget(grpImpostos, 1, 0, 1, 2);
    grid->addWidget(lblMotivo, 2, 0, 1, 2);
    grid->addWidget(cmbMotivoDesIcms, 3, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);

    btnSalvar = new QAction(QStringLiteral("Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnSalvar->setToolTip(QStringLiteral("Salvar Arquivo de Código de Situação Tributária"));
    connect(btnSalvar, &QAction::triggered, this, [this] {
        KxProtege([&] {
            btnSalvarClick();
        });
    });
    btnCarregar = new QAction(QStringLiteral("Carregar"), this);
    btnCarregar->setObjectName(QStringLiteral("btnCarregar"));
    btnCarregar->setToolTip(QStringLiteral("Carregar arquivo de Código de Situação Tributária"));
    connect(btnCarregar, &QAction::triggered, this, [this] {
        KxProtege([&] {
            btnCarregarClick();
        });
    });
}

TManFatSitTibutaria::~TManFatSitTibutaria() = default;

void TManFatSitTibutaria::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatSitTributaria);
    ToolNavigator1->AddButton(btnSalvar);
    ToolNavigator1->AddButton(btnCarregar);
    // Loading writes codes every note item points to: only where the program
    // was started for it.
    const TTools tools;
    const bool lista = tools.ModoDesenvolvimento() || tools.TemParametro(QStringLiteral("-IMPORT"));
    btnSalvar->setVisible(lista);
    btnCarregar->setVisible(lista);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
    AtualizaBotoesLista();
}

void TManFatSitTibutaria::FormActivate()
{
    TFormPadraoSql::FormActivate();
    AtualizaBotoesLista();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManFatSitTibutaria::FormDestroy()
{
    qFatSitTributaria->Close();
    TFormPadraoSql::FormDestroy();
}

void TManFatSitTibutaria::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qFatSitTributaria->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManFatSitTibutaria::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("PK_SITTRIBUTARIA")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManFatSitTibutaria::AtualizaBotoesLista()
{
    const bool pesquisa = KxPageControl->currentWidget() == KxPagPesquisa;
    btnSalvar->setEnabled(pesquisa);
    btnCarregar->setEnabled(pesquisa && Direitos().left(1) == QLatin1String("1"));
}

void TManFatSitTibutaria::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qFatSitTributaria->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        qFatSitTributaria->SetParamByName(QStringLiteral("PK_SITTRIBUTARIA"), ChaveEscolhida());
        qFatSitTributaria->Open();
        grpDados->setEnabled(false);
        edtCodigo->setEnabled(true);
    } else if (LookUpForm1->Form()) {
        LookUpForm1->RefreshSearch();
    }
    AtualizaBotoesLista();
}

bool TManFatSitTibutaria::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManFatSitTibutaria::ValidaSitTributaria()
{
    using namespace manfatsittibutaria;
    const QString codigo = Texto(qFatSitTributaria, "PK_SITTRIBUTARIA").toUpper();
    if (codigo.isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Código"));
        edtCodigo->setFocus();
        return false;
    }
    if (qFatSitTributaria->State() == dsInsert
        && RecordExistsByValues(Conexao(qFatSitTributaria), QStringLiteral("FATSITTRIBUTARIA"),
                                {QStringLiteral("PK_SITTRIBUTARIA")}, {codigo})) {
        Mensagem(QStringLiteral("O código ") + codigo + QStringLiteral(" já existe !"), 0);
        edtCodigo->setFocus();
        return false;
    }
    if (Texto(qFatSitTributaria, "DESCRICAO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Descrição"));
        edtDescricao->setFocus();
        return false;
    }
    return true;
}

void TManFatSitTibutaria::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace manfatsittibutaria;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaSitTributaria();
        if (trap) {
            for (const char* campo : {"PK_SITTRIBUTARIA", "DESCRICAO"})
                Maiusculas(qFatSitTributaria, campo);
        }
        break;
    default:
        break;
    }
}

void TManFatSitTibutaria::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manfatsittibutaria;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        edtCodigo->setEnabled(operation == kxNavNovo);
        if (operation == kxNavNovo)
            edtCodigo->setFocus();
        else
            edtDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
        } else {
            TKxConnection* connection = Conexao(qFatSitTributaria);
            if (connection->InTransaction())
                connection->Commit();
            edtCodigo->setEnabled(true);
        }
        // A refused save keeps the record in edit, and its panel with it.
        grpDados->setEnabled(qFatSitTributaria->State() == dsInsert || qFatSitTributaria->State() == dsEdit);
        break;
    case kxNavCancelar:
        edtCodigo->setEnabled(true);
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
}

void TManFatSitTibutaria::btnSalvarClick()
{
    qFatSitTributaria->DisableControls();
    try {
        TFatSitTributariaFacade::SalvarArquivo();
    } catch (...) {
        qFatSitTributaria->EnableControls();
        throw;
    }
    qFatSitTributaria->EnableControls();
}

void TManFatSitTibutaria::btnCarregarClick()
{
    // The button follows the rights; the check stays here for any other way in.
    if (Direitos().left(1) != QLatin1String("1"))
        throw EKxError(QStringLiteral("-Você não tem direito de inclusão neste formulário."));
    qFatSitTributaria->DisableControls();
    try {
        TFatSitTributariaFacade::CarregarArquivo(qFatSitTributaria);
    } catch (...) {
        qFatSitTributaria->EnableControls();
        throw;
    }
    qFatSitTributaria->EnableControls();
    if (LookUpForm1->Form())
        LookUpForm1->RefreshSearch();
}
