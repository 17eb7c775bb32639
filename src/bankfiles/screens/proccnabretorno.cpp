#include "proccnabretorno.h"

#include "dmcnabprocenv.h"
#include "dmedi.h"
#include "retornowizard.h"

#include "checkacess.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxrtfview.h"
#include "kxtextutils.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace proccnabretorno {

const QString kRecebimento = QStringLiteral("@RECEBIMENTO");

QString Valor(const TKxDecimal& v)
{
    return FormatMoney(v.ToDouble());
}

QLineEdit* SoLeitura(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    return e;
}

using retornowizard::Celula;

}  // namespace proccnabretorno

using namespace proccnabretorno;

std::function<QString(QWidget* parent, const QString& inicial)> TprocCNABRetorno::EscolheArquivoHook;

TprocCNABRetorno::TprocCNABRetorno(QWidget* parent) : TmainProcess(parent), m_dm(new TdmCNABProcEnv(this))
{
    setObjectName(QStringLiteral("procCNABRetorno"));
    SetCaption(QString::fromUtf8("Recebimento Eletrônico - Retorno"));
    setMaximumSize(1000, 720);
    resize(780, 600);

    // ---- page 0
    const auto arquivo = retornowizard::MontaPaginaArquivo(tbsPrimeiro, QStringLiteral(" Seleção de Perfil de CNAB "),
                                                           QStringLiteral("PerfilPagFor"));
    PerfilPagFor = arquivo.Perfil;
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
    auto* gt = new QGridLayout(grpTitulos);
    KXDBGrid1 = new QTableWidget(0, 4, grpTitulos);
    KXDBGrid1->setObjectName(QStringLiteral("KXDBGrid1"));
    KXDBGrid1->setHorizontalHeaderLabels({QString::fromUtf8("Título"), QString::fromUtf8("Nosso Número"),
                                          QString::fromUtf8("Valor do Título"), QStringLiteral("Processo")});
    KXDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KXDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    KXDBGrid1->horizontalHeader()->setStretchLastSection(true);
    gt->addWidget(KXDBGrid1, 0, 0, 1, 5);
    edtDataCredito = SoLeitura(grpTitulos, "TITULO_DATA_CREDITO");
    edtValorPagamento = SoLeitura(grpTitulos, "TITULO_VALOR_PAGTO");
    edtTotalAcrescimos = SoLeitura(grpTitulos, "Total_Acrescimos");
    edtTotalDescontos = SoLeitura(grpTitulos, "Total_Descontos");
    edtTarifa = SoLeitura(grpTitulos, "Titulo_Tarifa");
    const char* const rotulos[] = {"Data Crédito", "Valor Pagamento", "Total de  Acrescimo", "Total de Desconto",
                                   "Tarifa Cobrança"};
    QLineEdit* const campos[] = {edtDataCredito, edtValorPagamento, edtTotalAcrescimos, edtTotalDescontos, edtTarifa};
    for (int i = 0; i < 5; ++i) {
        gt->addWidget(new QLabel(QString::fromUtf8(rotulos[i]), grpTitulos), 1, i);
        gt->addWidget(campos[i], 2, i);
    }
    v2->addWidget(grpTitulos, 2);
    auto* grpOcorrencias = new QGroupBox(QString::fromUtf8("Ocorrências"), m_pagLeitura);
    memoOcorrencia = new QPlainTextEdit(grpOcorrencias);
    memoOcorrencia->setObjectName(QStringLiteral("Ocorrencia"));
    memoOcorrencia->setReadOnly(true);
    memoOcorrencia->setMaximumHeight(70);
    (new QVBoxLayout(grpOcorrencias))->addWidget(memoOcorrencia);
    v2->addWidget(grpOcorrencias);

    // ---- page 3
    m_pagSelecao = AdicionaPagina(QString::fromUtf8("Selecione os Títulos a Baixar"));
    auto* v3 = new QVBoxLayout(m_pagSelecao);
    dbgSelTitBaixa = new QTableWidget(0, 4, m_pagSelecao);
    dbgSelTitBaixa->setObjectName(QStringLiteral("dbgSelTitBaixa"));
    dbgSelTitBaixa->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QString::fromUtf8("Título"),
                                               QString::fromUtf8("Valor do Título"), QStringLiteral("Processo")});
    dbgSelTitBaixa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgSelTitBaixa->horizontalHeader()->setStretchLastSection(true);
    v3->addWidget(dbgSelTitBaixa, 1);
    auto* h3 = new QHBoxLayout;
    btnMarcarTodos = new QPushButton(QStringLiteral("&Marcar Todos"), m_pagSelecao);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar &Todos"), m_pagSelecao);
    h3->addWidget(btnMarcarTodos);
    h3->addWidget(btnDesmarcarTodos);
    h3->addStretch();
    v3->addLayout(h3);

    // ---- page 4
    m_pagProcessando = AdicionaPagina(QString::fromUtf8(">>Processando Atualizações"));
    ProgressBarAtualiza =
        retornowizard::MontaPaginaProgresso(m_pagProcessando, QStringLiteral("ProgressBarAtualiza"), 100);

    // ---- page 5
    m_pagFinal = AdicionaPagina(QStringLiteral("Resumo Final"));
    retornowizard::MontaPaginaFinal(m_pagFinal, reResumoFinal, btnListagemDetalhada);

    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    pnlObjetivoPagina->setMaximumHeight(
        qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));

    CarregaPerfis();
    m_dm->OnProgresso = [this](TdmCNABProcEnv* dm) {
        if (pgcProcess->currentWidget() == m_pagProcessando)
            ProgressBarAtualiza->setValue(dm->Progresso);
        else
            ProgressBarLendo->setValue(dm->Progresso);
    };
    TCheckAcess* acesso = CheckAcess();
    m_selecaoLigada = m_dm->SelecaoBaixaRetorno() && acesso && acesso->Ativo()
                      && acesso->TemAcesso(QStringLiteral("actFinSelLancBaixaRetCNAB"));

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
    connect(PerfilPagFor, &QComboBox::currentIndexChanged, this, valida);
    connect(btnArquivo, &QPushButton::clicked, this, [this, protege] { protege([this] { EscolheArquivo(); }); });
    connect(KXDBGrid1, &QTableWidget::currentCellChanged, this, [this](int linha) { LinhaAtual(linha); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(btnListagemDetalhada, &QPushButton::clicked, this,
            [this, protege] { protege([this] { ListagemDetalhada(); }); });
}

TprocCNABRetorno::~TprocCNABRetorno() = default;

void TprocCNABRetorno::CarregaPerfis()
{
    retornowizard::CarregaPerfis(PerfilPagFor, DmEDI()->qSelCNABDef, QStringLiteral("PK_CNABDEF"));
}

bool TprocCNABRetorno::PodeLer() const
{
    return retornowizard::PodeLer(PerfilPagFor, kxArquivo);
}

void TprocCNABRetorno::EscolheArquivo()
{
    if (retornowizard::EscolheArquivo(this, kxArquivo, EscolheArquivoHook) && pgcProcess->currentWidget() == tbsPrimeiro)
        SetCanContinue(PodeLer());
}

void TprocCNABRetorno::ProcessPage()
{
    const int pagina = pgcProcess->currentIndex();
    const int deixada = m_paginaAtual;
    m_paginaAtual = pagina;
    if (pagina >= 2 && pagina <= 4)
        m_paginaAnterior = deixada;
    switch (pagina) {
    case 1:
        LeArquivo();
        break;
    case 2:
        MostraLeitura();
        break;
    case 3:
        if (deixada == 2 && !m_selecaoLigada) {
            pgcProcess->setCurrentIndex(4);
            return;
        }
        MostraSelecao();
        break;
    case 4:
        BaixaTitulos();
        break;
    case 5:
        reResumoFinal->SetRtf(TextToRTF(m_dm->GetLog()));
        SetPodeVoltar(false);
        break;
    default:
        SetPodeVoltar(true);
        break;
    }
}

void TprocCNABRetorno::ValidateToContinue(QWidget* pagina)
{
    if (pagina == tbsPrimeiro)
        SetCanContinue(PodeLer());
    else if (pagina == m_pagLeitura)
        SetCanContinue(!m_dm->cdsTituloRetorno().isEmpty());
    else if (pagina == m_pagLendo || pagina == m_pagProcessando)
        SetCanContinue(false);
}

void TprocCNABRetorno::btVoltarClick()
{
    TmainProcess::btVoltarClick();
    const int pagina = pgcProcess->currentIndex();
    if ((pagina == 3 || pagina == 4) && !m_selecaoLigada)
        pgcProcess->setCurrentIndex(2);
    else if (pagina == 0 && m_paginaAtual != 0)
        // Back over the reading: the first page is entered again, so that a
        // new Avançar reads the file afresh.
        pgcProcessChange();
}

void TprocCNABRetorno::LeArquivo()
{
    const QFileInfo arquivo(kxArquivo->text().trimmed());
    m_dm->SelecionaPerfil(PerfilPagFor->currentData().toLongLong());
    m_dm->Formato()->NomeArquivo = arquivo.fileName();
    m_dm->Formato()->Diretorio = arquivo.absolutePath() + QLatin1Char('/');
    m_dm->LeRetorno();
    Log->SetRtf(TextToRTF(m_dm->GetLog()));
    NextPage();
}

void TprocCNABRetorno::MostraLeitura()
{
    Log->SetRtf(TextToRTF(m_dm->GetLog()));
    const auto& linhas = m_dm->cdsTituloRetorno();
    KXDBGrid1->setRowCount(linhas.isEmpty() ? 1 : int(linhas.size()));
    if (linhas.isEmpty()) {
        // A file refused or with no title record says so on the grid.
        KXDBGrid1->setItem(0, 0, Celula(QStringLiteral(" ")));
        KXDBGrid1->setItem(0, 1, Celula(QString()));
        KXDBGrid1->setItem(0, 2, Celula(QString()));
        KXDBGrid1->setItem(0, 3, Celula(QStringLiteral("Arquivo sem retorno válido!")));
    }
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& t = linhas[i];
        const QString numero = m_dm->NumeroDocumento(t.pk_crec);
        KXDBGrid1->setItem(i, 0, Celula(t.pk_crec > 0 && !numero.isEmpty() ? numero : QStringLiteral("Não Localizado")));
        KXDBGrid1->setItem(i, 1, Celula(t.TITULO_NUMERO_NO_BANCO));
        KXDBGrid1->setItem(i, 2, Celula(Valor(t.TITULO_VALOR)));
        KXDBGrid1->setItem(i, 3, Celula(TdmCNABProcEnv::DescricaoProcesso(t.Processo)));
    }
    KXDBGrid1->setCurrentCell(0, 0);
    LinhaAtual(0);
}

