#include "frmatendimentosccotacao.h"

#include "atendimentoscparacotacaohandle.h"

#include "atendimentotelas.h"
#include "telasdocumento.h"

#include "erpinfo.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxwaitsink.h"
#include "runtimesession.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmatendimentosccotacao {

using namespace atendimentotelas;

} // namespace frmatendimentosccotacao

namespace fc = frmatendimentosccotacao;

TFrmAtendimentoSCCotacao::TFrmAtendimentoSCCotacao(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TAtendimentoSCParaCotacaoHandle>())
    , m_temp(std::make_unique<TKxClientDataSet>())
{
    using wizardpaginas::Coluna;
    using wizardpaginas::Layout;
    setObjectName(QStringLiteral("FrmAtendimentoSCCotacao"));
    setWindowTitle(QString::fromUtf8("Atendimento de Solicitações de Compra - Por Cotação"));
    resize(900, 620);
    m_dsTemp = new TKxDataSource(this);
    m_dsProgramacoes = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Filtros para Seleção de SC"));
    Label2->setText(
        QString::fromUtf8("Este assistente efetua o atendimento de solicitação de compra, gerando Cotação."));
    const atendimentotelas::TFiltrosSC selecao = atendimentotelas::FiltrosSC(
        tsBegin, QStringLiteral("fk_scstatus in (2, 3)"), "dtProgramacaoInicial", "dtProgramacaoFinal");
    edtEmpresa = selecao.Empresa;
    edtSc = selecao.Sc;
    dtProgramacaoInicial = selecao.Inicial;
    dtProgramacaoFinal = selecao.Final;
    QGridLayout* filtros = selecao.Layout;
    Layout(tsBegin)->addLayout(filtros);
    Layout(tsBegin)->addStretch();

    tbsInfo = wizardpaginas::NovaPagina(Pages, QStringLiteral("Informe as Quantidade a Cotar"), "tbsInfo");
    dbgProgr = wizardpaginas::Grade(
        tbsInfo, "dbgProgr", m_dsProgramacoes,
        {Coluna("QUANTIDADE", "Qtd. Progr.", 70), Coluna("DATAPREVENTREGA", "Prev. Entrega", 80),
         Coluna("QUANTPENDENTE", "Qtd. Pend", 70), Coluna("QUANTATENDER", "Qtd. Atender", 75),
         Coluna("QUANTIDADETRAMITE", "Qtd. Trâmite", 75), Coluna("QUANTIDADEENTREGUE", "Qtd. Entregue", 75),
         Coluna("FK_SC", "S.C.", 50), Coluna("DESCRICAORED", "Descrição", 220), Coluna("FK_UNIDADEFISICA", "UN", 35),
         Coluna("FK_PRODUTO", "Cód.Prod", 80)});
    dbgProgr->OnDblClick = [this](TKxDbGrid*) { telasdocumento::Protegido([this] { dbgProgrDblClick(); })(); };
    dbgProgr->OnAfterSelect = [this](TKxDbGrid*) { MostraProgramacao(); };
    Layout(tbsInfo)->addWidget(dbgProgr, 1);
    gbProduto = new QGroupBox(QString::fromUtf8("Programação para o Produto"), tbsInfo);
    gbProduto->setObjectName(QStringLiteral("gbProduto"));
    auto* campos = new QGridLayout(gbProduto);
    quantAtender = new QLineEdit(gbProduto);
    quantAtender->setObjectName(QStringLiteral("quantAtender"));
    edtUnidade = new QLineEdit(gbProduto);
    edtUnidade->setObjectName(QStringLiteral("edtUnidade"));
    edtUnidade->setReadOnly(true);
    edtDescricao = new QLineEdit(gbProduto);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    sbAtenderTudo = new QPushButton(QString::fromUtf8("Atender toda a programação"), gbProduto);
    sbAtenderTudo->setObjectName(QStringLiteral("sbAtenderTudo"));
    campos->addWidget(new QLabel(QStringLiteral("Qtd. Atender"), gbProduto), 0, 0);
    campos->addWidget(quantAtender, 1, 0);
    campos->addWidget(new QLabel(QString::fromUtf8("Unid. Física"), gbProduto), 0, 1);
    campos->addWidget(edtUnidade, 1, 1);
    campos->addWidget(new QLabel(QString::fromUtf8("Descrição do Produto Alterada"), gbProduto), 0, 2);
    campos->addWidget(edtDescricao, 1, 2);
    campos->addWidget(sbAtenderTudo, 1, 3);
    campos->setColumnStretch(2, 1);
    Layout(tbsInfo)->addWidget(gbProduto);
    connect(quantAtender, &QLineEdit::editingFinished, this,
            telasdocumento::Protegido([this] { quantAtenderExit(); }));
    connect(edtDescricao, &QLineEdit::editingFinished, this, telasdocumento::Protegido([this] { descricaoExit(); }));
    connect(sbAtenderTudo, &QPushButton::clicked, this, telasdocumento::Protegido([this] { sbAtenderTudoClick(); }));

    tbsProcesso = wizardpaginas::NovaPagina(Pages, QStringLiteral("Processamento"), "tbsProcesso");
    Layout(tbsProcesso)->addWidget(new QLabel(QString::fromUtf8("Cotação gerada a partir das Solicitações de Compra."),
                                              tbsProcesso));
    Layout(tbsProcesso)->addStretch();

    m_handle->SetDataSourceProgramacoes(m_dsProgramacoes);
}

