#include "manapropfinangrupo.h"

#include "apropfinanfacade.h"
#include "apropfinangrupodao.h"
#include "dmfin.h"
#include "finapropfinangrupo.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "tools.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace manapropfinangrupo {

bool BotoesDeArquivo()
{
    TTools tools;
    return tools.ModoDesenvolvimento() || tools.TemParametro(QStringLiteral("-IMPORT"));
}

}  // namespace manapropfinangrupo

TmanApropFinanGrupo::TmanApropFinanGrupo(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("manApropFinanGrupo"));
    SetCaption(QStringLiteral("@Grupo de Apropriação Financeira"));
    qSelFinApropFinanGrupo = DmFin()->qSelFinApropFinanGrupo;

    lkfGrupo = new TLookUpForm(KxPagPesquisa);
    lkfGrupo->setObjectName(QStringLiteral("lkfGrupo"));
    lkfGrupo->ReturnFromField = QStringLiteral("ID");
    lkfGrupo->AgregateForm = true;
    lkfGrupo->AutoExec = false;
    lkfGrupo->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfGrupo);

    TKxDataSource* ds = DmFin()->dsSelFinApropFinanGrupo;
    PanelEdit = new QGroupBox(QString(), KxPagDados);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    auto* grid = new QGridLayout(PanelEdit);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(PanelEdit);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        e->OnExit = [this](QWidget* sender) {
            if (TFinRegistro::Editando(qSelFinApropFinanGrupo) && !ValidaDados(sender))
                throw EKxAbort();
        };
        return e;
    };
    Codigo = edit("Codigo", QStringLiteral("Código"), QStringLiteral("CODIGO"));
    Descricao = edit("Descricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    Ativo = new TLabelDbCheckBox(PanelEdit);
    Ativo->setObjectName(QStringLiteral("Ativo"));
    Ativo->setText(QStringLiteral("Ativo"));
    Ativo->SetValueChecked(QStringLiteral("1"));
    Ativo->SetValueUnchecked(QStringLiteral("0"));
    Ativo->SetDataSource(ds);
    Ativo->SetDataField(QStringLiteral("ATIVO"));
    grid->addWidget(Codigo, 0, 0);
    grid->addWidget(Descricao, 0, 1, 1, 2);
    grid->addWidget(Ativo, 1, 0);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(PanelEdit);

    auto botao = [this](const QString& nome, const QString& dica, void (TmanApropFinanGrupo::*metodo)()) {
        auto* acao = new QAction(dica, this);
        acao->setObjectName(nome);
        acao->setToolTip(dica);
        connect(acao, &QAction::triggered, this, [this, metodo] {
            KxProtege([&] {
                (this->*metodo)();
            });
        });
        return acao;
    };
    Salvar = botao(QStringLiteral("Salvar"), QStringLiteral("Salvar um arquivo de Grupos de Apropriação"),
                   &TmanApropFinanGrupo::SalvarClick);
    Carregar = botao(QStringLiteral("Carregar"), QStringLiteral("Carregar um arquivo de Grupos de Apropriação"),
                     &TmanApropFinanGrupo::CarregarClick);
    EscolheArquivo = [this](bool salvar, const QString& titulo, const QString& sugerido) {
        return salvar ? QFileDialog::getSaveFileName(this, titulo, sugerido)
                      : QFileDialog::getOpenFileName(this, titulo, sugerido);
    };
}

TmanApropFinanGrupo::~TmanApropFinanGrupo() = default;

void TmanApropFinanGrupo::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qSelFinApropFinanGrupo);
    const bool arquivos = manapropfinangrupo::BotoesDeArquivo();
    for (QAction* acao : {Salvar, Carregar}) {
        ToolNavigator1->addAction(acao);
        acao->setVisible(arquivos);
    }
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    SetModoEdicao(false);
}

void TmanApropFinanGrupo::FormActivate()
{
    TFormPadraoSql::FormActivate();
    Salvar->setEnabled(true);
    Carregar->setEnabled(true);
    if (m_pesquisaCriada)
        return;
    m_pesquisaCriada = true;
    KxProtege([&] {
        lkfGrupo->SetSQL({TApropFinanGrupoFacade::GetSQLPesquisa()});
        lkfGrupo->Execute();
    });
}