void TprocCNABRetorno::LinhaAtual(int linha)
{
    const auto& linhas = m_dm->cdsTituloRetorno();
    if (linha < 0 || linha >= linhas.size()) {
        for (QLineEdit* e : {edtDataCredito, edtValorPagamento, edtTotalAcrescimos, edtTotalDescontos, edtTarifa})
            e->clear();
        memoOcorrencia->clear();
        return;
    }
    const auto& t = linhas[linha];
    edtDataCredito->setText(t.TITULO_DATA_CREDITO.toString(QStringLiteral("dd/MM/yyyy")));
    edtValorPagamento->setText(Valor(t.TITULO_VALOR_PAGTO));
    edtTotalAcrescimos->setText(Valor(t.Total_Acrescimos));
    edtTotalDescontos->setText(Valor(t.Total_Descontos));
    edtTarifa->setText(Valor(t.TITULO_TARIFA));
    memoOcorrencia->setPlainText(t.Ocorrencia);
}

void TprocCNABRetorno::MostraSelecao()
{
    const auto& linhas = m_dm->cdsTituloRetorno();
    m_linhasPagas.clear();
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].Processo == kRecebimento)
            m_linhasPagas << i;
    dbgSelTitBaixa->setRowCount(int(m_linhasPagas.size()));
    for (int r = 0; r < m_linhasPagas.size(); ++r) {
        const auto& t = linhas[m_linhasPagas[r]];
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        marca->setCheckState(Qt::Unchecked);
        dbgSelTitBaixa->setItem(r, 0, marca);
        const QString numero = m_dm->NumeroDocumento(t.pk_crec);
        dbgSelTitBaixa->setItem(r, 1, Celula(numero.isEmpty() ? QStringLiteral("Não Localizada") : numero));
        dbgSelTitBaixa->setItem(r, 2, Celula(Valor(t.TITULO_VALOR)));
        dbgSelTitBaixa->setItem(r, 3, Celula(TdmCNABProcEnv::DescricaoProcesso(t.Processo)));
    }
}