TFrmAtendimentoSCCotacao::~TFrmAtendimentoSCCotacao()
{
    dbgProgr->OnAfterSelect = nullptr;
    m_dsProgramacoes->SetDataSet(nullptr);
}

void TFrmAtendimentoSCCotacao::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    edtEmpresa->setText(QString::number(m_empresa));
    const QDate hoje = GetDefaultConnection()->DATE();
    dtProgramacaoInicial->setDate(hoje);
    dtProgramacaoFinal->setDate(hoje);
    TKxFieldDef campo;
    campo.Name = QStringLiteral("fk_sc");
    campo.DataType = ftString;
    campo.Size = 20;
    m_temp->FieldDefs().append(campo);
    m_temp->CreateDataSet();
    m_temp->Append();
    m_dsTemp->SetDataSet(m_temp.get());
    edtSc->SetDataSource(m_dsTemp);
    edtSc->SetDataField(QStringLiteral("fk_sc"));
    SetPaginas({tsBegin, tbsInfo, tbsProcesso});
}

void TFrmAtendimentoSCCotacao::MostraProgramacao()
{
    TKxDataSet* linhas = m_handle->Programacoes();
    if (!fc::TemLinha(linhas)) {
        quantAtender->clear();
        edtUnidade->clear();
        edtDescricao->clear();
        return;
    }
    quantAtender->setText(fc::F(linhas, "QUANTATENDER")->DisplayText());
    edtUnidade->setText(fc::F(linhas, "FK_UNIDADEFISICA")->AsString());
    edtDescricao->setText(fc::F(linhas, "DESCRICAORED")->AsString());
}

void TFrmAtendimentoSCCotacao::quantAtenderExit()
{
    TKxDataSet* linhas = m_handle->Programacoes();
    if (!fc::TemLinha(linhas))
        return;
    TKxDecimal valor;
    const QString texto = quantAtender->text().trimmed();
    if (!TKxDecimal::TryParse(texto.isEmpty() ? QStringLiteral("0") : texto, &valor) || valor < TKxDecimal()) {
        quantAtender->setText(fc::F(linhas, "QUANTATENDER")->DisplayText());
        quantAtender->setFocus();
        throw EKxError(QString::fromUtf8("-Quantidade inválida."));
    }
    linhas->Edit();
    fc::F(linhas, "QUANTATENDER")->SetAsBCD(valor.Rescaled(5));
    linhas->Post();
    // Only a warning: the quantity is quoted as typed.
    if (valor > fc::F(linhas, "QUANTPENDENTE")->AsBCD()) {
        quantAtender->setFocus();
        Mensagem(QStringLiteral("Quantidade informada excede a quantidade Pendente!"));
    }
}

void TFrmAtendimentoSCCotacao::descricaoExit()
{
    TKxDataSet* linhas = m_handle->Programacoes();
    if (!fc::TemLinha(linhas) || edtDescricao->text() == fc::F(linhas, "DESCRICAORED")->AsString())
        return;
    linhas->Edit();
    fc::F(linhas, "DESCRICAORED")->SetAsString(edtDescricao->text());
    linhas->Post();
}

void TFrmAtendimentoSCCotacao::dbgProgrDblClick()
{
    TKxDataSet* linhas = m_handle->Programacoes();
    if (!fc::TemLinha(linhas) || fc::F(linhas, "QUANTATENDER")->AsBCD() > TKxDecimal())
        return;
    linhas->Edit();
    fc::F(linhas, "QUANTATENDER")->SetAsBCD(fc::F(linhas, "QUANTPENDENTE")->AsBCD());
    linhas->Post();
    MostraProgramacao();
}

void TFrmAtendimentoSCCotacao::sbAtenderTudoClick()
{
    m_handle->AtenderTudo();
    MostraProgramacao();
}

void TFrmAtendimentoSCCotacao::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsInfo && PaginaAnterior() == tsBegin) {
        telasdocumento::Protegido([this] {
            if (m_temp->State() != dsBrowse)
                m_temp->Post();
            bool ok = false;
            qint64 sc = m_temp->FieldByName(QStringLiteral("fk_sc"))->AsString().trimmed().toLongLong(&ok);
            if (!ok)
                sc = 0;
            m_handle->CarregaProgramacoes(m_empresa, sc, dtProgramacaoFinal->date(), dtProgramacaoInicial->date());
            MostraProgramacao();
        })();
        return;
    }
    if (sheet == tbsProcesso && PaginaAnterior() == tbsInfo)
        telasdocumento::Protegido([this] { Processa(); })();
}

void TFrmAtendimentoSCCotacao::Processa()
{
    m_handle->Agrupa(m_empresa);
    m_handle->CriaCotacao();
    TKxWaitGuard espera(QStringLiteral("Processando Cotação. Aguarde..."));
    DesabilitaBotoes({bwVoltar});
    m_handle->Grava();
}
