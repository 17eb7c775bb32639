#include "procpagforretorno.h"

#include "dmcnabprocenv.h"
#include "dmedi.h"
#include "dmpagforenv.h"
#include "frmresumocnabretorno.h"

#include "config.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxrounding.h"
#include "kxrtfview.h"
#include "kxtextutils.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace procpagforretorno {

QTableWidgetItem* Celula(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace procpagforretorno

std::function<QString(QWidget* parent, const QString& inicial)> TprocPagForRetorno::EscolheArquivoHook;

TprocPagForRetorno::TprocPagForRetorno(QWidget* parent) : TmainProcess(parent), m_dm(new TdmPagForEnv(this))
{
    using procpagforretorno::Celula;
    setObjectName(QStringLiteral("procPagForRetorno"));
    SetCaption(QString::fromUtf8("Pagamento Eletrônico - Retorno"));
    setMaximumSize(1000, 720);
    resize(780, 600);

    // ---- page 0
    auto* v0 = new QVBoxLayout(tbsPrimeiro);
    auto* grpPerfil = new QGroupBox(QString::fromUtf8(" Seleção de Perfil "), tbsPrimeiro);
    auto* gp = new QVBoxLayout(grpPerfil);
    Perfil = new QComboBox(grpPerfil);
    Perfil->setObjectName(QStringLiteral("Perfil"));
    gp->addWidget(new QLabel(QStringLiteral("Perfil"), grpPerfil));
    gp->addWidget(Perfil);
    v0->addWidget(grpPerfil);
    auto* grpArquivo = new QGroupBox(QStringLiteral(" Arquivo  "), tbsPrimeiro);
    auto* ga = new QGridLayout(grpArquivo);
    kxArquivo = new QLineEdit(grpArquivo);
    kxArquivo->setObjectName(QStringLiteral("kxArquivo"));
    btnArquivo = new QPushButton(QStringLiteral("..."), grpArquivo);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    ga->addWidget(new QLabel(QStringLiteral(" Arquivo e Pasta "), grpArquivo), 0, 0, 1, 2);
    ga->addWidget(kxArquivo, 1, 0);
    ga->addWidget(btnArquivo, 1, 1);
    v0->addWidget(grpArquivo);
    v0->addStretch();

    // ---- page 1
    m_pagLendo = AdicionaPagina(QStringLiteral(">>Lendo Arquivo"));
    auto* v1 = new QVBoxLayout(m_pagLendo);
    ProgressBarLendo = new QProgressBar(m_pagLendo);
    ProgressBarLendo->setObjectName(QStringLiteral("ProgressBarLendo"));
    ProgressBarLendo->setRange(0, 0);
    v1->addStretch();
    v1->addWidget(ProgressBarLendo);
    v1->addStretch();

    // ---- page 2
    m_pagLeitura = AdicionaPagina(QStringLiteral("Resumo da Leitura do Arquivo"));
    auto* v2 = new QVBoxLayout(m_pagLeitura);
    auto* grpGeral = new QGroupBox(QStringLiteral(" Geral "), m_pagLeitura);
    Log = new TKxRtfView(grpGeral);
    Log->setObjectName(QStringLiteral("Log"));
    (new QVBoxLayout(grpGeral))->addWidget(Log);
    v2->addWidget(grpGeral, 1);
    auto* grpTitulos = new QGroupBox(QString::fromUtf8(" Títulos "), m_pagLeitura);
    KXDBGrid1 = new QTableWidget(0, 4, grpTitulos);
    KXDBGrid1->setObjectName(QStringLiteral("KXDBGrid1"));
    KXDBGrid1->setHorizontalHeaderLabels({QString::fromUtf8("Título"), QString::fromUtf8("Valor do Título"),
                                          QStringLiteral("Valor Pago"), QStringLiteral("Processo")});
    KXDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KXDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    KXDBGrid1->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(grpTitulos))->addWidget(KXDBGrid1);
    v2->addWidget(grpTitulos, 2);

    // ---- page 3
    m_pagProcessando = AdicionaPagina(QString::fromUtf8(">>Processando Atualizações"));
    auto* v3 = new QVBoxLayout(m_pagProcessando);
    ProgressBarAtualiza = new QProgressBar(m_pagProcessando);
    ProgressBarAtualiza->setObjectName(QStringLiteral("ProgressBarAtualiza"));
    ProgressBarAtualiza->setRange(0, 100);
    v3->addStretch();
    v3->addWidget(ProgressBarAtualiza);
    v3->addStretch();

    // ---- page 4
    m_pagFinal = AdicionaPagina(QStringLiteral("Resumo Final"));
    auto* v4 = new QVBoxLayout(m_pagFinal);
    reResumoFinal = new TKxRtfView(m_pagFinal);
    reResumoFinal->setObjectName(QStringLiteral("reResumoFinal"));
    v4->addWidget(reResumoFinal, 1);
    btnListagemDetalhada = new QPushButton(QStringLiteral("Listagem Detalhada"), m_pagFinal);
    btnListagemDetalhada->setObjectName(QStringLiteral("btnListagemDetalhada"));
    v4->addWidget(btnListagemDetalhada, 0, Qt::AlignRight);

    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    pnlObjetivoPagina->setMaximumHeight(
        qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));

    CarregaPerfis();
    m_dm->OnProgresso = [this](TdmPagForEnv* dm) {
        if (pgcProcess->currentWidget() == m_pagProcessando)
            ProgressBarAtualiza->setValue(dm->Progresso);
        else
            ProgressBarLendo->setValue(dm->Progresso);
    };
    const auto protege = [](auto&& f) {
        try {
            f();
        } catch (...) {
            KxShowError(std::current_exception());
        }
    };
    const auto valida = [this] {
        if (pgcProcess->currentWidget() == tbsPrimeiro)
            SetCanContinue(PodeLer());
    };
    connect(kxArquivo, &QLineEdit::editingFinished, this, valida);
    connect(kxArquivo, &QLineEdit::textChanged, this, valida);
    connect(Perfil, &QComboBox::currentIndexChanged, this, valida);
    connect(btnArquivo, &QPushButton::clicked, this, [this, protege] { protege([this] { EscolheArquivo(); }); });
    connect(btnListagemDetalhada, &QPushButton::clicked, this,
            [this, protege] { protege([this] { ListagemDetalhada(); }); });
}