void TprocCNABRetorno::MarcaTodos(bool marca)
{
    for (int r = 0; r < dbgSelTitBaixa->rowCount(); ++r)
        if (QTableWidgetItem* item = dbgSelTitBaixa->item(r, 0))
            item->setCheckState(marca ? Qt::Checked : Qt::Unchecked);
}

void TprocCNABRetorno::BaixaTitulos()
{
    // The name of the file read, picked or typed: the document of the settlements.
    m_dm->ArquivoRetorno = QFileInfo(kxArquivo->text().trimmed()).fileName();
    const auto& linhas = m_dm->cdsTituloRetorno();
    m_chaves.clear();
    // The paid titles first, as page 3 left them.
    for (int i = 0; i < linhas.size(); ++i) {
        if (linhas[i].Processo != kRecebimento || linhas[i].pk_crec <= 0)
            continue;
        if (m_selecaoLigada) {
            const int r = int(m_linhasPagas.indexOf(i));
            const QTableWidgetItem* item = r >= 0 ? dbgSelTitBaixa->item(r, 0) : nullptr;
            if (!item || item->checkState() != Qt::Checked)
                continue;
        }
        m_chaves << linhas[i].pk_crec;
    }
    for (const auto& t : linhas) {
        if (t.Processo != kRecebimento && t.pk_crec > 0 && !m_chaves.contains(t.pk_crec))
            m_chaves << t.pk_crec;
    }
    m_dm->ProcessaRetorno(m_chaves);
    NextPage();
}

void TprocCNABRetorno::ListagemDetalhada()
{
    retornowizard::ListagemDetalhada(this, m_dm->Resumo(), kxArquivo->text(), 0);
}
