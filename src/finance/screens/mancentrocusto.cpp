#include "mancentrocusto.h"

#include "dmcom.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "orcamentocentrocusto.h"
#include "runtimesession.h"
#include "session.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancentrocusto {

TKxDecimal Decimal(TKxField* field)
{
    return field->IsNull() ? TKxDecimal() : field->AsBCD();
}

}  // namespace mancentrocusto

TManCentroCusto::TManCentroCusto(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace mancentrocusto;
    setObjectName(QStringLiteral("ManCentroCusto"));
    SetCaption(QStringLiteral("Centro de Custos"));
    qConCentroCusto = DmCom()->qConCentroCusto;
    QryOrcCentroCusto = DmCom()->QryOrcCentroCusto;
    // New cost centres and budget rows take their keys from their generators.
    qConCentroCusto->SetRefreshCache(true);
    QryOrcCentroCusto->SetRefreshCache(true);

    lkfCentroCusto = new TLookUpForm(KxPagPesquisa);
    lkfCentroCusto->setObjectName(QStringLiteral("lkfCentroCusto"));
    lkfCentroCusto->SetSQL({QStringLiteral("SELECT CODIGO, DESCRICAO, APELIDO, PK_CENTROCUSTO AS ID FROM CONCENTROCUSTO"),
                            QStringLiteral("WHERE FK_EMPRESAS = :PK_EMPRESAS")});
    lkfCentroCusto->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO,APELIDO,ID");
    lkfCentroCusto->TitulosColunas =
        QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\",APELIDO\"Apelido\",ID\"ID\"");
    lkfCentroCusto->ReturnFromField = QStringLiteral("ID");
    lkfCentroCusto->AgregateForm = true;
    lkfCentroCusto->AutoExec = false;
    lkfCentroCusto->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfCentroCusto);

    TKxDataSource* ds = DmCom()->DsConCentroCusto;
    pgcDados = new QTabWidget(KxPagDados);
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    auto* tsCentro = new QWidget(pgcDados);
    tsCentro->setObjectName(QStringLiteral("tsCentroCusto"));
    auto* tsOrc = new QWidget(pgcDados);
    tsOrc->setObjectName(QStringLiteral("tsOrcamento"));
    pgcDados->addTab(tsCentro, QStringLiteral("Centro de Custo"));
    pgcDados->addTab(tsOrc, QStringLiteral("Orçamento"));

    PanelEdit = new QGroupBox(QString(), tsCentro);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    auto* centroLayout = new QVBoxLayout(tsCentro);
    centroLayout->addWidget(PanelEdit);
    auto* grid = new QGridLayout(PanelEdit);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [](QWidget* parent, TKxDataSource* fonte, const char* name, const QString& caption,
                   const QString& field) {
        auto* e = new TLabelDBEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(fonte);
        e->SetDataField(field);
        return e;
    };
    Codigo = edit(PanelEdit, ds, "Codigo", QStringLiteral("Código"), QStringLiteral("CODIGO"));
    Descricao = edit(PanelEdit, ds, "Descricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    Apelido = edit(PanelEdit, ds, "Apelido", QStringLiteral("Apelido"), QStringLiteral("APELIDO"));
    CONTACONTABIL = edit(PanelEdit, ds, "CONTACONTABIL", QStringLiteral("Conta Contábil para Liberação Contábil"),
                         QStringLiteral("CONTACONTABIL"));
    Ativo = new TLabelDbCheckBox(PanelEdit);
    Ativo->setObjectName(QStringLiteral("Ativo"));
    Ativo->setText(QStringLiteral("Ativo"));
    Ativo->SetValueChecked(QStringLiteral("1"));
    Ativo->SetValueUnchecked(QStringLiteral("0"));
    Ativo->SetDataSource(ds);
    Ativo->SetDataField(QStringLiteral("ATIVO"));
    CODCENTROCUSTOPAI = new TKxLocateCode(PanelEdit);
    CODCENTROCUSTOPAI->setObjectName(QStringLiteral("CODCENTROCUSTOPAI"));
    CODCENTROCUSTOPAI->SetCaption(QStringLiteral("Centro Custo Pai / Setor"));
    CODCENTROCUSTOPAI->LocateTable = QStringLiteral("ConCentroCusto");
    CODCENTROCUSTOPAI->SetLocateKeyField(QStringLiteral("Codigo"));
    CODCENTROCUSTOPAI->SetLocateSearchFields(QStringLiteral("Descricao;apelido;codigo"));
    CODCENTROCUSTOPAI->SetLocateDisplayField(QStringLiteral("Descricao"));
    CODCENTROCUSTOPAI->SetDataSource(ds);
    CODCENTROCUSTOPAI->SetDataField(QStringLiteral("CODCENTROCUSTOPAI"));
    grid->addWidget(Codigo, 0, 0);
    grid->addWidget(Descricao, 0, 1, 1, 2);
    grid->addWidget(Apelido, 1, 0);
    grid->addWidget(Ativo, 1, 1);
    grid->addWidget(CONTACONTABIL, 2, 0, 1, 2);
    grid->addWidget(CODCENTROCUSTOPAI, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);

    TKxDataSource* dsOrc = DmCom()->DsOrcCentroCusto;
    auto* orcLayout = new QVBoxLayout(tsOrc);
    auto* barra = new QHBoxLayout;
    auto* rotuloAno = new QLabel(QStringLiteral("Ano"), tsOrc);
    EdtAno = new QSpinBox(tsOrc);
    EdtAno->setObjectName(QStringLiteral("EdtAno"));
    EdtAno->setRange(1900, 2999);
    ToolNavigator2 = new TKxToolNavigator(tsOrc);
    ToolNavigator2->setObjectName(QStringLiteral("ToolNavigator2"));
    barra->addWidget(rotuloAno);
    barra->addWidget(EdtAno);
    barra->addWidget(ToolNavigator2);
    barra->addStretch(1);
    orcLayout->addLayout(barra);
    DbgOrc = new TKxDbGrid(tsOrc);
    DbgOrc->setObjectName(QStringLiteral("DbgOrc"));
    DbgOrc->SetDataSource(dsOrc);
    DbgOrc->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("MES"), QStringLiteral("Mês"), 100),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("VLRPREVISTO"), QStringLiteral("Previsto R$"), 100),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("VLRREALIZADO"), QStringLiteral("Realizado R$"),
                                                         100),
                         TKxDbGridColumn::SomenteLeitura(QStringLiteral("VLRREALIZADO"), QStringLiteral("% Disponivel"),
                                                         90)};
    DbgOrc->ColumnsChanged();
    DbgOrc->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        using namespace mancentrocusto;
        if (!field)
            return;
        if (column.Title == QLatin1String("Mês")) {
            text = field->AsInteger() > 0 ? TOrcamentoCentroCusto::NomeMes(field->AsInteger()) : QString();
        } else if (column.Title == QLatin1String("% Disponivel")) {
            TKxClientDataSet* orc = QryOrcCentroCusto;
            text = TOrcamentoCentroCusto::PercentualDisponivel(Decimal(orc->FieldByName(QStringLiteral("VLRPREVISTO"))),
                                                               Decimal(field));
        }
    };
    orcLayout->addWidget(DbgOrc, 1);
    auto* valores = new QHBoxLayout;
    VlrPrevisto = edit(tsOrc, dsOrc, "VlrPrevisto", QStringLiteral("Valor Previsto"), QStringLiteral("VLRPREVISTO"));
    VlrRealizado =
        edit(tsOrc, dsOrc, "VlrRealizado", QStringLiteral("Valor Realizado"), QStringLiteral("VLRREALIZADO"));
    VlrRealizado->setEnabled(false);
    valores->addWidget(VlrPrevisto);
    valores->addWidget(VlrRealizado);
    valores->addStretch(1);
    orcLayout->addLayout(valores);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pgcDados);

    PerguntaTotal = [this]() {
        bool ok = false;
        const QString texto = QInputDialog::getText(this, QStringLiteral("Informe o valor total"),
                                                    QStringLiteral("Informe o valo a ser dividio entre os meses:"),
                                                    QLineEdit::Normal, QStringLiteral("0"), &ok);
        return ok ? texto : QStringLiteral("0");
    };
    connect(EdtAno, &QSpinBox::valueChanged, this, [this] {
        KxProtege([&] {
            EdtAnoChange();
        });
    });
}