void TmanApropFinanGrupo::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qSelFinApropFinanGrupo->Close();
    TFormPadraoSql::closeEvent(event);
}

void TmanApropFinanGrupo::SetModoEdicao(bool ligado)
{
    PanelEdit->setEnabled(ligado);
    if (ligado && TFinRegistro::Editando(qSelFinApropFinanGrupo))
        Codigo->setFocus();
}

void TmanApropFinanGrupo::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_chaveLembrada = QVariant();
        qSelFinApropFinanGrupo->Close();
        Salvar->setEnabled(true);
        Carregar->setEnabled(true);
        return;
    }
    QVariant chave = m_chaveLembrada;
    if (!chave.isValid()) {
        bool ok = false;
        const qint64 escolhida = lkfGrupo->GetFieldValue(QStringLiteral("ID")).trimmed().toLongLong(&ok);
        chave = ok ? escolhida : qint64(-1);
    }
    qSelFinApropFinanGrupo->Close();
    qSelFinApropFinanGrupo->SetParamByName(QStringLiteral("PK_APROPFINANGRUPO"), chave);
    qSelFinApropFinanGrupo->Open();
    SetModoEdicao(false);
}

bool TmanApropFinanGrupo::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanApropFinanGrupo::ValidaDados(QWidget* campo)
{
    auto grupo = TEntidadeCustom::Create<TFinApropFinanGrupo>();
    grupo->SetValidQry(qSelFinApropFinanGrupo);
    if (campo == Codigo)
        grupo->CheckField(QStringLiteral("CODIGO"));
    else if (campo == Descricao)
        grupo->CheckField(QStringLiteral("DESCRICAO"));
    else
        grupo->ValidateRecord();
    if (grupo->Errors().isEmpty())
        return true;
    return CheckErrorList(grupo->Errors(), this, DmFin()->dsSelFinApropFinanGrupo);
}

void TmanApropFinanGrupo::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        if (!TFinRegistro::Editando(qSelFinApropFinanGrupo))
            break;
        TFinRegistro::Maiusculas(qSelFinApropFinanGrupo, {"CODIGO", "DESCRICAO"});
        trap = ValidaDados();
        if (trap)
            m_chaveLembrada = qSelFinApropFinanGrupo->FieldByName(QStringLiteral("PK_APROPFINANGRUPO"))->Value();
        break;
    default:
        break;
    }
}

void TmanApropFinanGrupo::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manapropfinangrupo;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        qSelFinApropFinanGrupo->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        SetModoEdicao(true);
        break;
    case kxNavEditar:
        SetModoEdicao(true);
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
        if (TFinRegistro::Conexao(qSelFinApropFinanGrupo)->InTransaction())
            TFinRegistro::Conexao(qSelFinApropFinanGrupo)->Commit();
        SetModoEdicao(false);
        break;
    case kxNavCancelar:
        SetModoEdicao(false);
        break;
    default:
        break;
    }
}

void TmanApropFinanGrupo::SalvarClick()
{
    const QString arquivo = EscolheArquivo(true, QStringLiteral("Salvar um arquivo de Grupos de Apropriação"),
                                           QStringLiteral("ApropFinanGrupo.gaf"));
    if (arquivo.isEmpty())
        return;
    TApropFinanGrupoFacade::SalvaLista(arquivo);
    CaixaMensagem(QStringLiteral("O Arquivo ") + arquivo
                      + QStringLiteral(" com a lista de grupos de apropriações financeiras foi salvo corretamente!"),
                  QStringLiteral("Lista de Apropriações Financeiras"), 0, 0);
}

void TmanApropFinanGrupo::CarregarClick()
{
    const QString arquivo =
        EscolheArquivo(false, QStringLiteral("Abrir Arquivo de Lista de Grupos Apropriações Financeiras"),
                       QStringLiteral("ApropFinanGrupo.gaf"));
    if (arquivo.isEmpty())
        return;
    TApropFinanGrupoFacade::CarregaLista(qSelFinApropFinanGrupo, arquivo);
    CaixaMensagem(QStringLiteral("O Arquivo ") + arquivo
                      + QStringLiteral(" com a lista de grupos de apropriações financeiras foi carregado corretamente!"),
                  QStringLiteral("Lista de Apropriações Financeiras"), 0, 0);
}
