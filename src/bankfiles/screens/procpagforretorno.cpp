#include "procpagforretorno.h"

#include "dmcnabprocenv.h"
#include "dmedi.h"
#include "dmpagforenv.h"
#include "retornowizard.h"

#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxrtfview.h"
#include "kxtextutils.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using retornowizard::Celula;

std::function<QString(QWidget* parent, const QString& inicial)> TprocPagForRetorno::EscolheArquivoHook;

TprocPagForRetorno::TprocPagForRetorno(QWidget* parent) : TmainProcess(parent), m_dm(new TdmPagForEnv(this))
{
    setObjectName(QStringLiteral("procPagForRetorno"));
    SetCaption(QString::fromUtf8("Pagamento Eletrônico - Retorno"));
    setMaximumSize(1000, 720);
    resize(780, 600);

    // ---- page 0
    const auto arquivo =
        retornowizard::MontaPaginaArquivo(tbsPrimeiro, QString::fromUtf8(" Seleção de Perfil "), QStringLiteral("Perfil"));
    Perfil = arquivo.Perfil;
    kxArquivo = arquivo.Arquivo;
    btnArquivo = arquivo.BtnArquivo;

    // ---- page 1
    m_pagLendo = AdicionaPagina(QStringLiteral(">>Lendo Arquivo"));
    ProgressBarLendo = retornowizard::MontaPaginaProgresso(m_pagLendo, QStringLiteral("ProgressBarLendo"), 0);

    // ---- page 2
    m_pagLeitura = AdicionaPagina(QStringLiteral("Resumo da Leitura do Arquivo"));
    auto* v2 = new QVBoxLayout(m_pagLeitura);
    Log = retornowizard::MontaGrupoGeral(m_pagLeitura);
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
    ProgressBarAtualiza =
        retornowizard::MontaPaginaProgresso(m_pagProcessando, QStringLiteral("ProgressBarAtualiza"), 100);

    // ---- page 4
    m_pagFinal = AdicionaPagina(QStringLiteral("Resumo Final"));
    retornowizard::MontaPaginaFinal(m_pagFinal, reResumoFinal, btnListagemDetalhada);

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
        KxProtege([&] {
            f();
        });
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
    retornowizard::CarregaPerfis(Perfil, DmEDI()->qSelPagForDef, QStringLiteral("PK_PAGFORDEF"));
}

bool TprocPagForRetorno::PodeLer() const
{
    return retornowizard::PodeLer(Perfil, kxArquivo);
}

void TprocPagForRetorno::EscolheArquivo()
{
    if (retornowizard::EscolheArquivo(this, kxArquivo, EscolheArquivoHook) && pgcProcess->currentWidget() == tbsPrimeiro)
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
    Log->SetRtf(TextToRTF(m_dm->GetLog()));
    const auto& linhas = m_dm->cdsTituloRetorno();
    KXDBGrid1->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& t = linhas[i];
        const QString numero = m_dm->NumeroTitulo(t.pk_cpag);
        KXDBGrid1->setItem(i, 0, Celula(numero.isEmpty() ? QStringLiteral("Não Localizada") : numero));
        KXDBGrid1->setItem(i, 1, Celula(FormatMoney(t.TITULO_VALOR.ToDouble())));
        KXDBGrid1->setItem(i, 2, Celula(FormatMoney(t.TITULO_VALOR_PAGTO.ToDouble())));
        KXDBGrid1->setItem(i, 3, Celula(TdmPagForEnv::DescricaoProcesso(t.Processo)));
    }
    if (!linhas.isEmpty())
        KXDBGrid1->setCurrentCell(0, 0);
    SetCanContinue(!linhas.isEmpty());
}

void TprocPagForRetorno::ListagemDetalhada()
{
    QVector<TdmCNABProcEnv::TResumoRetorno> resumo;
    for (const auto& r : m_dm->Resumo()) {
        TdmCNABProcEnv::TResumoRetorno linha;
        linha.TITULO_SITUACAO = r.TITULO_SITUACAO;
        linha.TITULO_NUMERO = r.TITULO_NUMERO;
        linha.TITULO_VALOR = r.TITULO_VALOR;
        linha.TITULO_Pago = r.TITULO_VALOR_PAGO;
        resumo << linha;
    }
    retornowizard::ListagemDetalhada(this, resumo, kxArquivo->text(), 2);
}