TManCentroCusto::~TManCentroCusto() = default;

void TManCentroCusto::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qConCentroCusto);
    ToolNavigator2->SetKxDataSet(QryOrcCentroCusto);
    // The budget follows the cost centre's edit and commits nothing itself.
    ToolNavigator2->SetDataSetDBMestre(qConCentroCusto);
    ToolNavigator2->ActionCommit = false;
    for (int botao : {nbPrimeiro, nbAnterior, nbProximo, nbUltimo})
        ToolNavigator2->Buttons(botao)->setVisible(false);
    ToolNavigator2->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        ToolNavigator2AfterManagerRec(operation, erroTrans);
    };
    {
        const QSignalBlocker bloqueio(EdtAno);
        EdtAno->setValue(QDate::currentDate().year());
    }
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TManCentroCusto::FormActivate()
{
    TFormPadraoSql::FormActivate();
    if (m_pesquisaCriada)
        return;
    m_pesquisaCriada = true;
    KxProtege([&] {
        TKxSearchParam& empresa = lkfCentroCusto->Parameters().ParamByName(QStringLiteral("PK_EMPRESAS"));
        empresa.DataType = ftInteger;
        empresa.Value = TFinRegistro::EmpresaDaSessao();
        lkfCentroCusto->Execute();
    });
    HabilitaEdicao(false);
}