TprocPagForRetorno::~TprocPagForRetorno() = default;

void TprocPagForRetorno::CarregaPerfis()
{
    Perfil->clear();
    TKxDataSet* perfis = DmEDI()->qSelPagForDef;
    perfis->Close();
    perfis->SetParamByName(QStringLiteral("FK_EMPRESAS"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    perfis->Open();
    for (perfis->First(); !perfis->Eof(); perfis->Next())
        Perfil->addItem(perfis->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                        perfis->FieldByName(QStringLiteral("PK_PAGFORDEF"))->AsLargeInt());
    perfis->Close();
    Perfil->setCurrentIndex(Perfil->count() > 0 ? 0 : -1);
}

bool TprocPagForRetorno::PodeLer() const
{
    const QString caminho = kxArquivo->text().trimmed();
    return Perfil->currentIndex() >= 0 && !caminho.isEmpty() && QFileInfo(caminho).isFile();
}

void TprocPagForRetorno::EscolheArquivo()
{
    const QString caminho =
        EscolheArquivoHook
            ? EscolheArquivoHook(this, kxArquivo->text())
            : QFileDialog::getOpenFileName(this, QStringLiteral("Arquivo de Retorno"), kxArquivo->text().trimmed());
    if (caminho.isEmpty())
        return;
    kxArquivo->setText(caminho);
    if (pgcProcess->currentWidget() == tbsPrimeiro)
        SetCanContinue(PodeLer());
}

void TprocPagForRetorno::ProcessPage()
{
    const int pagina = pgcProcess->currentIndex();
    m_paginaAtual = pagina;
    switch (pagina) {
    case 1:
        LeArquivo();
        break;
    case 2:
        MostraLeitura();
        break;
    case 3:
        m_dm->ProcessaRetorno();
        NextPage();
        break;
    case 4:
        reResumoFinal->SetRtf(TextToRTF(m_dm->GetLog()));
        SetPodeVoltar(false);
        break;
    default:
        SetPodeVoltar(true);
        break;
    }
}

void TprocPagForRetorno::ValidateToContinue(QWidget* pagina)
{
    if (pagina == tbsPrimeiro)
        SetCanContinue(PodeLer());
    else if (pagina == m_pagLeitura)
        SetCanContinue(!m_dm->cdsTituloRetorno().isEmpty());
    else if (pagina == m_pagLendo || pagina == m_pagProcessando)
        SetCanContinue(false);
}

void TprocPagForRetorno::btVoltarClick()
{
    const int antes = m_paginaAtual;
    TmainProcess::btVoltarClick();
    // Back over the reading: a new Avançar reads the file afresh.
    if (pgcProcess->currentIndex() == 1 && antes == 2)
        pgcProcess->setCurrentIndex(0);
    if (pgcProcess->currentIndex() == 0 && antes != 0)
        pgcProcessChange();
}

void TprocPagForRetorno::LeArquivo()
{
    const QFileInfo arquivo(kxArquivo->text().trimmed());
    m_dm->SelecionaPerfil(Perfil->currentData().toLongLong());
    m_dm->Formato()->NomeArquivo = arquivo.fileName();
    m_dm->Formato()->Diretorio = arquivo.absolutePath() + QLatin1Char('/');
    m_dm->LeRetorno();
    Log->SetRtf(TextToRTF(m_dm->GetLog()));
    NextPage();
}

void TprocPagForRetorno::MostraLeitura()
{
    using procpagforretorno::Celula;
    Log->SetRtf(TextToRTF(m_dm->GetLog()));
    const auto& linhas = m_dm->cdsTituloRetorno();
    KXDBGrid1->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& t = linhas[i];
        const QString numero = m_dm->NumeroTitulo(t.pk_cpag);
        KXDBGrid1->setItem(i, 0, Celula(numero.isEmpty() ? QStringLiteral("Não Localizada") : numero));
        KXDBGrid1->setItem(i, 1, Celula(FormatValue(t.TITULO_VALOR.ToDouble())));
        KXDBGrid1->setItem(i, 2, Celula(FormatValue(t.TITULO_VALOR_PAGTO.ToDouble())));
        KXDBGrid1->setItem(i, 3, Celula(TdmPagForEnv::DescricaoProcesso(t.Processo)));
    }
    if (!linhas.isEmpty())
        KXDBGrid1->setCurrentCell(0, 0);
    SetCanContinue(!linhas.isEmpty());
}

void TprocPagForRetorno::ListagemDetalhada()
{
    TConfig geral(TConfig::GeneralName);
    QString pasta = geral.GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    if (pasta.isEmpty()) {
        Mensagem(QString::fromUtf8("Diretório temporário padrão não informado na Configuração Geral do Sistema!"));
        return;
    }
    if (!pasta.endsWith(u'/') && !pasta.endsWith(u'\\'))
        pasta += QLatin1Char('/');
    QVector<TdmCNABProcEnv::TResumoRetorno> resumo;
    for (const auto& r : m_dm->Resumo()) {
        TdmCNABProcEnv::TResumoRetorno linha;
        linha.TITULO_SITUACAO = r.TITULO_SITUACAO;
        linha.TITULO_NUMERO = r.TITULO_NUMERO;
        linha.TITULO_VALOR = r.TITULO_VALOR;
        linha.TITULO_Pago = r.TITULO_VALOR_PAGO;
        resumo << linha;
    }
    auto* listagem = new TfrmResumoCNABRetorno(this);
    try {
        listagem->SetResumo(resumo);
        listagem->PastaTemporaria = pasta;
        listagem->Arquivo = kxArquivo->text();
        listagem->Modo = 2;
        listagem->CreateForm();
        KxExecModal(listagem);
    } catch (...) {
        delete listagem;
        throw;
    }
    delete listagem;
}