void TManCentroCusto::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    QryOrcCentroCusto->Close();
    qConCentroCusto->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManCentroCusto::ChaveEscolhida() const
{
    const QString key = lkfCentroCusto->GetFieldValue(QStringLiteral("ID")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManCentroCusto::HabilitaEdicao(bool habilita)
{
    PanelEdit->setEnabled(habilita);
}

void TManCentroCusto::KxPageControlChange()
{
    using namespace mancentrocusto;
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_chaveLembrada = QVariant();
        QryOrcCentroCusto->Close();
        qConCentroCusto->Close();
        return;
    }
    if (!m_empresasAbertas) {
        m_empresasAbertas = true;
        DmCom()->qSelEmpresa->Close();
        DmCom()->qSelEmpresa->Open();
    }
    bool ok = false;
    const qint64 escolhida = ChaveEscolhida().toLongLong(&ok);
    const QVariant chave = m_chaveLembrada.isValid() ? m_chaveLembrada : QVariant(ok ? escolhida : qint64(-1));
    qConCentroCusto->Close();
    qConCentroCusto->SetParamByName(QStringLiteral("FK_EMPRESAS"), TFinRegistro::EmpresaDaSessao());
    qConCentroCusto->SetParamByName(QStringLiteral("PK_CENTROCUSTO"), chave);
    qConCentroCusto->Open();
    ReabreOrcamento();
    HabilitaEdicao(false);
}

bool TManCentroCusto::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManCentroCusto::ReabreOrcamento()
{
    QryOrcCentroCusto->Close();
    const QVariant chave = qConCentroCusto->Active() && !qConCentroCusto->IsEmpty()
                               ? qConCentroCusto->FieldByName(QStringLiteral("PK_CENTROCUSTO"))->Value()
                               : QVariant(qint64(-1));
    QryOrcCentroCusto->SetParamByName(QStringLiteral("PK_CENTROCUSTO"), chave);
    QryOrcCentroCusto->SetParamByName(QStringLiteral("ANO"), EdtAno->value());
    QryOrcCentroCusto->Open();
}

void TManCentroCusto::EdtAnoChange()
{
    if (qConCentroCusto->Active() && !qConCentroCusto->IsEmpty())
        ReabreOrcamento();
}

bool TManCentroCusto::ValidaDados()
{
    using namespace mancentrocusto;
    const QString codigo = TFinRegistro::Texto(qConCentroCusto, "CODIGO");
    if (codigo.isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Codigo"));
        pgcDados->setCurrentIndex(0);
        Codigo->setFocus();
        return false;
    }
    if (qConCentroCusto->State() == dsInsert
        && RecordExistsByValues(TFinRegistro::Conexao(qConCentroCusto), QStringLiteral("CONCENTROCUSTO"),
                                {QStringLiteral("CODIGO"), QStringLiteral("FK_EMPRESAS")},
                                {codigo.toUpper(), qConCentroCusto->FieldByName(QStringLiteral("FK_EMPRESAS"))->Value()})) {
        Mensagem(QStringLiteral("O Codigo ") + codigo.toUpper() + QStringLiteral(" já existe!"), 0);
        pgcDados->setCurrentIndex(0);
        Codigo->setFocus();
        return false;
    }
    if (TFinRegistro::Texto(qConCentroCusto, "DESCRICAO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Descricao"));
        pgcDados->setCurrentIndex(0);
        Descricao->setFocus();
        return false;
    }
    return true;
}

void TManCentroCusto::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace mancentrocusto;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        TFinRegistro::Maiusculas(qConCentroCusto, {"CODIGO", "DESCRICAO", "APELIDO", "CONTACONTABIL"});
        trap = ValidaDados();
        if (trap && TFinRegistro::Editando(QryOrcCentroCusto))
            QryOrcCentroCusto->Post();
        break;
    default:
        break;
    }
}

void TManCentroCusto::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace mancentrocusto;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        Codigo->setEnabled(true);
        qConCentroCusto->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(TFinRegistro::EmpresaDaSessao());
        qConCentroCusto->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        pgcDados->setCurrentIndex(0);
        ReabreOrcamento();
        Codigo->setFocus();
        break;
    case kxNavEditar:
        // A code never changes after creation.
        Codigo->setEnabled(false);
        pgcDados->setCurrentIndex(0);
        Descricao->setFocus();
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
        // The budget travels in the cost centre's transaction: both or neither.
        if (operation == kxNavGravar && QryOrcCentroCusto->Active())
            QryOrcCentroCusto->ApplyChanges();
        if (TFinRegistro::Conexao(qConCentroCusto)->InTransaction())
            TFinRegistro::Conexao(qConCentroCusto)->Commit();
        if (operation == kxNavGravar)
            m_chaveLembrada = qConCentroCusto->FieldByName(QStringLiteral("PK_CENTROCUSTO"))->Value();
        Codigo->setEnabled(true);
        HabilitaEdicao(false);
        if (operation == kxNavDeletar)
            ReabreOrcamento();
        break;
    case kxNavCancelar:
        Codigo->setEnabled(true);
        HabilitaEdicao(false);
        ReabreOrcamento();
        break;
    default:
        break;
    }
}

void TManCentroCusto::ToolNavigator2AfterManagerRec(int operation, bool /*erroTrans*/)
{
    if (operation == kxNavNovo)
        GeraOrcamentoMensal();
    else if (operation == kxNavEditar)
        VlrPrevisto->setFocus();
}

void TManCentroCusto::GeraOrcamentoMensal()
{
    QryOrcCentroCusto->Cancel();
    if (!QryOrcCentroCusto->IsEmpty())
        return;
    const TKxDecimal total = TOrcamentoCentroCusto::LeTotal(PerguntaTotal ? PerguntaTotal() : QStringLiteral("0"));
    const QVector<TKxDecimal> meses = TOrcamentoCentroCusto::DivideMensal(total);
    const QVariant centro = qConCentroCusto->FieldByName(QStringLiteral("PK_CENTROCUSTO"))->Value();
    for (int mes = 1; mes <= 12; ++mes) {
        QryOrcCentroCusto->Append();
        QryOrcCentroCusto->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetValue(centro);
        QryOrcCentroCusto->FieldByName(QStringLiteral("ANO"))->SetAsInteger(EdtAno->value());
        QryOrcCentroCusto->FieldByName(QStringLiteral("MES"))->SetAsInteger(mes);
        if (!meses.isEmpty())
            QryOrcCentroCusto->FieldByName(QStringLiteral("VLRPREVISTO"))->SetAsBCD(meses[mes - 1]);
        QryOrcCentroCusto->Post();
    }
    QryOrcCentroCusto->First();
}
